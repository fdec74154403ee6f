// Opening two hours at 25 frames per second (96x64 H.264, one key frame a second, beside sound)
// with our movie reader beside FFmpeg's libavformat:
// - a MOV of H.264 and 16-bit PCM, its header after the media (180,000 video samples and
//   345,600,000 sample sets of sound in 7,200 chunks);
// - an MP4 of the same picture in 1-second fragments (7,200 "moof" atoms after an empty header),
//   with AAC: Debian's ffmpeg writes no PCM into MP4.
// Ours is the construction of a Mov::Reader over the file, which reads every track's tables and
// every fragment; the peer avformat_open_input and avformat_find_stream_info, which reads the
// header and enough packets to know the streams (for fragments, the first few).
// The files (about 50 MB and 30 MB) are made by the ffmpeg tool (a minute encoded, then looped by
// stream copy) into a folder kept between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mov in the
// temporary folder, and read from the page cache.
//
// bench_media_mov [benchmark flags]           both sides, repeated, with their ratios
// bench_media_mov --make                      makes the files (if missing) and stops
// bench_media_mov --once ours|ffmpeg mov|mp4  one side once, to time or profile as a whole process
#include "media/mov/Reader.h"

#include "PeerRatios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int Frames = 2 * 60 * 60 * 25;

QString g_movPath;
QString g_mp4Path;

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

// The number of streams; -1 when the file does not open.
int ffmpegOpen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return -1;
    const int streams = avformat_find_stream_info(format, nullptr) < 0 ? -1 : int(format->nb_streams);
    avformat_close_input(&format);
    return streams;
}

// --- The files --------------------------------------------------------------------------------

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y", "-nostdin"} + arguments);
    return process.waitForFinished(1800000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A minute encoded, then looped to two hours by stream copy, through a temporary name, so that a
// run cut short leaves no half file to be reused.
bool makeFile(const QString &path, const QString &audioCodec, const QStringList &output)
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

bool makeFiles()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-mov"));
    QDir().mkpath(folder);
    g_movPath = QDir(folder).filePath(QStringLiteral("h264_pcm_2h.mov"));
    g_mp4Path = QDir(folder).filePath(QStringLiteral("h264_aac_2h_fragments.mp4"));
    return makeFile(g_movPath, "pcm_s16le", {"-f", "mov"})
        && makeFile(g_mp4Path, "aac", {"-movflags", "frag_keyframe+empty_moov+default_base_moof", "-f", "mp4"});
}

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

void BM_Mov_open_mov(benchmark::State &state)
{
    oursBenchmark(state, g_movPath);
}

void BM_FFmpeg_open_mov(benchmark::State &state)
{
    ffmpegBenchmark(state, g_movPath);
}

void BM_Mov_open_fragmented_mp4(benchmark::State &state)
{
    oursBenchmark(state, g_mp4Path);
}

void BM_FFmpeg_open_fragmented_mp4(benchmark::State &state)
{
    ffmpegBenchmark(state, g_mp4Path);
}

// One side once, for timing or profiling as a whole process; the exit status tells whether it
// read the file.
int runOnce(const char *side, const char *which)
{
    const QString path = std::strcmp(which, "mp4") == 0 ? g_mp4Path : g_movPath;
    if (std::strcmp(which, "mp4") != 0 && std::strcmp(which, "mov") != 0)
        return 2;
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

BENCHMARK(BM_Mov_open_mov)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_open_mov)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mov_open_fragmented_mp4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_open_fragmented_mp4)->Unit(benchmark::kMillisecond);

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
        const int status = runOnce(argv[2], argv[3]);
        if (status == 2)
            std::fprintf(stderr, "usage: %s --once ours|ffmpeg mov|mp4\n", argv[0]);
        return status;
    }
    std::fprintf(stderr, "MOV file: %s, %lld bytes\nMP4 file: %s, %lld bytes\n", qPrintable(g_movPath),
        QFileInfo(g_movPath).size(), qPrintable(g_mp4Path), QFileInfo(g_mp4Path).size());
    return Bench::runWithPeers(argc, argv,
        {{"BM_Mov_open_mov", "BM_FFmpeg_open_mov"}, {"BM_Mov_open_fragmented_mp4", "BM_FFmpeg_open_fragmented_mp4"}});
}
