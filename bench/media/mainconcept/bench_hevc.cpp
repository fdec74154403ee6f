// 300 frames of HEVC 10-bit 4:2:0 1080p from libx265, decoded by the HEVC decoder into its "v210"
// pictures and handed out as the reader takes them: with the default processor count (slice
// threads until the first picture, frame threads from the start over after it) and with
// "hevc/cpu-num" -1 (frame threads from the start, also while initialising). The peer is the
// ffmpeg tool decoding the same file into the same format ("-pix_fmt yuv422p10le -c:v v210") to
// the null muxer, timed by its own "-benchmark" figure (rtime), with its own thread choice. The
// file is made once by ffmpeg into a temporary folder; our side reads its packets into memory
// before timing.
#include "media/mainconcept/MainConceptHevcDecoder.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"
#include "util/settings/Settings.h"

#include "PeerRatios.h"

#include <QFile>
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

namespace {

constexpr int Frames = 300;

QString g_path;
QList<QByteArray> g_packets;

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

bool makeStream(const QString &path)
{
    g_path = path;
    if (!run({"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-frames:v",
            QString::number(Frames), "-c:v", "libx265", "-preset", "fast", "-b:v", "20M", "-pix_fmt", "yuv420p10le",
            "-x265-params", "log-level=error", path}))
        return false;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        g_packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return g_packets.size() == Frames;
}

// Initialises on the first packets, as the general reader does, then decodes every packet from
// the start and takes every picture; the number of pictures, or -1.
int decodeAll(Media::VideoDecoder &decoder)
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
    for (int i = 0; result == 1 && i < g_packets.size(); ++i) {
        Mem::BlockRef holder = Mem::BlockRef::unowned(g_packets[i].data(), g_packets[i].size());
        result = decoder.initializeWithData(holder.constSection(), used);
    }
    if (result != 2)
        return -1;
    decoder.flush();
    decoder.notifySeeked();
    for (QByteArray &packet : g_packets) {
        Mem::BlockRef holder = Mem::BlockRef::unowned(packet.data(), packet.size());
        int errors = 0;
        decoder.decodeSomeData(holder.constSection(), used, errors);
        take();
    }
    while (decoder.flush() && decoder.haveFrame())
        take();
    return pictures;
}

void timeOurs(benchmark::State &state, int processors)
{
    Settings::Key key("hevc");
    key += Settings::Key("cpu-num");
    Settings::instance()->setValue(key, processors);
    for (auto _ : state) {
        Media::MainConceptHevcDecoder decoder(Media::VideoEncoding::hevc());
        if (decodeAll(decoder) != Frames) {
            state.SkipWithError("not every frame decoded");
            break;
        }
    }
    Settings::instance()->setValue(key, QVariant());
    state.SetItemsProcessed(state.iterations() * Frames);
}

void BM_Hevc_10bit_1080p_v210(benchmark::State &state)
{
    timeOurs(state, 0);
}

void BM_Hevc_10bit_1080p_v210_FrameThreads(benchmark::State &state)
{
    timeOurs(state, -1);
}

// ffmpeg's own time for the decoding and conversion, without its start.
void BM_FFmpeg_Hevc_10bit_1080p_v210(benchmark::State &state)
{
    const QRegularExpression rtime(QStringLiteral("rtime=([0-9.]+)s"));
    for (auto _ : state) {
        QByteArray errors;
        if (!run({"-hide_banner", "-nostats", "-v", "info", "-benchmark", "-i", g_path, "-pix_fmt", "yuv422p10le",
                     "-c:v", "v210", "-f", "null", "-"},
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

} // namespace

BENCHMARK(BM_Hevc_10bit_1080p_v210)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Hevc_10bit_1080p_v210_FrameThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_Hevc_10bit_1080p_v210)->Unit(benchmark::kMillisecond)->UseManualTime();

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
    Settings::setConfFile(dir.filePath(QStringLiteral("client.conf")));
    Settings::instance()->setDefaultStoreType(Settings::MemoryStore);
    if (!makeStream(dir.filePath("10bit-1080p.hevc"))) {
        std::fprintf(stderr, "cannot make the stream with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Hevc_10bit_1080p_v210", "BM_FFmpeg_Hevc_10bit_1080p_v210"},
            {"BM_Hevc_10bit_1080p_v210_FrameThreads", "BM_FFmpeg_Hevc_10bit_1080p_v210"}});
}
