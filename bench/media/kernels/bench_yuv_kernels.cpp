// Whole frames through the YUV kernels at 1080p and UHD, on one thread and in four bands, beside
// libswscale and libyuv doing the same conversion and a memory copy of the bytes written:
// UYVY to RGB24 as the display does it (UYVY to planar 4:4:4, then the equal-size RGB kernel),
// and planar 4:2:0 to 4:4:4. libswscale runs one SWS_POINT context per band; libyuv converts
// UYVY to ARGB, its nearest form of the display's RGB.
#include "KernelBench.h"

#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/Bands.h"

#include <QHash>

#include <libyuv.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <memory>

using KernelBench::LineWork;
using KernelBench::Size;
using Media::FrameSize;

namespace {

quint8 *bytesOf(QByteArray &bytes, qint64 offset)
{
    return reinterpret_cast<quint8 *>(bytes.data()) + offset;
}

// One libswscale context per band, keyed by the band's first line.
class SwscaleBands
{
public:
    SwscaleBands(const Size &size, int bands, AVPixelFormat from, AVPixelFormat to)
    {
        for (const Media::LineBand &band : Media::Bands::split(size.height, bands))
            m_contexts.insert(band.first,
                sws_getContext(
                    size.width, band.count, from, size.width, band.count, to, SWS_POINT, nullptr, nullptr, nullptr));
    }
    ~SwscaleBands()
    {
        for (SwsContext *context : qAsConst(m_contexts))
            sws_freeContext(context);
    }
    SwsContext *at(int first) const { return m_contexts.value(first); }

private:
    QHash<int, SwsContext *> m_contexts;
};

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

void registerUyvyDisplay()
{
    const QString name = QStringLiteral("uyvy_to_rgb24_display");
    KernelBench::registerOurs(name, [](const Size &size, const std::shared_ptr<void> &path) {
        auto f = std::make_shared<UyvyFrame>(size, 3);
        return LineWork([f, path](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const FrameSize band(f->width, count);
            Media::convert_uyvy_to_yuv444p(band, reinterpret_cast<const quint8 *>(f->uyvy.constData()) + 2 * at,
                2 * f->width, bytesOf(f->y, at), bytesOf(f->cb, at), bytesOf(f->cr, at));
            Media::scale_yuv444p_to_rgb(
                band, band, bytesOf(f->y, at), bytesOf(f->cb, at), bytesOf(f->cr, at), bytesOf(f->out, 3 * at));
        });
    });
    for (const auto &peer : {qMakePair(QStringLiteral("libswscale-rgb24"), AV_PIX_FMT_RGB24),
             qMakePair(QStringLiteral("libswscale-bgra"), AV_PIX_FMT_BGRA)}) {
        const AVPixelFormat to = peer.second;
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

} // namespace

int main(int argc, char **argv)
{
    registerUyvyDisplay();
    registerI420ToI444();
    return KernelBench::runAndReport(argc, argv);
}
