/*
 * Receives one stream's units from the demultiplexer and hands them out as data. Readers pull:
 * mcGetData pumps the container until a unit for this stream has arrived through
 * bufstreamDemuxedPacket. The mode decides whether a unit is buffered or deleted, and the hooks at
 * the end let a subclass follow both.
 */
#include "media/mainconcept/MainConceptMpeg2Stream.h"

#include "media/mainconcept/MainConceptMpeg2Container.h"
#include "media/readers/Packet.h"

namespace Media {

MainConceptMpeg2Stream::MainConceptMpeg2Stream(MainConceptMpeg2Container *container, int streamIndex)
    : m_container(container)
    , m_streamIndex(streamIndex)
    , m_bufStream(this)
{
    m_buffer.setPacketCountLimit(PacketCountLimit);
}

MainConceptMpeg2Stream::~MainConceptMpeg2Stream() = default;

// Owns the packet: it is either passed to the buffer or deleted here. A repeated unit leaves
// before the hook, so that it isn't counted twice.
void MainConceptMpeg2Stream::bufstreamDemuxedPacket(AbstractPacket *packet, long long timeStamp, bool keyFrame)
{
    if (checkDuplicate(timeStamp)) {
        delete packet;
        return;
    }
    m_haveLastTime = true;
    m_lastTime = timeStamp;
    if (m_mode == Produce)
        m_buffer.pushPacket(packet);
    else
        delete packet;
    // Gets only the time and the key flag, since the packet may be gone already.
    afterGotPacket(timeStamp, keyFrame);
}

Mem::ConstSection MainConceptMpeg2Stream::mcGetData()
{
    // A loop, because a push may bring units for other streams only.
    while (!m_buffer.haveUnconsumedData()) {
        if (!m_container->pumpDemuxer())
            return Mem::ConstSection();
    }
    return m_buffer.getUnconsumedData();
}

void MainConceptMpeg2Stream::notifySeekedAndBeginProduce(int frame)
{
    m_buffer.flush(frame);
    // A seek delivers again what came before it: only units in a row repeat one another.
    m_haveLastTime = false;
    m_mode = Produce;
    afterBeginProduce();
}

void MainConceptMpeg2Stream::notifySeekedAndBeginSearch()
{
    m_haveLastTime = false;
    m_mode = Search;
    afterBeginSearch();
}

void MainConceptMpeg2Stream::afterGotPacket(long long, bool) { }

void MainConceptMpeg2Stream::afterBeginProduce() { }

void MainConceptMpeg2Stream::afterBeginSearch() { }

} // namespace Media
