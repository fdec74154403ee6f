/*
 * Queues a stream's packets in arrival order, owns them, and tracks how far they have been
 * consumed. m_firstIndex is the arrival index of the oldest packet held and m_consumedCount that
 * of the current one; m_consumedInCurrent is the offset inside it. Pushing frees packets from the
 * front while a limit is exceeded, and the consumed position is then moved up so that it does not
 * point before m_firstIndex.
 */
#include "media/readers/StreamPacketBuffer.h"

#include "media/readers/Packet.h"

#include <QDebug>

namespace Media {

StreamPacketBuffer::~StreamPacketBuffer()
{
    qDeleteAll(m_packets);
}

void StreamPacketBuffer::setTotalBytesLimit(int bytes)
{
    m_totalBytesLimit = bytes;
    m_totalBytesLimitSet = true;
}

void StreamPacketBuffer::setPacketCountLimit(int count)
{
    m_packetCountLimit = count;
    m_packetCountLimitSet = true;
}

bool StreamPacketBuffer::totalBytesLimitExceeded() const
{
    return m_totalBytesLimitSet && m_totalBytes > m_totalBytesLimit;
}

bool StreamPacketBuffer::packetCountLimitExceeded() const
{
    return m_packetCountLimitSet && m_packets.size() > m_packetCountLimit;
}

void StreamPacketBuffer::pushPacket(AbstractPacket *packet)
{
    if (!packet)
        return;
    // Appended before the limits are tested, so a packet that exceeds the byte limit by itself is
    // freed here too.
    m_packets.append(packet);
    m_totalBytes += packet->size();
    while (limitExceeded() && !m_packets.isEmpty()) {
        freeFirstPacket();
        repairConsumedCount();
    }
}

bool StreamPacketBuffer::haveUnconsumedData() const
{
    // With m_firstIndex 5 and three packets held, indexes 5 to 7 are present, so data remains
    // while m_consumedCount is below 8.
    return m_consumedCount < m_firstIndex + m_packets.size();
}

Mem::ConstSection StreamPacketBuffer::getUnconsumedData()
{
    if (!haveUnconsumedData())
        return Mem::ConstSection();
    const Mem::ConstSection whole = currentPacket()->data();
    return whole.subsection(m_consumedInCurrent, whole.size() - m_consumedInCurrent);
}

AbstractPacket *StreamPacketBuffer::currentPacket()
{
    return m_packets.at(int(m_consumedCount - m_firstIndex));
}

void StreamPacketBuffer::consume(int bytes)
{
    if (!haveUnconsumedData()) {
        qWarning() << "StreamPacketBuffer::consume - no unconsumed data";
        return;
    }
    const int size = currentPacket()->size();
    qint64 target = qint64(m_consumedInCurrent) + bytes;
    if (target > size) {
        qWarning() << "StreamPacketBuffer::consume - too much";
        target = size;
    }
    // A negative count never moves the position back before the packet's start.
    m_consumedInCurrent = int(qMax<qint64>(target, 0));
    // In a packet of 100 bytes, consuming 60 and then 50 clamps at 100 and moves on; the extra 10
    // are not taken from the next packet.
    if (m_consumedInCurrent == size) {
        ++m_consumedCount;
        m_consumedInCurrent = 0;
    }
}

Mem::ConstSection StreamPacketBuffer::getPacketByArrivalIndex(int index)
{
    if (index < m_firstIndex || index - m_firstIndex >= m_packets.size())
        return Mem::ConstSection();
    return m_packets.at(int(index - m_firstIndex))->data();
}

void StreamPacketBuffer::flush(int nextIndex)
{
    // Packets go first, because freeing each one raises m_firstIndex, which is then set to the
    // index the next pushed packet will have.
    freeAllPackets();
    m_consumedCount = nextIndex;
    m_firstIndex = nextIndex;
    m_consumedInCurrent = 0;
}

void StreamPacketBuffer::freeFirstPacket()
{
    AbstractPacket *first = m_packets.takeFirst();
    m_totalBytes -= first->size();
    delete first;
    ++m_firstIndex;
}

int StreamPacketBuffer::safeFreeFirstPacket()
{
    if (!m_packets.isEmpty()) {
        freeFirstPacket();
        repairConsumedCount();
    }
    return packetsConsumed();
}

void StreamPacketBuffer::freeAllPackets()
{
    while (!m_packets.isEmpty())
        freeFirstPacket();
    // Dropping everything is deliberate: nothing is left to consume, so no packet counts as lost.
    if (m_consumedCount < m_firstIndex) {
        m_consumedCount = m_firstIndex;
        m_consumedInCurrent = 0;
    }
}

void StreamPacketBuffer::repairConsumedCount()
{
    if (m_consumedCount >= m_firstIndex)
        return;
    qWarning() << "StreamPacketBuffer: freed packet before it was consumed. check packet limits.";
    // The offset belonged to a freed packet, so reading resumes at the start of the oldest one
    // left.
    m_consumedCount = m_firstIndex;
    m_consumedInCurrent = 0;
}

} // namespace Media
