// Whole frames through the YUV kernels at 1080p and UHD, on one thread and in four bands, beside
// libswscale, libyuv and libavcodec doing the same conversion and a memory copy of the bytes
// written: UYVY to RGB24 as the display does it (one pass, checked against the two steps of
// UYVY to planar 4:4:4 and the equal-size RGB kernel), planar 4:2:0 to 4:4:4, "v210" to planar 4:4:4 beside
// libavcodec's decoder, and the nearest 4:4:4 scaler to half size (1080p to 960 × 540, UHD to 1080p) beside SWS_POINT
// and libyuv's I444Scale without filter. libswscale runs one context per band; libyuv converts UYVY to ARGB, its
// nearest form of the display's RGB; the decoder decodes the whole frame, with as many slice threads as bands.
#include "KernelBench.h"

#include "media/kernels/BandRecords.h"
#include "media/kernels/PlanarScalers.h"
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/Bands.h"

#include <QHash>

#include <libyuv.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <memory>

using KernelBench::LineWork;
using KernelBench::Size;
using Media::FrameSize;

namespace {

// The non-const data() detaches an array that is shared. Band tasks call this at the same time on
// one frame, which works because each array has a single owner and data() then just returns its
// pointer. Keeping a copy of a frame's array elsewhere would make the next call reallocate it and
// leave earlier pointers behind.
quint8 *bytesOf(QByteArray &bytes, qint64 offset)
{
    return reinterpret_cast<quint8 *>(bytes.data()) + offset;
}

// One libswscale context per band, keyed by the band's first line.
class SwscaleBands
{
public:
    // Each context treats its band as a whole picture of band.count lines; an equal cut of 1080
    // lines into four gives contexts of 270 lines with the keys 0, 270, 540 and 810. The split
    // must cut as runInBands does, since at() finds a context by the first line the band task
    // receives.
    SwscaleBands(const Size &size, int bands, AVPixelFormat from, AVPixelFormat to)
    {
        for (const Media::LineBand &band : Media::Bands::split(size.height, bands))
            m_contexts.insert(band.first,
                sws_getContext(
                    size.width, band.count, from, size.width, band.count, to, SWS_POINT, nullptr, nullptr, nullptr));
    }
    // The hash holds plain pointers that this object owns, so works share the object through a
    // shared_ptr and do not copy it.
    ~SwscaleBands()
    {
        for (SwsContext *context : qAsConst(m_contexts))
            sws_freeContext(context);
    }
    // A const lookup leaves the hash unchanged, so band tasks may do it concurrently. A line that
    // starts no band gives null.
    SwsContext *at(int first) const { return m_contexts.value(first); }

private:
    QHash<int, SwsContext *> m_contexts;
};

// Input and output of one UYVY conversion. The planes y, cb and cr serve only the two-step check
// of our own route. Members are initialised in the order of their declaration, so width and pixels
// must stay ahead of the arrays sized from them. At 1080p uyvy takes 4,147,200 bytes, and out
// takes 6,220,800 at three bytes per pixel.
struct UyvyFrame
{
    explicit UyvyFrame(const Size &size, int bytesPerPixel)
        : width(size.width)
        , pixels(qint64(size.width) * size.height)
        , uyvy(KernelBench::randomFrameBytes(2 * pixels, 5))
        , y(int(pixels), 0)
        , cb(int(pixels), 0)
        , cr(int(pixels), 0)
        , out(int(bytesPerPixel * pixels), 0)
    {
    }
    int width;
    qint64 pixels;
    QByteArray uyvy, y, cb, cr, out;
};

// Our display route, one pass from UYVY to RGB24; the set-up checks that it gives the bytes of
// the two steps it replaces (UYVY to planar 4:4:4, then the equal-size RGB kernel).
void registerUyvyDisplay()
{
    const QString name = QStringLiteral("uyvy_to_rgb24_display");
    KernelBench::registerOurs(name, [](const Size &size, const std::shared_ptr<void> &path) {
        auto f = std::make_shared<UyvyFrame>(size, 3);
        // Both descriptions cover the whole frame; the band kernel gets the first line and the
        // count beside them and finds its own place, so the pointers are not moved per band.
        Media::TransferPackedSrcParams in;
        in.size = FrameSize(size.width, size.height);
        in.bytesPerLine = 2 * size.width;
        in.fields[0] = reinterpret_cast<const quint8 *>(f->uyvy.constData());
        Media::TransferPackedDestParams out;
        out.size = in.size;
        out.bytesPerLine = 3 * size.width;
        out.data = bytesOf(f->out, 0);
        const FrameSize frame(size.width, size.height);
        QByteArray twoSteps(f->out.size(), 0);
        Media::convert_uyvy_to_yuv444p(
            frame, in.fields[0], in.bytesPerLine, bytesOf(f->y, 0), bytesOf(f->cb, 0), bytesOf(f->cr, 0));
        Media::scale_yuv444p_to_rgb(
            frame, frame, bytesOf(f->y, 0), bytesOf(f->cb, 0), bytesOf(f->cr, 0), bytesOf(twoSteps, 0));
        // The whole frame goes through as a single band. The check runs in the set-up, outside the
        // timing, and while the forced path is alive, so "ours-scalar" is compared on the scalar
        // path as well. A difference ends the process through qFatal before this benchmark is
        // timed.
        Media::convert_uyvy_to_rgb_band(0, size.height, in, out);
        if (f->out != twoSteps)
            qFatal("the one-pass display route gives other pixels than the two steps");
        // The descriptions hold bare pointers into the frame's arrays, so f is captured to keep
        // those alive, and path to keep the forcing in place, though neither is used in the body.
        return LineWork(
            [f, path, in, out](int first, int count) { Media::convert_uyvy_to_rgb_band(first, count, in, out); });
    });
    for (const auto &peer : {qMakePair(QStringLiteral("libswscale-rgb24"), AV_PIX_FMT_RGB24),
             qMakePair(QStringLiteral("libswscale-bgra"), AV_PIX_FMT_BGRA)}) {
        const AVPixelFormat to = peer.second;
        // This sizes the output buffer, the stride and the band offset alike: a 1080p line is 5760
        // bytes in RGB24 and 7680 in BGRA.
        const int bytesPerPixel = to == AV_PIX_FMT_RGB24 ? 3 : 4;
        KernelBench::registerConversion(name, peer.first, [to, bytesPerPixel](const Size &size, int bands) {
            auto f = std::make_shared<UyvyFrame>(size, bytesPerPixel);
            auto contexts = std::make_shared<SwscaleBands>(size, bands, AV_PIX_FMT_UYVY422, to);
            return LineWork([f, contexts, bytesPerPixel](int first, int count) {
                const qint64 at = qint64(first) * f->width;
                const quint8 *source[4] = {bytesOf(f->uyvy, 2 * at), nullptr, nullptr, nullptr};
                const int sourceStride[4] = {2 * f->width, 0, 0, 0};
                quint8 *destination[4] = {bytesOf(f->out, bytesPerPixel * at), nullptr, nullptr, nullptr};
                const int destinationStride[4] = {bytesPerPixel * f->width, 0, 0, 0};
                sws_scale(contexts->at(first), source, sourceStride, 0, count, destination, destinationStride);
            });
        });
    }
    KernelBench::registerConversion(name, "libyuv-UYVYToARGB", [](const Size &size, int) {
        auto f = std::make_shared<UyvyFrame>(size, 4);
        return LineWork([f](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            libyuv::UYVYToARGB(
                bytesOf(f->uyvy, 2 * at), 2 * f->width, bytesOf(f->out, 4 * at), 4 * f->width, f->width, count);
        });
    });
    KernelBench::registerCopyFloor(name, 3);
}

// The inputs are sy, scb and scr; the outputs y, cb and cr are all full size. Each input chroma
// plane has a quarter of the pixels, 960 x 540 = 518,400 bytes at 1080p.
struct I420Frame
{
    explicit I420Frame(const Size &size)
        : width(size.width)
        , pixels(qint64(size.width) * size.height)
        , sy(KernelBench::randomFrameBytes(pixels, 6))
        , scb(KernelBench::randomFrameBytes(pixels / 4, 7))
        , scr(KernelBench::randomFrameBytes(pixels / 4, 8))
        , y(int(pixels), 0)
        , cb(int(pixels), 0)
        , cr(int(pixels), 0)
    {
    }
    int width;
    qint64 pixels;
    QByteArray sy, scb, scr, y, cb, cr;
};

void registerI420ToI444()
{
    // Bands of 1080p and UHD in 4 start on even lines, so each band owns whole chroma lines.
    const QString name = QStringLiteral("yuv420p_to_yuv444p");
    KernelBench::registerOurs(name, [](const Size &size, const std::shared_ptr<void> &path) {
        auto f = std::make_shared<I420Frame>(size);
        return LineWork([f, path](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const qint64 chromaAt = qint64(first / 2) * (f->width / 2);
            Media::convert_yuv420p_to_yuv444p(FrameSize(f->width, count), bytesOf(f->sy, at), bytesOf(f->scb, chromaAt),
                bytesOf(f->scr, chromaAt), f->width, f->width / 2, f->width / 2, bytesOf(f->y, at), bytesOf(f->cb, at),
                bytesOf(f->cr, at), false);
        });
    });
    KernelBench::registerConversion(name, "libswscale", [](const Size &size, int bands) {
        auto f = std::make_shared<I420Frame>(size);
        auto contexts = std::make_shared<SwscaleBands>(size, bands, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P);
        return LineWork([f, contexts](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const qint64 chromaAt = qint64(first / 2) * (f->width / 2);
            const quint8 *source[4]
                = {bytesOf(f->sy, at), bytesOf(f->scb, chromaAt), bytesOf(f->scr, chromaAt), nullptr};
            const int sourceStride[4] = {f->width, f->width / 2, f->width / 2, 0};
            quint8 *destination[4] = {bytesOf(f->y, at), bytesOf(f->cb, at), bytesOf(f->cr, at), nullptr};
            const int destinationStride[4] = {f->width, f->width, f->width, 0};
            sws_scale(contexts->at(first), source, sourceStride, 0, count, destination, destinationStride);
        });
    });
    KernelBench::registerConversion(name, "libyuv-I420ToI444", [](const Size &size, int) {
        auto f = std::make_shared<I420Frame>(size);
        return LineWork([f](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const qint64 chromaAt = qint64(first / 2) * (f->width / 2);
            const int w = f->width;
            libyuv::I420ToI444(bytesOf(f->sy, at), w, bytesOf(f->scb, chromaAt), w / 2, bytesOf(f->scr, chromaAt),
                w / 2, bytesOf(f->y, at), w, bytesOf(f->cb, at), w, bytesOf(f->cr, at), w, w, count);
        });
    });
    KernelBench::registerCopyFloor(name, 3);
}

// A "v210" line packs 6 pixels into 16 bytes and is padded to a multiple of 128 bytes. Width 1920
// gives 5120, already a multiple; width 1280 gives 3413, which is rounded up to 3456. Multiplying
// before dividing keeps widths that are no multiple of 6 from losing their last pixels.
int v210LineBytes(int width)
{
    return (16 * width / 6 + 127) / 128 * 128;
}

// lineBytes has to be declared before v210, whose size is computed from it. The extra bytes after
// the last line are there because libavcodec's readers may read past the end of a packet. The
// output planes hold one byte per sample.
struct V210Frame
{
    explicit V210Frame(const Size &size)
        : width(size.width)
        , height(size.height)
        , lineBytes(v210LineBytes(size.width))
        , v210(KernelBench::randomFrameBytes(qint64(lineBytes) * size.height + AV_INPUT_BUFFER_PADDING_SIZE, 9))
        , y(size.width * size.height, 0)
        , cb(size.width * size.height, 0)
        , cr(size.width * size.height, 0)
    {
    }
    int width, height, lineBytes;
    QByteArray v210, y, cb, cr;
};

// libavcodec's "v210" decoder on one frame, reused for every iteration.
class V210Decoder
{
public:
    V210Decoder(const Size &size, int threads)
        : m_frame(size)
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_V210);
        m_context = avcodec_alloc_context3(codec);
        // The "v210" bytes carry no header, so the decoder has to be told the picture size before
        // it is opened.
        m_context->width = size.width;
        m_context->height = size.height;
        m_context->thread_count = threads;
        // Slice threads split the work within one picture. Frame threads would hold pictures back,
        // while decode() expects a picture for the packet it has just sent. Both thread settings
        // must precede avcodec_open2.
        m_context->thread_type = FF_THREAD_SLICE;
        avcodec_open2(m_context, codec, nullptr);
        m_packet = av_packet_alloc();
        m_decoded = av_frame_alloc();
        // The first frames fill the decoder's buffer pools; a stream keeps them.
        for (int i = 0; i < 3; ++i)
            decode();
    }
    ~V210Decoder()
    {
        av_frame_free(&m_decoded);
        // The packet has no buffer reference of its own, so freeing it leaves the input bytes
        // alone; they go with m_frame after this body has run.
        av_packet_free(&m_packet);
        avcodec_free_context(&m_context);
    }
    void decode()
    {
        m_packet->data = bytesOf(m_frame.v210, 0);
        // The packet covers the lines only and leaves out the padding behind them.
        m_packet->size = m_frame.lineBytes * m_frame.height;
        // One packet must give one picture at once. A request for more input is a negative result
        // too, and therefore also ends the process.
        if (avcodec_send_packet(m_context, m_packet) < 0 || avcodec_receive_frame(m_context, m_decoded) < 0)
            qFatal("libavcodec refused a \"v210\" frame");
        // Dropping the reference gives the picture's memory back to the decoder, which can reuse
        // it for the next call instead of allocating inside the timed loop.
        av_frame_unref(m_decoded);
    }

