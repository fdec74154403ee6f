// A million timecodes at 25 and at 29.97 drop-frame against FFmpeg's libavutil, each side doing
// the whole step:
// - frame count to text: Timecode::fromFrameCount then toString against av_timecode_make_string,
//   which also works the fields out from the count. Both write "HH:MM:SS:FF", with ';' before
//   the frames in drop-frame (our display format).
// - text to frame count: Timecode::fromString then totalFrames against
//   av_timecode_init_from_string, which reads the same fields into its start frame. FFmpeg
//   takes drop-frame from the ';' in the text; ours is given the rate, as its callers do.
// The set-up checks that both sides give the same texts and the same counts.
#include "media/core/Timecode.h"

#include "PeerRatios.h"

#include <QString>
#include <QVector>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/timecode.h>
}

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int count = 1000000;

Media::FrameRate rateFor(bool dropFrame)
{
    return dropFrame ? Media::FrameRate(30000, 1001, true) : Media::FrameRate(25, 1, false);
}

Media::FrameRate rateFor(const benchmark::State &state)
{
    return rateFor(state.range(0) != 0);
}

// Frame counts spread over the whole day.
int countAt(int i, const Media::FrameRate &rate)
{
    return int((qint64(i) * 2591) % (qint64(rate.nearestWholeFps()) * 86000));
}

QString ourText(int frames, const Media::FrameRate &rate)
{
    return Media::Timecode::fromFrameCount(frames, rate).toString(Media::Timecode::FormatDisplay);
}

bool initFFmpeg(AVTimecode *tc, const Media::FrameRate &rate)
{
    const int flags = (rate.isDropFrame() ? AV_TIMECODE_FLAG_DROPFRAME : 0) | AV_TIMECODE_FLAG_24HOURSMAX;
    return av_timecode_init(tc, av_make_q(rate.numerator(), rate.denominator()), flags, 0, nullptr) == 0;
}

// Our colon form, which fromString reads with the rate given.
QVector<QString> ourTexts(const Media::FrameRate &rate)
{
    QVector<QString> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << Media::Timecode::fromFrameCount(countAt(i, rate), rate).toString(Media::Timecode::FormatColon);
    return texts;
}

// FFmpeg's own form, whose separator tells it the drop-frame numbering.
QVector<QByteArray> ffmpegTexts(const Media::FrameRate &rate)
{
    QVector<QByteArray> texts;
    texts.reserve(count);
    for (int i = 0; i < count; ++i)
        texts << ourText(countAt(i, rate), rate).toLatin1();
    return texts;
}

void BM_Ours_frameCountToText(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    for (auto _ : state) {
        int length = 0;
        for (int i = 0; i < count; ++i)
            length += ourText(countAt(i, rate), rate).size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FFmpeg_frameCountToText(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    AVTimecode tc;
    if (!initFFmpeg(&tc, rate)) {
        state.SkipWithError("av_timecode_init failed");
        return;
    }
    char buffer[AV_TIMECODE_STR_SIZE];
    for (auto _ : state) {
        int length = 0;
        for (int i = 0; i < count; ++i)
            length += int(qstrlen(av_timecode_make_string(&tc, buffer, countAt(i, rate))));
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_Ours_textToFrameCount(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    const QVector<QString> texts = ourTexts(rate);
    for (auto _ : state) {
        qint64 frames = 0;
        for (const QString &text : texts)
            frames += Media::Timecode::fromString(text, Media::Timecode::FormatColon, rate).totalFrames();
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FFmpeg_textToFrameCount(benchmark::State &state)
{
    const Media::FrameRate rate = rateFor(state);
    const QVector<QByteArray> texts = ffmpegTexts(rate);
    const AVRational fps = av_make_q(rate.numerator(), rate.denominator());
    for (auto _ : state) {
        qint64 frames = 0;
        for (const QByteArray &text : texts) {
            AVTimecode tc;
            if (av_timecode_init_from_string(&tc, fps, text.constData(), nullptr) == 0)
                frames += tc.start;
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Both sides give the same answers for every count the benchmarks use.
bool checkSameWork()
{
    for (bool dropFrame : {false, true}) {
        const Media::FrameRate rate = rateFor(dropFrame);
        AVTimecode tc;
        if (!initFFmpeg(&tc, rate))
            return false;
        const AVRational fps = av_make_q(rate.numerator(), rate.denominator());
        const QVector<QString> ours = ourTexts(rate);
        const QVector<QByteArray> theirs = ffmpegTexts(rate);
        char buffer[AV_TIMECODE_STR_SIZE];
        for (int i = 0; i < count; ++i) {
            const int frames = countAt(i, rate);
            AVTimecode parsed;
            if (ourText(frames, rate).toLatin1() != av_timecode_make_string(&tc, buffer, frames)
                || av_timecode_init_from_string(&parsed, fps, theirs.at(i).constData(), nullptr) != 0
                || parsed.start != frames
                || Media::Timecode::fromString(ours.at(i), Media::Timecode::FormatColon, rate).totalFrames()
                    != frames) {
                std::fprintf(stderr, "frame %d at %s: %s, FFmpeg %s\n", frames, dropFrame ? "29.97 DF" : "25",
                    qPrintable(ourText(frames, rate)), buffer);
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Argument: 25 (0) or 29.97 drop-frame (1).
BENCHMARK(BM_Ours_frameCountToText)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_frameCountToText)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_textToFrameCount)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_textToFrameCount)->ArgName("df")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!checkSameWork())
        return EXIT_FAILURE;
    std::vector<Bench::Peer> peers;
    for (const char *df : {"/df:0", "/df:1"}) {
        peers.push_back({std::string("BM_Ours_frameCountToText") + df, std::string("BM_FFmpeg_frameCountToText") + df});
        peers.push_back({std::string("BM_Ours_textToFrameCount") + df, std::string("BM_FFmpeg_textToFrameCount") + df});
    }
    return Bench::runWithPeers(argc, argv, peers);
}
