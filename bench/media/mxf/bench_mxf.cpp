// One hour of OP1a at 25 frames per second (176x144 long-GOP MPEG-2 and four mono PCM tracks,
// 90,000 content packages of a system item and five elements; ffmpeg starts a body partition
// with an index segment about every 250 frames, some 360 partitions), beside FFmpeg's
// libavformat on the same file:
// - open: ours the details reader and the index's init; the peer avformat_open_input and
//   avformat_find_stream_info;
// - packets: every component of every frame through the index packet reader; the peer
//   av_read_frame to the end. Opening is not timed here; items per second are packets.
// The file (1.6 GB) is made by the ffmpeg tool (a minute encoded, then looped by stream copy)
// into a folder kept between runs, $ZUREDI_BENCH_FILES or zuredi-bench-mxf in the temporary
// folder, and read from the page cache.
//
// bench_media_mxf [benchmark flags]            both sides, repeated, with their ratios
// bench_media_mxf --make FILE                  makes the file (if missing) and stops
// bench_media_mxf --once ours|ffmpeg open|packets FILE
//                                              one side once, to time as a whole process
#include "media/mxf/DetailsReader.h"
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"
#include "media/mxf/OperationalPattern.h"
#include "media/mxf/WrappingType.h"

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
#include <memory>

