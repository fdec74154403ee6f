// Feeds fuzzed compressed audio to the AAC, MPEG audio and WMA decoders over the kit, in
// packets of a fuzzed size, taking samples and clearing between them. The input starts with a
// 16-byte header (then, for WMA, its codec data):
//   0 decoder (AAC, MPEG audio, WMA), 1 channels, 2 sample rate, 3-4 packet size,
//   5 every how many packets the decoder is cleared (0 never), 6 WMA codec,
//   7-8 WMA block alignment, 9 WMA codec data bytes.
#include "AudioDecoderFeeding.h"
#include "FuzzSupport.h"
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/mainconcept/MainConceptAacAudioDecoder.h"
#include "media/mainconcept/MainConceptAudioDecoder.h"
#include "media/mainconcept/MainConceptMpegAudioDecoder.h"
#include "media/mainconcept/MainConceptWmaAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <QByteArray>

#include <memory>

namespace {

const AVCodecID wmaCodecs[] = {AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2, AV_CODEC_ID_WMAPRO, AV_CODEC_ID_WMALOSSLESS};

void takeSome(Media::AudioDecoder &decoder, int wanted)
{
    const int available = decoder.samplesAvailableCount();
    const int count = qMin(available, wanted);
    if (count <= 0)
        return;
    Media::OwnedInterleavedAudio out(decoder.outSpec(), count);
    decoder.takeSamples(out.audio(), Media::InterleavedAudio());
    check(decoder.samplesAvailableCount() == available - count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    if (size < CompressedAudioHeader::bytes)
        return 0;
    const CompressedAudioHeader header(data, size);

    AVCodecContext *context = nullptr;
    // Through their shared base (MainConceptAudioDecoder), as the readers hold them.
    std::unique_ptr<Media::MainConceptAudioDecoder> decoder;
    if (header.kind == 0) {
        decoder = std::make_unique<Media::MainConceptAacAudioDecoder>(header.rate, header.channels);
    } else if (header.kind == 1) {
        decoder = std::make_unique<Media::MainConceptMpegAudioDecoder>(header.rate, header.channels);
    } else {
        context = avcodec_alloc_context3(nullptr);
        context->codec_id = wmaCodecs[header.wmaCodec];
        context->sample_rate = header.rate;
        av_channel_layout_default(&context->ch_layout, header.channels);
        context->block_align = header.blockAlign;
        context->bit_rate = 128000;
        if (header.codecBytes > 0) {
            context->extradata = static_cast<uint8_t *>(av_mallocz(header.codecBytes + AV_INPUT_BUFFER_PADDING_SIZE));
            memcpy(context->extradata, data + CompressedAudioHeader::bytes, header.codecBytes);
            context->extradata_size = int(header.codecBytes);
        }
        decoder = std::make_unique<Media::MainConceptWmaAudioDecoder>(header.rate, header.channels, context);
    }

    const size_t start = header.streamStart();
    QByteArray stream(reinterpret_cast<const char *>(data + start), int(size - start));
    feedInPackets(*decoder, decoder->initialize(), stream, header.packetSize, header.every,
        [&] { takeSome(*decoder, header.packetSize); });
    // A decoder that failed has ended for good: it takes nothing more.
    check(decoder->state() >= 0 && decoder->state() <= 2 && decoder->outputBufferSize() >= 0);
    if (decoder->state() == 2 && !stream.isEmpty()) {
        const Mem::BlockRef block = Mem::BlockRef::unowned(stream.data(), stream.size());
        check(decoder->decodeData(block.constSection()) == 0);
    }
    decoder.reset();
    avcodec_free_context(&context);
    return 0;
}
