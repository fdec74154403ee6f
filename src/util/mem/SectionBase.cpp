/*
 * Gives access to a block's bytes through a weakly held view. The constructors settle the span
 * once, so the readers add its start to the block's first byte without checking bounds again.
 * Reads go through lockedStart, directly or by way of constStartPtr, and its holder tells a block
 * that is gone, which is warned about, from a live one without bytes, which is not.
 */
#include "util/mem/SectionBase.h"
#include "LibraryLogging.h"

#include "util/mem/HeldSection.h"

#include <QDebug>
#include <QFile>

namespace Mem {

namespace {

const qint32 DebugBytesWhole = 40;
const qint32 DebugBytesEach = 20;

} // namespace

SectionBase::SectionBase(const QWeakPointer<Block> &block, const Span &span)
    : m_block(block)
    , m_span(span)
{
    const QSharedPointer<Block> strong = m_block.toStrongRef();
    if (!strong) {
        qCWarning(lcLibrary) << "Mem::SectionBase: making ref to deleted memory";
        m_block.clear();
        return;
    }
    const qint32 blockSize = strong->size();
    // With a block of 10 bytes, start 8 and size 5 end at 13 and are clipped to start 8, size 2;
    // start -3 and size 5 end at 2 and become start 0, size 2.
    if (span.start() < 0 || span.size() < 0 || span.end() > blockSize) {
        const qint32 start = qBound(0, span.start(), blockSize);
        const qint32 size = qint32(qBound(qint64(0), span.end() - start, qint64(blockSize - start)));
        qCWarning(lcLibrary) << "Mem::SectionBase: span" << span.start() << span.size() << "outside block of"
                             << blockSize << "bytes, clipped to" << start << size;
        m_span = Span(start, size);
    }
}

SectionBase::SectionBase(const QWeakPointer<Block> &block, const Span &span, InsideBlock)
    : m_block(block)
    , m_span(span)
{
    if (m_block.isNull()) {
        qCWarning(lcLibrary) << "Mem::SectionBase: making ref to deleted memory";
        m_block.clear();
    }
}

unsigned char *SectionBase::lockedStart(QSharedPointer<Block> &holder) const
{
    // The strong reference goes to the caller's holder, since a local one could let the block die
    // before the caller reads.
    holder = m_block.toStrongRef();
    if (!holder || !holder->startPtr())
        return nullptr;
    return holder->startPtr() + m_span.start();
}

const void *SectionBase::constStartPtr() const
{
    QSharedPointer<Block> holder;
    const unsigned char *start = lockedStart(holder);
    if (!holder) {
        qCWarning(lcLibrary) << "Mem::SectionBase: attempt to read deleted memory";
        return nullptr;
    }
    return start;
}

QByteArray SectionBase::copyToByteArray() const
{
    QSharedPointer<Block> holder;
    const unsigned char *start = lockedStart(holder);
    if (!holder) {
        qCWarning(lcLibrary) << "Mem::SectionBase: attempt to read deleted memory";
        return QByteArray();
    }
    // Empty but not null: debugDumpToFile takes a null array to mean that the block is gone.
    if (!start)
        return QByteArray("");
    return QByteArray(reinterpret_cast<const char *>(start), m_span.size());
}

QByteArray SectionBase::referringByteArray() const
{
    const char *start = constCharPtr();
    if (!start)
        return QByteArray();
    // The array neither owns the bytes nor promises a terminating zero after them.
    return QByteArray::fromRawData(start, m_span.size());
}

QString SectionBase::debugString() const
{
    const QByteArray bytes = copyToByteArray();
    QByteArray hex;
    // From 40 bytes on, only the first and last 20 are shown; the checksum still covers all of
    // them.
    if (bytes.size() < DebugBytesWhole)
        hex = bytes.toHex();
    else
        hex = bytes.left(DebugBytesEach).toHex() + "..." + bytes.right(DebugBytesEach).toHex();
    return QStringLiteral("size %1 checksum %2 data %3")
        .arg(size())
        .arg(qChecksum(bytes.constData(), uint(bytes.size())))
        .arg(QString::fromLatin1(hex));
}

bool SectionBase::debugDumpToFile(const QString &path) const
{
    const QByteArray bytes = copyToByteArray();
    if (bytes.isNull())
        return false; // the block is gone: nothing to write
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    file.write(bytes);
    file.close();
    return true;
}

Span SectionBase::spanForSubsection(const Span &requested) const
{
    const Span span = clippedSubspan(m_span, requested);
    if (m_block.isNull())
        qCWarning(lcLibrary) << "Mem::SectionBase subsection pointer to data is null";
    return span;
}

} // namespace Mem
