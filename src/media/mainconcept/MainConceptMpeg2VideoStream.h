#pragma once

#include "media/core/FrameFormat.h"
#include "media/encodings/VideoEncoding.h"
#include "media/mainconcept/MainConceptMpeg2Stream.h"
#include "media/readers/Stream.h"
#include "util/core/Maybe.h"
#include "util/core/Rational.h"

#include <QMap>

namespace Media {

// A video stream of the MPEG-2 container: its timing in 27 MHz ticks, its encoding, and an index
// of GOPs (display positions) learnt from the units the demultiplexer delivers around seeks and
// GOP questions, never by reading the whole file.
class MainConceptMpeg2VideoStream : public MainConceptMpeg2Stream, public VideoStream
{
public:
    struct Gop
    {
        bool key = false; // false for the partial GOP that begins a stream without a key frame
        int keyPos = 0;
        int firstPos = -1;
        int lastPos = -1;
    };

    MainConceptMpeg2VideoStream(MainConceptMpeg2Container *container, int streamIndex);

    bool init(const CodecKit::mp2dmux_stream_format_s &format);
    bool initTimings(long long duration, long long frameTime);
    // The rate of a frame duration in nanoseconds; invalid (0/1) for rates this stream refuses.
    static Rational calcRate(long long frameDuration);
    bool initEncoding(CodecKit::mcmediatypes type);
    void setDominance(FrameFormat::Dominance dominance) { m_encoding.setDominance(dominance, false); }

    Mem::ConstSection getPacketByIndex(int index) override { return mcGetPacketByIndex(index); }
    Mem::ConstSection getData() override { return mcGetData(); }
    void consumeData(int bytes) override { mcConsumeData(bytes); }
    AVCodecContext *avCodecContext() override { return nullptr; }
    int frameCount() override { return m_frameCount; }
    int displayDelta(int) const override { return 0; }
    void resetState() override;

    Rational frameRate() const { return m_frameRate; }
    VideoEncoding encoding() const { return m_encoding; }
    long long startTime() const { return m_startTime; }

    long long frameTime27MHz() const;
    long long pts27MHzFromFrameIndex(int frame) const;
    int frameIndexFrom27MHz(long long time) const;

    bool seek(int frame);
    Maybe<int> gopStartToDecode(int frame);
    int gopStartAtOrAfter(int frame);
    bool dropFrames(long long reachedTime, int frame);

    const QMap<int, Gop> &gopIndex() const { return m_gops; }

protected:
    void afterGotPacket(long long timeStamp, bool keyFrame) override;
    void afterBeginProduce() override { discardOpenGop(); }
    void afterBeginSearch() override { discardOpenGop(); }

private:
    void discardOpenGop();
    void maybeAddLastGop();
    const Gop *coveringGop(int frame) const;
    bool ensureHaveGopContaining(int frame);
    Maybe<int> findSeekPosForPos(int frame);
    Maybe<int> searchGopStartToDecode(int frame);
    int searchGopStartAtOrAfter(int frame);

    VideoEncoding m_encoding;
    Rational m_frameRate;
    int m_frameCount = 0;
    long long m_startTime = 0;
    bool m_gopOpen = false;
    Gop m_gop;
    QMap<int, Gop> m_gops;
    bool m_dropping = false;
    long long m_dropFrom = 0;
    int m_dropped = 0;
};

} // namespace Media
