#pragma once

// A libswscale context given slice threads, for a peer that should have the cores our kernels'
// bands have: its "threads" option splits the output lines among that many threads, which only
// sws_scale_frame uses (sws_scale runs one slice context). The frames wrap the caller's planes
// in buffers that free nothing, so that libswscale neither copies the source nor allocates the
// destination. Include it where libswscale and libavutil are linked.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>

namespace Bench {

class ThreadedSwscale
{
public:
    ThreadedSwscale(int srcWidth, int srcHeight, AVPixelFormat srcFormat, int dstWidth, int dstHeight,
        AVPixelFormat dstFormat, int flags, int threads)
        : m_context(sws_alloc_context())
        , m_src(av_frame_alloc())
        , m_dst(av_frame_alloc())
        , m_srcWidth(srcWidth)
        , m_srcHeight(srcHeight)
        , m_srcFormat(srcFormat)
        , m_dstWidth(dstWidth)
        , m_dstHeight(dstHeight)
        , m_dstFormat(dstFormat)
    {
        bool ok = m_context && m_src && m_dst;
        ok = ok && av_opt_set_int(m_context, "srcw", srcWidth, 0) >= 0
            && av_opt_set_int(m_context, "srch", srcHeight, 0) >= 0
            && av_opt_set_int(m_context, "src_format", srcFormat, 0) >= 0
            && av_opt_set_int(m_context, "dstw", dstWidth, 0) >= 0
            && av_opt_set_int(m_context, "dsth", dstHeight, 0) >= 0
            && av_opt_set_int(m_context, "dst_format", dstFormat, 0) >= 0
            && av_opt_set_int(m_context, "sws_flags", flags, 0) >= 0
            && av_opt_set_int(m_context, "threads", threads, 0) >= 0;
        m_ready = ok && sws_init_context(m_context, nullptr, nullptr) >= 0;
    }
    ~ThreadedSwscale()
    {
        av_frame_free(&m_src);
        av_frame_free(&m_dst);
        sws_freeContext(m_context);
    }
    ThreadedSwscale(const ThreadedSwscale &) = delete;
    ThreadedSwscale &operator=(const ThreadedSwscale &) = delete;

    bool ready() const { return m_ready; }

    // The whole picture; false when libswscale refused it.
    bool scale(const uint8_t *const planes[4], const int strides[4], uint8_t *const out[4], const int outStrides[4])
    {
        wrap(m_src, planes, strides, m_srcWidth, m_srcHeight, m_srcFormat);
        const bool ok = m_src->buf[0] && scale(m_src, out, outStrides);
        av_frame_unref(m_src);
        return ok;
    }

    // A counted frame (a decoder's) as it is.
    bool scale(const AVFrame *source, uint8_t *const out[4], const int outStrides[4])
    {
        if (!m_ready)
            return false;
        wrap(m_dst, out, outStrides, m_dstWidth, m_dstHeight, m_dstFormat);
        const bool ok = m_dst->buf[0] && sws_scale_frame(m_context, m_dst, source) >= 0;
        av_frame_unref(m_dst);
        return ok;
    }

private:
    static void keep(void *, uint8_t *) { }

    // A reference-counted frame over planes the caller owns: one buffer over the first plane
    // marks it counted, and nothing is freed when it goes.
    static void wrap(AVFrame *frame, const uint8_t *const planes[4], const int strides[4], int width, int height,
        AVPixelFormat format)
    {
        frame->width = width;
        frame->height = height;
        frame->format = format;
        for (int p = 0; p < 4; ++p) {
            frame->data[p] = const_cast<uint8_t *>(planes[p]);
            frame->linesize[p] = strides[p];
        }
        frame->buf[0] = av_buffer_create(const_cast<uint8_t *>(planes[0]), 1, keep, nullptr, 0);
    }

    SwsContext *m_context;
    AVFrame *m_src;
    AVFrame *m_dst;
    int m_srcWidth;
    int m_srcHeight;
    AVPixelFormat m_srcFormat;
    int m_dstWidth;
    int m_dstHeight;
    AVPixelFormat m_dstFormat;
    bool m_ready = false;
};

} // namespace Bench
