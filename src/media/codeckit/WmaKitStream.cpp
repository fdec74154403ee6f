#include "media/codeckit/CodecAudioKitStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

// WMA: packets of the stream block's alignment, decoded with the stream's codec data.
class WmaKitStream : public CodecAudioKitStream
{
public:
    explicit WmaKitStream(const CallbackRecord *callbacks)
        : CodecAudioKitStream(callbacks, "open_WMAin_Audio_stream_ex")
    {
    }

protected:
    uint32_t parseInit(const void *info, uint32_t infoSize) override
    {
        if (!info || infoSize < sizeof(WmaParameters))
            return 1;
        const auto *parameters = static_cast<const WmaParameters *>(info);
        m_stream = StreamBlock();
        m_stream.codec = parameters->codec;
        m_stream.channels = parameters->channels;
        m_stream.sampleRate = parameters->streamSampleRate;
        m_stream.blockAlign = parameters->blockAlign;
        m_stream.bitRate = parameters->bitRate;
        m_stream.bitsPerSample = parameters->bitsPerSample;
        const int size = parameters->codecDataSize;
        if (size > 0 && size_t(size) <= sizeof parameters->codecData)
            m_stream.codecData.assign(parameters->codecData, parameters->codecData + size);
        return usable() ? 0 : 1;
    }

    uint32_t initFrameParser(const void *, uint32_t) override
    {
        if (decoderOpen())
            return 0;
        if (!usable()) {
            message(MessageError, "no description of the stream");
            return 1;
        }
        static const AVCodecID codecs[]
            = {AV_CODEC_ID_NONE, AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2, AV_CODEC_ID_WMAPRO, AV_CODEC_ID_WMALOSSLESS};
        setOutput(Pcm16, m_stream.channels, m_stream.sampleRate);
        if (!openDecoder(codecs[m_stream.codec], setUp, this, nullptr))
            return 1;
        m_header = AudioHeader();
        m_header.bitRate = int32_t(m_stream.bitRate);
        m_header.sampleRate = m_stream.sampleRate;
        m_header.bitsPerSample = 16;
        m_header.channels = m_stream.channels;
        setHeaderRead();
        return 0;
    }

    FrameSpan findFrame(const uint8_t *, size_t size) override
    {
        // Without a stream there is no packet size: the bytes are taken and dropped.
        const size_t packet = m_stream.blockAlign > 0 ? size_t(m_stream.blockAlign) : size;
        return {size >= packet, 0, packet};
    }

    void frame(const uint8_t *bytes, size_t size) override
    {
        if (decoderOpen() && !decode(bytes, size))
            message(MessageWarning, "packet of %d bytes not decoded", int(size));
    }

private:
    struct StreamBlock
    {
        int codec = WmaNone;
        int channels = 0;
        int sampleRate = 0;
        int blockAlign = 0;
        int64_t bitRate = 0;
        int bitsPerSample = 0;
        std::vector<uint8_t> codecData;
    };

    bool usable() const
    {
        return m_stream.codec > WmaNone && m_stream.codec <= WmaLossless && m_stream.channels > 0
            && m_stream.channels <= 8 && m_stream.sampleRate > 0 && m_stream.blockAlign > 0;
    }

    static void setUp(AVCodecContext *context, void *self)
    {
        const StreamBlock &stream = static_cast<const WmaKitStream *>(self)->m_stream;
        context->sample_rate = stream.sampleRate;
        av_channel_layout_default(&context->ch_layout, stream.channels);
        context->block_align = stream.blockAlign;
        context->bit_rate = stream.bitRate;
        context->bits_per_coded_sample = stream.bitsPerSample;
        setCodecData(context, stream.codecData.data(), stream.codecData.size());
    }

    StreamBlock m_stream;
};

} // namespace

bool describeWmaStream(const AVCodecContext *context, WmaParameters *parameters)
{
    if (!parameters)
        return false;
    parameters->codec = WmaNone;
    parameters->channels = parameters->streamSampleRate = parameters->blockAlign = 0;
    parameters->bitRate = 0;
    parameters->bitsPerSample = parameters->codecDataSize = 0;
    if (!context)
        return false;
    switch (context->codec_id) {
    case AV_CODEC_ID_WMAV1:
        parameters->codec = WmaVersion1;
        break;
    case AV_CODEC_ID_WMAV2:
        parameters->codec = WmaVersion2;
        break;
    case AV_CODEC_ID_WMAPRO:
        parameters->codec = WmaPro;
        break;
    case AV_CODEC_ID_WMALOSSLESS:
        parameters->codec = WmaLossless;
        break;
    default:
        return false;
    }
    if (context->extradata_size < 0 || size_t(context->extradata_size) > sizeof parameters->codecData
        || (context->extradata_size > 0 && !context->extradata)) {
        parameters->codec = WmaNone;
        return false;
    }
    parameters->channels = context->ch_layout.nb_channels;
    parameters->streamSampleRate = context->sample_rate;
    parameters->blockAlign = context->block_align;
    parameters->bitRate = context->bit_rate;
    parameters->bitsPerSample = context->bits_per_coded_sample;
    parameters->codecDataSize = context->extradata_size;
    if (context->extradata_size > 0)
        std::memcpy(parameters->codecData, context->extradata, size_t(context->extradata_size));
    return true;
}

bufstream *open_WMAin_Audio_stream_ex(const CallbackRecord *callbacks, int32_t, void *)
{
    return AudioKitStream::create<WmaKitStream>(callbacks);
}

} // namespace CodecKit
} // namespace Media
