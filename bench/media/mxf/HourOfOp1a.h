#pragma once

// What the MXF benchmarks share: the files, one hour each at 25 frames per second, and the peer,
// FFmpeg's libavformat, opening and reading them:
// - OP1a: 176x144 long-GOP MPEG-2 and four mono PCM tracks, 90,000 content packages of a system
//   item and five elements; ffmpeg starts a body partition with an index segment about every
//   250 frames, some 360 partitions (1.6 GB);
// - OP-Atom: 256x144 DNxHR LB, one picture file, clip-wrapped (740 MB);
// and of each a sparse copy past 4 GiB (4.5 GiB of fill in front of the essence, 0.5 GiB in front
// of the footer; the bytes those of the file), so that what the offsets cost beyond 32 bits
// shows beside the same work below them.
//
// The files are made by the ffmpeg tool (a minute encoded, then looped by stream copy) into a
// folder kept between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mxf in the temporary folder, and
// read from the page cache; the sparse copies are made at each run into a temporary folder and
// removed with it.

#include "PeerRatios.h"
#include "media/SparseMxf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace HourOfOp1a {

constexpr int Frames = 90000;

// One file the benchmarks read.
struct Clip
{
    // As the benchmarks' names end: "op1a", "op1a_past4GiB", "opatom", "opatom_past4GiB".
    std::string name;
    QString path;
    bool opAtom = false;
    // The streams FFmpeg's demuxer gives: the picture and the four tracks, or the picture.
    int peerStreams = 0;
};

