// A 200 MB MPEG-2 transport stream (720p video at 40 Mb/s and MP2 sound) demultiplexed packet by
// packet: ours through the custom I/O over the readers' URL opener, as FFmpeg reads proxies; the
// peer FFmpeg's own file protocol. Both probe the format and read every packet of the same file.
// The file is made once by the ffmpeg tool (a short encoded piece, looped by stream copy) into a
// temporary folder, and read from the page cache.
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "media/readers/UrlOpener.h"

#include "PeerRatios.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString g_path;

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool makeStream(const QString &folder, const QString &path)
{
    const QString piece = folder + QStringLiteral("/piece.ts");
    // Two seconds of 40 Mb/s make 10 MB; twenty of them make 200 MB.
    return run({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-f", "lavfi", "-i",
               "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:v", "mpeg2video", "-b:v", "40M", "-minrate",
               "40M", "-maxrate", "40M", "-bufsize", "8M", "-c:a", "mp2", "-muxrate", "42M", "-f", "mpegts", piece})
        && run({"-stream_loop", "19", "-i", piece, "-map", "0", "-c", "copy", "-f", "mpegts", path});
}

// Opens the file one way, probing its format, and reads every packet, as often as the benchmark
// asks; each reading must give the packets and bytes of the first.
void timeDemultiplexing(benchmark::State &state, const std::function<AVFormatContext *()> &open,
    const std::function<void(AVFormatContext *&)> &close)
{
    static qint64 firstPackets = 0;
    static qint64 firstBytes = 0;
    AVPacket *packet = av_packet_alloc();
    for (auto _ : state) {
        AVFormatContext *format = open();
        if (!format || avformat_find_stream_info(format, nullptr) < 0) {
            if (format)
                close(format);
            state.SkipWithError("cannot open the stream");
            break;
        }
        qint64 packets = 0;
        qint64 bytes = 0;
        while (av_read_frame(format, packet) >= 0) {
            ++packets;
            bytes += packet->size;
            av_packet_unref(packet);
        }
        close(format);
        if (firstPackets == 0) {
            firstPackets = packets;
            firstBytes = bytes;
        }
        if (packets == 0 || packets != firstPackets || bytes != firstBytes) {
            state.SkipWithError("packets differ");
            break;
        }
    }
    av_packet_free(&packet);
    state.SetBytesProcessed(state.iterations() * QFileInfo(g_path).size());
}

void BM_CustomIo_UrlOpener_ts(benchmark::State &state)
{
    Media::UrlOpener opener;
    Media::AvFormatProtocolHandler::init(&opener);
    const QUrl url = QUrl::fromLocalFile(g_path);
    timeDemultiplexing(
        state,
        [&url]() -> AVFormatContext * {
            AVFormatContext *format = avformat_alloc_context();
            AVIOContext *io = Media::AvFormatProtocolHandler::newContext(url);
            if (!format || !io) {
                avformat_free_context(format);
                Media::AvFormatProtocolHandler::freeContext(&io);
                return nullptr;
            }
            format->pb = io;
            format->flags |= AVFMT_FLAG_CUSTOM_IO;
            if (avformat_open_input(&format, "", nullptr, nullptr) < 0) {
                Media::AvFormatProtocolHandler::freeContext(&io);
                return nullptr;
            }
            return format;
        },
        [](AVFormatContext *&format) {
            AVIOContext *io = format->pb;
            avformat_close_input(&format);
            Media::AvFormatProtocolHandler::freeContext(&io);
        });
    Media::AvFormatProtocolHandler::init(nullptr);
}

void BM_FFmpeg_file_protocol_ts(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(g_path);
    timeDemultiplexing(
        state,
        [&path]() -> AVFormatContext * {
            AVFormatContext *format = nullptr;
            return avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0 ? nullptr : format;
        },
        [](AVFormatContext *&format) { avformat_close_input(&format); });
}

} // namespace

BENCHMARK(BM_CustomIo_UrlOpener_ts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_file_protocol_ts)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return EXIT_FAILURE;
    }
    g_path = dir.filePath(QStringLiteral("stream.ts"));
    if (!makeStream(dir.path(), g_path)) {
        std::fprintf(stderr, "cannot make the transport stream with ffmpeg\n");
        return EXIT_FAILURE;
    }
    std::fprintf(stderr, "transport stream: %lld bytes\n", QFileInfo(g_path).size());
    return Bench::runWithPeers(argc, argv, {{"BM_CustomIo_UrlOpener_ts", "BM_FFmpeg_file_protocol_ts"}});
}
