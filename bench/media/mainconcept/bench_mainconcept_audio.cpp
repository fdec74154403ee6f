// One hour of 48 kHz audio decoded into 16-bit samples, beside libavcodec with libswresample
// doing the same work in the same process:
// - 5.1 AC-3 at 448 kb/s through the Dolby decoder (its AC-3 worker over the kit);
// - stereo AAC LC at 128 kb/s, raw access units as an MP4 holds them, through the AAC decoder.
// The packets are ten seconds made by libavcodec's encoders, given over and over. Each side
// copies a packet into libavcodec and converts what it decodes into interleaved 16-bit
// samples; ours also passes them through the decoder's FIFO, as a reader takes them.
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/mainconcept/MainConceptAacAudioDecoder.h"
#include "media/mainconcept/MainConceptDolbyAudioDecoder.h"
#include "util/mem/BlockRef.h"

#include "PeerRatios.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int Frequency = 48000;
constexpr int Seconds = 10;
constexpr long long SetsPerHour = 3600LL * Frequency;

struct Encoded
{
    QList<QByteArray> packets;
    QByteArray extradata;
    int frameSets = 0;
    int channels = 0;
};

// Ten seconds of a tone on each channel, encoded by libavcodec.
Encoded encode(AVCodecID id, int channels, int bitRate)
{
    Encoded result;
    const AVCodec *codec = avcodec_find_encoder(id);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return result;
    context->sample_rate = Frequency;
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->bit_rate = bitRate;
    if (avcodec_open2(context, codec, nullptr) != 0) {
        avcodec_free_context(&context);
        return result;
    }
    result.frameSets = context->frame_size;
    result.channels = channels;
    if (context->extradata_size > 0)
        result.extradata = QByteArray(reinterpret_cast<const char *>(context->extradata), context->extradata_size);
    AVFrame *frame = av_frame_alloc();
    AVPacket *packet = av_packet_alloc();
    long long t = 0;
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            result.packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    };
    for (int f = 0; f * result.frameSets < Seconds * Frequency; ++f) {
        frame->nb_samples = result.frameSets;
        frame->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        for (int c = 0; c < channels; ++c) {
            auto *samples = reinterpret_cast<float *>(frame->data[c]);
            for (int i = 0; i < result.frameSets; ++i)
                samples[i] = float(0.4 * std::sin(2 * M_PI * (220 + 110 * c) * double(t + i) / Frequency));
        }
        t += result.frameSets;
        if (avcodec_send_frame(context, frame) == 0)
            drain();
        av_frame_unref(frame);
    }
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return result;
}

const Encoded &ac3()
{
    static const Encoded encoded = encode(AV_CODEC_ID_AC3, 6, 448000);
    return encoded;
}

const Encoded &aac()
{
    static const Encoded encoded = encode(AV_CODEC_ID_AAC, 2, 128000);
    return encoded;
}

long long packetsPerHour(const Encoded &encoded)
{
    return SetsPerHour / encoded.frameSets;
}

// Feeds the decoder a packet at a time, each until used up, taking its samples as they come.
// The output of the first packets is kept when asked for.
void runOurs(Media::AudioDecoder &decoder, const Encoded &encoded, long long packets, QByteArray *kept = nullptr,
    int keptPackets = 0)
{
    // The packets as a container hands them out: blocks made before reading starts.
    QList<QByteArray> bytes = encoded.packets;
    QList<Mem::BlockRef> blocks;
    for (QByteArray &packet : bytes)
        blocks << Mem::BlockRef::unowned(packet.data(), packet.size());
    Media::OwnedInterleavedAudio out(decoder.outSpec(), 8 * encoded.frameSets);
    const Media::InterleavedAudio whole = out.audio();
    // The view of what is taken is made again only when its length changes, as a reader keeps
    // its buffers: what is timed is the decoder's work, not the reader's bookkeeping.
    Media::InterleavedAudio taken;
    for (long long p = 0; p < packets; ++p) {
        Mem::ConstSection rest = blocks.at(int(p % blocks.size())).constSection();
        for (;;) {
            const int used = decoder.decodeData(rest);
            const int available = qMin(decoder.samplesAvailableCount(), whole.sampleSetCount());
            if (available > 0) {
                if (taken.sampleSetCount() != available)
                    taken = whole.left(available);
                decoder.takeSamples(taken, Media::InterleavedAudio());
                if (kept && p < keptPackets)
                    *kept += taken.data().copyToByteArray();
            }
            if ((used == 0 && available == 0) || used >= rest.size())
                break;
            rest = rest.toEndFrom(used);
        }
    }
    benchmark::DoNotOptimize(whole.data().constStartPtr());
}

