// 300 frames of DNxHD 1080p (compression id 1238) and of DNxHR HQX 10-bit UHD, decoded by the
// DNx decoder into its "yuv422" pictures and handed out as the reader takes them; the peer is the
// ffmpeg tool decoding the same file into the same pixel format ("-pix_fmt yuyv422") to the null
// muxer, timed by its own "-benchmark" figure (rtime). The library decoder takes the thread count
// of its setting (4 unless "avid-dnxhd/thread-count" says otherwise); ffmpeg chooses its own. The
// files are made once by ffmpeg into a temporary folder; our side reads their packets into memory
// before timing.
#include "media/dnx/AvidDNXDecoder.h"

#include "DecoderBench.h"
#include "PeerRatios.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Frames = 300;

Bench::EncodedStream g_dnxhd;
Bench::EncodedStream g_dnxhrHqx;

void BM_Dnx_DNxHD_1238_yuv422(benchmark::State &state)
{
    Bench::timeDecoder(
        state, g_dnxhd, Frames, [] { return new Media::AvidDNXDecoder(Media::VideoEncoding::dnx185mbit1080p25()); });
}

void BM_FFmpeg_DNxHD_1238_yuyv422(benchmark::State &state)
{
    Bench::timeFFmpegDecoding(state, g_dnxhd, Frames, {"-pix_fmt", "yuyv422"});
}

void BM_Dnx_DNxHR_HQX_UHD_yuv422(benchmark::State &state)
{
    Bench::timeDecoder(
        state, g_dnxhrHqx, Frames, [] { return new Media::AvidDNXDecoder(Media::VideoEncoding::dnxhrHqx_10()); });
}

void BM_FFmpeg_DNxHR_HQX_UHD_yuyv422(benchmark::State &state)
{
    Bench::timeFFmpegDecoding(state, g_dnxhrHqx, Frames, {"-pix_fmt", "yuyv422"});
}

} // namespace

BENCHMARK(BM_Dnx_DNxHD_1238_yuv422)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_DNxHD_1238_yuyv422)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Dnx_DNxHR_HQX_UHD_yuv422)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_DNxHR_HQX_UHD_yuyv422)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!Bench::prepareDecoderRun(dir))
        return EXIT_FAILURE;
    if (!Bench::makeStream(g_dnxhd, dir.filePath("1238.dnxhd"), "testsrc2=size=1920x1080:rate=25",
            {"-c:v", "dnxhd", "-b:v", "185M", "-pix_fmt", "yuv422p", "-f", "dnxhd"}, Frames)
        || !Bench::makeStream(g_dnxhrHqx, dir.filePath("hqx-uhd.dnxhd"), "testsrc2=size=3840x2160:rate=25",
            {"-c:v", "dnxhd", "-profile:v", "dnxhr_hqx", "-pix_fmt", "yuv422p10le", "-f", "dnxhd"}, Frames)) {
        std::fprintf(stderr, "cannot make the streams with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Dnx_DNxHD_1238_yuv422", "BM_FFmpeg_DNxHD_1238_yuyv422"},
            {"BM_Dnx_DNxHR_HQX_UHD_yuv422", "BM_FFmpeg_DNxHR_HQX_UHD_yuyv422"}});
}
