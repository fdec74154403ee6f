#include "media/containers/RawStream.h"
#include "LibraryLogging.h"

#include "media/readers/Packet.h"

#include <QDebug>

namespace Media {

RawStream::RawStream(const QDir &dir)
    : m_dir(dir)
{
    m_buffer.setPacketCountLimit(packetLimit);
}

RawStream::~RawStream() = default;

Mem::ConstSection RawStream::rawGetData()
{
    while (!m_buffer.haveUnconsumedData()) {
        if (m_pos < 0 || m_pos >= m_dir.packetCount())
            return Mem::ConstSection();
        // A frame file that cannot be read (the folder warns) is one lost frame, not the end of
        // the clip: the frames after it are read.
        OwnedPacket *packet = m_dir.getPacket(m_pos);
        ++m_pos;
        if (packet)
            m_buffer.pushPacket(packet);
    }
    return m_buffer.getUnconsumedData();
}

void RawStream::rawConsumeData(int bytes)
{
    m_buffer.consume(bytes);
}

Mem::ConstSection RawStream::rawGetPacketByIndex(int index)
{
    return m_buffer.getPacketByArrivalIndex(index);
}

int RawStream::rawPacketCount() const
{
    return m_dir.packetCount();
}

bool RawStream::seek(int frame)
{
    if (frame < 0 || frame >= m_dir.packetCount()) {
        qCWarning(lcLibrary) << "RawStream: seek to non-existent position" << frame;
        return false;
    }
    m_pos = frame;
    m_buffer.flush(frame);
    return true;
}

RawVideoStream::RawVideoStream(const QDir &dir)
    : RawStream(dir)
{
}

} // namespace Media
