// Reading files that the framework reads by itself, beside FFmpeg doing the same work:
// - one 10-bit 2048x1556 RGB DPX frame, opened and decoded into a picture: ours through the
//   Cineon loader (into 8-bit "bgra" through the transfer table, then an owned copy), the peer
//   libavcodec's dpx decoder (into 10-bit planar RGB) on the file's bytes read whole, then
//   libswscale into the same 8-bit BGRA;
// - one hour of 24-bit stereo 48 kHz WAV (about 1 GB), opened and read to the end: ours through
//   the WAV container's audio stream, the peer libavformat's wav demuxer packet by packet.
// The files are written once into a temporary folder and read from the page cache.
#include "media/containers/Cineon.h"
#include "media/containers/WavContainer.h"
#include "media/readers/Stream.h"

#include "PeerRatios.h"
#include "WavHeader.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The sample set count is computed in qint64 because it feeds the byte totals below. One hour
// gives 172800000 sets, and at 6 bytes each (two 3-byte samples) 1036800000 bytes, the exact total
// that both WAV benchmarks must count.
constexpr int DpxWidth = 2048;
constexpr int DpxHeight = 1556;
constexpr qint64 WavSampleSets = qint64(3600) * 48000;
constexpr qint64 WavDataBytes = WavSampleSets * 6;

QString g_dpxPath;
QString g_wavPath;

// Advances the caller's state and returns it. The unsigned arithmetic wraps modulo 2^32, so a
// given seed yields the same file content on each run.
quint32 noise(quint32 &state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

bool writeDpx(const QString &path)
{
    // 2048 header bytes plus one 4-byte word per pixel, 12748800 bytes in all. The zero fill also
    // sets each header field that isn't written below.
    QByteArray bytes(2048 + DpxWidth * DpxHeight * 4, '\0');
    char *h = bytes.data();
    // The magic spelt in this order marks the file as big-endian, so all numbers below go through
    // qToBigEndian.
    std::memcpy(h, "SDPX", 4);
    qToBigEndian<quint32>(2048, h + 4);
    qToBigEndian<quint32>(quint32(bytes.size()), h + 16);
    std::memcpy(h + 8, "V2.0", 4);
    qToBigEndian<quint16>(0, h + 768);
    qToBigEndian<quint16>(1, h + 770);
    qToBigEndian<quint32>(DpxWidth, h + 772);
    qToBigEndian<quint32>(DpxHeight, h + 776);
    h[800] = 50; // RGB
    h[801] = 2; // linear
    h[802] = 2;
    h[803] = 10;
    qToBigEndian<quint16>(1, h + 804); // filled to 32-bit words
    // Where the pixel data starts, so it must agree with the offset at byte 4 and with where the
    // loop below writes.
    qToBigEndian<quint32>(2048, h + 808);
    quint32 state = 0x2468ace0;
    // Three 10-bit components fill the top 30 bits of each word, and the mask clears the two
    // padding bits: 0x12345677 becomes 0x12345674.
    for (int i = 0; i < DpxWidth * DpxHeight; ++i)
        qToBigEndian<quint32>(noise(state) & 0xFFFFFFFCu, h + 2048 + 4 * i);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The header holds a 32-bit data size. The cast loses nothing, as 1036800000 is below 2^32; a
    // length past about 4 GB would wrap here.
    const QByteArray header = Bench::wavHeader(2, 48000, 24, quint32(WavDataBytes));
    if (file.write(header) != header.size())
        return false;
    // 6291456 bytes divides by 4, so the fill loop ends exactly at the block's end, and by 6, so
    // repeated blocks keep sample sets whole.
    QByteArray block(6 << 20, '\0');
    quint32 state = 0x13579bdf;
    for (int i = 0; i < block.size(); i += 4)
        qToLittleEndian<quint32>(noise(state), block.data() + i);
    // Takes 165 writes: 164 full blocks and a last one of 5001216 bytes. The counter still grows
    // by a full block after the short write, which ends the loop.
    for (qint64 written = 0; written < WavDataBytes; written += block.size()) {
        const qint64 n = qMin<qint64>(block.size(), WavDataBytes - written);
        if (file.write(block.constData(), n) != n)
            return false;
    }
    return true;
}

void BM_Cineon_loadImage_dpx10(benchmark::State &state)
{
    for (auto _ : state) {
        const StillImageMetadata still = Cineon::loadImage(g_dpxPath);
        if (still.picture.picture().isNull()) {
            state.SkipWithError("no picture");
            return;
        }
        benchmark::DoNotOptimize(still.picture.mem().size());
    }
}

void BM_FFmpeg_dpx_decoder(benchmark::State &state)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_DPX);
    AVCodecContext *context = codec ? avcodec_alloc_context3(codec) : nullptr;
    // The comma expression sets thread_count only once the context is known to exist, and before
    // avcodec_open2, which reads it.
    if (!context || (context->thread_count = 1, avcodec_open2(context, codec, nullptr) < 0)) {
        state.SkipWithError("no dpx decoder");
        return;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Starts null so that sws_getCachedContext creates the scaler on the first pass and reuses it
    // while size and format stay the same.
    SwsContext *scaler = nullptr;
    QByteArray bgra;
    for (auto _ : state) {
        QFile file(g_dpxPath);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        QByteArray bytes = file.readAll();
        // The packet only borrows these bytes, which die at the end of the pass, so its pointer
        // must be set anew each time.
        packet->data = reinterpret_cast<uint8_t *>(bytes.data());
        packet->size = bytes.size();
        // Each packet is one whole picture, so one send is matched by one receive.
        if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, frame) < 0) {
            state.SkipWithError("decoding failed");
            break;
        }
        // Into the 8-bit BGRA picture the loader makes.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
            frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        bgra.resize(4 * frame->width * frame->height);
        // BGRA is packed, so only the first plane is used, with rows of 4 * 2048 = 8192 bytes.
        uint8_t *planes[4] = {reinterpret_cast<uint8_t *>(bgra.data()), nullptr, nullptr, nullptr};
        const int strides[4] = {4 * frame->width, 0, 0, 0};
        if (!scaler || sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
            state.SkipWithError("conversion failed");
            break;
        }
        benchmark::DoNotOptimize(bgra.data());
        av_frame_unref(frame);
    }
    // Failures inside the loop use break, not return, so that they too reach this clean-up.
    sws_freeContext(scaler);
    av_frame_free(&frame);
    // Drops the borrowed pointer, whose byte array is already gone, before the packet is freed.
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

