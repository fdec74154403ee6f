/*
 * Feeds MPEG audio frames to an FFmpeg decoder and sets up the 16-bit PCM output from the frame
 * headers. The frame search gives the position and length of the next frame, and the frame handler
 * reads the same header again, starts the stream if needed and decodes. Both steps test the same
 * condition, so a header that the search accepts without comparison is also the one that restarts
 * the stream.
 */
#include "media/codeckit/CodecAudioKitStream.h"
#include "media/codeckit/MpegAudioHeader.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Media {
namespace CodecKit {

namespace {

// MPEG audio layers 1 to 3: frames found by their headers; the first header fixes the
// stream's version, layer and sample rate (later frames must share them) and the PCM's
// channels and rate.
class MpegAudioKitStream : public CodecAudioKitStream
{
public:
    explicit MpegAudioKitStream(const CallbackRecord *callbacks)
        : CodecAudioKitStream(callbacks, "createDecoderMpegAudio")
    {
    }

protected:
    uint32_t parseInit(const void *info, uint32_t infoSize) override
    {
        // Null info is accepted; info that is given must be at least as large as the settings
        // structure, else 1 is returned.
        return info && infoSize < sizeof(MpegAudioSettings) ? 1 : 0;
    }
    uint32_t initFrameParser(const void *, uint32_t) override { return 0; }

    FrameSpan findFrame(const uint8_t *bytes, size_t size) override
    {
        // Without a stream, or while a header is wanted, there is nothing to compare with and any
        // valid header will do.
        const bool anyStream = !m_haveStream || headerWanted();
        for (size_t i = 0; i + MpegAudioHeaderBytes <= size; ++i) {
            MpegAudioHeader header;
            if (bytes[i] != 0xFF || !readMpegAudioHeader(bytes + i, size - i, &header))
                continue;
            // A chance sync pattern inside other data often shows another version, layer or rate;
            // the search then moves on by one byte.
            if (!anyStream && !header.sameStream(m_stream))
                continue;
            // The flag is false when the frame's start is found but its end is not yet in the
            // bytes; offset and length are filled in either way.
            return {size - i >= size_t(header.frameBytes), i, size_t(header.frameBytes)};
        }
        // The last three bytes may begin a header that is still cut off, so they stay out of the
        // skipped part: with 10 bytes the offset is 7.
        return {false, size >= MpegAudioHeaderBytes ? size - MpegAudioHeaderBytes + 1 : 0, 0};
    }

    void frame(const uint8_t *bytes, size_t size) override
    {
        MpegAudioHeader header;
        if (!readMpegAudioHeader(bytes, size, &header))
            return;
        if (!m_haveStream || headerWanted()) {
            if (!startStream(header))
                return;
        }
        // A frame that fails costs only a warning, and the stream goes on with the next one.
        if (!decode(bytes, size))
            message(MessageWarning, "frame of %d bytes not decoded", int(size));
    }

private:
    bool startStream(const MpegAudioHeader &header)
    {
        m_stream = header;
        // Set before the decoder is opened, so the stream's parameters stay fixed even if that
        // fails; m_failed records the outcome.
        m_haveStream = true;
        m_header = AudioHeader();
        m_header.layer = header.layer;
        m_header.version = header.version;
        m_header.bitRate = header.bitRate;
        m_header.samplesPerFrame = header.samplesPerFrame;
        m_header.channelMode = header.channelMode;
        m_header.sampleRate = header.sampleRate;
        m_header.bitsPerSample = 16;
        m_header.channels = header.channels;
        setHeaderRead();
        setOutput(Pcm16, header.channels, header.sampleRate);
        const AVCodecID codec
            = header.layer == 1 ? AV_CODEC_ID_MP1 : (header.layer == 2 ? AV_CODEC_ID_MP2 : AV_CODEC_ID_MP3);
        m_failed = !openDecoder(codec, nullptr, nullptr, nullptr);
        return !m_failed;
    }

    MpegAudioHeader m_stream;
    bool m_haveStream = false;
};

} // namespace

bufstream *createDecoderMpegAudio(const CallbackRecord *callbacks, int32_t, void *)
{
    return AudioKitStream::create<MpegAudioKitStream>(callbacks);
}

} // namespace CodecKit
} // namespace Media
