#pragma once

#include "util/binary/IffChunk.h"

namespace Binary {

// A forward cursor over the chunks of a container.
class IffContainer
{
public:
    // With zeroSizeExtendsToEnd, a chunk whose size field is 0 (a file still being recorded)
    // runs to the end of the container.
    IffContainer(const QByteArray &typeId, const Reader &reader, bool zeroSizeExtendsToEnd);

    QByteArray typeId() const { return m_typeId; }
    // A chunk whose size runs past the end of the file is cut to the bytes there (with a
    // warning) instead of ending the walk: sound files whose writer stopped early keep the
    // samples they have.
    void setCutChunksAtFileEnd(bool cut) { m_cutChunksAtFileEnd = cut; }
    // The null chunk when there are no more or the next cannot be read.
    IffChunk nextChunk();

private:
    QByteArray m_typeId;
    Reader m_reader;
    bool m_zeroSizeExtendsToEnd = false;
    bool m_cutChunksAtFileEnd = false;
};

} // namespace Binary
