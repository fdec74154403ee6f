#include "services/rpc/FrameReader.h"

#include <QtEndian>

namespace QRPC {

namespace {

const int headerSize = 8;

} // namespace

void FrameReader::append(const QByteArray &bytes)
{
    // Taken frames leave the buffer once per arrival, not once per frame: thousands of small
    // frames in one read would otherwise move the rest of the buffer each time.
    if (m_position > 0) {
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
    m_buffer.append(bytes);
}

FrameReader::Result FrameReader::next(Frame &frame)
{
    if (pending() < headerSize)
        return NeedMore;
    const uchar *header = reinterpret_cast<const uchar *>(m_buffer.constData()) + m_position;
    const qint32 id = qFromBigEndian<qint32>(header);
    const qint32 length = qFromBigEndian<qint32>(header + 4);
    if (length < -1 || length > maximumPayloadSize) {
        m_badLength = length;
        return BadLength;
    }
    const int size = qMax(length, 0);
    if (pending() - headerSize < size)
        return NeedMore;
    frame.id = id;
    if (length == -1)
        frame.payload = QByteArray();
    else if (length == 0)
        frame.payload = QByteArray(0, '\0');
    else
        frame.payload = QByteArray(m_buffer.constData() + m_position + headerSize, size);
    m_position += headerSize + size;
    if (m_position == m_buffer.size()) {
        m_buffer.clear();
        m_position = 0;
    }
    return FrameTaken;
}

void FrameReader::clear()
{
    m_buffer.clear();
    m_position = 0;
    m_badLength = 0;
}

} // namespace QRPC
