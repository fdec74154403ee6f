/*
 * Cuts one byte range of a device into frames of equal size and finds each by arithmetic alone.
 * frameCount() derives the number of whole frames from the range and the frame size, and
 * getPacket() relies on it to reject frames outside the range before it computes a position.
 * Failures give an empty packet, never a partial one, and those met while seeking or reading are
 * logged as well.
 */
#include "media/mxf/DumbPacketReader.h"

#include "LibraryLogging.h"

#include <QIODevice>

#include <climits>

namespace Mxf {

DumbPacketReader::DumbPacketReader(QIODevice *device, long long start, long long length, int frameSize)
    : m_device(device)
    , m_start(start)
    , m_length(length)
    , m_frameSize(frameSize)
{
    // Q_ASSERT does nothing in builds that define QT_NO_DEBUG, so the test after it also covers a
    // bad frame size there. That test looks for sizes of 0 or less first, because the remainder by
    // 0 is undefined. The warning does not stop construction.
    Q_ASSERT(frameSize > 0);
    if (m_frameSize <= 0 || m_length % m_frameSize != 0)
        qCWarning(lcLibrary) << "Mxf::DumbPacketReader: frame size does not divide length";
}

int DumbPacketReader::frameCount() const
{
    // A frame size of 0 or less counts as no frames, which avoids the division by 0 and makes
    // getPacket() return early for every frame.
    if (m_frameSize <= 0 || m_length <= 0)
        return 0;
    // The division drops an incomplete last frame: a length of 1050 with a frame size of 500 gives
    // 2 frames, and the last 50 bytes are not reachable. The count is worked out in 64 bits and
    // then capped, as a long range with small frames can exceed an int.
    const long long count = m_length / m_frameSize;
    return count > INT_MAX ? INT_MAX : int(count);
}

Key DumbPacketReader::getComponentKey(int)
{
    // The reader is given only a byte range and a frame size, so it has no element key to offer; a
    // call is logged and gets a default Key.
    qCWarning(lcLibrary) << "DumbPacketReader::componentKey called";
    return Key();
}

QByteArray DumbPacketReader::getPacket(int, int frame)
{
    // Past the last frame lie the bytes after the essence, not a frame.
    if (frame < 0 || frame >= frameCount())
        return QByteArray();
    long long position = 0;
    // The frame number is widened before the multiplication, since the product of two ints can
    // exceed an int but fits in 64 bits. Only the addition of the start can then overflow, and the
    // builtin reports that instead of wrapping. With start 1000 and frame size 500, frame 3 lies
    // at 2500.
    if (__builtin_add_overflow(m_start, (long long)frame * m_frameSize, &position)) {
        qCWarning(lcLibrary) << "Mxf::DumbPacketReader: failed to seek to" << m_start;
        return QByteArray();
    }
    if (!m_device->seek(position)) {
        qCWarning(lcLibrary) << "Mxf::DumbPacketReader: failed to seek to" << position;
        return QByteArray();
    }
    // Nothing is allocated for bytes the device does not hold.
    if (m_device->size() - position < m_frameSize) {
        qCWarning(lcLibrary) << "Mxf::DumbPacketReader: failed to read" << m_frameSize << "bytes at" << position;
        return QByteArray();
    }
    QByteArray bytes = m_device->read(m_frameSize);
    // The device can still deliver fewer bytes than its size promised, so the count is checked
    // before the packet is handed out.
    if (bytes.size() != m_frameSize) {
        qCWarning(lcLibrary) << "Mxf::DumbPacketReader: failed to read" << m_frameSize << "bytes at" << position;
        return QByteArray();
    }
    return bytes;
}

} // namespace Mxf
