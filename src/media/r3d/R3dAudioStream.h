#pragma once

#include "media/readers/Stream.h"
#include "media/readers/StreamPacketBuffer.h"

namespace R3d {
class Reader;
}

namespace Media {

// The audio of an R3D clip as 32-bit big-endian PCM, read in the reader's blocks of 1 MiB.
// The position is a sample set: after seekToSample(s) the data begin exactly at s, also in the
// middle of a block, and packets follow each other without gap or overlap.
class R3dAudioStream : public AudioStream
{
public:
    static constexpr int packetLimit = 20;

    // The reader is not owned; the container that owns both outlives the stream.
    explicit R3dAudioStream(R3d::Reader *reader);

    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override { return nullptr; }
    AudioEncoding encoding() const override;
    int channelCount() const override;
    int channelCountInStream() const override;
    int sampleRate() const override;
    Maybe<long long> sampleSetCount() const override;

    bool init() { return true; }
    long long sampleCount() const;
    // The next sample set to read; a negative one reads from the start.
    bool seekToSample(long long sampleSet);
    long long position() const { return m_pos; }

private:
    R3d::Reader *m_reader = nullptr;
    long long m_pos = 0;
    StreamPacketBuffer m_buffer;
};

} // namespace Media
