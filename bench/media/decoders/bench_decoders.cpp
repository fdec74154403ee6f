// One hour of 48 kHz audio decoded in 25 fps packets (1920 sample sets), beside FFmpeg doing
// the same work:
// - 8-channel 24-bit audio as D-10 eight-channel AES3 elements and as 302M pairs, into 16-bit
//   samples; the peer is libavcodec's s302m decoder on the same 302M packets (it writes 32-bit
//   samples, the top 16 bits of which are ours; the set-up checks that they agree).
// - 16-channel 24-bit big-endian PCM into 16-bit; the peer is libavcodec's pcm_s24be decoder
//   (into 32-bit) followed by libswresample into 16-bit, since libswresample reads no packed
//   24-bit or big-endian samples itself.
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/decoders/Aes3EightChannelDecoder.h"
#include "media/decoders/Aes3_302mDecoder.h"
#include "media/decoders/RawAudioDecoder.h"
#include "util/mem/BlockRef.h"

#include "PeerRatios.h"

#include <QtEndian>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <cstdlib>
#include <memory>

namespace {

constexpr int Frequency = 48000;
// 48000 / 25 = 1920 sample sets per packet, and 90000 packets make the hour.
constexpr int FrameSets = Frequency / 25;
constexpr int FramesPerHour = 3600 * 25;

// Gives the test signal all packets share. The product wraps modulo 2^32, and the signed shift
// keeps the top 24 bits with their sign, so results span -8388608 to 8388607. For i = 1 the
// product is 0x9E3779B1 and the sample 0xFF9E3779, or -6408327.
qint32 sampleAt(int i)
{
    return qint32(quint32(i) * 2654435761u) >> 8;
}

// Builds one element: 4 header bytes, then 1920 sets of eight 32-bit words, 61444 bytes in all.
// The set count goes into bytes 1 and 2, low byte first (80 07).
QByteArray aes3Element()
{
    QByteArray bytes(4 + 32 * FrameSets, '\0');
    qToLittleEndian<quint16>(quint16(FrameSets), bytes.data() + 1);
    // Each sample sits in bits 4 to 27 of its word. The mask removes the sign extension, which
    // would otherwise spill into the top four bits: sample 1 becomes 0x09E37790.
    for (int i = 0; i < FrameSets * 8; ++i)
        qToLittleEndian<quint32>(quint32(sampleAt(i) & 0xFFFFFF) << 4, bytes.data() + 4 + 4 * i);
    return bytes;
}

// Whole 302M packets (4-byte header, then the pairs) from libavcodec's encoder.
QByteArray s302mPacket()
{
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_S302M);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    context->sample_rate = Frequency;
    av_channel_layout_default(&context->ch_layout, 8);
    // The encoder takes 32-bit samples, and bits_per_raw_sample tells it that only the top 24 bits
    // count.
    context->sample_fmt = AV_SAMPLE_FMT_S32;
    context->bits_per_raw_sample = 24;
    // libavcodec marks this encoder as experimental and refuses to open it without this setting.
    context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    // Stays empty if the encoder can't be opened or gives no packet; checkSameWork tests for that.
    QByteArray result;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        AVFrame *frame = av_frame_alloc();
        // Sample count, format and layout must be set before av_frame_get_buffer, which works out
        // the buffer size from them.
        frame->nb_samples = FrameSets;
        frame->format = AV_SAMPLE_FMT_S32;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        av_frame_get_buffer(frame, 0);
        // Moves the 24-bit value to the top of the 32-bit sample, so 0xFF9E3779 becomes
        // 0x9E377900. The format is interleaved, so all eight channels lie in data[0].
        for (int i = 0; i < FrameSets * 8; ++i)
            reinterpret_cast<qint32 *>(frame->data[0])[i] = qint32(quint32(sampleAt(i)) << 8);
        AVPacket *packet = av_packet_alloc();
        if (avcodec_send_frame(context, frame) == 0 && avcodec_receive_packet(context, packet) == 0)
            result = QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
    avcodec_free_context(&context);
    return result;
}