inline bool runFfmpeg(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(900000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A minute encoded with the arguments, then looped to an hour by stream copy into the muxer,
// through a temporary name, so that a run cut short leaves no half file to be reused.
inline bool makeFile(const QString &path, const QStringList &minute, const QString &muxer)
{
    if (QFileInfo::exists(path))
        return true;
    const QString piece = path + QStringLiteral(".minute.mxf");
    const QString partial = path + QStringLiteral(".partial.mxf");
    const bool made = runFfmpeg(minute + QStringList {"-f", muxer, piece})
        && runFfmpeg({"-stream_loop", "59", "-i", piece, "-map", "0", "-c", "copy", "-f", muxer, partial})
        && QFile::rename(partial, path);
    QFile::remove(piece);
    QFile::remove(partial);
    return made;
}

inline bool makeOp1a(const QString &path)
{
    return makeFile(path,
        {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=60", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=60", "-filter_complex", "[1:a]asplit=4[a0][a1][a2][a3]",
            "-map", "0:v", "-map", "[a0]", "-map", "[a1]", "-map", "[a2]", "-map", "[a3]", "-c:v", "mpeg2video",
            "-pix_fmt", "yuv420p", "-g", "12", "-bf", "2", "-q:v", "10", "-c:a", "pcm_s16le"},
        QStringLiteral("mxf"));
}

inline bool makeOpAtom(const QString &path)
{
    return makeFile(path,
        {"-f", "lavfi", "-i", "testsrc=size=256x144:rate=25:duration=60", "-c:v", "dnxhd", "-profile:v", "dnxhr_lb",
            "-pix_fmt", "yuv422p"},
        QStringLiteral("mxf_opatom"));
}

// A sparse copy of the file past 4 GiB, as the tests make theirs; false when it cannot be made.
inline bool makeSparseCopy(const QString &path, const QString &copy)
{
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return false;
    const QList<SparseMxf::Hole> holes {{SparseMxf::essenceHoleOffset(original), 9LL << 29},
        {SparseMxf::firstPartitionOffset(original, 0x04), 1LL << 29}};
    return holes.at(0).at > 0 && holes.at(1).at > holes.at(0).at && SparseMxf::writeSparseCopy(original, holes, copy);
}

inline QString filesFolder()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-mxf"));
    QDir().mkpath(folder);
    return folder;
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
void timeOpen(benchmark::State &state, const Clip &file, Open open)
{
    for (auto _ : state) {
        auto clip = open(file);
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
void timePackets(benchmark::State &state, const Clip &file, Open open, Read read, int packetsPerFrame)
{
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto clip = open(file);
        state.ResumeTiming();
        if (!clip) {
            state.SkipWithError("cannot open the file");
            return;
        }
        long long packets = 0;
        long long bytes = 0;
        const bool whole = read(*clip, file, packets, bytes);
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

inline std::unique_ptr<FfmpegClip> ffmpegOpenClip(const Clip &clip)
{
    return ffmpegOpen(clip.path);
}

inline bool ffmpegReadClip(FfmpegClip &opened, const Clip &, long long &packets, long long &bytes)
{
    return ffmpegReadPackets(opened, packets, bytes);
}

// One side once, for timing as a whole process; the exit status tells whether it read the file.
template<typename Open, typename Read>
int runOnce(bool packets, const Clip &file, Open open, Read read)
{
    auto clip = open(file);
    if (!clip)
        return EXIT_FAILURE;
    long long count = 0;
    long long bytes = 0;
    const bool whole = !packets || read(*clip, file, count, bytes);
    if (packets)
        std::printf("%lld packets, %lld bytes\n", count, bytes);
    return whole ? EXIT_SUCCESS : EXIT_FAILURE;
}

inline Clip clipOf(const std::string &name, const QString &path, bool opAtom)
{
    return {name, path, opAtom, opAtom ? 1 : 5};
}

// Our side of a benchmark main: how it opens a clip (null when it cannot), reads every packet of
// it (false when a read fails) and how many packets a frame of the clip gives it.
template<typename Open, typename Read>
struct Ours
{
    // As our benchmarks' names start: "BM_Mxf" gives "BM_Mxf_open_op1a".
    std::string prefix;
    Open open;
    Read read;
    std::function<int(const Clip &)> packetsPerFrame;
};

template<typename Open, typename Read>
Ours<Open, Read> ours(const std::string &prefix, Open open, Read read, std::function<int(const Clip &)> packetsPerFrame)
{
    return {prefix, open, read, std::move(packetsPerFrame)};
}

// What a benchmark's main does with its command line:
//   NAME [benchmark flags]              both sides on every clip, repeated, with their ratios
//   NAME --make                         makes the files (if missing) and stops
//   NAME --sparse FILE COPY             writes a sparse copy of FILE past 4 GiB and stops
//   NAME --once ours|ffmpeg open|packets op1a|opatom FILE
//                                       one side once, to time or profile as a whole process
template<typename Open, typename Read>
int benchmarkMain(int argc, char **argv, const Ours<Open, Read> &side)
{
    av_log_set_level(AV_LOG_ERROR);
    // The partitions announce each index segment they keep; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    const QString op1a = QDir(filesFolder()).filePath(QStringLiteral("op1a_mpeg2_4pcm_hour.mxf"));
    const QString opAtom = QDir(filesFolder()).filePath(QStringLiteral("opatom_dnxhr_hour.mxf"));
    if (argc == 2 && std::strcmp(argv[1], "--make") == 0)
        return makeOp1a(op1a) && makeOpAtom(opAtom) ? EXIT_SUCCESS : EXIT_FAILURE;
    if (argc == 4 && std::strcmp(argv[1], "--sparse") == 0)
        return makeSparseCopy(QFile::decodeName(argv[2]), QFile::decodeName(argv[3])) ? EXIT_SUCCESS : EXIT_FAILURE;
    if (argc == 6 && std::strcmp(argv[1], "--once") == 0) {
        const bool isOurs = std::strcmp(argv[2], "ours") == 0;
        const bool packets = std::strcmp(argv[3], "packets") == 0;
        const bool isOpAtom = std::strcmp(argv[4], "opatom") == 0;
        if ((!isOurs && std::strcmp(argv[2], "ffmpeg") != 0) || (!packets && std::strcmp(argv[3], "open") != 0)
            || (!isOpAtom && std::strcmp(argv[4], "op1a") != 0)) {
            std::fprintf(stderr, "usage: %s --once ours|ffmpeg open|packets op1a|opatom FILE\n", argv[0]);
            return 2;
        }
        const Clip clip = clipOf(argv[4], QFile::decodeName(argv[5]), isOpAtom);
        return isOurs ? runOnce(packets, clip, side.open, side.read)
                      : runOnce(packets, clip, ffmpegOpenClip, ffmpegReadClip);
    }
    if (!makeOp1a(op1a) || !makeOpAtom(opAtom)) {
        std::fprintf(stderr, "cannot make the MXF files with ffmpeg\n");
        return EXIT_FAILURE;
    }
    const QTemporaryDir sparse;
    const QString op1aSparse = sparse.filePath(QStringLiteral("op1a.mxf"));
    const QString opAtomSparse = sparse.filePath(QStringLiteral("opatom.mxf"));
    if (!sparse.isValid() || !makeSparseCopy(op1a, op1aSparse) || !makeSparseCopy(opAtom, opAtomSparse)) {
        std::fprintf(stderr, "cannot write the sparse copies\n");
        return EXIT_FAILURE;
    }
    const std::vector<Clip> clips {clipOf("op1a", op1a, false), clipOf("op1a_past4GiB", op1aSparse, false),
        clipOf("opatom", opAtom, true), clipOf("opatom_past4GiB", opAtomSparse, true)};
    std::vector<Bench::Peer> peers;
    for (const Clip &clip : clips) {
        std::fprintf(
            stderr, "%s: %s, %lld bytes\n", clip.name.c_str(), qPrintable(clip.path), QFileInfo(clip.path).size());
        const std::string openName = side.prefix + "_open_" + clip.name;
        const std::string peerOpenName = "BM_FFmpeg_mxf_open_" + clip.name;
        benchmark::RegisterBenchmark(openName.c_str(), [&side, clip](benchmark::State &state) {
            timeOpen(state, clip, side.open);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peerOpenName.c_str(), [clip](benchmark::State &state) {
            timeOpen(state, clip, ffmpegOpenClip);
        })->Unit(benchmark::kMillisecond);
        peers.push_back({openName, peerOpenName});
    }
    for (const Clip &clip : clips) {
        const std::string packetsName = side.prefix + "_packets_" + clip.name;
        const std::string peerPacketsName = "BM_FFmpeg_mxf_packets_" + clip.name;
        const int ourPackets = side.packetsPerFrame(clip);
        benchmark::RegisterBenchmark(packetsName.c_str(), [&side, clip, ourPackets](benchmark::State &state) {
            timePackets(state, clip, side.open, side.read, ourPackets);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peerPacketsName.c_str(), [clip](benchmark::State &state) {
            timePackets(state, clip, ffmpegOpenClip, ffmpegReadClip, clip.peerStreams);
        })->Unit(benchmark::kMillisecond);
        peers.push_back({packetsName, peerPacketsName});
    }
    return Bench::runWithPeers(argc, argv, peers);
}

} // namespace HourOfOp1a
