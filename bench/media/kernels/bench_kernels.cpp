// Whole frames through the conversion kernels at 1080p and UHD, on one thread and in four
// bands, beside libswscale and libyuv doing the same conversion and a memory copy of the bytes
// written: RGB24 into "yuv444p" and "yuv444p" into UYVY. libswscale runs at its fastest for a
// same-size conversion (SWS_POINT), one context per band. libyuv has neither conversion in one
// call: it goes through ARGB (RAWToARGB, ARGBToI444) and splits the even chroma samples out
// (SplitUVPlane, I422ToUYVY), as a caller of libyuv would. "ours-scalar" is our scalar path.
#include "KernelBench.h"

#include "media/kernels/RgbToYuv444p.h"
#include "media/kernels/Yuv444pOutputs.h"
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

// One frame's buffers, shared by the band tasks of one benchmark.
struct Frame
{
    explicit Frame(const Size &size)
        : width(size.width)
        , pixels(qint64(size.width) * size.height)
    {
    }
    const quint8 *in(const QByteArray &bytes, qint64 offset) const
    {
        return reinterpret_cast<const quint8 *>(bytes.constData()) + offset;
    }
    quint8 *out(QByteArray &bytes, qint64 offset) const { return reinterpret_cast<quint8 *>(bytes.data()) + offset; }

    int width;
    qint64 pixels;
};

