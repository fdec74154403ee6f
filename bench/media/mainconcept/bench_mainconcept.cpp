// 300 frames of 1080p50 H.264 (8-bit 4:2:0 and 10-bit 4:2:2) and of 1080i50 XDCAM HD422 MPEG-2,
// decoded by the codec-kit decoders into their output frames ("YV16", "v210") and handed out as
// the reader takes them; the peer is the ffmpeg tool decoding the same file into the same pixel
// format ("-pix_fmt yuv422p", or "v210" for the 10-bit stream) to the null muxer, timed by its own
// "-benchmark" figure (rtime). Both choose their thread counts themselves (libavcodec's automatic
// count; ffmpeg's default "auto" for decoding and filtering). The files are made once by ffmpeg
// into a temporary folder; our side reads their packets into memory before timing.
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"

#include "DecoderBench.h"
#include "PeerRatios.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Frames = 300;

Bench::EncodedStream g_h264;
Bench::EncodedStream g_h264TenBit;
Bench::EncodedStream g_mpeg2;

void BM_Kit_H264_420_8bit_YV16(benchmark::State &state)
{
    Bench::timeDecoder(
        state, g_h264, Frames, [] { return new Media::MainConceptH264Decoder(Media::VideoEncoding::h264()); });
}

void BM_FFmpeg_H264_420_8bit_yuv422p(benchmark::State &state)
{
    Bench::timeFFmpegDecoding(state, g_h264, Frames, {"-pix_fmt", "yuv422p"});
}

void BM_Kit_H264_422_10bit_v210(benchmark::State &state)
{
    Bench::timeDecoder(
        state, g_h264TenBit, Frames, [] { return new Media::MainConceptH264Decoder(Media::VideoEncoding::h264()); });
}

void BM_FFmpeg_H264_422_10bit_v210(benchmark::State &state)
{
    Bench::timeFFmpegDecoding(state, g_h264TenBit, Frames, {"-pix_fmt", "yuv422p10le", "-c:v", "v210"});
}

void BM_Kit_XDCAM_1080i_YV16(benchmark::State &state)
{
    Bench::timeDecoder(state, g_mpeg2, Frames,
        [] { return new Media::MainConceptMpeg2Decoder(Media::VideoEncoding::xdcamHd422Cbr1080i()); });
}

void BM_FFmpeg_XDCAM_1080i_yuv422p(benchmark::State &state)
{
    Bench::timeFFmpegDecoding(state, g_mpeg2, Frames, {"-pix_fmt", "yuv422p"});
}

} // namespace

BENCHMARK(BM_Kit_H264_420_8bit_YV16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_H264_420_8bit_yuv422p)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Kit_H264_422_10bit_v210)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_H264_422_10bit_v210)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Kit_XDCAM_1080i_YV16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_XDCAM_1080i_yuv422p)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!Bench::prepareDecoderRun(dir))
        return EXIT_FAILURE;
    const QString source = QStringLiteral("testsrc2=size=1920x1080:rate=50");
    const QStringList x264 {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "25M", "-x264-params", "keyint=50"};
    if (!Bench::makeStream(
            g_h264, dir.filePath("h264-420.h264"), source, x264 + QStringList {"-pix_fmt", "yuv420p"}, Frames)
        || !Bench::makeStream(g_h264TenBit, dir.filePath("h264-422-10.h264"), source,
            x264 + QStringList {"-pix_fmt", "yuv422p10le", "-profile:v", "high422"}, Frames)
        || !Bench::makeStream(g_mpeg2, dir.filePath("xdcam-hd422.m2v"), source,
            {"-vf", "interlace", "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-flags", "+ilme+ildct", "-top", "1",
                "-b:v", "50M", "-minrate", "50M", "-maxrate", "50M", "-bufsize", "17M", "-g", "12", "-bf", "2"},
            Frames)) {
        std::fprintf(stderr, "cannot make the streams with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Kit_H264_420_8bit_YV16", "BM_FFmpeg_H264_420_8bit_yuv422p"},
            {"BM_Kit_H264_422_10bit_v210", "BM_FFmpeg_H264_422_10bit_v210"},
            {"BM_Kit_XDCAM_1080i_YV16", "BM_FFmpeg_XDCAM_1080i_yuv422p"}});
}
