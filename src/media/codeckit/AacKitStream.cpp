/*
 * Decodes AAC frames to 16-bit PCM through libavcodec. initFrameParser() stores the stream's
 * parameters and resets the state, findFrame() cuts the bytes into frames, and frame() opens the
 * decoder when first needed and decodes. The first findFrame() call after a reset settles whether
 * the stream is ADTS or raw; frame() and setUp() depend on that choice, so frame() does nothing
 * before it is made.
 */
#include "media/codeckit/AdtsHeader.h"
#include "media/codeckit/CodecAudioKitStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

// AAC: the first bytes tell ADTS frames (by their header) from raw access units, one per copy,
// which are decoded with an AudioSpecificConfig made from the frame parser's record. The PCM
// has the record's rate and channels.
class AacKitStream : public CodecAudioKitStream
{
public:
    explicit AacKitStream(const CallbackRecord *callbacks)
        : CodecAudioKitStream(callbacks, "createDecoderAAC")
    {
    }

protected:
    // Initialisation data is accepted and ignored; the parameters come from the frame parser's
    // record.
    uint32_t parseInit(const void *, uint32_t) override { return 0; }

    uint32_t initFrameParser(const void *info, uint32_t infoSize) override
    {
        // A longer record is accepted and its extra bytes are ignored.
        if (!info || infoSize < sizeof(AacFrameParser)) {
            message(MessageError, "the frame parser needs its record");
            return 1;
        }
        AacFrameParser parser;
        // Copied rather than cast, so the caller's pointer needs no particular alignment.
        std::memcpy(&parser, info, sizeof parser);
        // Refusing here, before any member is assigned, keeps the previous record and mode in
        // force.
        if (parser.sampleRate <= 0 || parser.channels <= 0 || parser.bytesPerSample != 2) {
            message(MessageError, "frame parser record not supported: %d Hz, %d channels, %d bytes per sample",
                int(parser.sampleRate), int(parser.channels), int(parser.bytesPerSample));
            return 1;
        }
        m_parser = parser;
        m_mode = Undecided;
        // Also retires m_stream, which is read only while this flag is set.
        m_haveStream = false;
        m_failed = false;
        m_header = AudioHeader();
        m_header.objectType = parser.objectType;
        m_header.samplesPerFrame = 1024;
        m_header.sampleRate = parser.sampleRate;
        m_header.bitsPerSample = 16;
        m_header.channels = parser.channels;
        setHeaderRead();
        setOutput(Pcm16, parser.channels, parser.sampleRate);
        return 0;
    }

    FrameSpan findFrame(const uint8_t *bytes, size_t size) override
    {
        AdtsHeader header;
        // ADTS needs both the record's consent and a valid header at the very first byte; anything
        // else makes the stream raw. The choice holds until the next initFrameParser().
        if (m_mode == Undecided)
            m_mode = m_parser.detectAdts == 1 && readAdtsHeader(bytes, size, &header) ? Adts : Raw;
        // Raw access units carry no length of their own, so the whole buffer counts as one frame.
        if (m_mode == Raw)
            return {true, 0, size};
        for (size_t i = 0; i + AdtsHeaderBytes <= size; ++i) {
            if (bytes[i] != 0xFF || !readAdtsHeader(bytes + i, size - i, &header))
                continue;
            // The first frame decoded fixes the stream's form: a header of another form is a false
            // sync.
            if (m_haveStream
                && (header.objectType != m_stream.objectType || header.sampleRateIndex != m_stream.sampleRateIndex
                    || header.channelConfiguration != m_stream.channelConfiguration))
                continue;
            // The first value tells whether the frame is complete: a 400-byte frame found at
            // offset 10 of 300 bytes gives false, 10 and 400.
            return {size - i >= size_t(header.frameBytes), i, size_t(header.frameBytes)};
        }
        // Every offset up to size - AdtsHeaderBytes has been tested, so this points at the first
        // untested one. The bytes from there on may be the start of a header whose rest has yet to
        // arrive.
        return {false, size >= AdtsHeaderBytes ? size - AdtsHeaderBytes + 1 : 0, 0};
    }

    void frame(const uint8_t *bytes, size_t size) override
    {
        if (m_mode == Undecided)
            return;
        // Raw frames can't be decoded without a configuration, so an undescribable record fails
        // here with its own message and setUp() never sees an empty one.
        if (!decoderOpen() && !m_failed && m_mode == Raw
            && audioSpecificConfig(m_parser.objectType, m_parser.sampleRate, m_parser.channels).empty()) {
            message(MessageError, "raw frames of object type %d, %d Hz and %d channels cannot be described",
                int(m_parser.objectType), int(m_parser.sampleRate), int(m_parser.channels));
            m_failed = true;
        }
        // m_failed latches until the next initFrameParser(), so a failed open is not tried again
        // for each frame.
        if (!decoderOpen() && !m_failed)
            m_failed = !openDecoder(AV_CODEC_ID_AAC, setUp, this, nullptr);
        if (m_failed)
            return;
        // One bad frame costs only itself: m_failed stays clear and the next frame is tried.
        if (!decode(bytes, size)) {
            message(MessageWarning, "frame of %d bytes not decoded", int(size));
            return;
        }
        // Remembered only after a successful decode, so a false sync that failed to decode can't
        // become the form later headers are compared with.
        if (m_mode == Adts && !m_haveStream)
            m_haveStream = readAdtsHeader(bytes, size, &m_stream);
    }

private:
    enum Mode { Undecided, Adts, Raw };

    static void setUp(AVCodecContext *context, void *self)
    {
        const auto *stream = static_cast<const AacKitStream *>(self);
        context->sample_rate = stream->m_parser.sampleRate;
        av_channel_layout_default(&context->ch_layout, stream->m_parser.channels);
        // ADTS headers describe the stream themselves; only raw units need the configuration
        // supplied separately.
        if (stream->m_mode != Raw)
            return;
        const std::vector<uint8_t> config
            = audioSpecificConfig(stream->m_parser.objectType, stream->m_parser.sampleRate, stream->m_parser.channels);
        setCodecData(context, config.data(), config.size());
    }

    AacFrameParser m_parser;
    Mode m_mode = Undecided;
    AdtsHeader m_stream;
    bool m_haveStream = false;
};

} // namespace

bufstream *createDecoderAAC(const CallbackRecord *callbacks, int32_t, void *)
{
    return AudioKitStream::create<AacKitStream>(callbacks);
}

} // namespace CodecKit
} // namespace Media
