/*
 * Splits a 10-bit 4:2:2 picture into bands of lines and has one libavcodec encoder per band pack
 * its share, possibly on several threads. Each band points a view frame at its lines, encodes it
 * into a packet, from its own memory pool where the encoder allows that, and copies the packet
 * into the destination at the band's offset. The bands share only the source frame, which they
 * read, and one failure flag; their destination lines do not overlap.
 */
#include "media/codeckit/V210Encoder.h"

#include "media/codeckit/ParallelTasks.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <QtGlobal>

#include <atomic>
#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

// Packet memory of one size, reused from picture to picture rather than taken fresh each time.
struct PacketPool
{
    AVBufferPool *pool = nullptr;
    int size = 0;
};

// Called by libavcodec for a packet's memory. The packet takes over the buffer reference, so
// unreferencing the packet gives the memory back to the pool.
int pooledPacket(AVCodecContext *context, AVPacket *packet, int)
{
    auto *packets = static_cast<PacketPool *>(context->opaque);
    const int size = int(packet->size) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The pool only grows: a smaller packet reuses the larger buffers, a bigger one replaces the
    // pool.
    if (!packets->pool || packets->size < size) {
        av_buffer_pool_uninit(&packets->pool);
        packets->pool = av_buffer_pool_init(size_t(size), nullptr);
        packets->size = size;
    }
    AVBufferRef *buffer = packets->pool ? av_buffer_pool_get(packets->pool) : nullptr;
    if (!buffer)
        return AVERROR(ENOMEM);
    packet->buf = buffer;
    packet->data = buffer->data;
    // Pooled memory keeps its old contents, so the padding after the payload is cleared each time.
    std::memset(packet->data + packet->size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return 0;
}

// One band of lines with an encoder of its own, so that bands pack at the same time.
struct Band
{
    Band() = default;
    // The encoder's opaque pointer leads to this object's own packets, and the destructor frees
    // what the pointers hold, so a copy would free it twice.
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;
    ~Band()
    {
        avcodec_free_context(&encoder);
        av_packet_free(&packet);
        av_frame_free(&view);
        av_buffer_pool_uninit(&packets.pool);
    }

    bool open(int width, int height);
    bool encode(const AVFrame *frame, int firstLine, int lineCount, uint8_t *destination, int stride);

    AVCodecContext *encoder = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *view = av_frame_alloc();
    PacketPool packets;
};

// Keeps the open encoder while width and line count stay the same; a change of either opens a new
// one. After a failure encoder is null, so the next call tries again.
bool Band::open(int width, int height)
{
    if (encoder && encoder->width == width && encoder->height == height)
        return true;
    avcodec_free_context(&encoder);
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    if (!codec || !(encoder = avcodec_alloc_context3(codec)))
        return false;
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    encoder->time_base = AVRational {1, 25};
    if (codec->capabilities & AV_CODEC_CAP_DR1) {
        encoder->opaque = &packets;
        encoder->get_encode_buffer = pooledPacket;
    }
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        avcodec_free_context(&encoder);
        return false;
    }
    return true;
}

bool Band::encode(const AVFrame *frame, int firstLine, int lineCount, uint8_t *destination, int stride)
{
    const int line = V210Encoder::lineBytes(frame->width);
    if (!packet || !view || !open(frame->width, lineCount))
        return false;
    // A view of the band's lines (4:2:2: chroma has every line). It shares a counted frame's
    // buffers; of a frame without them libavcodec copies only the band.
    av_frame_unref(view);
    if (frame->buf[0]) {
        if (av_frame_ref(view, frame) < 0)
            return false;
    } else {
        view->format = frame->format;
        view->width = frame->width;
        for (int plane = 0; plane < 3; ++plane) {
            view->data[plane] = frame->data[plane];
            view->linesize[plane] = frame->linesize[plane];
        }
    }
    // Only the view's pointers move; the caller's frame, which other bands may be reading, stays
    // unchanged.
    for (int plane = 0; plane < 3; ++plane)
        view->data[plane] += std::ptrdiff_t(firstLine) * view->linesize[plane];
    view->height = lineCount;
    av_packet_unref(packet);
    // The band's packet must come at once, without a further frame, and must hold all its lines
    // before they are copied.
    const bool encoded = avcodec_send_frame(encoder, view) >= 0 && avcodec_receive_packet(encoder, packet) >= 0
        && packet->size >= line * lineCount;
    av_frame_unref(view);
    if (encoded) {
        uint8_t *target = destination + std::ptrdiff_t(firstLine) * stride;
        if (stride == line) {
            std::memcpy(target, packet->data, size_t(line) * size_t(lineCount));
        } else {
            for (int y = 0; y < lineCount; ++y)
                std::memcpy(target + std::ptrdiff_t(y) * stride, packet->data + std::ptrdiff_t(y) * line, size_t(line));
        }
    }
    av_packet_unref(packet);
    return encoded;
}

constexpr int MaximumBands = 4;

} // namespace

struct V210Encoder::Private
{
    Band bands[MaximumBands];
};

V210Encoder::V210Encoder()
    : d(new Private)
{
}

V210Encoder::~V210Encoder() = default;

// Rounds up to whole groups of 48 pixels: a width of 1280 gives 1327 / 48 = 27 groups, so 3456
// bytes.
int V210Encoder::lineBytes(int width)
{
    return (width + 47) / 48 * 128;
}

bool V210Encoder::encode(const AVFrame *frame, uint8_t *destination, int stride)
{
    const int width = frame->width;
    const int height = frame->height;
    if (frame->format != AV_PIX_FMT_YUV422P10LE || width % 2 != 0 || height <= 0 || stride < lineBytes(width))
        return false;
    const int count = qMin(bandCountForLines(height), MaximumBands);
    std::atomic<bool> failed {false};
    runTasks(count, [&](int index) {
        // Neighbouring bands share a bound, so no line is missed or packed twice: 200 lines in 3
        // bands start at 0, 66 and 133 and hold 66, 67 and 67 lines.
        const int first = height * index / count;
        const int last = height * (index + 1) / count;
        if (!d->bands[index].encode(frame, first, last - first, destination, stride))
            failed.store(true);
    });
    // The other bands are still worked after one fails, so on false the destination may be partly
    // written.
    return !failed.load();
}

} // namespace CodecKit
} // namespace Media
