#include "util/binary/IffContainer.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace Binary {

IffContainer::IffContainer(const QByteArray &typeId, const Reader &reader, bool zeroSizeExtendsToEnd)
    : m_typeId(typeId)
    , m_reader(reader)
    , m_zeroSizeExtendsToEnd(zeroSizeExtendsToEnd)
{
}

IffChunk IffContainer::nextChunk()
{
    if (m_reader.atEnd())
        return IffChunk();
    const QByteArray type = m_reader.readBytes(4);
    if (type.isNull())
        return IffChunk();
    const Maybe<quint32> sizeField = m_reader.readUint32();
    if (!sizeField)
        return IffChunk();

    qint64 size = sizeField.value();
    // Some writers put the whole file's (or container's) size here.
    if (size == m_reader.size())
        size = m_reader.size() - m_reader.posInSection();

    const qint64 left = m_reader.size() - m_reader.posInSection();
    if (left < size) {
        qCWarning(lcLibrary) << "IffContainer: chunk size" << size << "is past end of this section. left" << left
                             << "after" << m_reader.absolutePos();
        // A stale container size: take the bytes from the device when it has them.
        if (!m_reader.expandBy(size - left)) {
            if (!m_cutChunksAtFileEnd)
                return IffChunk();
            const qint64 onDevice = m_reader.absoluteSize() - m_reader.section().end();
            if (onDevice > 0)
                m_reader.expandBy(onDevice);
            const qint64 there = m_reader.size() - m_reader.posInSection();
            qCWarning(lcLibrary) << "IffContainer: chunk" << type << "cut from" << size << "to the" << there
                                 << "bytes before the end of the file";
            size = there;
        }
    }
    if (size == 0) {
        qCWarning(lcLibrary).nospace().noquote() << "IffContainer: chunk size is 0 for '" << QString::fromLatin1(type)
                                                 << "'. left " << left << " after " << m_reader.absolutePos();
        if (m_zeroSizeExtendsToEnd)
            size = left;
    }

    const Reader contents = m_reader.subReader(m_reader.absolutePos(), size);
    if (!m_reader.skipBytes(size))
        return IffChunk();
    // Odd sizes are followed by a pad byte, which some writers leave off the last chunk: the chunk
    // itself is whole, so it is kept.
    if (size & 1) {
        if (m_reader.atEnd())
            qCWarning(lcLibrary) << "IffContainer: no pad byte after odd-sized chunk" << type;
        else
            m_reader.skipBytes(1);
    }
    return IffChunk(type, contents);
}

} // namespace Binary
