// The MPEG-2 container over the codec kit's demultiplexer, beside libavformat reading the same
// packets directly (what `ffmpeg -i f.ts -c copy -f null -` does, without the process start and
// the null muxer): ten minutes of SD MPEG-2 in a transport stream, every video
// unit taken from the container in turn. The file is made once by the ffmpeg tool into a
// temporary folder and read from the page cache.
#include "media/mainconcept/MainConceptMpeg2Container.h"
#include "media/readers/Stream.h"
#include "media/registration/MediaReading.h"

#include "PeerRatios.h"

#include <QFile>
#include <QLoggingCategory>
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

namespace {

QString g_ts;

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(1200000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_MainConceptMpeg2Container_ts_packets(benchmark::State &state)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(g_ts));
    files.setContainerType(Util::FileType::mp2ts());
    long long packets = 0;
    for (auto _ : state) {
        Media::MainConceptMpeg2Container container(files);
        if (!container.initialize()) {
            state.SkipWithError("cannot open the transport stream");
            return;
        }
        Media::VideoStream *video = container.videoStream(0);
        for (Mem::ConstSection data = video->getData(); data.size() > 0; data = video->getData()) {
            benchmark::DoNotOptimize(data.constCharPtr());
            video->consumeData(data.size());
            ++packets;
        }
    }
    state.SetItemsProcessed(packets);
}

void BM_libavformat_ts_packets(benchmark::State &state)
{
    long long packets = 0;
    AVPacket *packet = av_packet_alloc();
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        if (avformat_open_input(&format, QFile::encodeName(g_ts).constData(), nullptr, nullptr) != 0
            || avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("cannot open the transport stream");
            break;
        }
        while (av_read_frame(format, packet) >= 0) {
            if (format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                ++packets;
            benchmark::DoNotOptimize(packet->data);
            av_packet_unref(packet);
        }
        avformat_close_input(&format);
    }
    av_packet_free(&packet);
    state.SetItemsProcessed(packets);
}

} // namespace

BENCHMARK(BM_MainConceptMpeg2Container_ts_packets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libavformat_ts_packets)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nzuredi.*.info=false"));
    Media::registerMediaReading();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return EXIT_FAILURE;
    }
    g_ts = dir.filePath(QStringLiteral("ten-minutes.ts"));
    if (!run({"-f", "lavfi", "-i", "testsrc2=size=720x576:rate=25", "-t", "600", "-c:v", "mpeg2video", "-b:v", "4M",
            "-g", "12", "-bf", "2", "-f", "mpegts", g_ts})) {
        std::fprintf(stderr, "cannot make the media with ffmpeg\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv, {{"BM_MainConceptMpeg2Container_ts_packets", "BM_libavformat_ts_packets"}});
}
