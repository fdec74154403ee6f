#pragma once
// The files of the media_files fixture, for tests built with ZUREDI_MEDIA_FILES_DIR (and, to walk
// them apart from the parser, ZUREDI_KLV_WALKER).

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QtEndian>

namespace MxfMediaFiles {

inline QString path(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/") + name;
}

// Empty when the file cannot be read.
inline QByteArray bytes(const QString &name)
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A JSON file of the fixture (what ffprobe or the KLV writer said of a file); empty when none.
inline QJsonObject json(const QString &name)
{
    return QJsonDocument::fromJson(bytes(name)).object();
}

#ifdef ZUREDI_KLV_WALKER
// The KLV writer's walker's account of a file, written apart from the parser.
inline QJsonObject walkerWalk(const QString &filePath)
{
    QProcess walker;
    walker.start(QStringLiteral(ZUREDI_KLV_WALKER), {QStringLiteral("walk"), filePath});
    if (!walker.waitForFinished(60000) || walker.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(walker.readAllStandardOutput()).object();
}
#endif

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

// Writes a copy of an MXF file with holes: each is a KLV fill item of the hole's size whose
// value is never written, so the file system keeps it sparse and the copy costs the original's
// bytes only. The partition packs' own, previous and footer offsets and the random index pack's
// entries are moved with the items they name; the essence and its index, which count from the
// start of their partition's essence, stay as they are. The original is walked item by item, as
// ffmpeg writes it: no run-in. False when the walk or a write fails.
inline bool writeSparseCopy(const QByteArray &original, const QList<Hole> &holes, const QString &filePath)
{
    QByteArray bytes = original;
    const auto patch = [&](qint64 at) {
        uchar *field = reinterpret_cast<uchar *>(bytes.data()) + at;
        const qint64 value = qFromBigEndian<qint64>(field);
        if (value > 0)
            qToBigEndian<qint64>(shifted(value, holes), field);
    };
    const QByteArray packPrefix = QByteArray::fromHex("060e2b34020501010d01020101");
    for (qint64 p = 0; p < bytes.size();) {
        if (bytes.size() - p < 17)
            return false;
        qint64 q = p + 16;
        qint64 length = uchar(bytes.at(q++));
        if (length & 0x80) {
            const int count = int(length & 0x7F);
            length = 0;
            for (int i = 0; i < count && q < bytes.size(); ++i)
                length = length << 8 | uchar(bytes.at(q++));
        }
        if (length < 0 || length > bytes.size() - q)
            return false;
        if (bytes.mid(int(p), 13) == packPrefix) {
            const int kind = uchar(bytes.at(int(p + 13)));
            if (kind >= 0x02 && kind <= 0x04 && length >= 40) {
                for (qint64 field : {8, 16, 24})
                    patch(q + field);
                // A hole at the end of a partition's header metadata is fill the metadata counts.
                uchar *headerBytes = reinterpret_cast<uchar *>(bytes.data()) + q + 32;
                const qint64 metadataEnd = q + length + qFromBigEndian<qint64>(headerBytes);
                for (const Hole &hole : holes) {
                    if (hole.at > q + length && hole.at <= metadataEnd)
                        qToBigEndian<qint64>(qFromBigEndian<qint64>(headerBytes) + hole.size, headerBytes);
                }
            } else if (kind == 0x11) {
                for (qint64 entry = q; entry + 12 <= q + length - 4; entry += 12)
                    patch(entry + 4);
            }
        }
        p = q + length;
    }
    QFile out(filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 from = 0;
    for (const Hole &hole : holes) {
        const qint64 holeStart = shifted(hole.at, holes) - hole.size;
        QByteArray fill = QByteArray::fromHex("060e2b34010101020301021001000000") + char(0x88);
        QByteArray length(8, Qt::Uninitialized);
        qToBigEndian<qint64>(hole.size - fill.size() - 8, reinterpret_cast<uchar *>(length.data()));
        fill += length;
        if (!out.seek(shifted(from, holes)) || out.write(bytes.mid(int(from), int(hole.at - from))) != hole.at - from
            || !out.seek(holeStart) || out.write(fill) != fill.size())
            return false;
        from = hole.at;
    }
    return out.seek(shifted(from, holes)) && out.write(bytes.mid(int(from))) == bytes.size() - from;
}

// The key offset of the first top-level item whose key starts with the prefix, or -1.
inline qint64 firstItemOffset(const QByteArray &bytes, const QByteArray &prefix)
{
    for (qint64 p = 0; p < bytes.size();) {
        if (bytes.mid(int(p), prefix.size()) == prefix)
            return p;
        qint64 q = p + 16;
        if (q >= bytes.size())
            return -1;
        qint64 length = uchar(bytes.at(int(q++)));
        if (length & 0x80) {
            const int count = int(length & 0x7F);
            length = 0;
            for (int i = 0; i < count && q < bytes.size(); ++i)
                length = length << 8 | uchar(bytes.at(int(q++)));
        }
        p = q + length;
    }
    return -1;
}

// The key offset of the first partition pack of a kind (0x03 body, 0x04 footer), or -1.
inline qint64 firstPartitionOffset(const QByteArray &bytes, int kind)
{
    return firstItemOffset(bytes, QByteArray::fromHex("060e2b34020501010d01020101") + char(kind));
}

// Where a hole puts the essence past it: in front of the first body partition, or where the
// essence shares the header partition, in front of its index table segment (the end of the
// header metadata).
inline qint64 essenceHoleOffset(const QByteArray &bytes)
{
    const qint64 body = firstPartitionOffset(bytes, 0x03);
    return body >= 0 ? body : firstItemOffset(bytes, QByteArray::fromHex("060e2b34025301010d01020101100100"));
}

// The offsets of the index entry arrays (tag 3F0A) of a file's index table segments, walked
// item by item and entry by entry apart from the parser.
inline QList<int> indexEntryArrays(const QByteArray &file)
{
    const QByteArray segmentKey = QByteArray::fromHex("060e2b34025301010d01020101100100");
    QList<int> found;
    for (int p = 0; p + 17 <= file.size();) {
        int q = p + 16;
        qint64 length = uchar(file.at(q++));
        if (length & 0x80) {
            const int count = int(length & 0x7F);
            length = 0;
            for (int i = 0; i < count; ++i)
                length = length << 8 | uchar(file.at(q++));
        }
        if (file.mid(p, 16) == segmentKey) {
            for (int e = q; e + 4 <= q + length;) {
                const int tag = uchar(file.at(e)) << 8 | uchar(file.at(e + 1));
                const int size = uchar(file.at(e + 2)) << 8 | uchar(file.at(e + 3));
                if (tag == 0x3F0A)
                    found << e + 4;
                e += 4 + size;
            }
        }
        p = int(q + length);
    }
    return found;
}

} // namespace MxfMediaFiles
