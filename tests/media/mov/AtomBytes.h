#pragma once

// Atoms as bytes, for tests that hand the MOV reader small hand-made levels and tables.

#include "util/binary/Reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

namespace AtomBytes {

inline QByteArray be16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray be64(quint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An atom with a 32-bit size.
inline QByteArray atom(const QByteArray &type, const QByteArray &content)
{
    return be32(quint32(8 + content.size())) + type + content;
}

// An atom with the extended 64-bit size; size replaces the true one when given.
inline QByteArray largeAtom(const QByteArray &type, const QByteArray &content, qint64 size = -1)
{
    return be32(1) + type + be64(quint64(size < 0 ? 16 + content.size() : size)) + content;
}

// The version and flags of a full atom.
inline QByteArray full(int version = 0, int flags = 0)
{
    return be32(quint32(version) << 24 | (quint32(flags) & 0xffffff));
}

// A table atom's contents: version and flags, the count (the rows' number unless given) and the
// rows' 32-bit fields.
inline QByteArray table(const QList<QList<qint64>> &rows, qint64 count = -1)
{
    QByteArray bytes = full() + be32(quint32(count < 0 ? rows.size() : count));
    for (const QList<qint64> &row : rows) {
        for (qint64 field : row)
            bytes += be32(quint32(field));
    }
    return bytes;
}

// "stsz" contents: a constant size and count, or the sizes listed.
inline QByteArray stsz(int constantSize, int count, const QList<int> &sizes = {})
{
    QByteArray bytes = full() + be32(quint32(constantSize)) + be32(quint32(count));
    for (int size : sizes)
        bytes += be32(quint32(size));
    return bytes;
}

// "co64" contents.
inline QByteArray co64(const QList<qint64> &offsets)
{
    QByteArray bytes = full() + be32(quint32(offsets.size()));
    for (qint64 offset : offsets)
        bytes += be64(quint64(offset));
    return bytes;
}

// One "stsd" entry: size, format, six reserved bytes, data reference index, the format's part.
inline QByteArray stsdEntry(const QByteArray &code, const QByteArray &specific = QByteArray())
{
    const QByteArray body = code + QByteArray(6, '\0') + be16(1) + specific;
    return be32(quint32(4 + body.size())) + body;
}

inline QByteArray stsd(const QList<QByteArray> &entries, qint64 count = -1)
{
    QByteArray bytes = full() + be32(quint32(count < 0 ? entries.size() : count));
    for (const QByteArray &entry : entries)
        bytes += entry;
    return bytes;
}

// A section as "start+size", or "null".
inline QString section(const Binary::Section &s)
{
    return s.isNull() ? QString("null") : QString("%1+%2").arg(s.start()).arg(s.size());
}

// An open read-only device over a copy of the bytes that records the ranges read from it, so a
// test can tell that nothing was read outside a range.
class RecordingDevice : public QBuffer
{
public:
    explicit RecordingDevice(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }

    // The ranges read since the last clear(), as (start, end) pairs.
    QList<QPair<qint64, qint64>> reads() const { return m_reads; }
    void clear() { m_reads.clear(); }
    // Whether every read since the last clear() lay inside start to end.
    bool readOnlyWithin(qint64 start, qint64 end) const
    {
        for (const auto &read : m_reads) {
            if (read.first < start || read.second > end)
                return false;
        }
        return true;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 got = QBuffer::readData(data, maxSize);
        if (got > 0)
            m_reads.append(qMakePair(at, at + got));
        return got;
    }

private:
    QByteArray m_bytes;
    QList<QPair<qint64, qint64>> m_reads;
};

// A reader over the contents alone, on a device that holds them and sentinel bytes after them,
// so that a read past the contents would be seen.
struct Contents
{
    explicit Contents(const QByteArray &contents)
        : device(contents + QByteArray(64, '\xee'))
        , reader(Binary::Reader::bigEndian(&device).subReader(0, contents.size()))
    {
    }
    RecordingDevice device;
    Binary::Reader reader;
};

} // namespace AtomBytes