void BM_WavContainer_readHour(benchmark::State &state)
{
    for (auto _ : state) {
        Media::ClipFiles files;
        files.setPrimary(QUrl::fromLocalFile(g_wavPath));
        Media::WavContainer container(files);
        if (!container.initialize()) {
            state.SkipWithError("cannot open the WAV file");
            return;
        }
        Media::AudioStream *stream = container.audioStream(0);
        qint64 total = 0;
        // getData shows the bytes at hand and consumeData moves past them, so both are needed in
        // each turn. An empty section ends the loop.
        for (Mem::ConstSection data = stream->getData(); data.size() > 0; data = stream->getData()) {
            total += data.size();
            stream->consumeData(int(data.size()));
        }
        // A reader that stopped early would look fast, so the count must match the data size
        // exactly.
        if (total != WavDataBytes)
            state.SkipWithError("wrong byte count");
    }
    state.SetBytesProcessed(state.iterations() * WavDataBytes);
}

void BM_FFmpeg_wav_demuxer(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(g_wavPath);
    AVPacket *packet = av_packet_alloc();
    for (auto _ : state) {
        AVFormatContext *format = nullptr;
        // Naming the wav demuxer skips format probing. The context pointer must be null on entry
        // for the library to allocate one.
        if (avformat_open_input(&format, path.constData(), av_find_input_format("wav"), nullptr) < 0) {
            state.SkipWithError("avformat_open_input failed");
            break;
        }
        qint64 total = 0;
        // Any negative result ends the loop, an error as well as the end of the file; the byte
        // count below tells them apart.
        while (av_read_frame(format, packet) >= 0) {
            total += packet->size;
            av_packet_unref(packet);
        }
        avformat_close_input(&format);
        if (total != WavDataBytes)
            state.SkipWithError("wrong byte count");
    }
    av_packet_free(&packet);
    state.SetBytesProcessed(state.iterations() * WavDataBytes);
}

} // namespace

// The macro registers each benchmark under its function's name, which main repeats as text to form
// the pairs, so a rename must change both.
BENCHMARK(BM_Cineon_loadImage_dpx10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_dpx_decoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WavContainer_readHour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFmpeg_wav_demuxer)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    // The loader announces each header block it reads; printing that would be timed too.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.*.debug=false"));
    // The folder and its files are deleted when this goes out of scope. It lives until main
    // returns, so the files outlast the runs.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return EXIT_FAILURE;
    }
    g_dpxPath = dir.filePath(QStringLiteral("frame.dpx"));
    g_wavPath = dir.filePath(QStringLiteral("hour.wav"));
    if (!writeDpx(g_dpxPath) || !writeWav(g_wavPath)) {
        std::fprintf(stderr, "cannot write the files\n");
        return EXIT_FAILURE;
    }
    return Bench::runWithPeers(argc, argv,
        {{"BM_Cineon_loadImage_dpx10", "BM_FFmpeg_dpx_decoder"},
            {"BM_WavContainer_readHour", "BM_FFmpeg_wav_demuxer"}});
}
