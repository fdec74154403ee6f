// One hour of 48 kHz, 8-channel audio against FFmpeg's libswresample doing the same work, in
// blocks of one second and of one 25 fps frame (1920 sample sets). A second of eight channels
// does not fit the processor's second-level cache, so there both sides wait on the same
// memory traffic; the frame-sized blocks show the conversions themselves.
// - 24-bit audio made into 16-bit stereo from the first two channels. libswresample has no
//   packed 24-bit format; it holds 24-bit audio at the top of 32 bits, which is le24in32 here,
//   so ours runs from both layouts. It picks the channels through its channel map (two used
//   channels, no mixing), which gives the bytes its mixing matrix gives, without the mixing.
//   Ours picks with extractChannels and narrows with convert, as playback does.
// - 32-bit float audio made into 16-bit, all eight channels.
// The answers differ only in rounding: ours keeps the top bits and scales floats by 32767 with
// truncation (the system's rule), libswresample rounds to nearest and scales by 32768. The
// set-up checks that every sample agrees within that.
//
// Ours runs once on every conversion path this processor has (scalar, SSE2, SSE4.1, AVX2);
// the path used by default is the best of them.
#include "media/audio/ConversionPath.h"
#include "media/audio/InterleavedAudio.h"
#include "media/audio/OwnedInterleavedAudio.h"

#include "PeerRatios.h"

#include <QBitArray>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Media::AudioPacking;
using Media::AudioSpec;
using Media::ConversionPath;
using Media::InterleavedAudio;
using Media::OwnedInterleavedAudio;

constexpr int Frequency = 48000;
constexpr int Channels = 8;
constexpr int StereoChannels = 2;
constexpr int Hour = 3600 * Frequency; // sample sets
constexpr int SecondSets = Frequency;
constexpr int FrameSets = Frequency / 25;

int blockSets(const benchmark::State &state)
{
    return int(state.range(0));
}

// The same pseudo-random samples on every run, in the packing's layout.
OwnedInterleavedAudio sourceBlock(const AudioPacking &packing, int sets)
{
    OwnedInterleavedAudio block(AudioSpec(packing, Frequency, Channels), sets);
    quint8 *bytes = block.mem().quint8Ptr();
    const int width = packing.bytesPerStoredSample();
    quint32 state = 0x12345678;
    for (int i = 0; i < sets * Channels; ++i) {
        state = state * 1664525u + 1013904223u;
        quint8 *sample = bytes + i * width;
        if (packing.dataType() == AudioPacking::Float) {
            const float value = float(qint32(state)) / 2147483648.0f;
            memcpy(sample, &value, 4);
        } else if (width == 3) {
            sample[0] = quint8(state >> 8);
            sample[1] = quint8(state >> 16);
            sample[2] = quint8(state >> 24);
        } else {
            sample[0] = 0;
            sample[1] = quint8(state >> 8);
            sample[2] = quint8(state >> 16);
            sample[3] = quint8(state >> 24);
        }
    }
    return block;
}

void count(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * qint64(Hour));
}

QBitArray firstChannels(int count, int size)
{
    QBitArray bits(size);
    for (int i = 0; i < count; ++i)
        bits.setBit(i);
    return bits;
}

bool usePath(benchmark::State &state, ConversionPath path)
{
    if (Media::ConversionPaths::select(path))
        return true;
    state.SkipWithError("conversion path not supported");
    return false;
}

// The first two channels picked out, then narrowed to 16 bits.
bool oursTo16Stereo(OwnedInterleavedAudio &out, const OwnedInterleavedAudio &source, OwnedInterleavedAudio &picked)
{
    static const QBitArray all = firstChannels(Channels, Channels);
    static const QBitArray two = firstChannels(StereoChannels, Channels);
    InterleavedAudio::extractChannels(picked.audioRef(), two, source.audio(), all);
    return InterleavedAudio::convert(out.audioRef(), picked.audio());
}

void oursStereo(benchmark::State &state, const AudioPacking &packing, ConversionPath path)
{
    if (!usePath(state, path))
        return;
    const int sets = blockSets(state);
    const OwnedInterleavedAudio source = sourceBlock(packing, sets);
    OwnedInterleavedAudio picked(AudioSpec(packing, Frequency, StereoChannels), sets);
    OwnedInterleavedAudio out(AudioSpec(AudioPacking::le16(), Frequency, StereoChannels), sets);
    for (auto _ : state) {
        for (int block = 0; block < Hour / sets; ++block) {
            if (!oursTo16Stereo(out, source, picked))
                state.SkipWithError("conversion failed");
        }
        benchmark::DoNotOptimize(out.mem().constCharPtr());
    }
    count(state);
}

