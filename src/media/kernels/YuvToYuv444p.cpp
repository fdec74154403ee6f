#include "media/kernels/YuvToYuv444p.h"

#include "media/kernels/KernelArithmetic.h"

#include "media/kernels/BandRecords.h"
#include "media/kernels/KernelPath.h"
#include "media/kernels/SimdKernels.h"
#include "media/pictures/Bands.h"

#include <algorithm>
#include <cstring>

namespace Media {

namespace {

using std::ptrdiff_t;

constexpr quint8 NeutralChroma = 128;

inline int word(const quint8 *p)
{
    return p[0] | (p[1] << 8);
}

// The offsets of Y0, Cb, Y1, Cr in a packed 8-bit 4:2:2 pair's 4 bytes, and the vector
// routines' name for the order.
struct PairLayout
{
    int y0, b, y1, r;
    int order;
};
constexpr PairLayout Yuyv {0, 1, 2, 3, Simd::OrderYuyv};
constexpr PairLayout Uyvy {1, 0, 3, 2, Simd::OrderUyvy};

// The pairs of a packed 8-bit 4:2:2 line, and the half pair an odd count ends in.
void packedPairs(ptrdiff_t count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr, const PairLayout &l)
{
    const ptrdiff_t pairs = count / 2;
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->packed422ToYuv444p(source, pairs, l.order, y, cb, cr);
    for (; k < pairs; ++k) {
        const quint8 *unit = source + 4 * k;
        y[2 * k] = unit[l.y0];
        y[2 * k + 1] = unit[l.y1];
        cb[2 * k] = cb[2 * k + 1] = unit[l.b];
        cr[2 * k] = cr[2 * k + 1] = unit[l.r];
    }
    // An odd count ends in half a pair, its Y and Cb: the Cr is the pair's before it (neutral
    // without one), as the packed RGB converters take it.
    if (count % 2 != 0) {
        const quint8 *half = source + 4 * pairs;
        y[2 * pairs] = half[l.y0];
        cb[2 * pairs] = half[l.b];
        cr[2 * pairs] = pairs > 0 ? source[4 * (pairs - 1) + l.r] : 128;
    }
}

void packedPicture(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr, const PairLayout &l)
{
    const int width = size.width();
    if (width <= 0 || size.height() <= 0)
        return;
    Bands::run(size.height(), Bands::countForWidth(width, 2), [&](int first, int count) {
        for (int line = first; line < first + count; ++line) {
            const ptrdiff_t to = ptrdiff_t(line) * width;
            packedPairs(width, source + ptrdiff_t(line) * stride, y + to, cb + to, cr + to, l);
        }
    });
}

// The source line for output line i: its partner with swap, its own line when the partner lies
// past the last line.
inline int chosenLine(int line, int height, bool swap)
{
    const int partner = swap ? (line ^ 1) : line;
    return partner < height ? partner : line;
}

// A full-width chroma line from n samples repeated (2 or 4 pixels each); pixels past the
// covered ones repeat the last sample, or are neutral when there is none.
template<typename Sample>
void repeatChroma(const quint8 *source, int n, int factor, int width, quint8 *out, Sample sample)
{
    int x = 0;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < factor; ++i)
            out[x++] = sample(source, k);
    const quint8 fill = n > 0 ? out[x - 1] : NeutralChroma;
    for (; x < width; ++x)
        out[x] = fill;
}

// 8-bit 4:2:2 chroma, interpolated between neighbours; the last pair repeats its sample.
void interpolate422(const quint8 *c, int n, int width, quint8 *out)
{
    int k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable(); simd && n > 1)
        k = int(simd->interpolate422(c, n - 1, out));
    int x = 2 * k;
    for (; k + 1 < n; ++k) {
        out[x++] = c[k];
        out[x++] = quint8((c[k] >> 1) + (c[k + 1] >> 1));
    }
    if (n > 0) {
        out[x++] = c[n - 1];
        out[x++] = c[n - 1];
    }
    const quint8 fill = n > 0 ? c[n - 1] : NeutralChroma;
    for (; x < width; ++x)
        out[x] = fill;
}

