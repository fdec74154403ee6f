// One hour of 48 kHz, 8-channel, 24-bit audio made into 16-bit stereo (the first two channels)
// and into float, in one-second blocks as a decoder hands them out: InterleavedAudio against
// FFmpeg's libswresample doing the same. libswresample has no packed 24-bit format; it holds
// 24-bit audio at the top of 32 bits, which is le24in32 here, so ours runs from both layouts.
// InterleavedAudio converts from float but not into it; the float rows compare swresample's
// conversion into float with the reverse conversion, which both do.
#include "media/audio/InterleavedAudio.h"
#include "media/audio/OwnedInterleavedAudio.h"

#include <QBitArray>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <vector>

namespace {

using Media::AudioPacking;
using Media::AudioSpec;
using Media::InterleavedAudio;
using Media::OwnedInterleavedAudio;

constexpr int Frequency = 48000;
constexpr int Channels = 8;
constexpr int BlockSets = Frequency; // one second
constexpr int Blocks = 3600; // one hour

// The same pseudo-random samples on every run, in the packing's layout.
OwnedInterleavedAudio sourceBlock(const AudioPacking &packing)
{
    OwnedInterleavedAudio block(AudioSpec(packing, Frequency, Channels), BlockSets);
    quint8 *bytes = block.mem().quint8Ptr();
    const int width = packing.bytesPerStoredSample();
    quint32 state = 0x12345678;
    for (int i = 0; i < BlockSets * Channels; ++i) {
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
    state.SetItemsProcessed(state.iterations() * qint64(BlockSets) * Blocks);
    state.counters["hours"] = benchmark::Counter(double(state.iterations()));
}

QBitArray firstChannels(int count, int size)
{
    QBitArray bits(size);
    for (int i = 0; i < count; ++i)
        bits.setBit(i);
    return bits;
}

// The first two channels picked out, then narrowed to 16 bits.
void oursTo16Stereo(benchmark::State &state, const AudioPacking &packing)
{
    const OwnedInterleavedAudio source = sourceBlock(packing);
    OwnedInterleavedAudio picked(AudioSpec(packing, Frequency, 2), BlockSets);
    OwnedInterleavedAudio out(AudioSpec(AudioPacking::le16(), Frequency, 2), BlockSets);
    const QBitArray all = firstChannels(Channels, Channels);
    const QBitArray two = firstChannels(2, Channels);
    for (auto _ : state) {
        for (int block = 0; block < Blocks; ++block) {
            InterleavedAudio::extractChannels(picked.audioRef(), two, source.audio(), all);
            if (!InterleavedAudio::convert(out.audioRef(), picked.audio()))
                state.SkipWithError("conversion failed");
        }
        benchmark::DoNotOptimize(out.mem().constCharPtr());
    }
    count(state);
}

void BM_Ours_le24_to_16Stereo(benchmark::State &state)
{
    oursTo16Stereo(state, AudioPacking::le24());
}

void BM_Ours_le24in32_to_16Stereo(benchmark::State &state)
{
    oursTo16Stereo(state, AudioPacking::le24in32());
}

void BM_Ours_le32float_to_16(benchmark::State &state)
{
    const OwnedInterleavedAudio source = sourceBlock(AudioPacking::le32float());
    OwnedInterleavedAudio out(AudioSpec(AudioPacking::le16(), Frequency, Channels), BlockSets);
    for (auto _ : state) {
        for (int block = 0; block < Blocks; ++block) {
            if (!InterleavedAudio::convert(out.audioRef(), source.audio()))
                state.SkipWithError("conversion failed");
        }
        benchmark::DoNotOptimize(out.mem().constCharPtr());
    }
    count(state);
}

// A resampler from 8 channels in one format to outChannels in another at the same rate; with
// two output channels it takes the first two channels unchanged, as ours does.
SwrContext *makeResampler(AVSampleFormat inFormat, AVSampleFormat outFormat, int outChannels)
{
    AVChannelLayout inLayout;
    AVChannelLayout outLayout;
    av_channel_layout_default(&inLayout, Channels);
    av_channel_layout_default(&outLayout, outChannels);
    SwrContext *swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &outLayout, outFormat, Frequency, &inLayout, inFormat, Frequency, 0, nullptr) < 0)
        return nullptr;
    if (outChannels != Channels) {
        std::vector<double> matrix(size_t(outChannels * Channels), 0.0);
        for (int c = 0; c < outChannels; ++c)
            matrix[size_t(c * Channels + c)] = 1.0;
        if (swr_set_matrix(swr, matrix.data(), Channels) < 0) {
            swr_free(&swr);
            return nullptr;
        }
    }
    if (swr_init(swr) < 0)
        swr_free(&swr);
    return swr;
}

void swresample(benchmark::State &state, const AudioPacking &packing, AVSampleFormat inFormat, AVSampleFormat outFormat,
    int outChannels)
{
    const OwnedInterleavedAudio source = sourceBlock(packing);
    std::vector<uint8_t> out(size_t(BlockSets) * outChannels * size_t(av_get_bytes_per_sample(outFormat)));
    SwrContext *swr = makeResampler(inFormat, outFormat, outChannels);
    if (!swr) {
        state.SkipWithError("swresample set-up failed");
        return;
    }
    const uint8_t *in[] = {source.mem().constQuint8Ptr()};
    uint8_t *outPlanes[] = {out.data()};
    for (auto _ : state) {
        for (int block = 0; block < Blocks; ++block) {
            if (swr_convert(swr, outPlanes, BlockSets, in, BlockSets) != BlockSets)
                state.SkipWithError("swresample conversion failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    swr_free(&swr);
    count(state);
}

void BM_Swr_s32_to_16Stereo(benchmark::State &state)
{
    swresample(state, AudioPacking::le24in32(), AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S16, 2);
}

void BM_Swr_s32_to_float(benchmark::State &state)
{
    swresample(state, AudioPacking::le24in32(), AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_FLT, Channels);
}

void BM_Swr_s32_to_floatStereo(benchmark::State &state)
{
    swresample(state, AudioPacking::le24in32(), AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_FLT, 2);
}

void BM_Swr_float_to_16(benchmark::State &state)
{
    swresample(state, AudioPacking::le32float(), AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, Channels);
}

} // namespace

BENCHMARK(BM_Ours_le24_to_16Stereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ours_le24in32_to_16Stereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Swr_s32_to_16Stereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Swr_s32_to_float)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Swr_s32_to_floatStereo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Ours_le32float_to_16)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Swr_float_to_16)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
