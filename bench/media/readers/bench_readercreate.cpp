// Opening clips the way playback and the media scanner do, beside FFmpeg doing the same work:
// - a 60-frame 1920x1080 PNG sequence read whole: ours through Reader::create and the frame
//   stream's getFrame (each image decoded into a picture), the peer libavformat's image2 demuxer
//   feeding libavcodec's png decoder, every frame decoded to pixels;
// - quick scans of 100 small WAV, AIFF and DPX files each (a DPX clip being a folder of five
//   frames, of which both sides open the first): ours a ScanFile quick scan per file, the peer
//   avformat_open_input on the same files, which reads their headers as the quick scan does
//   (without avformat_find_stream_info, which would read and decode packets).
// The files are written once into a temporary folder and read from the page cache.
#include "media/clipfiles/ClipFiles.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "media/readers/ScanFile.h"
#include "media/registration/MediaReading.h"
#include "util/filetypes/FileType.h"

#include "PeerRatios.h"
#include "WavHeader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int SequenceFrames = 60;
constexpr int SmallFiles = 100;
constexpr int DpxClipFrames = 5;

QString g_sequenceFirst;
QString g_sequencePattern;
QStringList g_wavs;
QStringList g_aiffs;
QStringList g_dpxs;

// A picture that changes from frame to frame and compresses as camera material roughly does
// (gradients with some detail), not as a flat colour.
bool writePng(const QString &path, int frame)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + frame * 7) & 0xFF, (y * 2 + x / 3) & 0xFF, ((x ^ y) + frame) & 0xFF);
    }
    return image.save(path, "PNG");
}

QByteArray pcmTone(int sampleSets, bool bigEndian)
{
    QByteArray samples(sampleSets * 4, '\0');
    for (int i = 0; i < sampleSets * 2; ++i) {
        const qint16 value = qint16((i * 37) & 0x7FFF);
        if (bigEndian)
            qToBigEndian<qint16>(value, samples.data() + 2 * i);
        else
            qToLittleEndian<qint16>(value, samples.data() + 2 * i);
    }
    return samples;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A tenth of a second of 16-bit stereo at 48 kHz.
bool writeWav(const QString &path)
{
    const QByteArray data = pcmTone(4800, false);
    return writeFile(path, Bench::wavHeader(2, 48000, 16, quint32(data.size())) + data);
}

// The same sound as AIFF (the sample rate as an 80-bit extended float: 48000 = 0x400E BB80...).
bool writeAiff(const QString &path)
{
    const QByteArray data = pcmTone(4800, true);
    QByteArray comm(26, '\0');
    char *c = comm.data();
    std::memcpy(c, "COMM", 4);
    qToBigEndian<quint32>(18, c + 4);
    qToBigEndian<quint16>(2, c + 8);
    qToBigEndian<quint32>(4800, c + 10);
    qToBigEndian<quint16>(16, c + 14);
    qToBigEndian<quint16>(0x400E, c + 16);
    qToBigEndian<quint32>(0xBB800000u, c + 18);
    QByteArray ssnd(16, '\0');
    char *s = ssnd.data();
    std::memcpy(s, "SSND", 4);
    qToBigEndian<quint32>(quint32(8 + data.size()), s + 4);
    QByteArray form(12, '\0');
    std::memcpy(form.data(), "FORM", 4);
    qToBigEndian<quint32>(quint32(4 + comm.size() + ssnd.size() + data.size()), form.data() + 4);
    std::memcpy(form.data() + 8, "AIFF", 4);
    return writeFile(path, form + comm + ssnd + data);
}

// A 64x64 10-bit RGB frame, filled to 32-bit words.
bool writeDpx(const QString &path, int seed)
{
    constexpr int Size = 64;
    QByteArray bytes(2048 + Size * Size * 4, '\0');
    char *h = bytes.data();
    std::memcpy(h, "SDPX", 4);
    qToBigEndian<quint32>(2048, h + 4);
    std::memcpy(h + 8, "V2.0", 4);
    qToBigEndian<quint32>(quint32(bytes.size()), h + 16);
    qToBigEndian<quint16>(0, h + 768);
    qToBigEndian<quint16>(1, h + 770);
    qToBigEndian<quint32>(Size, h + 772);
    qToBigEndian<quint32>(Size, h + 776);
    h[800] = 50; // RGB
    h[801] = 2;
    h[802] = 2;
    h[803] = 10;
    qToBigEndian<quint16>(1, h + 804);
    qToBigEndian<quint32>(2048, h + 808);
    for (int i = 0; i < Size * Size; ++i)
        qToBigEndian<quint32>(quint32((i + seed) * 2654435761u) & 0xFFFFFFFCu, h + 2048 + 4 * i);
    return writeFile(path, bytes);
}

Media::ClipFiles clipFiles(const QString &path, const Util::FileType &type)
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(path));
    files.setContainerType(type);
    return files;
}