private:
    V210Frame m_frame;
    AVCodecContext *m_context = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_decoded = nullptr;
};

void registerV210Unpack()
{
    const QString name = QStringLiteral("v210_to_yuv444p");
    KernelBench::registerOurs(name, [](const Size &size, const std::shared_ptr<void> &path) {
        auto f = std::make_shared<V210Frame>(size);
        Media::TransferPackedSrcParams in;
        in.size = FrameSize(size.width, size.height);
        in.bytesPerLine = f->lineBytes;
        in.fields[0] = bytesOf(f->v210, 0);
        Media::TransferPlanarDestParams out;
        out.size = in.size;
        out.bytesPerLine = size.width;
        out.planes[0] = bytesOf(f->y, 0);
        out.planes[1] = bytesOf(f->cb, 0);
        out.planes[2] = bytesOf(f->cr, 0);
        return LineWork([f, path, in, out](int first, int count) {
            Media::convert_uyvy_10bit_to_yuv444p_band(first, count, in, out);
        });
    });
    KernelBench::registerConversion(name, "libavcodec-v210", [](const Size &size, int bands) {
        auto decoder = std::make_shared<V210Decoder>(size, bands);
        // The decoder takes the whole frame: the first band runs it, with its own threads.
        return LineWork([decoder](int first, int) {
            if (first == 0)
                decoder->decode();
        });
    });
    KernelBench::registerCopyFloor(name, 3);
}

