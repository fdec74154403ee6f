#pragma once

#include "media/codeckit/Mp2Demux.h"
#include "media/mainconcept/MainConceptDemuxBufStream.h"
#include "media/readers/StreamPacketBuffer.h"
#include "util/mem/ConstSection.h"

namespace Media {

class MainConceptMpeg2Container;

// What the video and audio streams of the MPEG-2 container share: the units the demultiplexer
// writes for the stream arrive here, duplicates dropped, and are buffered in produce mode or only
// looked at in search mode (while the container looks for GOPs or drops frames).
class MainConceptMpeg2Stream : public MainConceptDemuxBufStream::User
{
public:
    enum Mode { Produce = 0, Search = 1 };
    static constexpr int PacketCountLimit = 300;

    MainConceptMpeg2Stream(MainConceptMpeg2Container *container, int streamIndex);
    ~MainConceptMpeg2Stream() override;
    MainConceptMpeg2Stream(const MainConceptMpeg2Stream &) = delete;
    MainConceptMpeg2Stream &operator=(const MainConceptMpeg2Stream &) = delete;

    void bufstreamDemuxedPacket(AbstractPacket *packet, long long timeStamp, bool keyFrame) override;

    CodecKit::bufstream *mcBufstream() const { return m_bufStream.stream(); }
    // Pumps the demultiplexer until the buffer has data; empty at the end of the data.
    Mem::ConstSection mcGetData();
    void mcConsumeData(int bytes) { m_buffer.consume(bytes); }
    Mem::ConstSection mcGetPacketByIndex(int index) { return m_buffer.getPacketByArrivalIndex(index); }
    int mcPacketPos() const { return m_buffer.packetsConsumed(); }
    // True when the time repeats the last unit's.
    bool checkDuplicate(long long timeStamp) const { return m_haveLastTime && timeStamp == m_lastTime; }

    int streamIndex() const { return m_streamIndex; }
    Mode state() const { return m_mode; }
    // Empties the buffer, whose arrival indexes restart at the frame, and produces again.
    void notifySeekedAndBeginProduce(int frame);
    // Keeps the buffer; units from now on are only looked at.
    void notifySeekedAndBeginSearch();

protected:
    virtual void afterGotPacket(long long timeStamp, bool keyFrame);
    virtual void afterBeginProduce();
    virtual void afterBeginSearch();

    MainConceptMpeg2Container *container() const { return m_container; }

private:
    MainConceptMpeg2Container *m_container;
    int m_streamIndex;
    StreamPacketBuffer m_buffer;
    MainConceptDemuxBufStream m_bufStream;
    Mode m_mode = Produce;
    bool m_haveLastTime = false;
    long long m_lastTime = 0;
};

} // namespace Media
