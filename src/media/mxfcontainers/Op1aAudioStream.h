#pragma once

#include "media/mxfcontainers/IndexedMxfStream.h"
#include "media/mxfcontainers/MxfAudioStream.h"

namespace Media {

// One sound component of an interleaved MXF file: its element of every edit unit, a packet per
// frame, with all channels of the track as stored.
class Op1aAudioStream : public IndexedMxfStream, public MxfAudioStream
{
public:
    // The reader is not owned.
    Op1aAudioStream(Mxf::PacketReader *packetReader, int component, int channelCount, int sampleRate,
        const AudioEncoding &encoding);

    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override;
    AudioEncoding encoding() const override;
    int channelCount() const override;
    int channelCountInStream() const override;
    int sampleRate() const override;
    // Not known: the stream counts frames, not samples.
    Maybe<long long> sampleSetCount() const override;
    bool seek(int frame) override;

private:
    int m_channelCount;
    int m_sampleRate;
    AudioEncoding m_encoding;
};

} // namespace Media
