/*
 * Turns AC-3 and E-AC-3 bytes into PCM through libavcodec, steered by the numbered requests of
 * auxInfo. Data goes through two steps: findFrame marks out a span that can be decoded on its own,
 * and frame reads its header, opens the decoder where needed and decodes it. The settings, the
 * header record and the production information are shared between the two sides: auxInfo changes
 * them or hands them out, and the frame path uses or fills them. Samples have somewhere to go only
 * once AuxParseFrames has given an output record.
 */
#include "media/codeckit/Ac3Header.h"
#include "media/codeckit/AudioKitStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

// AC-3 and E-AC-3: sync frames found by their headers, an independent frame decoded together
// with the dependent frames that follow it in the same copy. The settings reach libavcodec's
// decoder as its options when it opens (at the first frame after they change); the parse state
// gathers until read.
class DdpKitStream : public AudioKitStream
{
public:
    explicit DdpKitStream(const CallbackRecord *callbacks)
        : AudioKitStream(callbacks, "createDecoderDDP")
    {
        setDoneOnEveryWrite(false);
        setFlagsPerCopy(false);
        // The default settings take effect here, so that the output word and the sample sizes in
        // the header record agree before the first AuxSetDdpSettings.
        applyWordSize();
    }

    // Returns 0 for success and 1 for a refused or unknown request, except for the two parse-state
    // requests, whose result is the flags themselves.
    uint32_t auxInfo(uint32_t, uint32_t id, void *info, uint32_t infoSize) override
    {
        switch (id) {
        case AuxParseInit:
            return 0;
        case AuxGetDdpSettings:
            if (!info || infoSize < sizeof(DdpSettings))
                return 1;
            std::memcpy(info, &m_settings, sizeof m_settings);
            return 0;
        case AuxSetDdpSettings:
            return setSettings(info, infoSize);
        case AuxParseOptions:
            return 0;
        case AuxAudioHeader:
            // The caller gets a pointer to the member, not a copy, so infoSize is measured against
            // a pointer. The record behind it changes with later frames and lives as long as the
            // stream.
            if (!info || infoSize < sizeof(DdpHeader *))
                return 1;
            *static_cast<DdpHeader **>(info) = &m_header;
            return 0;
        case AuxParseFrames:
            if (!info || infoSize < sizeof(DdpOutput))
                return 1;
            // The record is borrowed and must outlive its use here. Its size field works both
            // ways: outputSize reads it as the room available, and setWritten replaces it with the
            // bytes written, so the caller has to set it again before reusing the record.
            m_output = static_cast<DdpOutput *>(info);
            return 0;
        case AuxParseState:
            return flags();
        // The flags are taken before they are cleared, so the caller gets the state that this
        // request wipes; AuxParseState leaves them standing.
        case AuxCleanParseState: {
            const uint32_t state = flags();
            clearFlags();
            return state;
        }
        case AuxInitFrameParser:
        case AuxParseAudioHeader:
            restart();
            // libavcodec's AC-3 decoder keeps the overlap of the last frame and its dither
            // through a flush: a new one starts the next frame as a stream's first.
            m_reopen = decoderOpen();
            return 0;
        case AuxProductionInfo:
            if (!info || !m_headerRead)
                return 1;
            // A shorter buffer gets the leading part of the record and a longer one keeps its tail
            // untouched; no minimum size is asked for.
            std::memcpy(info, &m_production, std::min<size_t>(infoSize, sizeof m_production));
            return 0;
        default:
            return 1;
        }
    }

protected:
    uint8_t *outputBytes() const override { return m_output ? m_output->bytes : nullptr; }
    size_t outputSize() const override { return m_output ? size_t(m_output->size) : 0; }
    void setWritten(size_t bytes) override
    {
        if (m_output)
            m_output->size = bytes;
    }

    // Searches for the next span to decode. The second value is where it starts, or how far the
    // search came; the third is its length when found. When not found, the third is the length of
    // the frame still incomplete, 1 when its header is too short to tell, or 0 when no candidate
    // is left.
    FrameSpan findFrame(const uint8_t *bytes, size_t size) override
    {
        size_t i = 0;
        // Six bytes must remain before a header is tried. The index moves past a whole frame only
        // after that frame is known to fit, so it never exceeds size and the subtractions from
        // size cannot wrap.
        while (i + 6 <= size) {
            Ac3Header header;
            if (bytes[i] != 0x0B || bytes[i + 1] != 0x77) {
                ++i;
                continue;
            }
            if (!readAc3Header(bytes + i, size - i, &header)) {
                // Too few bytes to tell: wait for more.
                if (size - i < Ac3HeaderBytes)
                    return {false, i, 1};
                // Enough bytes were there, so the sync word was chance data. Moving on by one byte
                // rather than two keeps a real sync word that starts right behind it.
                ++i;
                continue;
            }
            // The first frame decoded fixes the stream's kind and rate: a header of another is a
            // false sync.
            if (m_haveStream && (header.enhanced != m_stream.enhanced || header.sampleRate != m_stream.sampleRate)) {
                ++i;
                continue;
            }
            const size_t length = size_t(header.frameBytes);
            if (size - i < length)
                return {false, i, length};
            // A dependent frame without its independent one cannot be decoded.
            if (header.enhanced && header.streamType == Ac3Header::Dependent) {
                i += length;
                continue;
            }
            size_t end = i + length;
            Ac3Header next;
            // Dependent frames are added while they are complete. An independent frame of 1536
            // bytes followed by a dependent one of 768 gives a span of 2304; if only 500 bytes of
            // the second have arrived, the span stays at 1536. Plain AC-3 frames never enter the
            // loop.
            while (header.enhanced && end + 6 <= size && readAc3Header(bytes + end, size - end, &next) && next.enhanced
                && next.streamType == Ac3Header::Dependent && size - end >= size_t(next.frameBytes))
                end += size_t(next.frameBytes);
            return {true, i, end - i};
        }
        // Up to five bytes can remain from this position on, possibly the beginning of a sync
        // word.
        return {false, i, 0};
    }

