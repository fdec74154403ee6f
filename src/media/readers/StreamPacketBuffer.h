#pragma once

#include "util/mem/ConstSection.h"

#include <QList>

#include <climits>

namespace Media {

class AbstractPacket;

// The queue of demultiplexed packets of one stream. Packets are numbered by arrival; after a
// seek the stream flushes to the frame (or sample block) it moved to, so that arrival indexes
// stay equal to frame numbers. Limits free the oldest packets, consumed or not.
class StreamPacketBuffer
{
public:
    StreamPacketBuffer() = default;
    virtual ~StreamPacketBuffer();

    void setTotalBytesLimit(int bytes);
    void setPacketCountLimit(int count);
    bool haveSomeLimit() const { return m_totalBytesLimitSet || m_packetCountLimitSet; }
    bool totalBytesLimitExceeded() const;
    bool packetCountLimitExceeded() const;
    bool limitExceeded() const { return totalBytesLimitExceeded() || packetCountLimitExceeded(); }

    // Takes ownership.
    void pushPacket(AbstractPacket *packet);
    bool hasData() const { return haveUnconsumedData(); }
    bool haveUnconsumedData() const;
    Mem::ConstSection getUnconsumedData();
    // Only while there is unconsumed data.
    AbstractPacket *currentPacket();
    void consume(int bytes);
    int packetsConsumed() const { return int(qMin<qint64>(m_consumedCount, INT_MAX)); }
    Mem::ConstSection getPacketByArrivalIndex(int index);

    void flush(int nextIndex);
    // The buffer must not be empty.
    void freeFirstPacket();
    int safeFreeFirstPacket();
    void freeAllPackets();

    int packetCount() const { return m_packets.size(); }
    qint64 totalBytes() const { return m_totalBytes; }

private:
    StreamPacketBuffer(const StreamPacketBuffer &) = delete;
    StreamPacketBuffer &operator=(const StreamPacketBuffer &) = delete;

    void repairConsumedCount();

    bool m_totalBytesLimitSet = false;
    int m_totalBytesLimit = 0;
    bool m_packetCountLimitSet = false;
    int m_packetCountLimit = 0;
    QList<AbstractPacket *> m_packets;
    int m_consumedInCurrent = 0;
    // 64 bits: arrival indexes from a frame near the int limit run past it.
    qint64 m_consumedCount = 0;
    qint64 m_firstIndex = 0;
    // 64 bits: many packets near the int limit must not wrap the sum.
    qint64 m_totalBytes = 0;
};

} // namespace Media
