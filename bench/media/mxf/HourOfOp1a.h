#pragma once

// What the MXF benchmarks share: the file, one hour of OP1a at 25 frames per second (176x144
// long-GOP MPEG-2 and four mono PCM tracks, 90,000 content packages of a system item and five
// elements; ffmpeg starts a body partition with an index segment about every 250 frames, some
// 360 partitions), and the peer, FFmpeg's libavformat, opening and reading it.
//
// The file (1.6 GB) is made by the ffmpeg tool (a minute encoded, then looped by stream copy)
// into a folder kept between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mxf in the temporary
// folder, and read from the page cache.

#include "PeerRatios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace HourOfOp1a {

constexpr int Frames = 90000;
// The streams FFmpeg's demuxer gives: the picture and the four tracks.
constexpr int PeerStreams = 5;

inline bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(900000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Made through a temporary name, so that a run cut short leaves no half file to be reused.
inline bool makeFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    const QString piece = path + QStringLiteral(".minute.mxf");
    const QString partial = path + QStringLiteral(".partial.mxf");
    const QStringList minute {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=60", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000:duration=60", "-filter_complex", "[1:a]asplit=4[a0][a1][a2][a3]", "-map",
        "0:v", "-map", "[a0]", "-map", "[a1]", "-map", "[a2]", "-map", "[a3]", "-c:v", "mpeg2video", "-pix_fmt",
        "yuv420p", "-g", "12", "-bf", "2", "-q:v", "10", "-c:a", "pcm_s16le", "-f", "mxf", piece};
    const bool made = runFfmpeg(minute)
        && runFfmpeg({"-stream_loop", "59", "-i", piece, "-map", "0", "-c", "copy", "-f", "mxf", partial})
        && QFile::rename(partial, path);
    QFile::remove(piece);
    QFile::remove(partial);
    return made;
}

inline QString defaultPath()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-mxf"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("op1a_mpeg2_4pcm_hour.mxf"));
}

// The file the benchmarks read.
inline QString &benchFile()
{
    static QString path;
    return path;
}

// The peer's side: avformat_open_input and avformat_find_stream_info, then av_read_frame to the
// end.
struct FfmpegClip
{
    AVFormatContext *format = nullptr;
    ~FfmpegClip() { avformat_close_input(&format); }
};

// Null on failure.
inline std::unique_ptr<FfmpegClip> ffmpegOpen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    auto clip = std::make_unique<FfmpegClip>();
    if (avformat_open_input(&clip->format, name.constData(), nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(clip->format, nullptr) < 0)
        return nullptr;
    return clip;
}

// False when a read fails before the end.
inline bool ffmpegReadPackets(FfmpegClip &clip, long long &packets, long long &bytes)
{
    AVPacket *packet = av_packet_alloc();
    int status = 0;
    while ((status = av_read_frame(clip.format, packet)) >= 0) {
        ++packets;
        bytes += packet->size;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return status == AVERROR_EOF;
}

// Opening, timed whole: open gives the clip, null when it cannot.
template<typename Open>
void timeOpen(benchmark::State &state, Open open)
{
    for (auto _ : state) {
        auto clip = open(benchFile());
        if (!clip) {
            state.SkipWithError("cannot open the file");
            return;
        }
        benchmark::DoNotOptimize(clip.get());
    }
}

// Reading every packet of an opened clip, its opening and closing not timed; a reading must give
// packetsPerFrame packets for every frame. Items per second are packets.
template<typename Open, typename Read>
void timePackets(benchmark::State &state, Open open, Read read, int packetsPerFrame)
{
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto clip = open(benchFile());
        state.ResumeTiming();
        if (!clip) {
            state.SkipWithError("cannot open the file");
            return;
        }
        long long packets = 0;
        long long bytes = 0;
        const bool whole = read(*clip, packets, bytes);
        state.PauseTiming();
        clip.reset();
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the reading failed");
            return;
        }
        if (packets != static_cast<long long>(Frames) * packetsPerFrame) {
            state.SkipWithError("wrong packet count");
            return;
        }
        total += packets;
    }
    state.SetItemsProcessed(total);
}

inline void BM_FFmpeg_mxf_open(benchmark::State &state)
{
    timeOpen(state, ffmpegOpen);
}

inline void BM_FFmpeg_mxf_packets(benchmark::State &state)
{
    timePackets(state, ffmpegOpen, ffmpegReadPackets, PeerStreams);
}

// One side once, for timing as a whole process; the exit status tells whether it read the file.
template<typename Open, typename Read>
int runOnce(bool packets, const QString &path, Open open, Read read)
{
    auto clip = open(path);
    if (!clip)
        return EXIT_FAILURE;
    long long count = 0;
    long long bytes = 0;
    const bool whole = !packets || read(*clip, count, bytes);
    if (packets)
        std::printf("%lld packets, %lld bytes\n", count, bytes);
    return whole ? EXIT_SUCCESS : EXIT_FAILURE;
}

// What a benchmark's main does with its command line:
//   NAME [benchmark flags]              both sides, repeated, with their ratios
//   NAME --make FILE                    makes the file (if missing) and stops
//   NAME --once ours|ffmpeg open|packets FILE
//                                       one side once (once(ours, packets, FILE), else the peer)
template<typename Once>
int benchmarkMain(int argc, char **argv, Once once, const std::vector<Bench::Peer> &peers)
{
    av_log_set_level(AV_LOG_ERROR);
    // The partitions announce each index segment they keep; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0)
        return makeFile(QFile::decodeName(argv[2])) ? EXIT_SUCCESS : EXIT_FAILURE;
    if (argc == 5 && std::strcmp(argv[1], "--once") == 0) {
        const bool ours = std::strcmp(argv[2], "ours") == 0;
        const bool packets = std::strcmp(argv[3], "packets") == 0;
        if ((!ours && std::strcmp(argv[2], "ffmpeg") != 0) || (!packets && std::strcmp(argv[3], "open") != 0)) {
            std::fprintf(stderr, "usage: %s --once ours|ffmpeg open|packets FILE\n", argv[0]);
            return 2;
        }
        const QString path = QFile::decodeName(argv[4]);
        return ours ? once(packets, path) : runOnce(packets, path, ffmpegOpen, ffmpegReadPackets);
    }
    benchFile() = defaultPath();
    if (!makeFile(benchFile())) {
        std::fprintf(stderr, "cannot make the MXF file with ffmpeg\n");
        return EXIT_FAILURE;
    }
    std::fprintf(stderr, "MXF file: %s, %lld bytes\n", qPrintable(benchFile()), QFileInfo(benchFile()).size());
    return Bench::runWithPeers(argc, argv, peers);
}

} // namespace HourOfOp1a
