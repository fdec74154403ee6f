// A million timecodes each way between frame counts and fields, and a million printed, at
// 25 and at 29.97 drop-frame; FFmpeg's av_timecode_make_string prints the same counts as a
// reference point for the text form.
#include "media/core/Timecode.h"

#include <QString>
#include <QVector>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/timecode.h>
}

namespace {

constexpr int count = 1000000;

Media::FrameRate rateFor(const benchmark::State &state)
{
    return state.range(0) ? Media::FrameRate(30000, 1001, true) : Media::FrameRate(25, 1, false);
}

// Frame counts spread over the whole day.
qint64 countAt(int i, const Media::FrameRate &rate)
{
    return (qint64(i) * 2591) % (qint64(rate.nearestWholeFps()) * 86000);
}

QVector<Media::Timecode> timecodes(const Media::FrameRate &rate)
{
    QVector<Media::Timecode> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << Media::Timecode::fromFrameCount(countAt(i, rate), rate);
    return list;
}

void BM_Timecode_fromFrameCount(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += Media::Timecode::fromFrameCount(countAt(i, rate), rate).frames();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Timecode_totalFrames(benchmark::State &state)
{
    const QVector<Media::Timecode> list = timecodes(rateFor(state));
    for (auto _ : state) {
        qint64 sum = 0;
        for (const Media::Timecode &t : list)
            sum += t.totalFrames();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Timecode_toString(benchmark::State &state)
{
    const QVector<Media::Timecode> list = timecodes(rateFor(state));
    const auto format = Media::Timecode::Format(state.range(1));
    for (auto _ : state) {
        int length = 0;
        for (const Media::Timecode &t : list)
            length += t.toString(format).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Timecode_fromStringWithRate(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    QVector<QString> texts;
    texts.reserve(count);
    for (const Media::Timecode &t : timecodes(rate))
        texts << t.toString(Media::Timecode::FormatWithRate);
    for (auto _ : state) {
        int frames = 0;
        for (const QString &text : qAsConst(texts))
            frames += Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, rate).frames();
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FFmpeg_av_timecode_make_string(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    AVTimecode tc;
    const int flags = (rate.isDropFrame() ? AV_TIMECODE_FLAG_DROPFRAME : 0) | AV_TIMECODE_FLAG_24HOURSMAX;
    if (av_timecode_init(&tc, av_make_q(rate.numerator(), rate.denominator()), flags, 0, nullptr) != 0) {
        state.SkipWithError("av_timecode_init failed");
        return;
    }
    char buffer[AV_TIMECODE_STR_SIZE];
    for (auto _ : state) {
        int length = 0;
        for (int i = 0; i < count; ++i)
            length += int(qstrlen(av_timecode_make_string(&tc, buffer, int(countAt(i, rate)))));
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

// Argument 0: 25 (0) or 29.97 drop-frame (1); argument 1 of toString: the text format.
BENCHMARK(BM_Timecode_fromFrameCount)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timecode_totalFrames)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timecode_toString)
    ->ArgNames({"df", "format"})
    ->Args({0, Media::Timecode::FormatColon})
    ->Args({1, Media::Timecode::FormatColon})
    ->Args({1, Media::Timecode::FormatWithRate})
    ->Args({1, Media::Timecode::FormatDisplay})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Timecode_fromStringWithRate)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_av_timecode_make_string)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
