#include "media/codeckit/V210Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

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

int pooledPacket(AVCodecContext *context, AVPacket *packet, int)
{
    auto *packets = static_cast<PacketPool *>(context->opaque);
    const int size = int(packet->size) + AV_INPUT_BUFFER_PADDING_SIZE;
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
    std::memset(packet->data + packet->size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return 0;
}

} // namespace

struct V210Encoder::Private
{
    ~Private()
    {
        avcodec_free_context(&encoder);
        av_packet_free(&packet);
        av_buffer_pool_uninit(&packets.pool);
    }

    AVCodecContext *encoder = nullptr;
    AVPacket *packet = av_packet_alloc();
    PacketPool packets;
};

V210Encoder::V210Encoder()
    : d(new Private)
{
}

V210Encoder::~V210Encoder() = default;

int V210Encoder::lineBytes(int width)
{
    return (width + 47) / 48 * 128;
}

bool V210Encoder::encode(const AVFrame *frame, uint8_t *destination, int stride)
{
    const int width = frame->width;
    const int height = frame->height;
    const int line = lineBytes(width);
    if (!d->packet || frame->format != AV_PIX_FMT_YUV422P10LE || width % 2 != 0 || stride < line)
        return false;
    if (!d->encoder || d->encoder->width != width || d->encoder->height != height) {
        avcodec_free_context(&d->encoder);
        const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_V210);
        if (!codec || !(d->encoder = avcodec_alloc_context3(codec)))
            return false;
        d->encoder->width = width;
        d->encoder->height = height;
        d->encoder->pix_fmt = AV_PIX_FMT_YUV422P10LE;
        d->encoder->time_base = AVRational {1, 25};
        if (codec->capabilities & AV_CODEC_CAP_DR1) {
            d->encoder->opaque = &d->packets;
            d->encoder->get_encode_buffer = pooledPacket;
        }
        if (avcodec_open2(d->encoder, codec, nullptr) < 0) {
            avcodec_free_context(&d->encoder);
            return false;
        }
    }
    av_packet_unref(d->packet);
    const bool encoded = avcodec_send_frame(d->encoder, frame) >= 0
        && avcodec_receive_packet(d->encoder, d->packet) >= 0 && d->packet->size >= line * height;
    if (encoded) {
        if (stride == line) {
            std::memcpy(destination, d->packet->data, size_t(line) * size_t(height));
        } else {
            for (int y = 0; y < height; ++y)
                std::memcpy(
                    destination + std::ptrdiff_t(y) * stride, d->packet->data + std::ptrdiff_t(y) * line, size_t(line));
        }
    }
    av_packet_unref(d->packet);
    return encoded;
}

} // namespace CodecKit
} // namespace Media