namespace {

constexpr int Frames = 90000;
constexpr int OurComponents = 6;
constexpr int PeerStreams = 5;

QString g_path;

// --- Our side ---------------------------------------------------------------------------------
//
// Opening does what the MXF container does: the details reader over the file (which parses the
// header metadata), then an index with the wrapping its pattern asks for, given the clip's
// duration and the Avid start in essence, and its init. Reading asks the index packet reader for
// every component of every frame, component first, then frame.

struct OursClip
{
    QFile device;
    std::unique_ptr<Mxf::DetailsReader> details;
    std::unique_ptr<Mxf::File> file;
    std::unique_ptr<Mxf::Index> index;
    std::unique_ptr<Mxf::IndexPacketReader> packets;
};

Mxf::WrappingType wrappingFor(Mxf::OperationalPattern pattern)
{
    switch (pattern) {
    case Mxf::OperationalPattern::OpAtom:
    case Mxf::OperationalPattern::Op1b:
        return Mxf::ClipWrapped;
    case Mxf::OperationalPattern::OpSonyCustom:
        return Mxf::SonyCustomWrapped;
    default:
        return Mxf::FrameWrapped;
    }
}

// Null when the file does not open or has no usable index.
std::unique_ptr<OursClip> oursOpen(const QString &path)
{
    auto clip = std::make_unique<OursClip>();
    clip->device.setFileName(path);
    if (!clip->device.open(QIODevice::ReadOnly))
        return nullptr;
    clip->details = std::make_unique<Mxf::DetailsReader>(&clip->device, false);
    clip->file = std::make_unique<Mxf::File>(&clip->device);
    clip->index = std::make_unique<Mxf::Index>(clip->file.get(), wrappingFor(clip->details->operationalPattern()));
    if (clip->details->duration() > 0)
        clip->index->setExternalDuration(clip->details->duration());
    if (clip->details->avidStartInEssence() > 0)
        clip->index->setExtraEssenceOffset(clip->details->avidStartInEssence());
    if (!clip->index->init())
        return nullptr;
    clip->packets = std::make_unique<Mxf::IndexPacketReader>(clip->index.get());
    return clip;
}

// False when a packet could not be read.
bool oursReadPackets(OursClip &clip, long long &packets, long long &bytes)
{
    const int frames = clip.packets->frameCount();
    const int components = clip.packets->componentCount();
    for (int frame = 0; frame < frames; ++frame) {
        for (int component = 0; component < components; ++component) {
            const QByteArray packet = clip.packets->getPacket(component, frame);
            if (packet.isEmpty())
                return false;
            ++packets;
            bytes += packet.size();
        }
    }
    return true;
}

// --- The peer ---------------------------------------------------------------------------------

AVFormatContext *ffmpegOpen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

// Reads to the end; false when a read fails before it.
bool ffmpegReadPackets(AVFormatContext *format, long long &packets, long long &bytes)
{
    AVPacket *packet = av_packet_alloc();
    int status = 0;
    while ((status = av_read_frame(format, packet)) >= 0) {
        ++packets;
        bytes += packet->size;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return status == AVERROR_EOF;
}

// --- The file ---------------------------------------------------------------------------------

bool run(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ffmpeg"), QStringList {"-v", "error", "-y"} + arguments);
    return process.waitForFinished(900000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Made through a temporary name, so that a run cut short leaves no half file to be reused.
bool makeFile(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    const QString piece = path + QStringLiteral(".minute.mxf");
    const QString partial = path + QStringLiteral(".partial.mxf");
    const QStringList minute {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25:duration=60", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=48000:duration=60", "-filter_complex", "[1:a]asplit=4[a0][a1][a2][a3]", "-map",
        "0:v", "-map", "[a0]", "-map", "[a1]", "-map", "[a2]", "-map", "[a3]", "-c:v", "mpeg2video", "-pix_fmt",
        "yuv420p", "-g", "12", "-bf", "2", "-q:v", "10", "-c:a", "pcm_s16le", "-f", "mxf", piece};
    const bool made = run(minute)
        && run({"-stream_loop", "59", "-i", piece, "-map", "0", "-c", "copy", "-f", "mxf", partial})
        && QFile::rename(partial, path);
    QFile::remove(piece);
    QFile::remove(partial);
    return made;
}

QString defaultPath()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-mxf"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("op1a_mpeg2_4pcm_hour.mxf"));
}

// --- Benchmarks -------------------------------------------------------------------------------

// Every reading must give every element of every frame. ffmpeg's edit units begin with a system
// item, which the index lists as a component of its own and FFmpeg's demuxer passes over: ours
// reads six packets a frame, the peer five.
bool allPackets(benchmark::State &state, long long packets, int components)
{
    if (packets != static_cast<long long>(Frames) * components) {
        state.SkipWithError("wrong packet count");
        return false;
    }
    return true;
}

void BM_Mxf_open(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<OursClip> clip = oursOpen(g_path);
        if (!clip) {
            state.SkipWithError("cannot open the file");
            return;
        }
        benchmark::DoNotOptimize(clip.get());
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

void BM_Mxf_packets(benchmark::State &state)
{
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<OursClip> clip = oursOpen(g_path);
        state.ResumeTiming();
        if (!clip) {
            state.SkipWithError("cannot open the file");
            return;
        }
        long long packets = 0;
        long long bytes = 0;
        const bool read = oursReadPackets(*clip, packets, bytes);
        state.PauseTiming();
        clip.reset();
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("a packet could not be read");
            return;
        }
        if (!allPackets(state, packets, OurComponents))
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
        if (!allPackets(state, packets, PeerStreams))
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
    if (std::strcmp(side, "ffmpeg") == 0) {
        AVFormatContext *format = ffmpegOpen(path);
        if (!format)
            return EXIT_FAILURE;
        long long count = 0;
        long long bytes = 0;
        const bool read = !packets || ffmpegReadPackets(format, count, bytes);
        avformat_close_input(&format);
        if (packets)
            std::printf("%lld packets, %lld bytes\n", count, bytes);
        return read ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (std::strcmp(side, "ours") == 0) {
        std::unique_ptr<OursClip> clip = oursOpen(path);
        if (!clip)
            return EXIT_FAILURE;
        long long count = 0;
        long long bytes = 0;
        const bool read = !packets || oursReadPackets(*clip, count, bytes);
        if (packets)
            std::printf("%lld packets, %lld bytes\n", count, bytes);
        return read ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    return 2;
}

} // namespace

BENCHMARK(BM_Mxf_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_mxf_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mxf_packets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_mxf_packets)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The partitions announce each index segment they keep; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0)
        return makeFile(QFile::decodeName(argv[2])) ? EXIT_SUCCESS : EXIT_FAILURE;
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
    return Bench::runWithPeers(
        argc, argv, {{"BM_Mxf_open", "BM_FFmpeg_mxf_open"}, {"BM_Mxf_packets", "BM_FFmpeg_mxf_packets"}});
}
