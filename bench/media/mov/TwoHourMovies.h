#pragma once

// The two hours at 25 frames per second that the MOV benchmarks open (96x64 H.264, one key frame
// a second, beside sound): a MOV of H.264 and 16-bit PCM, its header after the media, and an MP4
// of the same picture in 1-second fragments with AAC (Debian's ffmpeg writes no PCM into MP4).
// The ffmpeg tool makes them (a minute encoded, then looped by stream copy) into a folder kept
// between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mov in the temporary folder.
// Of each a sparse copy of 5 GiB is made at each run into a temporary folder, and removed with
// it, by the tests' maker of big movies: the header first, the MOV's chunk offsets 64-bit
// ("co64"), a hole, then the media or the fragments past 4 GiB; the bytes those of the file.

#include "PeerRatios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace TwoHourMovies {

constexpr int Frames = 2 * 60 * 60 * 25;

inline QString &movPath()
{
    static QString path;
    return path;
}

inline QString &mp4Path()
{
    static QString path;
    return path;
}

inline bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y", "-nostdin"} + arguments);
    return process.waitForFinished(1800000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A minute encoded, then looped to two hours by stream copy, through a temporary name, so that a
// run cut short leaves no half file to be reused.
inline bool makeFile(const QString &path, const QString &audioCodec, const QStringList &output)
{
    if (QFileInfo::exists(path))
        return true;
    const QString suffix = path.section('.', -1);
    const QString minute = path + QStringLiteral(".minute.") + suffix;
    const QString partial = path + QStringLiteral(".partial.") + suffix;
    const QStringList encode {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=60", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000:duration=60", "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-bf",
        "2", "-pix_fmt", "yuv420p", "-c:a", audioCodec, minute};
    const bool made = run(encode)
        && run(QStringList {"-stream_loop", "119", "-i", minute, "-map", "0", "-c", "copy"} + output
            + QStringList {partial})
        && QFile::rename(partial, path);
    QFile::remove(minute);
    QFile::remove(partial);
    return made;
}

inline bool makeFiles()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-mov"));
    QDir().mkpath(folder);
    movPath() = QDir(folder).filePath(QStringLiteral("h264_pcm_2h.mov"));
    mp4Path() = QDir(folder).filePath(QStringLiteral("h264_aac_2h_fragments.mp4"));
    return makeFile(movPath(), "pcm_s16le", {"-f", "mov"})
        && makeFile(mp4Path(), "aac", {"-movflags", "frag_keyframe+empty_moov+default_base_moof", "-f", "mp4"});
}

// A sparse copy of 5 GiB of the movie at `path`; false when it cannot be made.
inline bool makeBigCopy(const QString &path, const QString &copy)
{
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    maker.start(QStringLiteral(ZUREDI_BIG_MOVIES), {QStringLiteral("--copy"), path, copy});
    return maker.waitForFinished(600000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
}

// One file the benchmarks read, named as the benchmarks' names end ("mov", "mov_past4GiB").
struct Movie
{
    std::string name;
    QString path;
};

// The file and its sparse copy in `folder`, named by `name`; empty when the copy fails.
inline std::vector<Movie> withBigCopy(const std::string &name, const QString &path, const QTemporaryDir &folder)
{
    const QString copy = folder.filePath(QFileInfo(path).fileName());
    if (!folder.isValid() || !makeBigCopy(path, copy))
        return {};
    std::fprintf(stderr, "%s: %s, %lld bytes\n%s_past4GiB: %s, %lld bytes\n", name.c_str(), qPrintable(path),
        QFileInfo(path).size(), name.c_str(), qPrintable(copy), QFileInfo(copy).size());
    return {{name, path}, {name + "_past4GiB", copy}};
}

// Both movies, each beside its sparse copy in `folder`: the MOV's, then the fragmented MP4's;
// empty, after saying so, when a copy cannot be made.
inline std::vector<Movie> moviesWithBigCopies(const QTemporaryDir &folder)
{
    std::vector<Movie> movies = withBigCopy("mov", movPath(), folder);
    const std::vector<Movie> fragmented = withBigCopy("fragmented_mp4", mp4Path(), folder);
    if (movies.empty() || fragmented.empty()) {
        std::fprintf(stderr, "cannot make the big copies of the movies\n");
        return {};
    }
    movies.insert(movies.end(), fragmented.begin(), fragmented.end());
    return movies;
}

// Ours and the peer's run over each movie, as benchmarks named by the prefixes and the movie's
// name, in milliseconds, added to `peers` for their ratios. Each run is (state, path).
template<typename Ours, typename Peer>
void registerPeers(std::vector<Bench::Peer> &peers, const std::vector<Movie> &movies, const std::string &oursPrefix,
    const std::string &peerPrefix, Ours ours, Peer peer)
{
    for (const Movie &movie : movies) {
        const std::string oursName = oursPrefix + movie.name;
        const std::string peerName = peerPrefix + movie.name;
        const QString path = movie.path;
        benchmark::RegisterBenchmark(oursName.c_str(), [ours, path](benchmark::State &state) {
            ours(state, path);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(peerName.c_str(), [peer, path](benchmark::State &state) {
            peer(state, path);
        })->Unit(benchmark::kMillisecond);
        peers.push_back({oursName, peerName});
    }
}

// The peer's open: avformat_open_input and avformat_find_stream_info, which reads the header and
// enough packets to know the streams. The number of streams; -1 when the file does not open.
inline int ffmpegOpen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return -1;
    const int streams = avformat_find_stream_info(format, nullptr) < 0 ? -1 : int(format->nb_streams);
    avformat_close_input(&format);
    return streams;
}

} // namespace TwoHourMovies
