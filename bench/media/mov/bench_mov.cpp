// Opening two hours at 25 frames per second (96x64 H.264, one key frame a second, beside sound)
// with our movie reader beside FFmpeg's libavformat:
// - a MOV of H.264 and 16-bit PCM, its header after the media (180,000 video samples and
//   345,600,000 sample sets of sound in 7,200 chunks);
// - an MP4 of the same picture in 1-second fragments (7,200 "moof" atoms after an empty header),
//   with AAC: Debian's ffmpeg writes no PCM into MP4.
// Ours is the construction of a Mov::Reader over the file, which reads every track's tables and
// every fragment; the peer avformat_open_input and avformat_find_stream_info, which reads the
// header and enough packets to know the streams (for fragments, the first few).
// Each also as its sparse copy of 5 GiB, the MOV's offsets 64-bit, the media past 4 GiB.
// The files (about 700 MB and 80 MB) are made by the ffmpeg tool (a minute encoded, then looped
// by stream copy) into a folder kept between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mov in the
// temporary folder, and read from the page cache; the copies into a temporary folder, removed
// after the run.
//
// bench_media_mov [benchmark flags]           both sides, repeated, with their ratios
// bench_media_mov --make                      makes the files (if missing) and stops
// bench_media_mov --once ours|ffmpeg FILE     one side once, to time or profile as a whole process
#include "media/mov/Reader.h"

#include "PeerRatios.h"
#include "TwoHourMovies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace TwoHourMovies;

// --- Our side ---------------------------------------------------------------------------------

// The video track's sample count; -1 when the file does not open.
int oursOpen(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const Mov::Reader reader(&file);
    const QList<Mov::VideoTrack *> video = reader.videoTracks();
    if (video.size() != 1 || reader.audioTracks().size() != 1)
        return -1;
    return video.at(0)->rawSampleCount();
}

// --- The peer ---------------------------------------------------------------------------------

// --- Benchmarks -------------------------------------------------------------------------------

void oursBenchmark(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        const int frames = oursOpen(path);
        if (frames != Frames) {
            state.SkipWithError("the file's tracks were not read whole");
            return;
        }
        benchmark::DoNotOptimize(frames);
    }
}

void ffmpegBenchmark(benchmark::State &state, const QString &path)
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

// One side once, for timing or profiling as a whole process; the exit status tells whether it
// read the file.
int runOnce(const char *side, const QString &path)
{
    if (std::strcmp(side, "ours") == 0) {
        const int frames = oursOpen(path);
        std::printf("%d frames\n", frames);
        return frames == Frames ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (std::strcmp(side, "ffmpeg") == 0)
        return ffmpegOpen(path) == 2 ? EXIT_SUCCESS : EXIT_FAILURE;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The readers' debug lines would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    if (!makeFiles()) {
        std::fprintf(stderr, "cannot make the movie files with ffmpeg\n");
        return EXIT_FAILURE;
    }
    if (argc == 2 && std::strcmp(argv[1], "--make") == 0)
        return EXIT_SUCCESS;
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        const int status = runOnce(argv[2], QFile::decodeName(argv[3]));
        if (status == 2)
            std::fprintf(stderr, "usage: %s --once ours|ffmpeg FILE\n", argv[0]);
        return status;
    }
    const QTemporaryDir bigCopies;
    const std::vector<Movie> movies = moviesWithBigCopies(bigCopies);
    if (movies.empty())
        return EXIT_FAILURE;
    std::vector<Bench::Peer> peers;
    registerPeers(peers, movies, "BM_Mov_open_", "BM_FFmpeg_open_", oursBenchmark, ffmpegBenchmark);
    return Bench::runWithPeers(argc, argv, peers);
}
