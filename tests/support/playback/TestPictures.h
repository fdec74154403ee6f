#pragma once

// Pictures for the display tests and benchmarks: planar 8-bit Y'CbCr drawn from a colour per
// pixel (Rec. 601, studio range), and libswscale's RGB of the same picture as the independent
// oracle. Users link libswscale.

#include "media/pictures/OwnedPicture.h"

#include <QImage>
#include <QSize>
#include <QtMath>

#include <functional>

extern "C" {
#include <libswscale/swscale.h>
}

namespace TestPictures {

// 75% colour bars, left to right.
inline QRgb barColour(int bar)
{
    static const QRgb bars[8] = {qRgb(191, 191, 191), qRgb(191, 191, 0), qRgb(0, 191, 191), qRgb(0, 191, 0),
        qRgb(191, 0, 191), qRgb(191, 0, 0), qRgb(0, 0, 191), qRgb(16, 16, 16)};
    return bars[qBound(0, bar, 7)];
}

inline int barAt(int x, int width)
{
    return qBound(0, x * 8 / qMax(1, width), 7);
}

// Studio-range Y'CbCr of an RGB colour.
inline void toYCbCr(QRgb colour, int &y, int &cb, int &cr)
{
    const double r = qRed(colour) / 255.0;
    const double g = qGreen(colour) / 255.0;
    const double b = qBlue(colour) / 255.0;
    y = qBound(0, qRound(16 + 65.481 * r + 128.553 * g + 24.966 * b), 255);
    cb = qBound(0, qRound(128 - 37.797 * r - 74.203 * g + 112.0 * b), 255);
    cr = qBound(0, qRound(128 + 112.0 * r - 93.786 * g - 18.214 * b), 255);
}

// A planar picture ("yuv422p" or "yuv444p") of the size, each pixel of the colour given; 4:2:2
// chroma comes from the left pixel of each pair.
inline Media::OwnedPicture drawn(const QSize &size, Media::FrameFormat::PixelPacking packing,
    const std::function<QRgb(int x, int y)> &colourAt,
    Media::FrameFormat::Dominance dominance = Media::FrameFormat::DominanceProgressive)
{
    Media::OwnedPicture owned(packing, dominance, Media::FrameFormat::PhysicalDominanceUndefined,
        Media::FrameGeometry::simple(size.width(), size.height()), Media::ColorTable());
    Media::Picture &picture = owned.picture();
    const int divisor = packing == Media::FrameFormat::PackingYUV422P ? 2 : 1;
    for (int line = 0; line < size.height(); ++line) {
        quint8 *y = picture.yPlane().line(line).quint8Ptr();
        quint8 *cb = picture.uPlane().line(line).quint8Ptr();
        quint8 *cr = picture.vPlane().line(line).quint8Ptr();
        for (int x = 0; x < size.width(); ++x) {
            int yy = 0;
            int u = 0;
            int v = 0;
            toYCbCr(colourAt(x, line), yy, u, v);
            y[x] = quint8(yy);
            if (x % divisor == 0) {
                cb[x / divisor] = quint8(u);
                cr[x / divisor] = quint8(v);
            }
        }
    }
    return owned;
}

inline Media::OwnedPicture bars(const QSize &size,
    Media::FrameFormat::PixelPacking packing = Media::FrameFormat::PackingYUV422P,
    Media::FrameFormat::Dominance dominance = Media::FrameFormat::DominanceProgressive)
{
    const int width = size.width();
    return drawn(
        size, packing, [width](int x, int) { return barColour(barAt(x, width)); }, dominance);
}

// libswscale's full-range RGB of a planar 8-bit picture, at its size or another.
inline QImage swscaleRgb(const Media::Picture &picture, QSize to = QSize())
{
    const QSize from(picture.displaySize().width(), picture.displaySize().height());
    if (!to.isValid())
        to = from;
    const AVPixelFormat format
        = picture.pixelPacking() == Media::FrameFormat::PackingYUV422P ? AV_PIX_FMT_YUV422P : AV_PIX_FMT_YUV444P;
    SwsContext *context = sws_getContext(from.width(), from.height(), format, to.width(), to.height(), AV_PIX_FMT_RGB24,
        SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!context)
        return QImage();
    QImage image(to, QImage::Format_RGB888);
    const uint8_t *source[4] = {picture.yPlane().mem().constQuint8Ptr(), picture.uPlane().mem().constQuint8Ptr(),
        picture.vPlane().mem().constQuint8Ptr(), nullptr};
    const int strides[4] = {picture.yPlane().fullBytesPerLine(), picture.uPlane().fullBytesPerLine(),
        picture.vPlane().fullBytesPerLine(), 0};
    uint8_t *destination[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int destinationStrides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(context, source, strides, 0, from.height(), destination, destinationStrides);
    sws_freeContext(context);
    return image;
}

// The largest difference of one colour channel.
inline int channelDifference(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

} // namespace TestPictures
