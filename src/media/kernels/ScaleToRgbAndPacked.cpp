/*
 * Converts and resizes YCbCr pictures to 24-bit RGB, and planar 4:4:4 to packed 4:2:2. All scaling
 * to RGB passes through scaleToRgbLines, which picks source lines and columns and asks a
 * layout-specific callback for one line of 4:4:4 samples, then converts that line. The packed
 * outputs go through scaleToPacked, which resizes in planar form where needed and then
 * interleaves. RGB work is divided into bands of destination lines; the bands read the same source
 * and column map but write separate lines.
 */
#include "media/kernels/ScaleToRgbAndPacked.h"

#include "media/kernels/BandRecords.h"
#include "media/kernels/KernelArithmetic.h"
#include "media/kernels/KernelPath.h"
#include "media/kernels/PlanarScalers.h"
#include "media/kernels/SimdKernels.h"
#include "media/pictures/Bands.h"

#include <algorithm>
#include <vector>

namespace Media {

namespace {

constexpr quint8 NeutralChroma = 128;

using KernelArithmetic::clampTo;
using KernelArithmetic::floorShift10;
using std::ptrdiff_t;

// Weights are in 1/1024, and the constants fold in the offsets of 16 for Y and 128 for Cb and Cr:
// 228224 = 1192 * 16 + 1634 * 128. Y = 16 with neutral chroma gives 0. Y = 235 gives 1192 * 219 =
// 261048, which is 254 after rounding down, not 255. Samples outside the nominal range can leave 0
// to 255, hence the clamps.
inline void fullRange(int y, int cb, int cr, quint8 *out)
{
    out[0] = quint8(clampTo(floorShift10(1192 * y + 1634 * cr - 228224), 255));
    out[1] = quint8(clampTo(floorShift10(1192 * y - 832 * cr - 400 * cb + 138624), 255));
    out[2] = quint8(clampTo(floorShift10(1192 * y + 2066 * cb - 283520), 255));
}

// Y is not stretched here, so a neutral pixel keeps its value in all three bytes: 235 stays 235.
// Only the chroma term is rounded down, which is uneven around neutral: Cr = 129 adds 1 to red,
// but Cr = 127 takes 2 away. Green subtracts its rounded term, so moving the subtraction inside
// the shift would change results.
inline void studioRange(int y, int cb, int cr, quint8 *out)
{
    out[0] = quint8(clampTo(y + floorShift10(1404 * cr - 179712), 255));
    out[1] = quint8(clampTo(y - floorShift10(715 * cr + 344 * cb - 135552), 255));
    out[2] = quint8(clampTo(y + floorShift10(1773 * cb - 226944), 255));
}

// A run of pixels through the full-range table, whole blocks on the vector path.
void fullRangeRun(const quint8 *y, const quint8 *cb, const quint8 *cr, ptrdiff_t pixels, quint8 *destination)
{
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->yuv444pToRgb24(y, cb, cr, pixels, destination);
    for (; i < pixels; ++i)
        fullRange(y[i], cb[i], cr[i], destination + 3 * i);
}

enum class RgbRange { Full, Studio };

// The destination lines in bands; each line takes the nearest samples of its source line (the
// line pairs of the planar scalers), gathered by a column map made once, then converts them as
// one run. gather(sourceLine, columns, y, cb, cr) fills the three runs of w samples, or answers
// false to have the line read in place from planar 4:4:4 lines of the same width.
template<class Gather>
void scaleToRgbLines(int W, int H, const FrameSize &destinationSize, int destinationBytesPerLine, quint8 *destination,
    RgbRange range, const Gather &gather)
{
    const int w = destinationSize.width(), h = destinationSize.height();
    // This has to precede the division by w and the sizing of the vectors.
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return;
    // 64 bits are needed because W * 65536 passes the int range from a width of 32768. Rounding
    // the step down keeps each column below W. From 1920 to 1280 the step is 98304, or 1.5, and
    // the columns run 0, 1, 3, 4, 6.
    const qint64 hstep = qint64(W) * 65536 / w;
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[size_t(x)] = int((x * hstep) >> 16);
    Bands::run(h, Bands::countForWidth(w, 2), [&](int first, int count) {
        // The scratch line belongs to one band call, so bands do not overwrite each other's
        // samples. Its three runs of w bytes hold Y, Cb and Cr.
        std::vector<quint8> gathered(3 * size_t(w));
        quint8 *gy = gathered.data();
        quint8 *gcb = gy + w;
        quint8 *gcr = gcb + w;
        for (int line = first; line < first + count; ++line) {
            // gather receives these pointers by reference and may aim them at the source planes to
            // avoid a copy. They are reset for every line so that a callback that leaves them
            // alone gets its scratch runs converted.
            const quint8 *ly = gy, *lcb = gcb, *lcr = gcr;
            // The line number is counted from the top of the picture, not of the band, so the
            // chosen source line does not depend on how the bands are cut.
            gather(pairSourceLine(H, h, line), columns, gy, gcb, gcr, ly, lcb, lcr);
            quint8 *out = destination + ptrdiff_t(line) * destinationBytesPerLine;
            // Only the full-range rule has a vector path here; studio lines are converted pixel by
            // pixel.
            if (range == RgbRange::Studio) {
                for (int x = 0; x < w; ++x)
                    studioRange(ly[x], lcb[x], lcr[x], out + 3 * x);
                continue;
            }
            fullRangeRun(ly, lcb, lcr, w, out);
        }
    });
}

void scaleToRgb(const FrameSize &sourceSize, const FrameSize &destinationSize, int destinationBytesPerLine,
    const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination, RgbRange range)
{
    const int W = sourceSize.width();
    const bool sameWidth = destinationSize.width() == W;
    scaleToRgbLines(W, sourceSize.height(), destinationSize, destinationBytesPerLine, destination, range,
        [&](int sourceLine, const std::vector<int> &columns, quint8 *gy, quint8 *gcb, quint8 *gcr, const quint8 *&ly,
            const quint8 *&lcb, const quint8 *&lcr) {
            // The source planes have no padding, so the width serves as the stride for all three.
            const ptrdiff_t from = ptrdiff_t(sourceLine) * W;
            // Equal widths take every sample of the line in order; others gather theirs.
            if (sameWidth) {
                ly = y + from;
                lcb = cb + from;
                lcr = cr + from;
                return;
            }
            for (size_t x = 0; x < columns.size(); ++x) {
                const int i = columns[x];
                gy[x] = y[from + i];
                gcb[x] = cb[from + i];
                gcr[x] = cr[from + i];
            }
        });
}

// The byte offsets of Y0, U, Y1, V in a pair of each packed order.
struct PairOrder
{
    // The initialisers below rely on this field order: Y0, U, Y1, V, each a byte position from 0
    // to 3.
    int y0, u, y1, v;
};

// Both pixels of a pair share the chroma of the even one; the odd pixel's chroma is dropped, not
// averaged. The planes are read as one run, without regard to line ends, so pairs start at the
// beginning of every line only if the width is even.
void packPairs(qint64 pairs, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination, PairOrder o)
{
    for (qint64 k = 0; k < pairs; ++k) {
        quint8 *pair = destination + 4 * k;
        pair[o.y0] = y[2 * k];
        pair[o.y1] = y[2 * k + 1];
        pair[o.u] = cb[2 * k];
        pair[o.v] = cr[2 * k];
    }
}

// 1920 × 1080 to 1440 × 1080 as one run: 8 source samples give 3 pairs.
void box1920to1440Pairs(const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination, PairOrder o)
{
    // One run is possible because 1920 is a multiple of 8: each line is exactly 240 groups, giving
    // 240 * 12 = 2880 bytes, the length of a packed 1440-pixel line. No group mixes samples of two
    // lines.
    const qint64 samples = qint64(1920) * 1080;
    for (qint64 s = 0; s < samples; s += 8, destination += 12) {
        int luma[6];
        // Each call turns four luma samples into three, so the two calls fill the six luma values
        // of three pairs.
        KernelArithmetic::box4to3(y[s], y[s + 1], y[s + 2], y[s + 3], luma);
        KernelArithmetic::box4to3(y[s + 4], y[s + 5], y[s + 6], y[s + 7], luma + 3);
        const int u[3] = {cb[s], cb[s + 2], cb[s + 4]};
        const int v[3] = {cr[s], cr[s + 4], cr[s + 6]};
        for (int p = 0; p < 3; ++p) {
            quint8 *pair = destination + 4 * p;
            pair[o.y0] = quint8(luma[2 * p]);
            pair[o.y1] = quint8(luma[2 * p + 1]);
            pair[o.u] = quint8(u[p]);
            pair[o.v] = quint8(v[p]);
        }
    }
}

void scaleToPacked(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destination, PairOrder order)
{
    const int w = destinationSize.width(), h = destinationSize.height();
    if (sourceSize.width() <= 0 || sourceSize.height() <= 0 || w <= 0 || h <= 0)
        return;
    // Equal sizes need no scratch picture and are interleaved straight from the source.
    if (sourceSize == destinationSize) {
        packPairs(qint64(w) * h / 2, y, cb, cr, destination, order);
        return;
    }
    if (sourceSize == FrameSize(1920, 1080) && destinationSize == FrameSize(1440, 1080)) {
        box1920to1440Pairs(y, cb, cr, destination, order);
        return;
    }
    // The general case needs a whole 4:4:4 picture in between, with its planes back to back: 3 *
    // 921600 bytes for 1280 × 720. Scaling must be complete before the pairs are packed from it.
    const size_t plane = size_t(w) * size_t(h);
    std::vector<quint8> scaled(3 * plane);
    scale_yuv444p_to_yuv444p(
        sourceSize, destinationSize, y, cb, cr, scaled.data(), scaled.data() + plane, scaled.data() + 2 * plane);
    packPairs(qint64(plane) / 2, scaled.data(), scaled.data() + plane, scaled.data() + 2 * plane, destination, order);
}

// One line of packed 8-bit 4:2:2 pairs (UYVY) into RGB through the full-range rule. The last
// pixel of an odd width has its Y and Cb but no Cr of its own: it takes the Cr of the pair
// before it (neutral without one).
void uyvyLineToRgb(const quint8 *source, int width, quint8 *destination)
{
    const ptrdiff_t pairs = width / 2;
    ptrdiff_t k = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        k = simd->packed422ToRgb24(source, pairs, Simd::OrderUyvy, destination);
    // k counts pairs, so a step covers four source bytes and six RGB bytes.
    for (; k < pairs; ++k) {
        const quint8 *pair = source + 4 * k;
        fullRange(pair[1], pair[0], pair[2], destination + 6 * k);
        fullRange(pair[3], pair[0], pair[2], destination + 6 * k + 3);
    }
    if (width % 2 != 0) {
        const quint8 *half = source + 4 * pairs;
        // half[-2] is the third byte of the preceding pair. For a width of 5, half is at byte 8
        // and the Cr comes from byte 6, so nothing is read beyond byte 9.
        fullRange(half[1], half[0], pairs > 0 ? half[-2] : 128, destination + 6 * pairs);
    }
}

} // namespace

// Line numbers and both data pointers are relative to the whole picture, so a caller passes the
// same records for every band. The width comes from the source record; the destination's size is
// not consulted.
void convert_uyvy_to_rgb_band(
    int firstLine, int lineCount, const TransferPackedSrcParams &source, const TransferPackedDestParams &destination)
{
    const int width = source.size.width();
    for (int line = firstLine; line < firstLine + lineCount; ++line) {
        uyvyLineToRgb(source.fields[0] + ptrdiff_t(line) * source.bytesPerLine, width,
            destination.data + ptrdiff_t(line) * destination.bytesPerLine);
    }
}

void convert_uyvy_to_rgb(const FrameSize &size, const quint8 *source, int sourceBytesPerLine, quint8 *destination,
    int destinationBytesPerLine)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    TransferPackedSrcParams in;
    in.size = size;
    in.bytesPerLine = sourceBytesPerLine;
    in.fields[0] = source;
    TransferPackedDestParams out;
    out.size = size;
    out.bytesPerLine = destinationBytesPerLine;
    out.data = destination;
    // The callback refers to the local records by reference, so they have to outlive every band.
    Bands::run(size.height(), Bands::countForWidth(size.width(), 2),
        [&](int first, int count) { convert_uyvy_to_rgb_band(first, count, in, out); });
}

