/*
 * Walks the file as a nameless container, checks the first chunk's type against the one the
 * subclass expects, and reopens that chunk's content as the root container.
 */
#include "util/binary/IffBase.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Binary {

IffBase::IffBase(const Reader &reader)
    : m_reader(reader)
{
}

IffBase::~IffBase() = default;

IffContainer IffBase::rootContainer(bool zeroSizeExtendsToEnd, bool cutChunksAtFileEnd) const
{
    const IffContainer empty(QByteArray(), m_reader.subReader(m_reader.absolutePos(), 0), false);
    IffContainer top(QByteArray(), m_reader, zeroSizeExtendsToEnd);
    top.setCutChunksAtFileEnd(cutChunksAtFileEnd);
    const IffChunk first = top.nextChunk();
    if (first.isNull()) {
        qCWarning(lcLibrary) << "IffBase: no top-level chunk found";
        return empty;
    }
    const QByteArray expected = expectedRootChunkType();
    if (first.type() != expected) {
        qCWarning(lcLibrary) << "IffBase: top-level type was" << first.type().toHex() << "not" << expected.toHex();
        return empty;
    }
    // Looks past the root only to log; the root's own reader is not affected.
    if (!top.nextChunk().isNull())
        qCWarning(lcLibrary) << "IffBase: ignoring top-level chunks after first";
    IffContainer root = first.asContainer(zeroSizeExtendsToEnd);
    // Set again because asContainer() builds a new container, which does not take over the setting
    // of top.
    root.setCutChunksAtFileEnd(cutChunksAtFileEnd);
    return root;
}

} // namespace Binary
