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

constexpr size_t HeaderBytes = 16;
const int rates[] = {48000, 44100, 32000, 24000, 22050, 16000, 8000, 96000};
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
    if (size < HeaderBytes)
        return 0;
    const int kind = data[0] % 3;
    const int channels = 1 + data[1] % 8;
    const int rate = rates[data[2] % 8];
    const int packetSize = 1 + ((data[3] << 8 | data[4]) % 4096);
    const int clearEvery = data[5];
    size_t start = HeaderBytes;

    AVCodecContext *context = nullptr;
    std::unique_ptr<Media::AudioDecoder> decoder;
    if (kind == 0) {
        decoder = std::make_unique<Media::MainConceptAacAudioDecoder>(rate, channels);
    } else if (kind == 1) {
        decoder = std::make_unique<Media::MainConceptMpegAudioDecoder>(rate, channels);
    } else {
        context = avcodec_alloc_context3(nullptr);
        context->codec_id = wmaCodecs[data[6] % 4];
        context->sample_rate = rate;
        av_channel_layout_default(&context->ch_layout, channels);
        context->block_align = 1 + ((data[7] << 8 | data[8]) % 8192);
        context->bit_rate = 128000;
        const size_t extra = qMin<size_t>(data[9] % 64, size - start);
        if (extra > 0) {
            context->extradata = static_cast<uint8_t *>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
            memcpy(context->extradata, data + start, extra);
            context->extradata_size = int(extra);
        }
        start += extra;
        decoder = std::make_unique<Media::MainConceptWmaAudioDecoder>(rate, channels, context);
    }

    QByteArray stream(reinterpret_cast<const char *>(data + start), int(size - start));
    feedInPackets(
        *decoder, decoder->initialize(), stream, packetSize, clearEvery, [&] { takeSome(*decoder, packetSize); });
    decoder.reset();
    avcodec_free_context(&context);
    return 0;
}
