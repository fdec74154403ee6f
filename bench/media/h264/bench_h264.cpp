// Splitting a 1080p H.264 byte stream (Annex B) into its units, ours beside libavcodec's:
// - ours: find_nal_unit over the whole stream and parse_nal_unit on every unit, as the AVC
//   transformer and the decoders' picture-type probe read units;
// - the peer: libavcodec's "h264" parser (av_parser_parse2) splitting the same bytes into
//   access units, which finds the start codes and reads the unit and slice headers.
// The stream (ten seconds of 1920x1080 at 25 frames per second, a test picture under moving
// noise, from libx264 at 20 Mb/s in four slices a picture, a key frame a second, about 37 MB)
// is made by the ffmpeg tool into a folder kept between runs, $ZUREDI_BENCH_FILES or
// zuredi-bench-h264 in the temporary folder, and read into memory once. Items per second are
// bytes.
//
// bench_media_h264 [benchmark flags]      both sides, repeated, with their ratio
// bench_media_h264 --once ours|ffmpeg     one side once, to time or profile as a whole process
#include "media/h264/NalUnitParser.h"
#include "util/mem/BlockRef.h"

#include "PeerRatios.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray g_stream;

// --- Our side ---------------------------------------------------------------------------------

// The number of units, and in slices how many are coded slices.
long long oursSplit(const QByteArray &stream, long long &slices)
{
    const Mem::BlockRef block = Mem::BlockRef::unowned(const_cast<char *>(stream.constData()), int(stream.size()));
    Mem::ConstSection rest = block.constSection();
    long long units = 0;
    slices = 0;
    for (;;) {
        Mem::ConstSection unit;
        const int before = rest.size();
        const int length = find_nal_unit(rest, unit);
        if (length == 0 && rest.size() == before)
            break;
        unsigned char refIdc = 0;
        unsigned char type = 0;
        signed char sliceType = -1;
        parse_nal_unit(int(units), unit, refIdc, type, sliceType);
        if (sliceType >= 0)
            ++slices;
        ++units;
        if (length == -1)
            break;
    }
    return units;
}

// --- The peer ---------------------------------------------------------------------------------

// The number of access units the parser hands out; -1 without the parser.
long long ffmpegSplit(const QByteArray &stream)
{
    AVCodecParserContext *parser = av_parser_init(AV_CODEC_ID_H264);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!parser || !context) {
        av_parser_close(parser);
        avcodec_free_context(&context);
        return -1;
    }
    long long units = 0;
    const auto *data = reinterpret_cast<const uint8_t *>(stream.constData());
    int left = stream.size();
    uint8_t *out = nullptr;
    int outSize = 0;
    while (left > 0) {
        const int used
            = av_parser_parse2(parser, context, &out, &outSize, data, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used <= 0)
            break;
        data += used;
        left -= used;
        if (outSize > 0)
            ++units;
    }
    // The last access unit comes out on the flush.
    av_parser_parse2(parser, context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0)
        ++units;
    av_parser_close(parser);
    avcodec_free_context(&context);
    return units;
}

// --- The stream -------------------------------------------------------------------------------

bool makeStream()
{
    QString folder = qEnvironmentVariable("ZUREDI_BENCH_FILES");
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("zuredi-bench-h264"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("testsrc2_noise_1080p25_10s_4slices.h264"));
    if (!QFileInfo::exists(path)) {
        const QString partial = path + QStringLiteral(".partial.h264");
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10", "-vf",
                "noise=alls=12:allf=t", "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-bf", "2", "-b:v", "20M",
                "-x264opts", "slices=4", "-pix_fmt", "yuv420p", "-f", "h264", partial});
        if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
            || !QFile::rename(partial, path)) {
            QFile::remove(partial);
            return false;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    g_stream = file.readAll();
    std::fprintf(stderr, "H.264 stream: %s, %lld bytes\n", qPrintable(path), (long long)g_stream.size());
    return !g_stream.isEmpty();
}

// --- Benchmarks -------------------------------------------------------------------------------

void BM_H264_nal_units(benchmark::State &state)
{
    for (auto _ : state) {
        long long slices = 0;
        const long long units = oursSplit(g_stream, slices);
        if (slices < 1000) {
            state.SkipWithError("fewer slices than four a picture");
            return;
        }
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(state.iterations() * g_stream.size());
}

void BM_FFmpeg_h264_parser(benchmark::State &state)
{
    for (auto _ : state) {
        const long long units = ffmpegSplit(g_stream);
        if (units < 250) {
            state.SkipWithError("fewer access units than pictures");
            return;
        }
        benchmark::DoNotOptimize(units);
    }
    state.SetBytesProcessed(state.iterations() * g_stream.size());
}

} // namespace

BENCHMARK(BM_H264_nal_units)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_h264_parser)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    if (!makeStream()) {
        std::fprintf(stderr, "cannot make the H.264 stream with ffmpeg\n");
        return EXIT_FAILURE;
    }
    if (argc == 3 && std::strcmp(argv[1], "--once") == 0) {
        long long slices = 0;
        if (std::strcmp(argv[2], "ours") == 0) {
            const long long units = oursSplit(g_stream, slices);
            std::printf("%lld units, %lld slices\n", units, slices);
            return slices >= 1000 ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        if (std::strcmp(argv[2], "ffmpeg") == 0) {
            const long long units = ffmpegSplit(g_stream);
            std::printf("%lld access units\n", units);
            return units >= 250 ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        std::fprintf(stderr, "usage: %s --once ours|ffmpeg\n", argv[0]);
        return 2;
    }
    return Bench::runWithPeers(argc, argv, {{"BM_H264_nal_units", "BM_FFmpeg_h264_parser"}});
}
