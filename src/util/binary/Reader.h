#pragma once

#include "util/binary/Section.h"
#include "util/core/Maybe.h"

#include <QByteArray>

class QIODevice;

namespace Binary {

// Reads integers, floats and byte runs in one byte order from a range of a device it does
// not own. A small value: copies and sub-readers share the device and keep their own
// positions, putting the device where they need it before each read.
class Reader
{
public:
    enum ByteOrder { BigEndian = 0, LittleEndian = 1 };

    // No device: every read fails.
    Reader() = default;
    // The whole device, from position 0.
    Reader(ByteOrder order, QIODevice *device);
    // The range from start, positioned at start.
    Reader(ByteOrder order, QIODevice *device, qint64 start, qint64 size);

    static Reader bigEndian(QIODevice *device);
    static Reader littleEndian(QIODevice *device);

    // The range (absolute start) clipped into this reader's section.
    Reader subReader(qint64 start, qint64 size) const;
    // From the current position to the section's end.
    Reader remainderReader() const;

    ByteOrder byteOrder() const { return m_order; }
    QIODevice *device() const { return m_device; }
    Section section() const { return m_section; }
    qint64 size() const { return m_section.size(); }
    qint64 absolutePos() const { return m_pos; }
    qint64 absoluteSize() const;
    qint64 posInSection() const { return m_pos - m_section.start(); }
    bool atEnd() const { return m_pos == m_section.end(); }

    // Grows the section at its end when the device holds that many more bytes.
    bool expandBy(qint64 count);
    bool seekInSection(qint64 offset);
    // Puts the device at this reader's position unless it is there already.
    bool maybeSeek() const;

    Maybe<qint8> readInt8();
    Maybe<quint8> readUint8();
    Maybe<qint16> readInt16();
    Maybe<quint16> readUint16();
    Maybe<qint32> readInt32();
    Maybe<quint32> readUint32();
    Maybe<qint64> readInt64();
    Maybe<quint64> readUint64();
    // Big-endian only.
    Maybe<double> readDouble64();

    // Exactly count bytes, or a null byte array with the position unchanged.
    QByteArray readBytes(qint64 count);
    bool skipBytes(qint64 count);
    // On success the position is just after the pattern.
    bool find(const QByteArray &pattern);

private:
    template<typename T>
    Maybe<T> readUnsigned();
    qint64 bytesLeft() const { return m_section.end() - m_pos; }

    ByteOrder m_order = BigEndian;
    QIODevice *m_device = nullptr;
    Section m_section;
    qint64 m_pos = -1;
};

} // namespace Binary