// Writes each sample high byte first, so sample 1 becomes 9E 37 79. The narrowing to char drops
// the sign extension. With 16 channels a packet is 92160 bytes.
QByteArray be24Packet(int channels)
{
    QByteArray bytes(3 * channels * FrameSets, '\0');
    for (int i = 0; i < channels * FrameSets; ++i) {
        const quint32 value = quint32(sampleAt(i));
        bytes[3 * i] = char(value >> 16);
        bytes[3 * i + 1] = char(value >> 8);
        bytes[3 * i + 2] = char(value);
    }
    return bytes;
}

// Decodes an hour of packets with one of our decoders into one frame's 16-bit buffer.
void decodeHour(benchmark::State &state, Media::AudioDecoder &decoder, const QByteArray &packet)
{
    // A copy of its own, because the block needs a writable pointer. The block doesn't own the
    // memory, so this array must outlive it.
    QByteArray bytes = packet;
    const Mem::BlockRef block = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    // Sized from the decoder's output format for one packet and overwritten by each. Callers
    // initialize the decoder before they come here.
    Media::OwnedInterleavedAudio out(decoder.outSpec(), FrameSets);
    for (auto _ : state) {
        // One benchmark iteration is the whole hour. Samples are taken after each packet, so every
        // decodeData is paired with one takeSamples.
        for (int frame = 0; frame < FramesPerHour; ++frame) {
            decoder.decodeData(block.constSection());
            decoder.takeSamples(out.audio(), Media::InterleavedAudio());
        }
        benchmark::DoNotOptimize(out.audio().data().constStartPtr());
    }
}

void BM_Ours_Aes3EightChannel24(benchmark::State &state)
{
    Media::Aes3_24BitEightChannelDecoder decoder(Frequency, 8);
    decoder.initialize();
    decodeHour(state, decoder, aes3Element());
}

void BM_Ours_302m24(benchmark::State &state)
{
    Media::Aes3_302mDecoder decoder(Frequency, 8, 24);
    decoder.initialize();
    // Our decoder is given the pairs alone, so the 4-byte header is cut off; libavcodec's decoder
    // gets the packet with it.
    decodeHour(state, decoder, s302mPacket().mid(4));
}

void BM_Ours_Be24To16(benchmark::State &state)
{
    Media::BigEndian24BitAudioDecoder decoder(Frequency, 16);
    decoder.initialize();
    decodeHour(state, decoder, be24Packet(16));
}

// Keeps one open libavcodec decoder with a frame and a packet that are reused for each decode. The
// destructor frees all three through raw pointers, so an instance must not be copied.
struct AvDecoding
{
    AvDecoding(AVCodecID id, int channels)
    {
        const AVCodec *codec = avcodec_find_decoder(id);
        context = avcodec_alloc_context3(codec);
        // Raw PCM carries neither rate nor channel count, so both are set before the decoder is
        // opened.
        context->sample_rate = Frequency;
        av_channel_layout_default(&context->ch_layout, channels);
        ok = avcodec_open2(context, codec, nullptr) == 0;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
    }
    ~AvDecoding()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
    // Decodes one packet into frame; false on failure.
    bool decode(const QByteArray &bytes)
    {
        // av_new_packet adds the padding that libavcodec's decoders may read beyond the data,
        // which a plain byte array doesn't promise.
        if (av_new_packet(packet, bytes.size()) != 0)
            return false;
        memcpy(packet->data, bytes.constData(), size_t(bytes.size()));
        const bool sent = avcodec_send_packet(context, packet) == 0;
        // The decoder holds its own reference by now. Releasing ours before looking at the result
        // covers a failed send too.
        av_packet_unref(packet);
        return sent && avcodec_receive_frame(context, frame) == 0;
    }

    AVCodecContext *context = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    bool ok = false;
};

void BM_Av_s302m24(benchmark::State &state)
{
    const QByteArray packet = s302mPacket();
    AvDecoding av(AV_CODEC_ID_S302M, 8);
    for (auto _ : state) {
        for (int frame = 0; frame < FramesPerHour; ++frame) {
            if (!av.decode(packet))
                state.SkipWithError("s302m decode failed");
            benchmark::DoNotOptimize(av.frame->data[0]);
            av_frame_unref(av.frame);
        }
    }
}