// 8-bit 4:1:1 chroma, three steps between neighbours; the last group repeats its sample.
void interpolate411(const quint8 *c, int n, int width, quint8 *out)
{
    int k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable(); simd && n > 1)
        k = int(simd->interpolate411(c, n - 1, out));
    int x = 4 * k;
    for (; k + 1 < n; ++k) {
        const int a = c[k];
        const int b = c[k + 1];
        out[x++] = quint8(a);
        out[x++] = quint8((a >> 1) + (a >> 2) + (b >> 2));
        out[x++] = quint8((a >> 1) + (b >> 1));
        out[x++] = quint8((b >> 1) + (b >> 2) + (a >> 2));
    }
    const quint8 fill = n > 0 ? c[n - 1] : NeutralChroma;
    for (; x < width; ++x)
        out[x] = fill;
}

inline quint8 top8Of10(const quint8 *line, int k)
{
    return quint8(word(line + 2 * k) >> 2);
}

struct PlanarSource
{
    const quint8 *planes[3];
    int strides[3];
};

// Luma lines of the 8-bit planar forms, copied whole from the chosen line.
void copyLuma(const FrameSize &size, const PlanarSource &source, quint8 *y, bool swap, int first, int count)
{
    const int width = size.width();
    for (int line = first; line < first + count; ++line) {
        const int from = chosenLine(line, size.height(), swap);
        std::memcpy(y + ptrdiff_t(line) * width, source.planes[0] + ptrdiff_t(from) * source.strides[0], size_t(width));
    }
}

// Every plane and line of the band through lineOp(plane, source line, destination line) on the
// chosen lines.
template<typename LineOp>
void eachChromaLine(const FrameSize &size, const PlanarSource &source, quint8 *cb, quint8 *cr, bool swap, int first,
    int count, LineOp op)
{
    const int width = size.width();
    quint8 *planes[2] = {cb, cr};
    for (int p = 0; p < 2; ++p) {
        for (int line = first; line < first + count; ++line) {
            const int from = chosenLine(line, size.height(), swap);
            op(source.planes[p + 1] + ptrdiff_t(from) * source.strides[p + 1], planes[p] + ptrdiff_t(line) * width);
        }
    }
}

inline bool isEmpty(const FrameSize &size)
{
    return size.width() <= 0 || size.height() <= 0;
}

// The planar forms write each output line from source lines alone, so bands of lines run apart
// on the pool, as the packed forms do.
void inBands(const FrameSize &size, const Bands::LineTask &task)
{
    Bands::run(size.height(), Bands::countForWidth(size.width(), 2), task);
}

// Each of n chroma samples twice, then the last (or neutral chroma) to the width.
void doubleChroma(const quint8 *c, int n, int width, quint8 *out)
{
    for (int k = 0; k < n; ++k) {
        out[2 * k] = c[k];
        out[2 * k + 1] = c[k];
    }
    const quint8 fill = n > 0 ? c[n - 1] : NeutralChroma;
    for (int x = 2 * n; x < width; ++x)
        out[x] = fill;
}

} // namespace

void convert_yuyv_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    packedPicture(size, source, stride, y, cb, cr, Yuyv);
}

void convert_uyvy_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    packedPicture(size, source, stride, y, cb, cr, Uyvy);
}

void convert_yuyv_to_yuv444p(const FrameSize &size, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (isEmpty(size))
        return;
    packedPairs(ptrdiff_t(size.width()) * size.height(), source, y, cb, cr, Yuyv);
}

void convert_yuyv_to_yuv444p_line_ex(int count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (count > 0)
        packedPairs(count, source, y, cb, cr, Yuyv);
}

void convert_uyvy_to_yuv444p_line_ex(int count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (count > 0)
        packedPairs(count, source, y, cb, cr, Uyvy);
}

