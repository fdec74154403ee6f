#pragma once

#include "media/audio/AudioSpec.h"
#include "media/audio/InterleavedAudio.h"
#include "util/mem/ConstSection.h"

#include <QVariant>

namespace Media {

// Base of every audio decoder. Decoders deliver interleaved 16-bit little-endian samples at
// the stream's rate and channel count (outSpec), and on request the same samples as decoded
// before that conversion (outRawSpec).
class AudioDecoder
{
public:
    AudioDecoder(int sampleRate, int channelsInStream);
    virtual ~AudioDecoder();

    // 0 failed, 1 needs initialisation data, 2 ready.
    virtual int initialize();
    virtual int initializeWithData(Mem::ConstSection data, int &bytesUsed);
    // Drops decoded samples and decoder state (after a seek).
    virtual void clear() = 0;
    virtual void setConfig(const QVariant &config);
    virtual AudioSpec outSpec() const;
    virtual AudioSpec outRawSpec() const = 0;
    // Answers the number of bytes of the section used.
    virtual int decodeData(Mem::ConstSection data) = 0;
    virtual int samplesAvailableCount() const = 0;
    // Fills out (in outSpec) and raw (in outRawSpec, when not null) with the next sample sets;
    // both are views the caller sized.
    virtual void takeSamples(InterleavedAudio out, InterleavedAudio raw) = 0;

    bool isInitialized() const { return m_initialized; }
    int sampleRate() const { return m_sampleRate; }
    int channelsInStream() const { return m_channelsInStream; }

protected:
    // For decoders that learn the stream's form from its data.
    void setSampleRate(int sampleRate) { m_sampleRate = sampleRate; }
    void setChannelsInStream(int channels) { m_channelsInStream = channels; }

private:
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    bool m_initialized = false;
    int m_sampleRate = 0;
    int m_channelsInStream = 0;
};

// Stands in for a stream no decoder can read, so that its data is still consumed.
class NullAudioDecoder : public AudioDecoder
{
public:
    NullAudioDecoder(int sampleRate, int channelsInStream);

    void clear() override;
    AudioSpec outRawSpec() const override;
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;
};

} // namespace Media
