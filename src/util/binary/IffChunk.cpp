/*
 * Pairs a chunk's type with its content and can open that content as a nested container.
 */
#include "util/binary/IffChunk.h"
#include "LibraryLogging.h"

#include "util/binary/IffContainer.h"

#include <QDebug>

namespace Binary {

IffChunk::IffChunk(const QByteArray &type, const Reader &contents)
    : m_type(type)
    , m_contents(contents)
{
}

IffContainer IffChunk::asContainer(bool zeroSizeExtendsToEnd) const
{
    // Reading the type id moves only this copy, so contents() still starts at the type id.
    Reader reader = m_contents;
    const QByteArray typeId = reader.readBytes(4);
    if (typeId.isNull()) {
        qCWarning(lcLibrary) << "IffChunk::asContainer: didn't get a type id";
        return IffContainer(QByteArray(), m_contents.subReader(m_contents.absolutePos(), 0), false);
    }
    return IffContainer(typeId, reader, zeroSizeExtendsToEnd);
}

} // namespace Binary