    // Decodes one span from findFrame. The header read here is that of the independent frame at
    // its start, and it also decides which decoder is opened.
    void frame(const uint8_t *bytes, size_t size) override
    {
        Ac3Header header;
        if (!readAc3Header(bytes, size, &header))
            return;
        // The header record is filled before decoding, so it describes the frame even when the
        // decoder cannot be opened or refuses it.
        readHeader(header);
        if (!decoderOpen() || m_reopen) {
            // Cleared before the attempt: after a failed open, another one is made only if
            // decoderOpen still says that there is no decoder.
            m_reopen = false;
            if (!openDecoderWithSettings(header.enhanced)) {
                addFlags(PARSE_ERR_FLAG);
                return;
            }
        }
        if (decode(bytes, size)) {
            // The stream's kind and rate are fixed only by a frame that really decoded, so a false
            // sync that passes the header check cannot make findFrame reject the true frames after
            // it.
            if (!m_haveStream) {
                m_stream = header;
                m_haveStream = true;
            }
        } else {
            // With concealment a frame the decoder refuses is heard as silence, so that the
            // samples after it keep their time.
            if (m_settings.errorConceal && writeSilence(header.samplesPerFrame)) {
                message(MessageWarning, "frame of %d bytes not decoded; silence in its place", int(size));
            } else {
                message(MessageError, "frame of %d bytes not decoded", int(size));
                addFlags(PARSE_ERR_FLAG);
            }
        }
        // What the decoder puts out can differ from what the header says, for example two channels
        // from a 5.1 frame after a downmix, so its figures replace those of the header.
        if (outputChannels() > 0) {
            m_header.channels = outputChannels();
            m_header.sampleRate = outputSampleRate();
        }
    }

private:
    // Takes over all the settings or none: they are checked in a local copy, and a value out of
    // range leaves the old ones in force. The copy by memcpy also spares the caller any alignment
    // rule.
    uint32_t setSettings(const void *info, uint32_t infoSize)
    {
        if (!info || infoSize < sizeof(DdpSettings))
            return 1;
        DdpSettings settings;
        std::memcpy(&settings, info, sizeof settings);
        const int word = settings.outputWordSize;
        const bool wordKnown = word == DDP_OPT_SI_PCM_SAMPLES || word == DDP_OPT_SI_SWAP_PCM_SAMPLES
            || word == DDP_OPT_FP_PCM_SAMPLES || word == DDP_OPT_DFP_PCM_SAMPLES || word == DDP_OPT_24B_PCM_SAMPLES
            || word == DDP_OPT_32B_PCM_SAMPLES;
        const bool valid = wordKnown && inRange(settings.outputMode, -2, 27) && inRange(settings.outputLfe, -1, 1)
            && settings.outputChannels <= 8 && inRange(settings.compressionMode, -1, 3)
            && settings.stereoOutputMode <= 2 && settings.dualMonoMode <= 3
            && inRange(settings.dynamicRangeScaleLow, -1, 100) && inRange(settings.dynamicRangeScaleHigh, -1, 100)
            && settings.pcmScaleFactor >= -1 && settings.errorConceal <= 1 && settings.errorConcealBlockRepeats >= -1
            && inRange(settings.decorrelatorMode, 0, 2);
        if (!valid) {
            message(MessageError, "settings out of range");
            return 1;
        }
        m_settings = settings;
        applyWordSize();
        // The options are handed over only when a decoder opens, so the one in use cannot take the
        // new settings; the next frame opens another.
        m_reopen = true;
        return 0;
    }

    // Translates the word size of the settings into the output word and keeps the header record in
    // step with it. The default branch leaves 16-bit samples in native order, which is what
    // DDP_OPT_SI_PCM_SAMPLES asks for.
    void applyWordSize()
    {
        Word word = Pcm16;
        switch (m_settings.outputWordSize) {
        case DDP_OPT_SI_SWAP_PCM_SAMPLES:
            word = Pcm16Swapped;
            break;
        case DDP_OPT_FP_PCM_SAMPLES:
            word = Float32;
            break;
        case DDP_OPT_DFP_PCM_SAMPLES:
            word = Float64;
            break;
        case DDP_OPT_24B_PCM_SAMPLES:
            word = Pcm24;
            break;
        case DDP_OPT_32B_PCM_SAMPLES:
            word = Pcm32;
            break;
        default:
            break;
        }
        setOutput(word, 0, 0);
        m_header.sampleSize = 8 * bytesOfWord(word);
        m_header.bytesPerSample = bytesOfWord(word);
    }

