// Our MXF parser beside FFmpeg's libavformat on the hour of OP1a (HourOfOp1a.h):
// - open: ours the details reader and the index's init; the peer avformat_open_input and
//   avformat_find_stream_info;
// - packets: every component of every frame through the index packet reader; the peer
//   av_read_frame to the end. Opening is not timed here; items per second are packets.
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

#include "HourOfOp1a.h"
#include "PeerRatios.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace HourOfOp1a;

constexpr int OurComponents = 6;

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