void scale_yuv444p_to_rgb(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    // Without a given line length, RGB lines are packed tightly at three bytes per pixel.
    scale_yuv444p_to_rgb(sourceSize, destinationSize, destinationSize.width() * 3, y, cb, cr, destination);
}

void scale_yuv444p_to_rgb(const FrameSize &sourceSize, const FrameSize &destinationSize, int destinationBytesPerLine,
    const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    scaleToRgb(sourceSize, destinationSize, destinationBytesPerLine, y, cb, cr, destination, RgbRange::Full);
}

void scale_yuv444p_to_rgb_studio(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    scaleToRgb(sourceSize, destinationSize, destinationSize.width() * 3, y, cb, cr, destination, RgbRange::Studio);
}

void scale_display_to_rgb(const DisplaySamples &source, const FrameSize &destinationSize, int destinationBytesPerLine,
    quint8 *destination, bool studio)
{
    const int W = source.size.width();
    const int H = source.size.height();
    const RgbRange range = studio ? RgbRange::Studio : RgbRange::Full;
    if (source.layout == DisplaySamples::Yuv420p) {
        const int chromaLines = H / 2;
        const int chromaWidth = W / 2;
        scaleToRgbLines(W, H, destinationSize, destinationBytesPerLine, destination, range,
            [&](int line, const std::vector<int> &columns, quint8 *gy, quint8 *gcb, quint8 *gcr, const quint8 *&,
                const quint8 *&, const quint8 *&) {
                const quint8 *luma = source.planes[0] + ptrdiff_t(line) * source.strides[0];
                // The 4:4:4 form repeats each chroma sample and line; an odd last column or line
                // repeats the one before, and a picture without chroma is neutral.
                const bool chroma = chromaLines > 0 && chromaWidth > 0;
                const ptrdiff_t chromaLine = chroma ? std::min(line / 2, chromaLines - 1) : 0;
                const quint8 *u = source.planes[1] + chromaLine * source.strides[1];
                const quint8 *v = source.planes[2] + chromaLine * source.strides[2];
                for (size_t x = 0; x < columns.size(); ++x) {
                    const int i = columns[x];
                    gy[x] = luma[i];
                    // The same limit for columns: with W = 5, column 4 takes chroma sample 1.
                    // Without chroma c can be negative, but then it is not used as an index.
                    const int c = std::min(i / 2, chromaWidth - 1);
                    gcb[x] = chroma ? u[c] : NeutralChroma;
                    gcr[x] = chroma ? v[c] : NeutralChroma;
                }
            });
        return;
    }
    // Any layout other than Yuv420p and Uyvy is read in the byte order Y0, Cb, Y1, Cr.
    const bool uyvy = source.layout == DisplaySamples::Uyvy;
    const int lumaOffset = uyvy ? 1 : 0;
    const int cbOffset = uyvy ? 0 : 1;
    const int crOffset = uyvy ? 2 : 3;
    scaleToRgbLines(W, H, destinationSize, destinationBytesPerLine, destination, range,
        [&](int line, const std::vector<int> &columns, quint8 *gy, quint8 *gcb, quint8 *gcr, const quint8 *&,
            const quint8 *&, const quint8 *&) {
            const quint8 *pairs = source.planes[0] + ptrdiff_t(line) * source.strides[0];
            for (size_t x = 0; x < columns.size(); ++x) {
                const int i = columns[x];
                // Both columns of a pair use its single Cb and Cr. In UYVY, column 5 lies in the
                // pair at byte 8 and its luma is at 8 + 1 + 2 = 11. With an odd width the last
                // column, when chosen, also reads the Cr of its pair, so the line must contain
                // that byte.
                const quint8 *pair = pairs + 4 * (i / 2);
                gy[x] = pair[lumaOffset + 2 * (i % 2)];
                gcb[x] = pair[cbOffset];
                gcr[x] = pair[crOffset];
            }
        });
}

void scale_yuv444p_to_uyvy(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    // In UYVY the chroma bytes come first, so Y0 is at 1, U at 0, Y1 at 3 and V at 2.
    scaleToPacked(sourceSize, destinationSize, y, cb, cr, destination, PairOrder {1, 0, 3, 2});
}

void scale_yuv444p_to_yuyv(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    scaleToPacked(sourceSize, destinationSize, y, cb, cr, destination, PairOrder {0, 1, 2, 3});
}

void scale_yuv444p_to_yvyu(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    // YUYV with the two chroma planes exchanged.
    scale_yuv444p_to_yuyv(sourceSize, destinationSize, y, cr, cb, destination);
}

} // namespace Media
