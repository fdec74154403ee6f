#pragma once

// Small MXF fixtures built byte by byte, and a memory device that remembers what was asked of it.

#include "media/mxf/File.h"
#include "media/mxf/Parser.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QStringList>

#include <memory>

namespace MxfTest {

// Whether some text holds the part (a warning among those captured).
inline bool anyContains(const QStringList &texts, const QString &part)
{
    for (const QString &text : texts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A BER length: the shortest form, or the long form with lengthBytes bytes.
inline QByteArray ber(quint64 length, int lengthBytes = 0)
{
    if (lengthBytes == 0 && length < 0x80)
        return QByteArray(1, char(length));
    int count = lengthBytes;
    if (count == 0) {
        for (quint64 rest = length; rest != 0; rest >>= 8)
            ++count;
    }
    QByteArray field(1, char(0x80 | count));
    for (int i = count - 1; i >= 0; --i)
        field.append(char(i < 8 ? (length >> (8 * i)) & 0xFF : 0));
    return field;
}

inline QByteArray klv(const QByteArray &key, const QByteArray &value, int lengthBytes = 0)
{
    return key + ber(quint64(value.size()), lengthBytes) + value;
}

// A local-set entry: tag, 16-bit length (the value's own unless given) and value.
inline QByteArray entry(quint16 tag, const QByteArray &value, int length = -1)
{
    const int stored = length < 0 ? value.size() : length;
    QByteArray bytes;
    bytes.append(char(tag >> 8)).append(char(tag & 0xFF)).append(char(stored >> 8)).append(char(stored & 0xFF));
    return bytes + value;
}

inline QByteArray be32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

inline QByteArray be64(quint64 value)
{
    return be32(quint32(value >> 32)) + be32(quint32(value));
}

// An array value: count, element length and elements.
inline QByteArray array(quint32 count, quint32 length, const QByteArray &elements)
{
    return be32(count) + be32(length) + elements;
}

// What a value writes to a debug stream.
template<typename T>
QString debugText(const T &value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

const QByteArray anyKey = hex("060e2b34010101010e04010101010100");
const QByteArray setKey = hex("060e2b34025301010d01010101012f00");

// A read-only buffer that records the largest read asked of it. It is unbuffered, so every
// read reaches it as the reader asked for it.
class GuardedBuffer : public QBuffer
{
public:
    explicit GuardedBuffer(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 largestRead() const { return m_largestRead; }
    QByteArray &bytes() { return m_bytes; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        m_largestRead = qMax(m_largestRead, maxSize);
        return QBuffer::readData(data, maxSize);
    }

private:
    QByteArray m_bytes;
    qint64 m_largestRead = 0;
};

// An MXF file over its own copy of the bytes.
struct MemoryFile
{
    explicit MemoryFile(const QByteArray &bytes)
        : device(bytes)
        , file(&device)
    {
    }
    Mxf::Parser &parser() { return *file.parser(); }

    GuardedBuffer device;
    Mxf::File file;
};

} // namespace MxfTest
