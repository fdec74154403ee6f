/*
 * Joins two bases: buffering and pumping come from MainConceptMpeg2Stream through its mc methods,
 * while AudioStream is the interface that readers see, and init fills in the values the getters
 * return.
 */
#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/mainconcept/MainConceptMpeg2Stream.h"
#include "media/readers/Stream.h"

namespace Media {

// An audio stream of the MPEG-2 container: MPEG audio, AC-3, E-AC-3, HDMV LPCM or AES3 302M.
class MainConceptMpeg2AudioStream : public MainConceptMpeg2Stream, public AudioStream
{
public:
    MainConceptMpeg2AudioStream(MainConceptMpeg2Container *container, int streamIndex);

    bool init(const CodecKit::mp2dmux_stream_format_s &format);

    Mem::ConstSection getPacketByIndex(int index) override { return mcGetPacketByIndex(index); }
    // May pump the demultiplexer shared with the other streams; an empty section means that no
    // more data came.
    Mem::ConstSection getData() override { return mcGetData(); }
    void consumeData(int bytes) override { mcConsumeData(bytes); }
    AVCodecContext *avCodecContext() override { return nullptr; }
    AudioEncoding encoding() const override { return m_encoding; }
    int channelCount() const override { return m_channelCount; }
    int channelCountInStream() const override { return m_channelCount; }
    int sampleRate() const override { return m_sampleRate; }
    Maybe<long long> sampleSetCount() const override { return m_sampleSetCount; }

private:
    // Stays unknown unless init succeeds, whereas the three numbers below are set before init
    // checks the format.
    AudioEncoding m_encoding = AudioEncoding::unknown();
    int m_channelCount = 0;
    int m_sampleRate = 0;
    long long m_sampleSetCount = 0;
};

} // namespace Media