// libavcodec and libswresample by themselves.
struct AvSide
{
    AvSide(AVCodecID id, const Encoded &encoded)
    {
        const AVCodec *codec = avcodec_find_decoder(id);
        context = avcodec_alloc_context3(codec);
        context->sample_rate = Frequency;
        av_channel_layout_default(&context->ch_layout, encoded.channels);
        if (!encoded.extradata.isEmpty()) {
            context->extradata
                = static_cast<uint8_t *>(av_mallocz(size_t(encoded.extradata.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
            memcpy(context->extradata, encoded.extradata.constData(), size_t(encoded.extradata.size()));
            context->extradata_size = encoded.extradata.size();
        }
        ok = avcodec_open2(context, codec, nullptr) == 0;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        out.resize(size_t(encoded.channels) * 8 * size_t(encoded.frameSets));
    }
    ~AvSide()
    {
        swr_free(&swr);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    // Decodes and converts one packet; the bytes of 16-bit samples it gave, or -1.
    int decode(const QByteArray &bytes)
    {
        packet->data = reinterpret_cast<uint8_t *>(const_cast<char *>(bytes.constData()));
        packet->size = bytes.size();
        const bool sent = avcodec_send_packet(context, packet) == 0;
        packet->data = nullptr;
        packet->size = 0;
        if (!sent)
            return -1;
        int written = 0;
        while (avcodec_receive_frame(context, frame) == 0) {
            if (!swr) {
                swr_alloc_set_opts2(&swr, &frame->ch_layout, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                if (!swr || swr_init(swr) < 0)
                    return -1;
            }
            uint8_t *planes[1] = {reinterpret_cast<uint8_t *>(out.data())};
            const int sets = swr_convert(
                swr, planes, frame->nb_samples, const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame);
            if (sets < 0)
                return -1;
            written += 2 * sets * context->ch_layout.nb_channels;
        }
        return written;
    }

    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwrContext *swr = nullptr;
    std::vector<qint16> out;
    bool ok = false;
};

void runAv(benchmark::State &state, AvSide &av, const Encoded &encoded, long long packets)
{
    for (long long p = 0; p < packets; ++p) {
        if (av.decode(encoded.packets.at(int(p % encoded.packets.size()))) < 0) {
            state.SkipWithError("libavcodec decoding failed");
            return;
        }
    }
    benchmark::DoNotOptimize(av.out.data());
}

void BM_Ours_Ac3Surround(benchmark::State &state)
{
    for (auto _ : state) {
        Media::MainConceptDolbyAudioDecoder decoder(Frequency, 6, QVariant());
        if (decoder.initialize() != 1)
            state.SkipWithError("the Dolby decoder did not start");
        runOurs(decoder, ac3(), packetsPerHour(ac3()));
    }
}

void BM_Av_Ac3Surround(benchmark::State &state)
{
    for (auto _ : state) {
        AvSide av(AV_CODEC_ID_AC3, ac3());
        runAv(state, av, ac3(), packetsPerHour(ac3()));
    }
}

void BM_Ours_AacStereo(benchmark::State &state)
{
    for (auto _ : state) {
        Media::MainConceptAacAudioDecoder decoder(Frequency, 2);
        if (decoder.initialize() != 2)
            state.SkipWithError("the AAC decoder did not start");
        runOurs(decoder, aac(), packetsPerHour(aac()));
    }
}

void BM_Av_AacStereo(benchmark::State &state)
{
    for (auto _ : state) {
        AvSide av(AV_CODEC_ID_AAC, aac());
        runAv(state, av, aac(), packetsPerHour(aac()));
    }
}

// Both sides must give the same samples for the first packets before they are compared.
bool sameWork(AVCodecID id, const Encoded &encoded, Media::AudioDecoder &ours)
{
    const int packets = 20;
    if (encoded.packets.size() < packets || ours.initialize() == 0)
        return false;
    QByteArray oursOut;
    runOurs(ours, encoded, packets, &oursOut, packets);
    AvSide av(id, encoded);
    QByteArray avOut;
    for (int p = 0; p < packets; ++p) {
        const int bytes = av.decode(encoded.packets.at(p));
        if (bytes < 0)
            return false;
        avOut += QByteArray(reinterpret_cast<const char *>(av.out.data()), bytes);
    }
    return av.ok && !avOut.isEmpty() && oursOut == avOut;
}

} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The decoders' reports of the streams they open.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    Media::MainConceptDolbyAudioDecoder dolby(Frequency, 6, QVariant());
    Media::MainConceptAacAudioDecoder aacDecoder(Frequency, 2);
    if (!sameWork(AV_CODEC_ID_AC3, ac3(), dolby) || !sameWork(AV_CODEC_ID_AAC, aac(), aacDecoder)) {
        fprintf(stderr, "bench_media_mainconcept_audio: our decoders and libavcodec disagree\n");
        return EXIT_FAILURE;
    }
    const auto hour = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
    hour(benchmark::RegisterBenchmark("BM_Ours_Ac3Surround", BM_Ours_Ac3Surround));
    hour(benchmark::RegisterBenchmark("BM_Av_Ac3Surround", BM_Av_Ac3Surround));
    hour(benchmark::RegisterBenchmark("BM_Ours_AacStereo", BM_Ours_AacStereo));
    hour(benchmark::RegisterBenchmark("BM_Av_AacStereo", BM_Av_AacStereo));
    return Bench::runWithPeers(
        argc, argv, {{"BM_Ours_Ac3Surround", "BM_Av_Ac3Surround"}, {"BM_Ours_AacStereo", "BM_Av_AacStereo"}});
}
