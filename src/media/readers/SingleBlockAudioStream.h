#pragma once

#include "media/readers/Stream.h"
#include "util/mem/BlockRef.h"

#include <QByteArray>

class QIODevice;

namespace Media {

// An audio stream over PCM samples that lie in one contiguous block of a file, as in WAV and
// AIFF files. Reads the block in pieces of at most 10000 sample sets.
class SingleBlockAudioStream : public AudioStream
{
public:
    static constexpr int maxSampleSetsPerRead = 10000;

    // The device is not owned: the container that owns it outlives the stream.
    SingleBlockAudioStream(const AudioEncoding &encoding, int sampleRate, int channelCount, long long sampleSetCount,
        QIODevice *device, long long dataOffset);

    // Repositions the stream: the next getData() reads from the given sample set. A stream
    // whose device refused delivers nothing until a seek succeeds.
    bool seek(long long sampleSet);

    Mem::ConstSection getPacketByIndex(int index) override;
    Mem::ConstSection getData() override;
    void consumeData(int bytes) override;
    AVCodecContext *avCodecContext() override { return nullptr; }

    AudioEncoding encoding() const override { return m_encoding; }
    int channelCount() const override { return m_channelCount; }
    int channelCountInStream() const override { return m_channelCount; }
    int sampleRate() const override { return m_sampleRate; }
    Maybe<long long> sampleSetCount() const override { return m_sampleSetCount; }

    int bytesPerSampleSet() const;
    long long position() const { return m_position; }

private:
    AudioEncoding m_encoding;
    int m_sampleRate = 0;
    int m_channelCount = 0;
    long long m_sampleSetCount = 0;
    QIODevice *m_device = nullptr;
    long long m_dataOffset = 0;
    long long m_position = -1;
    QByteArray m_buffer;
    Mem::BlockRef m_block;
};

} // namespace Media
