#include "util/filetypes/MxfFileTypeImpl.h"

namespace Util {

namespace {

constexpr qint16 mxfBufferSize = 200;
constexpr int lastScanOffset = mxfBufferSize - 1;

// The header partition pack's key up to and including its partition-kind byte.
const char headerPartitionKey[] = "\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x02";
constexpr int headerPartitionKeySize = 14;
const char labelPrefix[] = "\x06\x0e\x2b\x34";
constexpr int labelPrefixSize = 4;

// The offset of the first universal label from `start` on, or -1. In a header partition pack
// the first label after the key is the operational pattern (SMPTE 377M).
int firstLabelOffset(const QByteArray &buffer, int start)
{
    const int last = qMin(lastScanOffset, buffer.size() - labelPrefixSize);
    for (int i = start; i <= last; ++i) {
        if (buffer.at(i) == labelPrefix[0] && buffer.at(i + 1) == labelPrefix[1] && buffer.at(i + 2) == labelPrefix[2]
            && buffer.at(i + 3) == labelPrefix[3])
            return i;
    }
    return -1;
}

int byteAt(const QByteArray &buffer, int offset)
{
    return offset >= 0 && offset < buffer.size() ? static_cast<unsigned char>(buffer.at(offset)) : -1;
}

// Whether the pattern label found after the key carries the item and package complexity bytes.
bool hasPattern(const QByteArray &buffer, int keyOffset, int item, int package)
{
    const int i = firstLabelOffset(buffer, keyOffset + 16);
    if (i < 0 || i > 186)
        return false;
    return byteAt(buffer, i + 12) == item && byteAt(buffer, i + 13) == package;
}

bool startsWithHeaderPartition(const QByteArray &buffer)
{
    return buffer.startsWith(QByteArray::fromRawData(headerPartitionKey, headerPartitionKeySize));
}

} // namespace

MxfFileTypeImpl::MxfFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mxf"), {})
{
}

qint16 MxfFileTypeImpl::refineBufferSize() const
{
    return mxfBufferSize;
}

bool MxfFileTypeImpl::isAmbiguous() const
{
    return true;
}

QList<const FileTypeImpl *> MxfFileTypeImpl::moreSpecificTypes() const
{
    const Table &t = table();
    return {t.mxfopatom, t.mxfop1a, t.mxfop1b, t.mxfopsonycustom};
}

MxfOpatomFileTypeImpl::MxfOpatomFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mxfopatom"), {})
{
}

qint16 MxfOpatomFileTypeImpl::refineBufferSize() const
{
    return mxfBufferSize;
}

bool MxfOpatomFileTypeImpl::identify(const QByteArray &buffer) const
{
    if (!startsWithHeaderPartition(buffer))
        return false;
    // OP-Atom is told by the item complexity byte alone.
    const int i = firstLabelOffset(buffer, 16);
    return i >= 0 && i <= 187 && byteAt(buffer, i + 12) == 0x10;
}

MxfOp1aFileTypeImpl::MxfOp1aFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mxfop1a"), {})
{
}

qint16 MxfOp1aFileTypeImpl::refineBufferSize() const
{
    return mxfBufferSize;
}

bool MxfOp1aFileTypeImpl::identify(const QByteArray &buffer) const
{
    return startsWithHeaderPartition(buffer) && hasPattern(buffer, 0, 0x01, 0x01);
}

MxfOp1bFileTypeImpl::MxfOp1bFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mxfop1b"), {})
{
}

qint16 MxfOp1bFileTypeImpl::refineBufferSize() const
{
    return mxfBufferSize;
}

bool MxfOp1bFileTypeImpl::identify(const QByteArray &buffer) const
{
    return startsWithHeaderPartition(buffer) && hasPattern(buffer, 0, 0x01, 0x02);
}

MxfOpSonyCustomFileTypeImpl::MxfOpSonyCustomFileTypeImpl()
    : MediaFileTypeImpl(QStringLiteral("mxfopsonycustom"), {})
{
}

qint16 MxfOpSonyCustomFileTypeImpl::refineBufferSize() const
{
    return mxfBufferSize;
}

bool MxfOpSonyCustomFileTypeImpl::identify(const QByteArray &buffer) const
{
    static const QByteArray zeros(8, '\0');
    return buffer.startsWith(zeros) && hasBytesAt(buffer, 8, headerPartitionKey, headerPartitionKeySize)
        && hasPattern(buffer, 8, 0x40, 0x01);
}

} // namespace Util
