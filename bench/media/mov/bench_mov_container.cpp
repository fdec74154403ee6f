// The MOV container beside FFmpeg's libavformat on the two-hour MOV of H.264 and PCM, on the MP4
// of the same picture in fragments with AAC, and on their sparse copies of 5 GiB, the media past
// 4 GiB (TwoHourMovies.h), as the program opens and plays a clip:
// - open: ours Media::Container::create through the factory's MOV row, then initialize() (the
//   movie reader over every table, the streams with their encodings, the rate and timecode);
//   the peer avformat_open_input and avformat_find_stream_info;
// - packets: every packet of both streams to the end, a packet of each in turn as a player takes
//   them, the H.264 samples rewritten as byte streams; the peer av_read_frame to the end with
//   the video packets through the h264_mp4toannexb bitstream filter. Opening is not timed here.
//   The streams cut the sound into packets of their own sizes (ours up to 10,000 sample sets,
//   FFmpeg's 1,024), so the ratio is of the time to read everything; items per second are
//   packets.
//
// bench_media_mov_container [benchmark flags]           both sides, repeated, with their ratios
// bench_media_mov_container --once ours|ffmpeg open|packets FILE  one side once, to time or
//                                                                 profile as a whole process
#include "media/registration/MediaReading.h"

#include "ContainerBench.h"
#include "PeerRatios.h"
#include "TwoHourMovies.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TwoHourMovies;

// --- Our side ---------------------------------------------------------------------------------

// Null when the clip does not open whole.
std::unique_ptr<Media::Container> oursOpen(const QString &path)
{
    std::unique_ptr<Media::Container> container = Bench::openContainer(path, Util::FileType::mov());
    if (!container || container->frameCount() != Frames || container->videoStreamCount() != 1
        || container->audioStreamCount() != 1)
        return nullptr;
    return container;
}

// The packets of both streams; -1 when the clip does not open.
long long oursReadPackets(const QString &path, long long &bytes)
{
    const std::unique_ptr<Media::Container> container = oursOpen(path);
    if (!container)
        return -1;
    long long packets = 0;
    Bench::readEveryPacket(Bench::videoAndAudioStreams(*container), packets, bytes);
    return packets;
}

// --- The peer ---------------------------------------------------------------------------------

long long ffmpegReadPackets(const QString &path, long long &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return -1;
    long long packets = -1;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVBitStreamFilter *filter = av_bsf_get_by_name("h264_mp4toannexb");
    AVBSFContext *annexB = nullptr;
    AVPacket *packet = av_packet_alloc();
    if (avformat_find_stream_info(format, nullptr) >= 0 && video >= 0 && filter && av_bsf_alloc(filter, &annexB) == 0
        && avcodec_parameters_copy(annexB->par_in, format->streams[video]->codecpar) >= 0 && av_bsf_init(annexB) == 0) {
        packets = 0;
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index != video) {
                ++packets;
                bytes += packet->size;
                av_packet_unref(packet);
                continue;
            }
            if (av_bsf_send_packet(annexB, packet) < 0) {
                av_packet_unref(packet);
                continue;
            }
            while (av_bsf_receive_packet(annexB, packet) == 0) {
                ++packets;
                bytes += packet->size;
                av_packet_unref(packet);
            }
        }
    }
    av_packet_free(&packet);
    av_bsf_free(&annexB);
    avformat_close_input(&format);
    return packets;
}

// --- Benchmarks -------------------------------------------------------------------------------

void oursOpenBenchmark(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const std::unique_ptr<Media::Container> container = oursOpen(path);
        if (!container) {
            state.SkipWithError("the clip did not open whole");
            return;
        }
        benchmark::DoNotOptimize(container.get());
    }
}

void ffmpegOpenBenchmark(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const int streams = ffmpegOpen(path);
        if (streams != 2) {
            state.SkipWithError("cannot open the file");
            return;
        }
        benchmark::DoNotOptimize(streams);
    }
}

// Each read opens the clip too; the open benchmarks tell how little of the time that takes.
template<typename Read>
void timePackets(benchmark::State &state, const QString &path, Read read)
{
    long long packets = 0;
    for (auto _ : state) {
        long long bytes = 0;
        packets = read(path, bytes);
        if (packets <= Frames) {
            state.SkipWithError("the streams were not read to the end");
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * packets);
}

int runOnce(const char *side, const char *what, const QString &path)
{
    const bool ours = std::strcmp(side, "ours") == 0;
    if (!ours && std::strcmp(side, "ffmpeg") != 0)
        return 2;
    long long bytes = 0;
    if (std::strcmp(what, "open") == 0)
        return (ours ? oursOpen(path) != nullptr : ffmpegOpen(path) == 2) ? EXIT_SUCCESS : EXIT_FAILURE;
    if (std::strcmp(what, "packets") != 0)
        return 2;
    const long long packets = ours ? oursReadPackets(path, bytes) : ffmpegReadPackets(path, bytes);
    std::printf("%lld packets, %lld bytes\n", packets, bytes);
    return packets > Frames ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The readers' debug lines and the open timer's would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nzuredi.*.info=false"));
    Media::registerMediaReading();
    if (!makeFiles()) {
        std::fprintf(stderr, "cannot make the movie files with ffmpeg\n");
        return EXIT_FAILURE;
    }
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0) {
        const int status = runOnce(argv[2], argv[3], QFile::decodeName(argv[4]));
        if (status == 2)
            std::fprintf(stderr, "usage: %s --once ours|ffmpeg open|packets FILE\n", argv[0]);
        return status;
    }
    const QTemporaryDir bigCopies;
    const std::vector<Movie> movies = moviesWithBigCopies(bigCopies);
    if (movies.empty())
        return EXIT_FAILURE;
    std::vector<Bench::Peer> peers;
    registerPeers(peers, movies, "BM_MovContainer_open_", "BM_FFmpeg_open_", oursOpenBenchmark, ffmpegOpenBenchmark);
    registerPeers(
        peers, movies, "BM_MovContainer_packets_", "BM_FFmpeg_packets_",
        [](benchmark::State &state, const QString &path) { timePackets(state, path, oursReadPackets); },
        [](benchmark::State &state, const QString &path) { timePackets(state, path, ffmpegReadPackets); });
    return Bench::runWithPeers(argc, argv, peers);
}