// One libswscale context per band (a context is not shared between threads), keyed by the
// band's first line.
class SwscaleBands
{
public:
    SwscaleBands(const Size &size, int bands, AVPixelFormat from, AVPixelFormat to)
    {
        for (const Media::LineBand &band : Media::Bands::split(size.height, bands)) {
            m_contexts.insert(band.first,
                sws_getContext(
                    size.width, band.count, from, size.width, band.count, to, SWS_POINT, nullptr, nullptr, nullptr));
        }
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

struct RgbFrame : Frame
{
    explicit RgbFrame(const Size &size)
        : Frame(size)
        , rgb(KernelBench::randomFrameBytes(3 * pixels, 1))
        , y(int(pixels), 0)
        , cb(int(pixels), 0)
        , cr(int(pixels), 0)
    {
    }
    QByteArray rgb, y, cb, cr;
};

LineWork oursRgbToYuv444p(const Size &size, const std::shared_ptr<void> &path)
{
    auto f = std::make_shared<RgbFrame>(size);
    return [f, path](int first, int count) {
        const qint64 at = qint64(first) * f->width;
        Media::convert_rgb_to_yuv444p(FrameSize(f->width, count), f->in(f->rgb, 3 * at), 3 * f->width, f->out(f->y, at),
            f->out(f->cb, at), f->out(f->cr, at));
    };
}

struct PlanarFrame : Frame
{
    explicit PlanarFrame(const Size &size)
        : Frame(size)
        , y(KernelBench::randomFrameBytes(pixels, 2))
        , cb(KernelBench::randomFrameBytes(pixels, 3))
        , cr(KernelBench::randomFrameBytes(pixels, 4))
        , uyvy(int(2 * pixels), 0)
    {
    }
    QByteArray y, cb, cr, uyvy;
};

LineWork oursYuv444pToUyvy(const Size &size, const std::shared_ptr<void> &path)
{
    auto f = std::make_shared<PlanarFrame>(size);
    return [f, path](int first, int count) {
        const qint64 at = qint64(first) * f->width;
        Media::convert_yuv444p_to_uyvy(
            FrameSize(f->width, count), f->in(f->y, at), f->in(f->cb, at), f->in(f->cr, at), f->out(f->uyvy, 2 * at));
    };
}

void registerRgbToYuv444p()
{
    const QString name = QStringLiteral("rgb24_to_yuv444p");
    KernelBench::registerOurs(name, oursRgbToYuv444p);
    KernelBench::registerConversion(name, "libswscale", [](const Size &size, int bands) {
        auto f = std::make_shared<RgbFrame>(size);
        auto contexts = std::make_shared<SwscaleBands>(size, bands, AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV444P);
        return LineWork([f, contexts](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const quint8 *source[4] = {f->in(f->rgb, 3 * at), nullptr, nullptr, nullptr};
            const int sourceStride[4] = {3 * f->width, 0, 0, 0};
            quint8 *destination[4] = {f->out(f->y, at), f->out(f->cb, at), f->out(f->cr, at), nullptr};
            const int destinationStride[4] = {f->width, f->width, f->width, 0};
            sws_scale(contexts->at(first), source, sourceStride, 0, count, destination, destinationStride);
        });
    });
    KernelBench::registerConversion(name, "libyuv", [](const Size &size, int) {
        auto f = std::make_shared<RgbFrame>(size);
        auto argb = std::make_shared<QByteArray>(int(4 * f->pixels), 0);
        return LineWork([f, argb](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const int w = f->width;
            libyuv::RAWToARGB(f->in(f->rgb, 3 * at), 3 * w, f->out(*argb, 4 * at), 4 * w, w, count);
            libyuv::ARGBToI444(
                f->in(*argb, 4 * at), 4 * w, f->out(f->y, at), w, f->out(f->cb, at), w, f->out(f->cr, at), w, w, count);
        });
    });
    KernelBench::registerCopyFloor(name, 3);
}

void registerYuv444pToUyvy()
{
    const QString name = QStringLiteral("yuv444p_to_uyvy");
    KernelBench::registerOurs(name, oursYuv444pToUyvy);
    KernelBench::registerConversion(name, "libswscale", [](const Size &size, int bands) {
        auto f = std::make_shared<PlanarFrame>(size);
        auto contexts = std::make_shared<SwscaleBands>(size, bands, AV_PIX_FMT_YUV444P, AV_PIX_FMT_UYVY422);
        return LineWork([f, contexts](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const quint8 *source[4] = {f->in(f->y, at), f->in(f->cb, at), f->in(f->cr, at), nullptr};
            const int sourceStride[4] = {f->width, f->width, f->width, 0};
            quint8 *destination[4] = {f->out(f->uyvy, 2 * at), nullptr, nullptr, nullptr};
            const int destinationStride[4] = {2 * f->width, 0, 0, 0};
            sws_scale(contexts->at(first), source, sourceStride, 0, count, destination, destinationStride);
        });
    });
    KernelBench::registerConversion(name, "libyuv", [](const Size &size, int) {
        auto f = std::make_shared<PlanarFrame>(size);
        // Even chroma samples (kept) and odd ones (dropped) of both planes, each in memory of its
        // own so that no band task detaches a shared array.
        auto halves = std::make_shared<QVector<QByteArray>>();
        for (int k = 0; k < 4; ++k)
            halves->append(QByteArray(int(f->pixels / 2), 0));
        return LineWork([f, halves](int first, int count) {
            const qint64 at = qint64(first) * f->width;
            const int w = f->width;
            QVector<QByteArray> &h = *halves;
            libyuv::SplitUVPlane(
                f->in(f->cb, at), w, f->out(h[0], at / 2), w / 2, f->out(h[1], at / 2), w / 2, w / 2, count);
            libyuv::SplitUVPlane(
                f->in(f->cr, at), w, f->out(h[2], at / 2), w / 2, f->out(h[3], at / 2), w / 2, w / 2, count);
            libyuv::I422ToUYVY(f->in(f->y, at), w, f->in(h[0], at / 2), w / 2, f->in(h[2], at / 2), w / 2,
                f->out(f->uyvy, 2 * at), 2 * w, w, count);
        });
    });
    KernelBench::registerCopyFloor(name, 2);
}

} // namespace

int main(int argc, char **argv)
{
    registerRgbToYuv444p();
    registerYuv444pToUyvy();
    return KernelBench::runAndReport(argc, argv);
}