void convert_matrox_yuyv_10bit_to_yuv444p_line_ex(int count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    for (int p = 0; p < count; p += 16, source += 40) {
        const int pixels = qMin(16, count - p);
        for (int j = 0; 2 * j < pixels; ++j) {
            const quint8 *unit = source + 4 * j;
            const int x = p + 2 * j;
            y[x] = unit[0];
            cb[x] = unit[1];
            cr[x] = unit[3];
            if (2 * j + 1 < pixels) {
                y[x + 1] = unit[2];
                cb[x + 1] = unit[1];
                cr[x + 1] = unit[3];
            }
        }
    }
}

void convert_uyvy_10bit_to_yuv444p_band(
    int firstLine, int lineCount, const TransferPackedSrcParams &source, const TransferPlanarDestParams &destination)
{
    const int width = source.size.width();
    // Nothing past the line's bytes per line is read: a last block cut short by a line that
    // holds just the pixels' bytes reads only what is there.
    const ptrdiff_t lineBytes = qMin<ptrdiff_t>(KernelArithmetic::v210BlockBytes(width), source.bytesPerLine);
    const Simd::KernelTable *simd = Simd::activeTable();
    for (int line = firstLine; line < firstLine + lineCount; ++line) {
        const quint8 *in = source.fields[0] + ptrdiff_t(line) * source.bytesPerLine;
        const ptrdiff_t to = ptrdiff_t(line) * destination.bytesPerLine;
        quint8 *planes[3] = {destination.planes[0] + to, destination.planes[1] + to, destination.planes[2] + to};
        // The vector path reads whole blocks of the width only, which lie inside the line.
        const int converted = simd && lineBytes >= 16 * (width / 6)
            ? int(simd->v210ToYuv444p(in, width, planes[0], planes[1], planes[2]))
            : 0;
        for (int p = converted; p < width; p += 6) {
            quint32 w[4];
            KernelArithmetic::readV210Block(in, lineBytes, p / 6, w);
            auto s = [&](int wordIndex, int slot) { return quint8((w[wordIndex] >> (10 * slot + 2)) & 0xFF); };
            // Y, Cb, Cr of the six pixels of a block.
            const quint8 luma[6] = {s(0, 1), s(1, 0), s(1, 2), s(2, 1), s(3, 0), s(3, 2)};
            const quint8 blue[3] = {s(0, 0), s(1, 1), s(2, 2)};
            const quint8 red[3] = {s(0, 2), s(2, 0), s(3, 1)};
            const int pixels = qMin(6, width - p);
            for (int i = 0; i < pixels; ++i) {
                planes[0][p + i] = luma[i];
                planes[1][p + i] = blue[i / 2];
                planes[2][p + i] = red[i / 2];
            }
        }
    }
}

void convert_uyvy_10bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    if (isEmpty(size))
        return;
    TransferPackedSrcParams in;
    in.size = size;
    in.bytesPerLine = stride;
    in.fields[0] = source;
    TransferPlanarDestParams out;
    out.size = size;
    out.bytesPerLine = size.width();
    out.planes[0] = y;
    out.planes[1] = cb;
    out.planes[2] = cr;
    Bands::run(size.height(), Bands::countForWidth(size.width(), 4),
        [&](int first, int count) { convert_uyvy_10bit_to_yuv444p_band(first, count, in, out); });
}

void convert_yuv_12bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    // The high byte of each word: Y0, Cb, Y1, Cr at bytes 1, 3, 5, 7 of a pair's 8 bytes.
    const int width = size.width();
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const quint8 *in = source + ptrdiff_t(line) * stride;
        const ptrdiff_t to = ptrdiff_t(line) * width;
        for (int k = 0; k < width / 2; ++k) {
            const quint8 *unit = in + 8 * k;
            y[to + 2 * k] = unit[1];
            y[to + 2 * k + 1] = unit[5];
            cb[to + 2 * k] = cb[to + 2 * k + 1] = unit[3];
            cr[to + 2 * k] = cr[to + 2 * k + 1] = unit[7];
        }
    }
}

