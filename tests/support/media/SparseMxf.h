#pragma once
// Copies of MXF files with holes in them, for the tests and benchmarks that need files past
// 4 GiB without writing gigabytes: each hole is a KLV fill item whose value is never written, so
// the file system keeps it sparse and a copy costs the original's bytes only. The original is
// read from a device item by item, never whole, so that a file of more than 2 GiB can be copied.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace SparseMxf {

// A stretch of fill put into a file in front of the top-level item at an offset of the original.
struct Hole
{
    qint64 at = 0;
    qint64 size = 0;
};

// Where an offset of the original lies in its copy with holes.
inline qint64 shifted(qint64 offset, const QList<Hole> &holes)
{
    qint64 moved = offset;
    for (const Hole &hole : holes) {
        if (offset >= hole.at)
            moved += hole.size;
    }
    return moved;
}

// A top-level item's key, and where its value starts and how long it is.
struct Item
{
    QByteArray key;
    qint64 value = 0;
    qint64 length = 0;
};

// The item whose key is at `at`; false when its key or length cannot be read. The length is
// not checked against the device.
inline bool readItem(QIODevice &in, qint64 at, Item &item)
{
    if (!in.seek(at))
        return false;
    const QByteArray head = in.read(25);
    if (head.size() < 17)
        return false;
    item.key = head.left(16);
    int q = 16;
    qint64 length = uchar(head.at(q++));
    if (length & 0x80) {
        const int count = int(length & 0x7F);
        if (count > 8 || q + count > head.size())
            return false;
        length = 0;
        for (int i = 0; i < count; ++i)
            length = length << 8 | uchar(head.at(q++));
    }
    item.value = at + q;
    item.length = length;
    return true;
}

// The key offset of the first top-level item whose key starts with the prefix, or -1.
inline qint64 firstItemOffset(QIODevice &in, const QByteArray &prefix)
{
    Item item;
    for (qint64 p = 0; p < in.size() && readItem(in, p, item); p = item.value + item.length) {
        if (item.key.startsWith(prefix))
            return p;
        if (item.length < 0)
            return -1;
    }
    return -1;
}

inline qint64 firstItemOffset(const QByteArray &bytes, const QByteArray &prefix)
{
    QBuffer in;
    in.setData(bytes);
    return in.open(QIODevice::ReadOnly) ? firstItemOffset(in, prefix) : -1;
}

// The key offset of the first partition pack of a kind (0x03 body, 0x04 footer), or -1.
template<typename Source>
qint64 firstPartitionOffset(Source &&source, int kind)
{
    return firstItemOffset(
        std::forward<Source>(source), QByteArray::fromHex("060e2b34020501010d01020101") + char(kind));
}

// Where a hole puts the essence past it: in front of the first body partition, or where the
// essence shares the header partition, in front of its index table segment (the end of the
// header metadata).
template<typename Source>
qint64 essenceHoleOffset(Source &&source)
{
    const qint64 body = firstPartitionOffset(source, 0x03);
    return body >= 0 ? body : firstItemOffset(source, QByteArray::fromHex("060e2b34025301010d01020101100100"));
}

// Writes a copy of an MXF file with holes (sorted, each at a top-level item of the original).
// The partition packs' own, previous and footer offsets and the random index pack's entries
// are moved with the items they name; the essence and its index, which count from the start of
// their partition's essence, stay as they are. The original is walked item by item, as ffmpeg
// writes it: no run-in. False when the walk, a read or a write fails.
inline bool writeSparseCopy(QIODevice &original, const QList<Hole> &holes, const QString &filePath)
{
    // First the walk, which finds the fields to move, each an offset of the original and the
    // value to write there; then the copy, the original's bytes and the holes' fill, with those
    // fields written over it.
    QList<std::pair<qint64, qint64>> patches;
    const auto moved = [&](const QByteArray &value, int at, qint64 origin) {
        const qint64 offset = qFromBigEndian<qint64>(reinterpret_cast<const uchar *>(value.constData()) + at);
        if (offset > 0)
            patches << std::make_pair(origin + at, shifted(offset, holes));
    };
    const QByteArray packPrefix = QByteArray::fromHex("060e2b34020501010d01020101");
    const qint64 size = original.size();
    Item item;
    for (qint64 p = 0; p < size; p = item.value + item.length) {
        if (size - p < 17 || !readItem(original, p, item) || item.length < 0 || item.length > size - item.value)
            return false;
        if (!item.key.startsWith(packPrefix))
            continue;
        const int kind = uchar(item.key.at(13));
        const qint64 q = item.value;
        if (kind >= 0x02 && kind <= 0x04 && item.length >= 40) {
            if (!original.seek(q))
                return false;
            const QByteArray pack = original.read(40);
            if (pack.size() != 40)
                return false;
            for (int field : {8, 16, 24})
                moved(pack, field, q);
            // A hole at the end of a partition's header metadata is fill the metadata counts.
            qint64 headerBytes = qFromBigEndian<qint64>(reinterpret_cast<const uchar *>(pack.constData()) + 32);
            const qint64 metadataEnd = q + item.length + headerBytes;
            for (const Hole &hole : holes) {
                if (hole.at > q + item.length && hole.at <= metadataEnd)
                    headerBytes += hole.size;
            }
            patches << std::make_pair(q + 32, headerBytes);
        } else if (kind == 0x11) {
            if (!original.seek(q))
                return false;
            const QByteArray pack = original.read(item.length);
            if (pack.size() != item.length)
                return false;
            for (int entry = 0; entry + 12 <= int(item.length) - 4; entry += 12)
                moved(pack, entry + 4, q);
        }
    }

    QFile out(filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto copy = [&](qint64 from, qint64 to) {
        if (!original.seek(from) || !out.seek(shifted(from, holes)))
            return false;
        constexpr qint64 Chunk = 4 << 20;
        for (qint64 at = from; at < to;) {
            const QByteArray bytes = original.read(std::min(Chunk, to - at));
            if (bytes.isEmpty() || out.write(bytes) != bytes.size())
                return false;
            at += bytes.size();
        }
        return true;
    };
    qint64 from = 0;
    for (const Hole &hole : holes) {
        QByteArray fill = QByteArray::fromHex("060e2b34010101020301021001000000") + char(0x88);
        QByteArray length(8, Qt::Uninitialized);
        qToBigEndian<qint64>(hole.size - fill.size() - 8, reinterpret_cast<uchar *>(length.data()));
        fill += length;
        if (!copy(from, hole.at) || !out.seek(shifted(hole.at, holes) - hole.size) || out.write(fill) != fill.size())
            return false;
        from = hole.at;
    }
    if (!copy(from, size))
        return false;
    for (const auto &[at, value] : patches) {
        uchar field[8];
        qToBigEndian<qint64>(value, field);
        if (!out.seek(shifted(at, holes)) || out.write(reinterpret_cast<const char *>(field), 8) != 8)
            return false;
    }
    return out.flush();
}

inline bool writeSparseCopy(const QByteArray &original, const QList<Hole> &holes, const QString &filePath)
{
    QBuffer in;
    in.setData(original);
    return in.open(QIODevice::ReadOnly) && writeSparseCopy(in, holes, filePath);
}

} // namespace SparseMxf
