// 300 frames of DNxHD 1080p (compression id 1238) and of DNxHR HQX 10-bit UHD, decoded by the
// DNx decoder into its "yuv422" pictures and handed out as the reader takes them; the peer is the
// ffmpeg tool decoding the same file into the same pixel format ("-pix_fmt yuyv422") to the null
// muxer, timed by its own "-benchmark" figure (rtime). The library decoder takes the thread count
// of its setting (4 unless "avid-dnxhd/thread-count" says otherwise); ffmpeg chooses its own. The
// files are made once by ffmpeg into a temporary folder; our side reads their packets into memory
// before timing.
#include "media/dnx/AvidDNXDecoder.h"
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

Stream g_dnxhd;
Stream g_dnxhrHqx;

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

bool make(Stream &stream, const QString &path, const QString &size, const QStringList &encoding)
{
    stream.path = path;
    if (!run(QStringList {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-frames:v",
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

void BM_Dnx_DNxHD_1238_yuv422(benchmark::State &state)
{
    timeOurs(state, g_dnxhd, [] { return new Media::AvidDNXDecoder(Media::VideoEncoding::dnx185mbit1080p25()); });
}

void BM_FFmpeg_DNxHD_1238_yuyv422(benchmark::State &state)
{
    timeFFmpeg(state, g_dnxhd, {"-pix_fmt", "yuyv422"});
}

void BM_Dnx_DNxHR_HQX_UHD_yuv422(benchmark::State &state)
{
    timeOurs(state, g_dnxhrHqx, [] { return new Media::AvidDNXDecoder(Media::VideoEncoding::dnxhrHqx_10()); });
}

void BM_FFmpeg_DNxHR_HQX_UHD_yuyv422(benchmark::State &state)
{
    timeFFmpeg(state, g_dnxhrHqx, {"-pix_fmt", "yuyv422"});
}

} // namespace

BENCHMARK(BM_Dnx_DNxHD_1238_yuv422)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_DNxHD_1238_yuyv422)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Dnx_DNxHR_HQX_UHD_yuv422)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_DNxHR_HQX_UHD_yuyv422)->Unit(benchmark::kMillisecond)->UseManualTime();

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
    if (!make(g_dnxhd, dir.filePath("1238.dnxhd"), "1920x1080",
            {"-c:v", "dnxhd", "-b:v", "185M", "-pix_fmt", "yuv422p", "-f", "dnxhd"})
        || !make(g_dnxhrHqx, dir.filePath("hqx-uhd.dnxhd"), "3840x2160",
            {"-c:v", "dnxhd", "-profile:v", "dnxhr_hqx", "-pix_fmt", "yuv422p10le", "-f", "dnxhd"})) {
        std::fprintf(stderr, "cannot make the streams with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Dnx_DNxHD_1238_yuv422", "BM_FFmpeg_DNxHD_1238_yuyv422"},
            {"BM_Dnx_DNxHR_HQX_UHD_yuv422", "BM_FFmpeg_DNxHR_HQX_UHD_yuyv422"}});
}
