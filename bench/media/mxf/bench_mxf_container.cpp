// The MXF container beside FFmpeg's libavformat on the hour of OP1a (HourOfOp1a.h), as the
// program opens and plays a clip:
// - open: ours Media::Container::create through the factory's MXF row, then initialize() (the
//   header metadata, the index, the packet reader, the encoding and the streams); the peer
//   avformat_open_input and avformat_find_stream_info;
// - packets: every packet of every stream (the picture and the four tracks) through getData and
//   consumeData, a packet of each stream in turn as a player takes them; the peer av_read_frame
//   to the end. Opening is not timed here; items per second are packets.
//
// bench_media_mxf_container [benchmark flags]   both sides, repeated, with their ratios
// bench_media_mxf_container --once ours|ffmpeg open|packets FILE
//                                               one side once, to time as a whole process
#include "media/clipfiles/ClipFiles.h"
#include "media/readers/Container.h"
#include "media/readers/Stream.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"

#include "HourOfOp1a.h"
#include "PeerRatios.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace HourOfOp1a;

QString g_path;

// --- Our side ---------------------------------------------------------------------------------

// Null when the clip does not open.
std::unique_ptr<Media::Container> oursOpen(const QString &path)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(Util::FileType::mxfop1a());
    std::unique_ptr<Media::Container> container(Media::Container::create(files));
    if (!container || !container->initialize())
        return nullptr;
    return container;
}

// Every stream to its end, a packet of each in turn; false when the streams are not the
// picture and the four tracks.
bool oursReadPackets(Media::Container &container, long long &packets, long long &bytes)
{
    std::vector<Media::Stream *> streams;
    for (int i = 0; i < container.videoStreamCount(); ++i)
        streams.push_back(container.videoStream(i));
    for (int i = 0; i < container.audioStreamCount(); ++i)
        streams.push_back(container.audioStream(i));
    if (streams.size() != size_t(PeerStreams) || !container.seek(0))
        return false;
    for (bool any = true; any;) {
        any = false;
        for (Media::Stream *stream : streams) {
            const Mem::ConstSection data = stream->getData();
            if (data.size() <= 0)
                continue;
            stream->consumeData(data.size());
            ++packets;
            bytes += data.size();
            any = true;
        }
    }
    return true;
}

// --- Benchmarks -------------------------------------------------------------------------------

bool allPackets(benchmark::State &state, long long packets)
{
    if (packets != static_cast<long long>(Frames) * PeerStreams) {
        state.SkipWithError("wrong packet count");
        return false;
    }
    return true;
}

void BM_MxfContainer_open(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<Media::Container> container = oursOpen(g_path);
        if (!container) {
            state.SkipWithError("cannot open the file");
            return;
        }
        benchmark::DoNotOptimize(container.get());
    }
}

void BM_FFmpeg_mxf_open(benchmark::State &state)
{
    for (auto _ : state) {
        AVFormatContext *format = ffmpegOpen(g_path);
        if (!format) {
            state.SkipWithError("cannot open the file");
            return;
        }
        benchmark::DoNotOptimize(format->nb_streams);
        avformat_close_input(&format);
    }
}

void BM_MxfContainer_packets(benchmark::State &state)
{
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Media::Container> container = oursOpen(g_path);
        state.ResumeTiming();
        if (!container) {
            state.SkipWithError("cannot open the file");
            return;
        }
        long long packets = 0;
        long long bytes = 0;
        const bool read = oursReadPackets(*container, packets, bytes);
        state.PauseTiming();
        container.reset();
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("not the streams of the file");
            return;
        }
        if (!allPackets(state, packets))
            return;
        total += packets;
    }
    state.SetItemsProcessed(total);
}

void BM_FFmpeg_mxf_packets(benchmark::State &state)
{
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AVFormatContext *format = ffmpegOpen(g_path);
        state.ResumeTiming();
        if (!format) {
            state.SkipWithError("cannot open the file");
            return;
        }
        long long packets = 0;
        long long bytes = 0;
        const bool read = ffmpegReadPackets(format, packets, bytes);
        state.PauseTiming();
        avformat_close_input(&format);
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("a read failed before the end");
            return;
        }
        if (!allPackets(state, packets))
            return;
        total += packets;
    }
    state.SetItemsProcessed(total);
}

// One side once, for timing as a whole process; the exit status tells whether it read the file.
int runOnce(const char *side, const char *work, const QString &path)
{
    const bool packets = std::strcmp(work, "packets") == 0;
    if (!packets && std::strcmp(work, "open") != 0)
        return 2;
    long long count = 0;
    long long bytes = 0;
    bool read = false;
    if (std::strcmp(side, "ffmpeg") == 0) {
        AVFormatContext *format = ffmpegOpen(path);
        if (!format)
            return EXIT_FAILURE;
        read = !packets || ffmpegReadPackets(format, count, bytes);
        avformat_close_input(&format);
    } else if (std::strcmp(side, "ours") == 0) {
        std::unique_ptr<Media::Container> container = oursOpen(path);
        if (!container)
            return EXIT_FAILURE;
        read = !packets || oursReadPackets(*container, count, bytes);
    } else {
        return 2;
    }
    if (packets)
        std::printf("%lld packets, %lld bytes\n", count, bytes);
    return read ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

BENCHMARK(BM_MxfContainer_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_mxf_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MxfContainer_packets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_mxf_packets)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The partitions announce each index segment they keep; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    Media::registerMediaReading();
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0) {
        const int status = runOnce(argv[2], argv[3], QFile::decodeName(argv[4]));
        if (status == 2)
            std::fprintf(stderr, "usage: %s --once ours|ffmpeg open|packets FILE\n", argv[0]);
        return status;
    }
    g_path = defaultPath();
    if (!makeFile(g_path)) {
        std::fprintf(stderr, "cannot make the MXF file with ffmpeg\n");
        return EXIT_FAILURE;
    }
    std::fprintf(stderr, "MXF file: %s, %lld bytes\n", qPrintable(g_path), QFileInfo(g_path).size());
    return Bench::runWithPeers(argc, argv,
        {{"BM_MxfContainer_open", "BM_FFmpeg_mxf_open"}, {"BM_MxfContainer_packets", "BM_FFmpeg_mxf_packets"}});
}
