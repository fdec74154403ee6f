// 300 frames of HEVC 10-bit 4:2:0 1080p from libx265, decoded by the HEVC decoder into its "v210"
// pictures and handed out as the reader takes them: with the default processor count (slice
// threads until the first picture, frame threads from the start over after it) and with
// "hevc/cpu-num" -1 (frame threads from the start, also while initialising). The peer is the
// ffmpeg tool decoding the same file into the same format ("-pix_fmt yuv422p10le -c:v v210") to
// the null muxer, timed by its own "-benchmark" figure (rtime), with its own thread choice. The
// file is made once by ffmpeg into a temporary folder; our side reads its packets into memory
// before timing.
#include "media/mainconcept/MainConceptHevcDecoder.h"
#include "util/settings/Settings.h"

#include "DecoderBench.h"
#include "PeerRatios.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Frames = 300;

Bench::EncodedStream g_stream;

void timeOurs(benchmark::State &state, int processors)
{
    Settings::Key key("hevc");
    key += Settings::Key("cpu-num");
    Settings::instance()->setValue(key, processors);
    Bench::timeDecoder(
        state, g_stream, Frames, [] { return new Media::MainConceptHevcDecoder(Media::VideoEncoding::hevc()); });
    Settings::instance()->setValue(key, QVariant());
}

void BM_Hevc_10bit_1080p_v210(benchmark::State &state)
{
    timeOurs(state, 0);
}

void BM_Hevc_10bit_1080p_v210_FrameThreads(benchmark::State &state)
{
    timeOurs(state, -1);
}

void BM_FFmpeg_Hevc_10bit_1080p_v210(benchmark::State &state)
{
    Bench::timeFFmpegDecoding(state, g_stream, Frames, {"-pix_fmt", "yuv422p10le", "-c:v", "v210"});
}

} // namespace

BENCHMARK(BM_Hevc_10bit_1080p_v210)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hevc_10bit_1080p_v210_FrameThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_Hevc_10bit_1080p_v210)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!Bench::prepareDecoderRun(dir))
        return EXIT_FAILURE;
    Settings::setConfFile(dir.filePath(QStringLiteral("client.conf")));
    Settings::instance()->setDefaultStoreType(Settings::MemoryStore);
    if (!Bench::makeStream(g_stream, dir.filePath("10bit-1080p.hevc"), "testsrc2=size=1920x1080:rate=25",
            {"-c:v", "libx265", "-preset", "fast", "-b:v", "20M", "-pix_fmt", "yuv420p10le", "-x265-params",
                "log-level=error"},
            Frames)) {
        std::fprintf(stderr, "cannot make the stream with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Hevc_10bit_1080p_v210", "BM_FFmpeg_Hevc_10bit_1080p_v210"},
            {"BM_Hevc_10bit_1080p_v210_FrameThreads", "BM_FFmpeg_Hevc_10bit_1080p_v210"}});
}
