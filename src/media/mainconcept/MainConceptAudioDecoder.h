#pragma once

#include "media/codeckit/AudioKit.h"
#include "media/mainconcept/MainConceptContext.h"
#include "media/readers/AudioDecoder.h"
#include "media/readers/AudioFifo.h"
#include "util/mem/BlockRef.h"

#include <cstdint>

namespace Media {

// An audio decoder over one of the kit's AAC, MPEG audio or WMA decoders: compressed packets
// in, 16-bit little-endian interleaved PCM out through a FIFO. The subclasses say how their
// kit is opened and started. Any kit failure is logged once and ends decoding for good.
class MainConceptAudioDecoder : public AudioDecoder
{
public:
    ~MainConceptAudioDecoder() override;

    // 2 once the kit is open and its parsing started, 0 when it cannot be.
    int initialize() override;
    // Empties the FIFO; the kit goes on where it was.
    void clear() override;
    // The rate and channels given at construction, or those of the stream's header once an
    // MPEG audio decoder has read it.
    AudioSpec outSpec() const override;
    // The same as outSpec: these kits decode into one packing.
    AudioSpec outRawSpec() const override;
    // The input bytes the kit took.
    int decodeData(Mem::ConstSection data) override;
    int samplesAvailableCount() const override;
    // Fills out from the FIFO; raw is not used.
    void takeSamples(InterleavedAudio out, InterleavedAudio raw) override;

    // 0 before the first data, 1 decoding, 2 failed.
    int state() const { return m_state; }
    int outputBufferSize() const { return m_outputBuffer ? m_outputBuffer->size() : 0; }

protected:
    // The context's name is the subclass's; output is for the rate and channels.
    MainConceptAudioDecoder(const QString &name, int sampleRate, int channelCount);

    // The kit's decoder, or null.
    virtual CodecKit::bufstream *openInAudioStream() = 0;
    // Whether the first data is searched for the stream's header first.
    virtual bool shouldParseHeader() const = 0;
    // 0 on success.
    virtual uint32_t parseInit(CodecKit::bufstream *stream) = 0;
    virtual uint32_t initFrameParser(CodecKit::bufstream *stream);

    // The kit's auxiliary-information entry with offset 0.
    static uint32_t request(CodecKit::bufstream *stream, uint32_t id, void *info, uint32_t infoSize);
    // Logs the warning and ends decoding for good.
    void fail(const char *message);

    MainConceptContext m_context;

private:
    int startWithHeader(Mem::ConstSection data);
    int startWithConfiguration(Mem::ConstSection data);
    int decodeFrames(Mem::ConstSection data);
    int feed(Mem::ConstSection data);
    // Pushes what the kit wrote into the output buffer.
    void collect();

    int m_state = 0;
    Mem::BlockRef m_outputBuffer;
    // The buffer's bytes, kept by the buffer, as the kit is given them.
    uint8_t *m_outputBytes = nullptr;
    CodecKit::AudioOutput m_descriptor;
    CodecKit::bufstream *m_stream = nullptr;
    AudioSpec m_spec;
    AudioFifo m_fifo;
};

} // namespace Media
