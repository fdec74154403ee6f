#include "media/kernels/ChromaUpsampling.h"

#include "media/kernels/KernelPath.h"
#include "media/kernels/SimdKernels.h"

namespace Media {

namespace {

using std::ptrdiff_t;

using Interpolation = std::ptrdiff_t (*)(const std::uint8_t *, std::ptrdiff_t, std::uint8_t *);

// The leading chunks of 32 interpolation steps on the vector path, each with its successor
// sample inside the line: chroma interpolated into two short lines, then interleaved with the
// luma. `unit` pixels per step. Returns the steps done.
int vectorSteps(const quint8 *y, const quint8 *cb, const quint8 *cr, int samples, int unit, quint8 *destination)
{
    const Simd::KernelTable *simd = Simd::activeTable();
    if (!simd)
        return 0;
    constexpr int Chunk = 32;
    const Interpolation interpolate = unit == 2 ? simd->interpolate422 : simd->interpolate411;
    const int pixels = unit * Chunk;
    quint8 blue[4 * Chunk], red[4 * Chunk];
    int k = 0;
    for (; k + Chunk < samples; k += Chunk) {
        // Every routine converts whole chunks; a routine that did less leaves the chunk to the
        // scalar rule, which writes the same bytes.
        if (interpolate(cb + k, Chunk, blue) != Chunk || interpolate(cr + k, Chunk, red) != Chunk
            || simd->yuv444pToYuv444(y + unit * k, blue, red, pixels, destination + 3 * unit * k) != pixels)
            break;
    }
    return k;
}

inline void put(quint8 *destination, int x, int width, int y, int cb, int cr)
{
    if (x >= width)
        return;
    destination[3 * x] = quint8(y);
    destination[3 * x + 1] = quint8(cb);
    destination[3 * x + 2] = quint8(cr);
}

// A source line of a plane with `samples` bytes per line.
using LineCopy = void (*)(int, const quint8 *, const quint8 *, const quint8 *, quint8 *);

void frame(const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr,
    quint8 *destination, int chromaDivisor, bool halfHeightChroma, LineCopy copy)
{
    const int width = size.width();
    if (width <= 0 || size.height() <= 0 || lineShift < 0 || lineShift > 30)
        return;
    const int chromaBytes = width / chromaDivisor;
    for (int i = 0; i < (size.height() >> lineShift); ++i) {
        const int line = i << lineShift;
        const int chromaLine = halfHeightChroma ? line / 2 : line;
        copy(width, y + ptrdiff_t(line) * width, cb + ptrdiff_t(chromaLine) * chromaBytes,
            cr + ptrdiff_t(chromaLine) * chromaBytes, destination + ptrdiff_t(i) * 3 * width);
    }
}

} // namespace

void copy_line_422p_to_444(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    if (width <= 0)
        return;
    const int samples = width / 2;
    int k = vectorSteps(y, cb, cr, samples, 2, destination);
    for (; 2 * k < width - 2 && k + 1 < samples; ++k) {
        put(destination, 2 * k, width, y[2 * k], cb[k], cr[k]);
        put(destination, 2 * k + 1, width, y[2 * k + 1], (cb[k] >> 1) + (cb[k + 1] >> 1),
            (cr[k] >> 1) + (cr[k + 1] >> 1));
    }
    // The final pair repeats its chroma, as does an odd last pixel; a line too narrow to hold a
    // chroma sample gets neutral chroma.
    const int lastCb = samples > 0 ? cb[qMin(k, samples - 1)] : 128;
    const int lastCr = samples > 0 ? cr[qMin(k, samples - 1)] : 128;
    for (int x = 2 * k; x < width; ++x)
        put(destination, x, width, y[x], lastCb, lastCr);
}

void copy_line_411p_to_444(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    if (width <= 0)
        return;
    const int samples = width / 4;
    int g = vectorSteps(y, cb, cr, samples, 4, destination);
    for (; 4 * g < width - 4 && g + 1 < samples; ++g) {
        const quint8 *c[2] = {cb, cr};
        int out[4][2];
        for (int p = 0; p < 2; ++p) {
            const int c0 = c[p][g], c1 = c[p][g + 1];
            out[0][p] = c0;
            out[1][p] = (c0 >> 2) + (c1 >> 2) + (c0 >> 1);
            out[2][p] = (c0 >> 1) + (c1 >> 1);
            out[3][p] = (c0 >> 2) + (c1 >> 2) + (c1 >> 1);
        }
        for (int m = 0; m < 4; ++m)
            put(destination, 4 * g + m, width, y[4 * g + m], out[m][0], out[m][1]);
    }
    // The final group (and any pixels past the last whole group) take the last sample, or
    // neutral chroma on a line too narrow to hold one.
    const int lastCb = samples > 0 ? cb[qMin(g, samples - 1)] : 128;
    const int lastCr = samples > 0 ? cr[qMin(g, samples - 1)] : 128;
    for (int x = 4 * g; x < width; ++x)
        put(destination, x, width, y[x], lastCb, lastCr);
}

void copy_line_420p_to_444(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const int samples = width / 2;
    for (int x = 0; x < width; ++x) {
        const int k = qMin(x / 2, samples - 1);
        put(destination, x, width, y[x], samples > 0 ? cb[k] : 128, samples > 0 ? cr[k] : 128);
    }
}

void scale_yuv422p_to_yuv444(
    const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    frame(size, lineShift, y, cb, cr, destination, 2, false, copy_line_422p_to_444);
}

void scale_yuv411p_to_yuv444(
    const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    frame(size, lineShift, y, cb, cr, destination, 4, false, copy_line_411p_to_444);
}

void scale_yuv420p_to_yuv444(
    const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    frame(size, lineShift, y, cb, cr, destination, 2, true, copy_line_420p_to_444);
}

} // namespace Media