// A planar 4:4:4 frame and its half-size destination.
struct HalfScaleFrame
{
    explicit HalfScaleFrame(const Size &size)
        : width(size.width)
        , height(size.height)
        , planes {KernelBench::randomFrameBytes(qint64(size.width) * size.height, 10),
              KernelBench::randomFrameBytes(qint64(size.width) * size.height, 11),
              KernelBench::randomFrameBytes(qint64(size.width) * size.height, 12)}
        , scaled {QByteArray(size.width * size.height / 4, 0), QByteArray(size.width * size.height / 4, 0),
              QByteArray(size.width * size.height / 4, 0)}
    {
    }
    int width, height;
    // Three source planes at full size; each plane of scaled has a quarter of their bytes, 518,400
    // at 1080p.
    QByteArray planes[3];
    QByteArray scaled[3];
};

void registerHalfScale()
{
    // The runner cuts the source's lines into bands (on even lines at these sizes); each band
    // makes the destination lines of half its source lines.
    const QString name = QStringLiteral("yuv444p_scale_to_half");
    KernelBench::registerOurs(name, [](const Size &size, const std::shared_ptr<void> &path) {
        auto f = std::make_shared<HalfScaleFrame>(size);
        Media::TransferPlanarSrcParams in;
        in.size = FrameSize(size.width, size.height);
        in.bytesPerLine = size.width;
        Media::TransferPlanarDestParams out;
        out.size = FrameSize(size.width / 2, size.height / 2);
        out.bytesPerLine = size.width / 2;
        for (int p = 0; p < 3; ++p) {
            in.planes[p] = bytesOf(f->planes[p], 0);
            out.planes[p] = bytesOf(f->scaled[p], 0);
        }
        return LineWork([f, path, in, out](int first, int count) {
            Media::scale_yuv444p_to_yuv444p_band(first / 2, count / 2, in, out);
        });
    });
    KernelBench::registerConversion(name, "libswscale-point", [](const Size &size, int bands) {
        auto f = std::make_shared<HalfScaleFrame>(size);
        // SwscaleBands makes contexts of equal input and output size, so this conversion keeps its
        // own, each turning band.count lines into half as many.
        auto contexts = std::make_shared<QHash<int, SwsContext *>>();
        for (const Media::LineBand &band : Media::Bands::split(size.height, bands))
            contexts->insert(band.first,
                sws_getContext(size.width, band.count, AV_PIX_FMT_YUV444P, size.width / 2, band.count / 2,
                    AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr));
        // A shared_ptr given a deleter runs it even though the pointer is null, so this one serves
        // purely as a clean-up hook. The work captures it, and copies of the work share it, so the
        // contexts are freed once, when the last copy goes. The deleter holds the hash itself and
        // can still walk it then.
        auto freeContexts = std::shared_ptr<void>(nullptr, [contexts](void *) {
            for (SwsContext *context : qAsConst(*contexts))
                sws_freeContext(context);
        });
        return LineWork([f, contexts, freeContexts](int first, int count) {
            SwsContext *context = contexts->value(first);
            if (!context)
                return;
            const quint8 *source[4] = {nullptr, nullptr, nullptr, nullptr};
            quint8 *destination[4] = {nullptr, nullptr, nullptr, nullptr};
            for (int p = 0; p < 3; ++p) {
                source[p] = bytesOf(f->planes[p], qint64(first) * f->width);
                destination[p] = bytesOf(f->scaled[p], qint64(first / 2) * (f->width / 2));
            }
            const int sourceStride[4] = {f->width, f->width, f->width, 0};
            const int destinationStride[4] = {f->width / 2, f->width / 2, f->width / 2, 0};
            sws_scale(context, source, sourceStride, 0, count, destination, destinationStride);
        });
    });
    KernelBench::registerConversion(name, "libyuv-I444Scale", [](const Size &size, int) {
        auto f = std::make_shared<HalfScaleFrame>(size);
        return LineWork([f](int first, int count) {
            const qint64 from = qint64(first) * f->width;
            const qint64 to = qint64(first / 2) * (f->width / 2);
            const int w = f->width;
            // Source and destination sizes are passed with each call, so no context is needed;
            // each band is scaled as a picture of its own, count lines into count / 2.
            libyuv::I444Scale(bytesOf(f->planes[0], from), w, bytesOf(f->planes[1], from), w,
                bytesOf(f->planes[2], from), w, w, count, bytesOf(f->scaled[0], to), w / 2, bytesOf(f->scaled[1], to),
                w / 2, bytesOf(f->scaled[2], to), w / 2, w / 2, count / 2, libyuv::kFilterNone);
        });
    });
    // Three planes with a quarter of the source's pixels make 3 / 4 = 0.75 bytes per source pixel,
    // or 1440 bytes for each 1080p source line.
    KernelBench::registerCopyFloor(name, 0.75);
}

} // namespace

// Registration only stores closures, so no frame is allocated here; a new conversion has to be
// registered before runAndReport to be run and to appear in the ratios.
int main(int argc, char **argv)
{
    registerUyvyDisplay();
    registerI420ToI444();
    registerV210Unpack();
    registerHalfScale();
    return KernelBench::runAndReport(argc, argv);
}
