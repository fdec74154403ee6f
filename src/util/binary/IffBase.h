#pragma once

#include "util/binary/IffContainer.h"

namespace Binary {

// Finds the single top-level container chunk of an IFF-style file.
class IffBase
{
public:
    explicit IffBase(const Reader &reader);
    virtual ~IffBase();

    virtual QByteArray expectedRootChunkType() const = 0;

    // Empty (its walk ends at once) when the file does not start as expected. With
    // cutChunksAtFileEnd, the root and the chunks in it that run past the end of the file are
    // cut to the bytes there (IffContainer::setCutChunksAtFileEnd).
    IffContainer rootContainer(bool zeroSizeExtendsToEnd, bool cutChunksAtFileEnd = false) const;

private:
    Reader m_reader;
};

} // namespace Binary