void BM_Av_Be24To16(benchmark::State &state)
{
    const QByteArray packet = be24Packet(16);
    AvDecoding av(AV_CODEC_ID_PCM_S24BE, 16);
    SwrContext *swr = nullptr;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, 16);
    // Layout and rate are the same on both sides, so only the sample format changes and 1920 sets
    // in must give 1920 out.
    swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, Frequency, &layout, AV_SAMPLE_FMT_S32, Frequency, 0, nullptr);
    if (!swr || swr_init(swr) < 0) {
        state.SkipWithError("swr_init failed");
        swr_free(&swr);
        return;
    }
    // Room for one packet, 16 * 1920 = 30720 samples, interleaved in a single plane and
    // overwritten each time.
    std::vector<qint16> out(size_t(16 * FrameSets));
    uint8_t *outPlanes[1] = {reinterpret_cast<uint8_t *>(out.data())};
    for (auto _ : state) {
        for (int frame = 0; frame < FramesPerHour; ++frame) {
            // The conversion runs only if the decoding succeeded, as it reads the frame that
            // decode fills.
            if (!av.decode(packet)
                || swr_convert(
                       swr, outPlanes, FrameSets, const_cast<const uint8_t **>(av.frame->extended_data), FrameSets)
                    != FrameSets)
                state.SkipWithError("pcm_s24be decode or conversion failed");
            av_frame_unref(av.frame);
        }
        benchmark::DoNotOptimize(out.data());
    }
    swr_free(&swr);
}

// Both sides must give the same 16-bit samples before they are compared.
bool checkSameWork()
{
    const QByteArray packet = s302mPacket();
    AvDecoding av(AV_CODEC_ID_S302M, 8);
    Media::Aes3_302mDecoder ours(Frequency, 8, 24);
    ours.initialize();
    QByteArray payload = packet.mid(4);
    const Mem::BlockRef block = Mem::BlockRef::unowned(payload.data(), payload.size());
    ours.decodeData(block.constSection());
    Media::OwnedInterleavedAudio out(ours.outSpec(), FrameSets);
    ours.takeSamples(out.audio(), Media::InterleavedAudio());
    // The tests run in this order so that nothing is decoded without a packet and an open decoder,
    // and the set count is known before the loop below indexes the frame.
    if (packet.isEmpty() || !av.ok || !av.decode(packet) || av.frame->nb_samples != FrameSets)
        return false;
    const auto *reference = reinterpret_cast<const qint32 *>(av.frame->data[0]);
    for (int i = 0; i < FrameSets * 8; ++i) {
        // Index 10 is set 1, channel 2. The reference is cut, not rounded, to its top 16 bits:
        // 0x9E377900 gives 0x9E37, or -25033, and ours must match exactly.
        if (out.audio().getSample(i / 8, i % 8) != qint16(reference[i] >> 16))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    av_log_set_level(AV_LOG_ERROR);
    if (!checkSameWork()) {
        fprintf(stderr, "bench_media_decoders: ours and libavcodec's s302m decoder disagree\n");
        return EXIT_FAILURE;
    }
    // An iteration already covers a full hour of packets, so the count is fixed at one instead of
    // being left to the library.
    const auto hour = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
    hour(benchmark::RegisterBenchmark("BM_Ours_Aes3EightChannel24", BM_Ours_Aes3EightChannel24));
    hour(benchmark::RegisterBenchmark("BM_Ours_302m24", BM_Ours_302m24));
    hour(benchmark::RegisterBenchmark("BM_Av_s302m24", BM_Av_s302m24));
    hour(benchmark::RegisterBenchmark("BM_Ours_Be24To16", BM_Ours_Be24To16));
    hour(benchmark::RegisterBenchmark("BM_Av_Be24To16", BM_Av_Be24To16));
    // The s302m decoder serves as peer for both of our AES3 decoders, since their packets carry
    // the same samples.
    return Bench::runWithPeers(argc, argv,
        {{"BM_Ours_Aes3EightChannel24", "BM_Av_s302m24"}, {"BM_Ours_302m24", "BM_Av_s302m24"},
            {"BM_Ours_Be24To16", "BM_Av_Be24To16"}});
}
