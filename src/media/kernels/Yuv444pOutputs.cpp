/*
 * Converts 8-bit planar or interleaved pictures into packed 4:2:2, planar 4:2:2, interleaved
 * 4:4:4, 10-bit planar and 16-bit planar RGB. Each kernel first offers its run to the active SIMD
 * table, which returns how many units it converted; the scalar loop resumes at that index and
 * finishes the run, or does all of it when there is no table. Most conversions treat the picture
 * as one unbroken run of pixels, so the planes must have no line padding; only
 * convert_yuv444p_to_yuv444p10 takes source strides. Chroma is reduced by taking the even pixel's
 * sample, without averaging.
 */
#include "media/kernels/Yuv444pOutputs.h"

#include "media/kernels/KernelPath.h"
#include "media/kernels/SimdKernels.h"
#include "media/pictures/ColorMatrix.h"

#include <cstring>

namespace Media {

namespace {

using std::ptrdiff_t;

// The pixels of the picture as one run; 0 for an empty or null size.
ptrdiff_t runPixels(const FrameSize &size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    // The width is widened before the multiplication, so a large picture does not overflow int.
    return ptrdiff_t(size.width()) * size.height();
}

void packedPairs(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination,
    Simd::PairOrder order)
{
    const ptrdiff_t pairs = runPixels(size) / 2;
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->yuv444pToPacked422(y, cb, cr, pairs, destination, order);
    for (; k < pairs; ++k) {
        const ptrdiff_t i = 2 * k;
        // Positions of the two lumas and the two chroma samples in the output's byte order.
        const quint8 samples[4] = {y[i], cb[i], y[i + 1], cr[i]};
        // The rows are indexed by the PairOrder value, so they must follow the enum's order. For
        // OrderUyvy the samples Y0, Cb, Y1, Cr go to bytes 1, 0, 3, 2, which reads Cb Y0 Cr Y1.
        static const int places[3][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {0, 3, 2, 1}};
        quint8 *out = destination + 4 * k;
        for (int s = 0; s < 4; ++s)
            out[places[order][s]] = samples[s];
    }
}

// Unlike packedPairs, reads chroma that is already halved: index k for both chroma planes, 2k and
// 2k + 1 for luma.
void planar422Pairs(const quint8 *y, const quint8 *cb, const quint8 *cr, ptrdiff_t pairs, quint8 *destination)
{
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->yuv422pToYuyv(y, cb, cr, pairs, destination);
    for (; k < pairs; ++k) {
        quint8 *out = destination + 4 * k;
        out[0] = y[2 * k];
        out[1] = cb[k];
        out[2] = y[2 * k + 1];
        out[3] = cr[k];
    }
}

void decimateChroma(const quint8 *y, const quint8 *cb, const quint8 *cr, ptrdiff_t pairs, quint8 *destinationY,
    quint8 *destinationCb, quint8 *destinationCr)
{
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->yuv444pToYuv422p(y, cb, cr, pairs, destinationY, destinationCb, destinationCr);
    for (; k < pairs; ++k) {
        destinationY[2 * k] = y[2 * k];
        destinationY[2 * k + 1] = y[2 * k + 1];
        destinationCb[k] = cb[2 * k];
        destinationCr[k] = cr[2 * k];
    }
}

// Widens one line to low-byte-first words of four times the sample: 255 becomes 1020, stored as
// 0xFC 0x03. The destination needs 2 × samples bytes.
void widenLine(const quint8 *source, ptrdiff_t samples, quint8 *destination)
{
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->widenTo10Bit(source, samples, destination);
    for (; i < samples; ++i) {
        const int word = source[i] << 2;
        destination[2 * i] = quint8(word);
        destination[2 * i + 1] = quint8(word >> 8);
    }
}

// Drops the 10 fraction bits, limits the result to 0 … 255 and puts it in the high byte, leaving
// the low byte 0. A negative sum gives 0, and 278 gives 0xFF00.
quint16 clampedHighByte(int sum)
{
    const int value = sum >> 10;
    return quint16(qBound(0, value, 255) << 8);
}

} // namespace

void convert_yuv444p_to_yuyv(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    packedPairs(size, y, cb, cr, destination, Simd::OrderYuyv);
}

// Gives the same bytes as convert_yuv444p_to_yuyv.
void convert_yuv444p_to_yuv422(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    packedPairs(size, y, cb, cr, destination, Simd::OrderYuyv);
}

void convert_yuv444p_to_uyvy(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    packedPairs(size, y, cb, cr, destination, Simd::OrderUyvy);
}

void convert_yuv444p_to_yvyu(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    packedPairs(size, y, cb, cr, destination, Simd::OrderYvyu);
}

void convert_yuv422p_to_yuyv(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const ptrdiff_t pixels = runPixels(size);
    // With an even width the chroma lines hold exactly width / 2 samples, so luma and chroma stay
    // in step across line ends and one run covers the picture.
    if (size.width() % 2 == 0) {
        planar422Pairs(y, cb, cr, pixels / 2, destination);
        return;
    }
    const ptrdiff_t width = size.width();
    const ptrdiff_t chromaWidth = width / 2;
    // An odd width must go line by line, as the chroma lines are rounded down. At width 5 each
    // line converts 2 pairs into 8 of its 10 bytes and leaves the last pixel's 2 bytes unwritten.
    // The test on pixels keeps a negative odd width from producing negative offsets.
    for (int line = 0; pixels > 0 && line < size.height(); ++line) {
        planar422Pairs(y + line * width, cb + line * chromaWidth, cr + line * chromaWidth, chromaWidth,
            destination + 2 * line * width);
    }
}

void convert_yuv444_to_yuyv(const FrameSize &size, const quint8 *source, quint8 *destination)
{
    const ptrdiff_t pairs = runPixels(size) / 2;
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->yuv444ToYuyv(source, pairs, destination);
    for (; k < pairs; ++k) {
        // Six source bytes hold two Y Cb Cr pixels. The second pixel gives only its luma, s[3];
        // its chroma in s[4] and s[5] is dropped.
        const quint8 *s = source + 6 * k;
        quint8 *out = destination + 4 * k;
        out[0] = s[0];
        out[1] = s[1];
        out[2] = s[3];
        out[3] = s[2];
    }
}

void convert_rgb_to_yuyv(const FrameSize &size, const quint8 *source, quint8 *destination)
{
    const ptrdiff_t pairs = runPixels(size) / 2;
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->rgbToYuyv(source, pairs, destination);
    for (; k < pairs; ++k) {
        // Both chroma samples come from the even pixel, and the odd one contributes luma alone.
        const quint8 *even = source + 6 * k;
        const quint8 *odd = even + 3;
        quint8 *out = destination + 4 * k;
        out[0] = quint8(studioLuma(even[0], even[1], even[2]));
        out[1] = quint8(studioBlueDifference(even[0], even[1], even[2]));
        out[2] = quint8(studioLuma(odd[0], odd[1], odd[2]));
        out[3] = quint8(studioRedDifference(even[0], even[1], even[2]));
    }
}

void convert_yuv444p_to_yuv444(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const ptrdiff_t pixels = runPixels(size);
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->yuv444pToYuv444(y, cb, cr, pixels, destination);
    for (; i < pixels; ++i) {
        destination[3 * i] = y[i];
        destination[3 * i + 1] = cb[i];
        destination[3 * i + 2] = cr[i];
    }
}

void convert_yuv444p_to_yuv422p(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    const ptrdiff_t pixels = runPixels(size);
    if (size.width() % 2 == 0) {
        decimateChroma(y, cb, cr, pixels / 2, destinationY, destinationCb, destinationCr);
        return;
    }
    const ptrdiff_t width = size.width();
    const ptrdiff_t chromaWidth = width / 2;
    for (int line = 0; pixels > 0 && line < size.height(); ++line) {
        const ptrdiff_t from = line * width;
        decimateChroma(y + from, cb + from, cr + from, chromaWidth, destinationY + from,
            destinationCb + line * chromaWidth, destinationCr + line * chromaWidth);
        // decimateChroma handles whole pairs only, so the last luma of an odd line is copied here;
        // its chroma has no place in the rounded-down planes.
        destinationY[from + width - 1] = y[from + width - 1];
    }
}

void convert_yuv444p_to_yuv444p10(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    int yStride, int cbStride, int crStride, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr,
    bool swap)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return;
    const quint8 *sources[3] = {y, cb, cr};
    const ptrdiff_t strides[3] = {yStride, cbStride, crStride};
    quint8 *destinations[3] = {destinationY, destinationCb, destinationCr};
    const int partner = swap ? 1 : 0;
    for (int plane = 0; plane < 3; ++plane) {
        for (int line = 0; line < height; ++line) {
            int sourceLine = line ^ partner;
            if (sourceLine >= height)
                sourceLine = line;
            widenLine(
                sources[plane] + sourceLine * strides[plane], width, destinations[plane] + 2 * ptrdiff_t(line) * width);
        }
    }
}

void convert_yuv444p_to_rgb16p(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *red,
    quint8 *green, quint8 *blue)
{
    const ptrdiff_t pixels = runPixels(size);
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->yuv444pToRgb16p(y, cb, cr, pixels, red, green, blue);
    for (; i < pixels; ++i) {
        // The constants fold in the offsets of 16 for luma and 128 for chroma, scaled by 1024. Y
        // 16 with both chromas 128 makes all three sums exactly 0; Y 235 gives 261048, which
        // shifts to 254 and is stored as 0xFE00.
        const int luma = 1192 * y[i];
        const quint16 r = clampedHighByte(luma + 1634 * cr[i] - 228224);
        const quint16 g = clampedHighByte(luma - 832 * cr[i] - 400 * cb[i] + 138624);
        const quint16 b = clampedHighByte(luma + 2066 * cb[i] - 283520);
        // memcpy stores the word in the machine's byte order and does not need the plane to be
        // aligned for 16-bit access.
        memcpy(red + 2 * i, &r, 2);
        memcpy(green + 2 * i, &g, 2);
        memcpy(blue + 2 * i, &b, 2);
    }
}

} // namespace Media