    // Passed to openDecoder together with this object, since a plain function has no object of its
    // own to read the settings from.
    static void setUp(AVCodecContext *context, void *self)
    {
        // Without concealment a damaged frame is refused rather than mended.
        if (!static_cast<const DdpKitStream *>(self)->m_settings.errorConceal)
            context->err_recognition = AV_EF_CRCCHECK | AV_EF_EXPLODE;
    }

    bool openDecoderWithSettings(bool enhanced)
    {
        AVDictionary *options = nullptr;
        // The high scale wins when both are given, and -1 means not given. A high of -1 with a low
        // of 50 sends "0.50"; with both at -1 the option is left out and libavcodec's own default
        // holds.
        const int scale = m_settings.dynamicRangeScaleHigh >= 0 ? m_settings.dynamicRangeScaleHigh
                                                                : m_settings.dynamicRangeScaleLow;
        if (scale >= 0) {
            char text[16];
            std::snprintf(text, sizeof text, "%.2f", scale / 100.0);
            av_dict_set(&options, "drc_scale", text, 0);
        }
        if (m_settings.compressionMode == 3)
            av_dict_set(&options, "heavy_compr", "1", 0);
        if (m_settings.outputChannels == 1)
            av_dict_set(&options, "downmix", "mono", 0);
        else if (m_settings.outputChannels == 2)
            av_dict_set(&options, "downmix", "stereo", 0);
        const bool opened = openDecoder(enhanced ? AV_CODEC_ID_EAC3 : AV_CODEC_ID_AC3, setUp, this, &options);
        // av_dict_set allocates the entries, so they are freed whether or not the decoder opened.
        av_dict_free(&options);
        return opened;
    }

    void readHeader(const Ac3Header &header)
    {
        m_header.bitstreamId = uint8_t(header.bitstreamId);
        m_header.streamType = uint8_t(header.streamType);
        m_header.substreamId = uint8_t(header.substreamId);
        m_header.blocks = uint8_t(header.blocks);
        m_header.sampleRateCode = header.sampleRateCode;
        m_header.frameSizeCode = header.frameSizeCode;
        m_header.channelMode = header.channelMode;
        m_header.lfe = header.lfe ? 1 : 0;
        m_header.bitRate = header.bitRate;
        m_header.samplesInFrame = header.samplesPerFrame;
        m_header.bytesInFrame = header.frameBytes;
        // Until the decoder has put out something, the header has to supply the rate and channels.
        // A requested downmix is counted in: a header of six channels with outputChannels at 2
        // gives 2. Later on, frame sets both from the decoder.
        if (outputChannels() <= 0) {
            m_header.sampleRate = header.sampleRate;
            m_header.channels = m_settings.outputChannels == 1 || m_settings.outputChannels == 2
                ? m_settings.outputChannels
                : header.channels;
        }
        // Starts from an empty record, so that no value of an earlier frame survives in a field
        // not set below.
        m_production = DdpProductionInfo();
        m_production.bitstreamMode = int16_t(header.bitstreamMode);
        m_production.copyright = header.copyright ? 1 : 0;
        m_production.originalBitstream = header.originalBitstream ? 1 : 0;
        m_production.surroundMode = int16_t(header.surroundMode);
        m_production.surroundExMode = int16_t(header.surroundExMode);
        m_production.headphoneMode = int16_t(header.headphoneMode);
        m_production.languageCode[0] = int16_t(header.languageCode);
        m_production.languageCode[1] = int16_t(header.languageCode2);
        m_production.productionInfoExists = header.productionInfo ? 1 : 0;
        m_production.roomType = int16_t(header.roomType);
        m_production.mixingLevel = int16_t(header.mixingLevel);
        m_production.converterType = int16_t(header.converterType);
        m_production.dialogNormalization = int16_t(header.dialogNormalization);
        m_production.sourceSampleRateCode = int16_t(header.sourceSampleRateCode);
        m_headerRead = true;
    }

    DdpSettings m_settings;
    DdpHeader m_header;
    DdpProductionInfo m_production;
    // The caller's record, not owned; null until AuxParseFrames.
    DdpOutput *m_output = nullptr;
    // The header of the first frame decoded, meaningful only while m_haveStream is true.
    Ac3Header m_stream;
    bool m_haveStream = false;
    bool m_headerRead = false;
    // Asks frame to open a new decoder although one is open.
    bool m_reopen = false;
};

} // namespace

bufstream *createDecoderDDP(const CallbackRecord *callbacks, int32_t, void *)
{
    return AudioKitStream::create<DdpKitStream>(callbacks);
}

} // namespace CodecKit
} // namespace Media
