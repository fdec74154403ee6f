#include "util/binary/Reader.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QIODevice>
#include <QtEndian>

#ifdef ZUREDI_QIODEVICE_PRIVATE
#include <QtCore/private/qiodevice_p.h>
#endif

#include <cstring>
#include <limits>

namespace Binary {

namespace {

// The most a QByteArray can hold, less its header.
const qint64 MaxByteArraySize = std::numeric_limits<int>::max() - 64;
// Sequential devices are read in pieces, so a hostile count does not allocate up front.
const qint64 SequentialReadPiece = 1 << 20;

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

#ifdef ZUREDI_QIODEVICE_PRIVATE

// A shortcut past QIODevice::read for the few bytes of one value. A buffered device keeps what
// it has read ahead in a ring buffer of its own, and QIODevice::read takes a value out of it
// through a dozen calls and checks. Where the value lies wholly in that buffer, it is copied
// directly and the device's position moved exactly as read would move it, so that no other
// user of the device can tell the difference. (An unbuffered device such as a QBuffer gains
// nothing: moving its position costs what reading does.) The private layout is that of the Qt
// this was compiled against: with any other at run time, every read goes through
// QIODevice::read.
bool sameQtAsBuilt()
{
    static const bool same = qstrcmp(qVersion(), QT_VERSION_STR) == 0;
    return same;
}

bool takeDirectly(QIODevice *device, qint64 pos, uchar *bytes, int width)
{
    if (!sameQtAsBuilt())
        return false;
    QIODevicePrivate *d = static_cast<QIODevicePrivate *>(QObjectPrivate::get(device));
    // Random access without text translation, readable, and standing where the reader reads.
    if (d->pos != pos || d->accessMode != QIODevicePrivate::RandomAccess
        || (d->openMode & (QIODevice::ReadOnly | QIODevice::Text)) != QIODevice::ReadOnly)
        return false;
    // More than the value in the buffer's first block: read would not empty the buffer, which
    // is when it calls on the device itself.
    if (d->buffer.nextDataBlockSize() > width) {
        memcpy(bytes, d->buffer.readPointer(), size_t(width));
        d->buffer.free(width);
        d->pos += width;
        return true;
    }
    return false;
}

#else

bool takeDirectly(QIODevice *, qint64, uchar *, int)
{
    return false;
}

#endif

} // namespace

Reader::Reader(ByteOrder order, QIODevice *device)
    : m_order(order)
    , m_device(device)
{
    if (device) {
        m_section = Section(0, qMax<qint64>(device->size(), 0));
        m_pos = 0;
    }
}

Reader::Reader(ByteOrder order, QIODevice *device, qint64 start, qint64 size)
    : m_order(order)
    , m_device(device)
{
    if (!device)
        return;
    if (start < 0 || size < 0 || saturatingAdd(start, size) == std::numeric_limits<qint64>::max()) {
        qCWarning(lcLibrary) << "Binary::Reader: invalid range" << start << size;
        start = qMax<qint64>(start, 0);
        size = qBound<qint64>(0, size, std::numeric_limits<qint64>::max() - 1 - start);
    }
    m_section = Section(start, size);
    m_pos = start;
}

Reader Reader::bigEndian(QIODevice *device)
{
    return Reader(BigEndian, device);
}

Reader Reader::littleEndian(QIODevice *device)
{
    return Reader(LittleEndian, device);
}

Reader Reader::subReader(qint64 start, qint64 size) const
{
    const qint64 parentStart = m_section.start();
    const qint64 parentEnd = m_section.end();
    if (size < 0) {
        qCWarning(lcLibrary) << "Binary::Reader::createSubReader: negative size" << size;
        size = 0;
    }
    if (start < parentStart) {
        qCWarning(lcLibrary) << "Binary::Reader::createSubReader: start is before parent start" << start << parentStart;
        start = parentStart;
    }
    if (start > parentEnd) {
        qCWarning(lcLibrary) << "Binary::Reader::createSubReader: start is after parent end" << start << parentEnd;
        start = parentEnd;
    }
    // Compared as "size > room" so that a huge size cannot overflow past the check.
    if (size > parentEnd - start) {
        qCWarning(lcLibrary) << "Binary::Reader::createSubReader: end is after parent end" << saturatingAdd(start, size)
                             << parentEnd;
        size = parentEnd - start;
    }
    Reader sub(*this);
    sub.m_section = Section(start, size);
    sub.m_pos = start;
    return sub;
}

Reader Reader::remainderReader() const
{
    return subReader(m_pos, bytesLeft());
}

qint64 Reader::absoluteSize() const
{
    return m_device ? m_device->size() : 0;
}

bool Reader::expandBy(qint64 count)
{
    if (count >= 0 && m_device && m_section.start() >= 0 && m_device->size() - m_section.end() >= count) {
        m_section = Section(m_section.start(), m_section.size() + count);
        return true;
    }
    qCDebug(lcLibrary) << "Binary::Reader::can't expand by" << count << " - insufficient data";
    return false;
}

bool Reader::seekInSection(qint64 offset)
{
    if (offset < 0) {
        qCWarning(lcLibrary) << "attempt to seek outside section (less than zero)";
        return false;
    }
    if (offset > m_section.size()) {
        qCWarning(lcLibrary) << "attempt to seek outside section (off the end)";
        return false;
    }
    m_pos = m_section.start() + offset;
    return true;
}

bool Reader::maybeSeek() const
{
    if (!m_device) {
        qCWarning(lcLibrary) << "Binary::Reader: no device";
        return false;
    }
    if (m_device->pos() == m_pos)
        return true;
    return m_device->seek(m_pos);
}

Maybe<quint8> Reader::readUint8()
{
    uchar byte = 0;
    if (m_device && m_pos < m_section.end() && takeDirectly(m_device, m_pos, &byte, 1)) {
        ++m_pos;
        return quint8(byte);
    }
    if (!maybeSeek())
        return {};
    if (m_pos >= m_section.end()) {
        qCWarning(lcLibrary) << "Reader: at end of section";
        return {};
    }
    char got = 0;
    if (!m_device->getChar(&got)) {
        qCWarning(lcLibrary) << "Reader: failed to read byte";
        return {};
    }
    ++m_pos;
    return quint8(got);
}

Maybe<qint8> Reader::readInt8()
{
    const Maybe<quint8> value = readUint8();
    return value ? Maybe<qint8>(qint8(value.value())) : Maybe<qint8>();
}

template<typename T>
Maybe<T> Reader::readUnsigned()
{
    constexpr qint64 width = qint64(sizeof(T));
    unsigned char bytes[sizeof(T)];
    if (m_device && bytesLeft() >= width && takeDirectly(m_device, m_pos, bytes, int(width))) {
        m_pos += width;
    } else if (m_device && bytesLeft() >= width) {
        // The whole value lies in the section: one device call in place of one per byte, with the
        // same outcome (bytes read before a short read stay consumed).
        if (!maybeSeek())
            return {};
        const qint64 got = m_device->read(reinterpret_cast<char *>(bytes), width);
        if (got > 0)
            m_pos += got;
        if (got != width) {
            qCWarning(lcLibrary) << "Reader: failed to read byte";
            return {};
        }
    } else {
        // Runs into the section's end: byte by byte, so the bytes before it are consumed.
        for (qint64 i = 0; i < width; ++i) {
            const Maybe<quint8> byte = readUint8();
            if (!byte)
                return {};
            bytes[i] = byte.value();
        }
    }
    return m_order == BigEndian ? qFromBigEndian<T>(bytes) : qFromLittleEndian<T>(bytes);
}

Maybe<quint16> Reader::readUint16()
{
    return readUnsigned<quint16>();
}

Maybe<qint16> Reader::readInt16()
{
    const Maybe<quint16> value = readUnsigned<quint16>();
    return value ? Maybe<qint16>(qint16(value.value())) : Maybe<qint16>();
}

Maybe<quint32> Reader::readUint32()
{
    return readUnsigned<quint32>();
}

Maybe<qint32> Reader::readInt32()
{
    const Maybe<quint32> value = readUnsigned<quint32>();
    return value ? Maybe<qint32>(qint32(value.value())) : Maybe<qint32>();
}

Maybe<quint64> Reader::readUint64()
{
    return readUnsigned<quint64>();
}

Maybe<qint64> Reader::readInt64()
{
    const Maybe<quint64> value = readUnsigned<quint64>();
    return value ? Maybe<qint64>(qint64(value.value())) : Maybe<qint64>();
}

Maybe<double> Reader::readDouble64()
{
    if (m_order == LittleEndian) {
        qCWarning(lcLibrary) << "readDouble64 not implemented for LittleEndian";
        return {};
    }
    const QByteArray bytes = readBytes(8);
    if (bytes.size() != 8)
        return {};
    const quint64 bits = qFromBigEndian<quint64>(bytes.constData());
    double value = 0;
    static_assert(sizeof(value) == sizeof(bits), "IEEE 754 binary64 expected");
    memcpy(&value, &bits, sizeof(value));
    return value;
}

QByteArray Reader::readBytes(qint64 count)
{
    if (count < 0) {
        qCWarning(lcLibrary) << "Reader::readBytes - negative count" << count;
        return QByteArray();
    }
    if (!m_device) {
        qCWarning(lcLibrary) << "Binary::Reader: no device";
        return QByteArray();
    }
    if (count > bytesLeft()) {
        qCWarning(lcLibrary) << "Reader::readBytes - not enough bytes in section"
                             << "want" << count << "at" << m_pos << "end" << m_section.end();
        return QByteArray();
    }
    if (!maybeSeek())
        return QByteArray();

    // A count the device cannot satisfy fails as a short read would, without allocating for it.
    bool shortRead = count > MaxByteArraySize;
    if (!shortRead && !m_device->isSequential())
        shortRead = count > 0 && count > m_device->size() - m_pos;
    QByteArray bytes;
    if (!shortRead && !m_device->isSequential()) {
        bytes.resize(int(count));
        shortRead = m_device->read(bytes.data(), count) != count;
    } else if (!shortRead) {
        while (bytes.size() < count) {
            const int done = bytes.size();
            const int piece = int(qMin<qint64>(count - done, SequentialReadPiece));
            bytes.resize(done + piece);
            const qint64 got = m_device->read(bytes.data() + done, piece);
            if (got != piece) {
                shortRead = true;
                break;
            }
        }
    }
    if (shortRead) {
        qCWarning(lcLibrary) << "Reader: failed to read" << count << "bytes";
        return QByteArray();
    }
    m_pos += count;
    return count == 0 ? QByteArray("") : bytes;
}

bool Reader::skipBytes(qint64 count)
{
    if (count < 0) {
        qCWarning(lcLibrary) << "Reader::skipBytes - negative count" << count;
        return false;
    }
    if (count > bytesLeft()) {
        qCWarning(lcLibrary) << "Reader::skipBytes - not enough bytes in section"
                             << "want" << count << "at" << m_pos << "end" << m_section.end();
        return false;
    }
    m_pos += count;
    return true;
}

bool Reader::find(const QByteArray &pattern)
{
    if (pattern.isEmpty())
        return true;
    QByteArray window;
    while (m_pos < m_section.end() && window.size() < pattern.size()) {
        const Maybe<quint8> byte = readUint8();
        if (!byte)
            return false;
        window.append(char(byte.value()));
    }
    while (m_pos < m_section.end()) {
        if (window == pattern)
            return true;
        const Maybe<quint8> byte = readUint8();
        if (!byte)
            return false;
        window.remove(0, 1);
        window.append(char(byte.value()));
    }
    return window == pattern;
}

} // namespace Binary
