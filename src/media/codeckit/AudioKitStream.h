#pragma once

#include "media/codeckit/AudioKit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

struct AVCodecContext;
struct AVDictionary;
struct AVFrame;
struct AVPacket;

namespace Media {
namespace CodecKit {

class LogRoute;

// What the kit's audio decoders share: the byte-stream record they are, the framing of the
// bytes they are given into whole frames, decoding through libavcodec, and conversion through
// libswresample into PCM of the output word, written into the user's output space.
class AudioKitStream
{
public:
    AudioKitStream(const CallbackRecord *callbacks, const char *name);
    virtual ~AudioKitStream();
    AudioKitStream(const AudioKitStream &) = delete;
    AudioKitStream &operator=(const AudioKitStream &) = delete;

    bufstream *record() { return &m_record; }
    static AudioKitStream *of(bufstream *record);
    const CallbackRecord *callbacks() const { return m_callbacks; }

    // Makes a decoder in memory from the record; null without a record.
    template<typename Stream>
    static bufstream *create(const CallbackRecord *callbacks)
    {
        if (!callbacks)
            return nullptr;
        void *memory = allocate(callbacks, sizeof(Stream));
        return memory ? (new (memory) Stream(callbacks))->record() : nullptr;
    }

    // Takes the bytes of at most one frame, decoding it when it is whole.
    uint32_t copyBytes(const uint8_t *data, uint32_t count);
    virtual uint32_t auxInfo(uint32_t offset, uint32_t id, void *info, uint32_t infoSize) = 0;

protected:
    // PCM words the conversion writes.
    enum Word { Pcm16, Pcm16Swapped, Pcm24, Pcm32, Float32, Float64 };

    // A frame found in the buffered bytes, or where the search stands when none is whole yet:
    // bytes before start are dropped.
    struct FrameSpan
    {
        bool whole = false;
        size_t start = 0;
        size_t length = 0;
    };
    virtual FrameSpan findFrame(const uint8_t *bytes, size_t size) = 0;
    // Decodes one whole frame, through decode().
    virtual void frame(const uint8_t *bytes, size_t size) = 0;

    // Opens the decoder of the codec with the options; false with an error message when it
    // cannot. A decoder already open is closed first.
    bool openDecoder(int codecId, void (*setUp)(AVCodecContext *, void *), void *setUpContext, AVDictionary **options);
    bool decoderOpen() const { return m_codec != nullptr; }
    // Gives the context a padded copy of the codec data (the set-up of openDecoder).
    static void setCodecData(AVCodecContext *context, const uint8_t *bytes, size_t size);
    // Sends the frame and converts what comes out; false when the decoder refused it.
    bool decode(const uint8_t *bytes, size_t size);
    // Silence for the samples of a frame that could not be decoded; false when the output's
    // channels are not known yet.
    bool writeSilence(int sampleSets);

    // The PCM's form. Channels and rate of 0 take those of the first decoded frame; later
    // frames are converted to them.
    void setOutput(Word word, int channels, int sampleRate);
    Word outputWord() const { return m_word; }
    int outputChannels() const { return m_outChannels; }
    int outputSampleRate() const { return m_outRate; }
    static int bytesOfWord(Word word);

    // Forgets buffered bytes and waiting PCM and the decoder's state.
    void restart();

    // The output space the user gave for the copy, and the report of what was written.
    virtual uint8_t *outputBytes() const = 0;
    virtual size_t outputSize() const = 0;
    virtual void setWritten(size_t bytes) = 0;
    // PARSE_DONE_FLAG: for every copy that wrote PCM, or only when a frame's last bytes are
    // written.
    void setDoneOnEveryWrite(bool every) { m_doneOnEveryWrite = every; }
    // Cleared at every copy, or only when read.
    void setFlagsPerCopy(bool perCopy) { m_flagsPerCopy = perCopy; }
    uint32_t flags() const { return m_flags; }
    void addFlags(uint32_t flags) { m_flags |= flags; }
    void clearFlags() { m_flags = 0; }
    // Whether the PCM of a frame still waits for output space.
    bool pcmWaiting() const { return m_pendingOffset < m_pending.size(); }
    // Writes what waits into the output space of a call that copies nothing; false when no
    // space was given.
    bool writeWaitingPcm();

    void message(MessageLevel level, const char *format, ...);

    const CallbackRecord *m_callbacks;

private:
    void beginCopy();
    void endCopy();
    void deliverPending();
    // Room for PCM: in the output space when it fits and nothing waits, else at the end of
    // what waits. The bytes produced, at most those reserved, are then committed.
    uint8_t *reserveOutput(size_t bytes, bool *direct);
    void commitOutput(size_t reserved, size_t produced, bool direct);
    void takeFrame(const AVFrame *decoded);
    bool configureConversion(const AVFrame *decoded);
    void closeDecoder();

    bufstream m_record;
    const char *m_name;
    std::vector<uint8_t> m_input;
    std::vector<uint8_t> m_pending;
    size_t m_pendingOffset = 0;
    size_t m_written = 0;
    uint32_t m_flags = 0;
    bool m_doneOnEveryWrite = true;
    bool m_flagsPerCopy = true;
    bool m_inCopy = false;

    Word m_word = Pcm16;
    int m_outChannels = 0;
    int m_outRate = 0;
    int m_presetChannels = 0;
    int m_presetRate = 0;

    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    std::unique_ptr<LogRoute> m_route;
    // The conversion into the output's form, made for the decoded frames' form.
    struct Conversion;
    std::unique_ptr<Conversion> m_conversion;
};

} // namespace CodecKit
} // namespace Media
