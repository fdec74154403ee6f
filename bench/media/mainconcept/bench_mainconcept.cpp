// 300 frames of 1080p50 H.264 (8-bit 4:2:0 and 10-bit 4:2:2) and of 1080i50 XDCAM HD422 MPEG-2,
// decoded by the codec-kit decoders into their output frames ("YV16", "v210") and handed out as
// the reader takes them; the peer is the ffmpeg tool decoding the same file into the same pixel
// format ("-pix_fmt yuv422p", or "v210" for the 10-bit stream) to the null muxer, timed by its own
// "-benchmark" figure (rtime). Both choose their thread counts themselves (libavcodec's automatic
// count; ffmpeg's default "auto" for decoding and filtering). The files are made once by ffmpeg
// into a temporary folder; our side reads their packets into memory before timing.
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include "PeerRatios.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int Frames = 300;

struct Stream
{
    QString path;
    QList<QByteArray> packets;
};

Stream g_h264;
Stream g_h264TenBit;
Stream g_mpeg2;

bool run(const QStringList &arguments, QByteArray *errors = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), arguments);
    const bool finished = process.waitForFinished(1800000);
    if (errors)
        *errors = process.readAllStandardError();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool make(Stream &stream, const QString &path, const QStringList &encoding)
{
    stream.path = path;
    if (!run(QStringList {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=50", "-frames:v",
                 QString::number(Frames)}
            + encoding + QStringList {path}))
        return false;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        stream.packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return stream.packets.size() == Frames;
}

// Decodes every packet as the general reader does and takes every picture; the number of
// pictures, or -1 when initialisation fails.
int decodeAll(Media::VideoDecoder &decoder, QList<QByteArray> &packets)
{
    int pictures = 0;
    auto take = [&] {
        while (decoder.haveFrame()) {
            const Media::Picture picture = decoder.frame();
            benchmark::DoNotOptimize(picture.plane(0).mem().constUint8Ptr());
            ++pictures;
        }
    };
    int result = decoder.initialize();
    int used = 0;
    for (int i = 0; result == 1 && i < packets.size(); ++i) {
        Mem::BlockRef holder = Mem::BlockRef::unowned(packets[i].data(), packets[i].size());
        result = decoder.initializeWithData(holder.constSection(), used);
    }
    if (result != 2)
        return -1;
    decoder.flush();
    decoder.notifySeeked();
    for (QByteArray &packet : packets) {
        Mem::BlockRef holder = Mem::BlockRef::unowned(packet.data(), packet.size());
        int errors = 0;
        decoder.decodeSomeData(holder.constSection(), used, errors);
        take();
    }
    decoder.flush();
    take();
    return pictures;
}

void timeOurs(benchmark::State &state, Stream &stream, const std::function<Media::VideoDecoder *()> &make)
{
    for (auto _ : state) {
        std::unique_ptr<Media::VideoDecoder> decoder(make());
        if (decodeAll(*decoder, stream.packets) != Frames) {
            state.SkipWithError("not every frame decoded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

// ffmpeg's own time for the decoding and conversion, without its start.
void timeFFmpeg(benchmark::State &state, const Stream &stream, const QStringList &output)
{
    const QRegularExpression rtime(QStringLiteral("rtime=([0-9.]+)s"));
    for (auto _ : state) {
        QByteArray errors;
        if (!run(QStringList {"-hide_banner", "-nostats", "-v", "info", "-benchmark", "-i", stream.path} + output
                    + QStringList {"-f", "null", "-"},
                &errors)) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        const QRegularExpressionMatch match = rtime.match(QString::fromLatin1(errors));
        if (!match.hasMatch()) {
            state.SkipWithError("no rtime in ffmpeg's output");
            break;
        }
        state.SetIterationTime(match.captured(1).toDouble());
    }
    state.SetItemsProcessed(state.iterations() * Frames);
}

void BM_Kit_H264_420_8bit_YV16(benchmark::State &state)
{
    timeOurs(state, g_h264, [] { return new Media::MainConceptH264Decoder(Media::VideoEncoding::h264()); });
}

void BM_FFmpeg_H264_420_8bit_yuv422p(benchmark::State &state)
{
    timeFFmpeg(state, g_h264, {"-pix_fmt", "yuv422p"});
}

void BM_Kit_H264_422_10bit_v210(benchmark::State &state)
{
    timeOurs(state, g_h264TenBit, [] { return new Media::MainConceptH264Decoder(Media::VideoEncoding::h264()); });
}

void BM_FFmpeg_H264_422_10bit_v210(benchmark::State &state)
{
    timeFFmpeg(state, g_h264TenBit, {"-pix_fmt", "yuv422p10le", "-c:v", "v210"});
}

void BM_Kit_XDCAM_1080i_YV16(benchmark::State &state)
{
    timeOurs(
        state, g_mpeg2, [] { return new Media::MainConceptMpeg2Decoder(Media::VideoEncoding::xdcamHd422Cbr1080i()); });
}

void BM_FFmpeg_XDCAM_1080i_yuv422p(benchmark::State &state)
{
    timeFFmpeg(state, g_mpeg2, {"-pix_fmt", "yuv422p"});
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
    av_log_set_level(AV_LOG_ERROR);
    // The decoders' progress lines would bury the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return EXIT_FAILURE;
    }
    const QStringList x264 {"-c:v", "libx264", "-preset", "veryfast", "-b:v", "25M", "-x264-params", "keyint=50"};
    if (!make(g_h264, dir.filePath("h264-420.h264"), x264 + QStringList {"-pix_fmt", "yuv420p"})
        || !make(g_h264TenBit, dir.filePath("h264-422-10.h264"),
            x264 + QStringList {"-pix_fmt", "yuv422p10le", "-profile:v", "high422"})
        || !make(g_mpeg2, dir.filePath("xdcam-hd422.m2v"),
            {"-vf", "interlace", "-c:v", "mpeg2video", "-pix_fmt", "yuv422p", "-flags", "+ilme+ildct", "-top", "1",
                "-b:v", "50M", "-minrate", "50M", "-maxrate", "50M", "-bufsize", "17M", "-g", "12", "-bf", "2"})) {
        std::fprintf(stderr, "cannot make the streams with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Kit_H264_420_8bit_YV16", "BM_FFmpeg_H264_420_8bit_yuv422p"},
            {"BM_Kit_H264_422_10bit_v210", "BM_FFmpeg_H264_422_10bit_v210"},
            {"BM_Kit_XDCAM_1080i_YV16", "BM_FFmpeg_XDCAM_1080i_yuv422p"}});
}