void BM_Reader_pngSequence(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<Media::Reader> reader(Media::Reader::create(clipFiles(g_sequenceFirst, Util::FileType::png())));
        if (!reader || !reader->initialize() || !reader->frameStream()) {
            state.SkipWithError("cannot open the sequence");
            return;
        }
        Media::FrameStream *stream = reader->frameStream();
        int frames = 0;
        for (; frames < SequenceFrames; ++frames) {
            const Media::Frame frame = stream->getFrame();
            if (frame.isNull())
                break;
            benchmark::DoNotOptimize(frame.picture().yPlane().mem().ucharPtr());
        }
        if (frames != SequenceFrames) {
            state.SkipWithError("frames missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * SequenceFrames);
}

void BM_FFmpeg_image2_png(benchmark::State &state)
{
    const QByteArray pattern = QFile::encodeName(g_sequencePattern);
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        if (avformat_open_input(&format, pattern.constData(), av_find_input_format("image2"), nullptr) < 0) {
            state.SkipWithError("avformat_open_input failed");
            break;
        }
        AVCodecContext *context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        if (avcodec_parameters_to_context(context, format->streams[0]->codecpar) < 0
            || avcodec_open2(context, codec, nullptr) < 0) {
            state.SkipWithError("no png decoder");
            avcodec_free_context(&context);
            avformat_close_input(&format);
            break;
        }
        int frames = 0;
        while (av_read_frame(format, packet) >= 0) {
            if (avcodec_send_packet(context, packet) >= 0) {
                while (avcodec_receive_frame(context, frame) >= 0) {
                    benchmark::DoNotOptimize(frame->data[0]);
                    ++frames;
                    av_frame_unref(frame);
                }
            }
            av_packet_unref(packet);
        }
        avcodec_free_context(&context);
        avformat_close_input(&format);
        if (frames != SequenceFrames) {
            state.SkipWithError("frames missing");
            break;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    state.SetItemsProcessed(state.iterations() * SequenceFrames);
}

void quickScans(benchmark::State &state, const QStringList &paths, const Util::FileType &type)
{
    for (auto _ : state) {
        for (const QString &path : paths) {
            Media::ScanFile scanner(false, 0, false);
            try {
                benchmark::DoNotOptimize(scanner.scan(clipFiles(path, type), Media::IMetadataProvider::QuickScan));
            } catch (const std::exception &error) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(path), error.what());
                state.SkipWithError("scan failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}

void ffmpegProbes(benchmark::State &state, const QStringList &paths)
{
    for (auto _ : state) {
        for (const QString &path : paths) {
            const QByteArray name = QFile::encodeName(path);
            AVFormatContext *format = nullptr;
            // The headers only, as a quick scan reads them: no packets are read or decoded
            // to find what the headers leave out.
            if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0 || format->nb_streams == 0) {
                avformat_close_input(&format);
                state.SkipWithError("probe failed");
                return;
            }
            benchmark::DoNotOptimize(format->streams[0]->codecpar->codec_id);
            avformat_close_input(&format);
        }
    }
    state.SetItemsProcessed(state.iterations() * paths.size());
}

void BM_ScanFile_wav(benchmark::State &state)
{
    quickScans(state, g_wavs, Util::FileType::wav());
}
void BM_FFmpeg_probe_wav(benchmark::State &state)
{
    ffmpegProbes(state, g_wavs);
}
void BM_ScanFile_aiff(benchmark::State &state)
{
    quickScans(state, g_aiffs, Util::FileType::aiff());
}
void BM_FFmpeg_probe_aiff(benchmark::State &state)
{
    ffmpegProbes(state, g_aiffs);
}
void BM_ScanFile_dpx(benchmark::State &state)
{
    quickScans(state, g_dpxs, Util::FileType::dpx());
}
void BM_FFmpeg_probe_dpx(benchmark::State &state)
{
    ffmpegProbes(state, g_dpxs);
}

bool writeFiles(const QDir &root)
{
    const QString sequence = root.filePath(QStringLiteral("sequence"));
    QDir().mkpath(sequence);
    for (int frame = 0; frame < SequenceFrames; ++frame) {
        const QString path = QStringLiteral("%1/frame_%2.png").arg(sequence).arg(frame + 1, 4, 10, QChar('0'));
        if (!writePng(path, frame))
            return false;
        if (frame == 0)
            g_sequenceFirst = path;
    }
    g_sequencePattern = sequence + QStringLiteral("/frame_%04d.png");
    for (int n = 0; n < SmallFiles; ++n) {
        g_wavs << root.filePath(QStringLiteral("sound%1.wav").arg(n));
        g_aiffs << root.filePath(QStringLiteral("sound%1.aiff").arg(n));
        if (!writeWav(g_wavs.last()) || !writeAiff(g_aiffs.last()))
            return false;
        // A DPX clip is a folder of numbered frames, five at the least; both sides scan the
        // first frame's file.
        const QString folder = root.filePath(QStringLiteral("dpx%1").arg(n));
        QDir().mkpath(folder);
        for (int frame = 1; frame <= DpxClipFrames; ++frame) {
            if (!writeDpx(QStringLiteral("%1/frame_%2.dpx").arg(folder).arg(frame, 4, 10, QChar('0')), n + frame))
                return false;
        }
        g_dpxs << folder + QStringLiteral("/frame_0001.dpx");
    }
    return true;
}

} // namespace

BENCHMARK(BM_Reader_pngSequence)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_image2_png)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanFile_wav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_probe_wav)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanFile_aiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_probe_aiff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanFile_dpx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FFmpeg_probe_dpx)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The readers and the scanner announce their steps; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false\nzuredi.*.info=false\nmedia.*.info=false"));
    Media::registerMediaReading();
    QTemporaryDir dir;
    if (!dir.isValid() || !writeFiles(QDir(dir.path()))) {
        std::fprintf(stderr, "cannot write the files\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Reader_pngSequence", "BM_FFmpeg_image2_png"}, {"BM_ScanFile_wav", "BM_FFmpeg_probe_wav"},
            {"BM_ScanFile_aiff", "BM_FFmpeg_probe_aiff"}, {"BM_ScanFile_dpx", "BM_FFmpeg_probe_dpx"}});
}