void convert_yuv444_12bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    const int width = size.width();
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const quint8 *in = source + ptrdiff_t(line) * stride;
        const ptrdiff_t to = ptrdiff_t(line) * width;
        for (int x = 0; x < width; ++x) {
            y[to + x] = in[6 * x + 1];
            cb[to + x] = in[6 * x + 3];
            cr[to + x] = in[6 * x + 5];
        }
    }
}

void convert_yuv422p_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap)
{
    if (isEmpty(size))
        return;
    const PlanarSource source {{sourceY, sourceCb, sourceCr}, {yStride, cbStride, crStride}};
    const int width = size.width();
    inBands(size, [&](int first, int count) {
        copyLuma(size, source, y, swap, first, count);
        eachChromaLine(size, source, cb, cr, swap, first, count,
            [width](const quint8 *in, quint8 *out) { interpolate422(in, width / 2, width, out); });
    });
}

void convert_yuv411p_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap)
{
    if (isEmpty(size))
        return;
    const PlanarSource source {{sourceY, sourceCb, sourceCr}, {yStride, cbStride, crStride}};
    const int width = size.width();
    inBands(size, [&](int first, int count) {
        copyLuma(size, source, y, swap, first, count);
        eachChromaLine(size, source, cb, cr, swap, first, count,
            [width](const quint8 *in, quint8 *out) { interpolate411(in, width / 4, width, out); });
    });
}

void convert_yuv420p_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap)
{
    if (isEmpty(size))
        return;
    const PlanarSource source {{sourceY, sourceCb, sourceCr}, {yStride, cbStride, crStride}};
    const int width = size.width();
    const int height = size.height();
    const int chromaLines = height / 2;
    quint8 *planes[2] = {cb, cr};
    inBands(size, [&](int first, int count) {
        copyLuma(size, source, y, swap, first, count);
        for (int p = 0; p < 2; ++p) {
            for (int line = first; line < first + count; ++line) {
                quint8 *out = planes[p] + ptrdiff_t(line) * width;
                // The last line of an odd height has no chroma line of its own: it repeats the
                // one above, read from the source, as that line may be another band's.
                const int chromaLine = std::min(line / 2, chromaLines - 1);
                const quint8 *in
                    = chromaLines > 0 ? source.planes[p + 1] + ptrdiff_t(chromaLine) * source.strides[p + 1] : nullptr;
                doubleChroma(in, in ? width / 2 : 0, width, out);
            }
        }
    });
}

void convert_yuv422p10_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap)
{
    if (isEmpty(size))
        return;
    const int width = size.width();
    const int height = size.height();
    const PlanarSource source {{sourceY, sourceCb, sourceCr}, {yStride, cbStride, crStride}};
    inBands(size, [&](int first, int count) {
        for (int line = first; line < first + count; ++line) {
            const quint8 *in = sourceY + ptrdiff_t(chosenLine(line, height, swap)) * yStride;
            quint8 *out = y + ptrdiff_t(line) * width;
            for (int x = 0; x < width; ++x)
                out[x] = top8Of10(in, x);
        }
        eachChromaLine(size, source, cb, cr, swap, first, count,
            [width](const quint8 *in, quint8 *out) { repeatChroma(in, width / 2, 2, width, out, top8Of10); });
    });
}

void convert_yuv444p10_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap)
{
    if (isEmpty(size))
        return;
    const int width = size.width();
    const int height = size.height();
    const quint8 *sources[3] = {sourceY, sourceCb, sourceCr};
    const int strides[3] = {yStride, cbStride, crStride};
    quint8 *planes[3] = {y, cb, cr};
    inBands(size, [&](int first, int count) {
        for (int p = 0; p < 3; ++p) {
            for (int line = first; line < first + count; ++line) {
                const quint8 *in = sources[p] + ptrdiff_t(chosenLine(line, height, swap)) * strides[p];
                quint8 *out = planes[p] + ptrdiff_t(line) * width;
                for (int x = 0; x < width; ++x)
                    out[x] = top8Of10(in, x);
            }
        }
    });
}

} // namespace Media