void oursFloat(benchmark::State &state, ConversionPath path)
{
    if (!usePath(state, path))
        return;
    const int sets = blockSets(state);
    const OwnedInterleavedAudio source = sourceBlock(AudioPacking::le32float(), sets);
    OwnedInterleavedAudio out(AudioSpec(AudioPacking::le16(), Frequency, Channels), sets);
    for (auto _ : state) {
        for (int block = 0; block < Hour / sets; ++block) {
            if (!InterleavedAudio::convert(out.audioRef(), source.audio()))
                state.SkipWithError("conversion failed");
        }
        benchmark::DoNotOptimize(out.mem().constCharPtr());
    }
    count(state);
}

enum class Pick { AllChannels, ChannelMap, MixingMatrix };

// A converter from 8 channels in one format to another at the same rate. Stereo takes the
// first two channels unchanged, through the channel map or through a matrix of ones.
SwrContext *makeResampler(AVSampleFormat inFormat, AVSampleFormat outFormat, Pick pick)
{
    static const int firstTwo[StereoChannels] = {0, 1};
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, Channels);
    av_channel_layout_default(&outLayout, pick == Pick::AllChannels ? Channels : StereoChannels);
    SwrContext *swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &outLayout, outFormat, Frequency, &inLayout, inFormat, Frequency, 0, nullptr) < 0)
        return nullptr;
    bool ok = true;
    if (pick == Pick::ChannelMap) {
        ok = swr_set_channel_mapping(swr, firstTwo) >= 0 && av_opt_set_int(swr, "uch", StereoChannels, 0) >= 0;
    } else if (pick == Pick::MixingMatrix) {
        std::vector<double> matrix(size_t(StereoChannels * Channels), 0.0);
        for (int c = 0; c < StereoChannels; ++c)
            matrix[size_t(c * Channels + c)] = 1.0;
        ok = swr_set_matrix(swr, matrix.data(), Channels) >= 0;
    }
    // It warns that the input layout does not match the two used channels; it then uses them.
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_ERROR);
    if (!ok || swr_init(swr) < 0)
        swr_free(&swr);
    av_log_set_level(level);
    return swr;
}

std::vector<uint8_t> swrConvertOnce(
    const OwnedInterleavedAudio &source, AVSampleFormat inFormat, AVSampleFormat outFormat, Pick pick, int outChannels)
{
    const int sets = source.audio().sampleSetCount();
    std::vector<uint8_t> out(size_t(sets) * outChannels * size_t(av_get_bytes_per_sample(outFormat)));
    SwrContext *swr = makeResampler(inFormat, outFormat, pick);
    const uint8_t *in[] = {source.mem().constQuint8Ptr()};
    uint8_t *outPlanes[] = {out.data()};
    if (!swr || swr_convert(swr, outPlanes, sets, in, sets) != sets)
        out.clear();
    swr_free(&swr);
    return out;
}

