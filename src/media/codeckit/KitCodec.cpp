#include "media/codeckit/KitCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

constexpr int64_t MaxPixels = 8192 * 4352;

} // namespace

KitCodec::KitCodec(AVCodecID id, const CallbackRecord *callbacks, int threadCount,
    const std::function<void(AVCodecContext *)> &configure, AVDictionary **options)
{
    const AVCodec *codec = avcodec_find_decoder(id);
    if (!codec)
        return;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame)
        return;
    m_route.reset(new LogRoute(m_context, callbacks));
    // Also the messages of the copies made for frame threads (see LogRoute).
    m_context->opaque = m_context;
    m_context->thread_count = threadCount;
    m_context->max_pixels = MaxPixels;
    if (configure)
        configure(m_context);
    m_open = avcodec_open2(m_context, codec, options) == 0;
}

KitCodec::~KitCodec()
{
    avcodec_free_context(&m_context);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

bool KitCodec::receive(const std::function<void(AVFrame *)> &sink)
{
    for (;;) {
        const int result = avcodec_receive_frame(m_context, m_frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0)
            return false;
        sink(m_frame);
        av_frame_unref(m_frame);
    }
}

KitCodec::SendResult KitCodec::send(
    const uint8_t *data, int size, const std::function<void(AVFrame *)> &sink, int64_t stamp, bool key)
{
    if (!m_open)
        return Refused;
    AVPacket *packet = nullptr;
    if (data) {
        av_packet_unref(m_packet);
        if (size <= 0 || av_new_packet(m_packet, size) < 0)
            return Refused;
        std::memcpy(m_packet->data, data, size_t(size));
        m_packet->pts = stamp; // INT64_MIN is AV_NOPTS_VALUE
        if (key)
            m_packet->flags |= AV_PKT_FLAG_KEY;
        packet = m_packet;
    }
    bool failed = false;
    // A full decoder takes the unit once the frames it holds are out.
    int result = AVERROR(EAGAIN);
    for (int attempt = 0; attempt < 3 && result == AVERROR(EAGAIN); ++attempt) {
        result = avcodec_send_packet(m_context, packet);
        if (result == AVERROR(EAGAIN))
            failed |= !receive(sink);
    }
    failed |= result < 0 && result != AVERROR_EOF;
    failed |= !receive(sink);
    if (packet)
        av_packet_unref(m_packet);
    return failed ? Refused : Sent;
}

void KitCodec::reset()
{
    if (m_open)
        avcodec_flush_buffers(m_context);
}

AccessUnitCutter::AccessUnitCutter(AVCodecID id, AVCodecContext *context)
    : m_id(id)
    , m_context(context)
{
    m_parser = av_parser_init(id);
}

AccessUnitCutter::~AccessUnitCutter()
{
    av_parser_close(m_parser);
}

void AccessUnitCutter::feed(const uint8_t *data, size_t size, const UnitSink &unit)
{
    if (!data || size == 0)
        return;
    if (!m_parser) {
        unit(data, int(size));
        return;
    }
    // The parser may look a little past the bytes it is given.
    m_input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    std::memcpy(m_input.data(), data, size);
    std::memset(m_input.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    const uint8_t *at = m_input.data();
    int left = int(size);
    while (left > 0) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used
            = av_parser_parse2(m_parser, m_context, &out, &outSize, at, left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0)
            break;
        at += used;
        left -= used;
        if (outSize > 0)
            unit(out, outSize);
        else if (used == 0)
            break;
    }
}

void AccessUnitCutter::finish(const UnitSink &unit)
{
    if (!m_parser)
        return;
    uint8_t *out = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser, m_context, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0)
        unit(out, outSize);
    reset();
}

void AccessUnitCutter::reset()
{
    av_parser_close(m_parser);
    m_parser = av_parser_init(m_id);
}

} // namespace CodecKit
} // namespace Media