void swresample(
    benchmark::State &state, const AudioPacking &packing, AVSampleFormat inFormat, AVSampleFormat outFormat, Pick pick)
{
    const int outChannels = pick == Pick::AllChannels ? Channels : StereoChannels;
    const int sets = blockSets(state);
    const OwnedInterleavedAudio source = sourceBlock(packing, sets);
    std::vector<uint8_t> out(size_t(sets) * outChannels * size_t(av_get_bytes_per_sample(outFormat)));
    SwrContext *swr = makeResampler(inFormat, outFormat, pick);
    if (!swr) {
        state.SkipWithError("swresample set-up failed");
        return;
    }
    const uint8_t *in[] = {source.mem().constQuint8Ptr()};
    uint8_t *outPlanes[] = {out.data()};
    for (auto _ : state) {
        for (int block = 0; block < Hour / sets; ++block) {
            if (swr_convert(swr, outPlanes, sets, in, sets) != sets)
                state.SkipWithError("swresample conversion failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    swr_free(&swr);
    count(state);
}

void BM_Swr_s32_to_16Stereo(benchmark::State &state)
{
    swresample(state, AudioPacking::le24in32(), AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S16, Pick::ChannelMap);
}

void BM_Swr_float_to_16(benchmark::State &state)
{
    swresample(state, AudioPacking::le32float(), AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, Pick::AllChannels);
}

// Largest difference between two runs of 16-bit samples, or -1 when they cannot be compared.
int largestDifference(const std::vector<uint8_t> &a, const OwnedInterleavedAudio &b)
{
    if (a.empty() || qint64(a.size()) > b.mem().size())
        return -1;
    int largest = 0;
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        qint16 x;
        qint16 y;
        memcpy(&x, a.data() + i, 2);
        memcpy(&y, b.mem().constQuint8Ptr() + i, 2);
        largest = qMax(largest, std::abs(int(x) - int(y)));
    }
    return largest;
}

// Both sides of each pair give the same samples, up to their rounding rules.
bool checkSameWork()
{
    const int sets = SecondSets;
    const OwnedInterleavedAudio s32 = sourceBlock(AudioPacking::le24in32(), sets);
    const std::vector<uint8_t> mapped
        = swrConvertOnce(s32, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S16, Pick::ChannelMap, StereoChannels);
    const std::vector<uint8_t> mixed
        = swrConvertOnce(s32, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S16, Pick::MixingMatrix, StereoChannels);
    if (mapped.empty() || mapped != mixed) {
        std::fprintf(stderr, "libswresample's channel map and mixing matrix disagree\n");
        return false;
    }
    for (const AudioPacking &packing : {AudioPacking::le24(), AudioPacking::le24in32()}) {
        const OwnedInterleavedAudio source = sourceBlock(packing, sets);
        OwnedInterleavedAudio picked(AudioSpec(packing, Frequency, StereoChannels), sets);
        OwnedInterleavedAudio out(AudioSpec(AudioPacking::le16(), Frequency, StereoChannels), sets);
        // Rounding against truncation: at most one step apart.
        const int difference = oursTo16Stereo(out, source, picked) ? largestDifference(mapped, out) : -1;
        if (difference < 0 || difference > 1) {
            std::fprintf(
                stderr, "%s stereo differs from libswresample by %d\n", qPrintable(packing.longName()), difference);
            return false;
        }
    }
    const OwnedInterleavedAudio floats = sourceBlock(AudioPacking::le32float(), sets);
    OwnedInterleavedAudio out(AudioSpec(AudioPacking::le16(), Frequency, Channels), sets);
    // Scaling by 32767 or 32768, truncating or rounding: at most two steps apart.
    const int difference = InterleavedAudio::convert(out.audioRef(), floats.audio())
        ? largestDifference(
            swrConvertOnce(floats, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, Pick::AllChannels, Channels), out)
        : -1;
    if (difference < 0 || difference > 2) {
        std::fprintf(stderr, "float to 16 bits differs from libswresample by %d\n", difference);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (!checkSameWork())
        return EXIT_FAILURE;
    const ConversionPath best = Media::ConversionPaths::best();
    const auto blocks = [](benchmark::internal::Benchmark *b) {
        b->ArgName("sets")->Arg(SecondSets)->Arg(FrameSets)->Unit(benchmark::kMillisecond)->Iterations(2);
    };
    std::vector<Bench::Peer> peers;
    for (ConversionPath path : Media::ConversionPaths::supported()) {
        const std::string suffix = std::string("/") + Media::ConversionPaths::name(path);
        const std::string le24 = "BM_Ours_le24_to_16Stereo" + suffix;
        const std::string le24in32 = "BM_Ours_le24in32_to_16Stereo" + suffix;
        const std::string floats = "BM_Ours_le32float_to_16" + suffix;
        blocks(benchmark::RegisterBenchmark(le24.c_str(), oursStereo, AudioPacking::le24(), path));
        blocks(benchmark::RegisterBenchmark(le24in32.c_str(), oursStereo, AudioPacking::le24in32(), path));
        blocks(benchmark::RegisterBenchmark(floats.c_str(), oursFloat, path));
        for (int sets : {SecondSets, FrameSets}) {
            const std::string block = "/sets:" + std::to_string(sets);
            peers.push_back({le24 + block, "BM_Swr_s32_to_16Stereo" + block});
            peers.push_back({le24in32 + block, "BM_Swr_s32_to_16Stereo" + block});
            peers.push_back({floats + block, "BM_Swr_float_to_16" + block});
        }
    }
    blocks(benchmark::RegisterBenchmark("BM_Swr_s32_to_16Stereo", BM_Swr_s32_to_16Stereo));
    blocks(benchmark::RegisterBenchmark("BM_Swr_float_to_16", BM_Swr_float_to_16));
    // Each of ours picks its path; the default stays in force afterwards.
    const int result = Bench::runWithPeers(argc, argv, peers);
    Media::ConversionPaths::select(best);
    return result;
}
