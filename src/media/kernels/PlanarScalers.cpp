/*
 * Scales planar 4:4:4 pictures to 4:4:4, 4:2:2, 4:2:0 or 4:1:1. For 8-bit scaling to a given size,
 * the public function picks a band task and runScaler shares out the destination lines; runBand
 * then finds the source line and the chroma row of each line and calls a line scaler, which either
 * picks nearest samples or box-filters luma. Lines are picked by pairSourceLine and not blended,
 * so vertical scaling keeps the parity of lines. The overloads with a factor code shrink by powers
 * of two in plain loops without bands, as does the 10-bit scaling to a given size.
 */
#include "media/kernels/PlanarScalers.h"

#include "media/kernels/BandRecords.h"
#include "media/kernels/KernelArithmetic.h"
#include "media/kernels/KernelPath.h"
#include "media/kernels/SimdKernels.h"
#include "media/pictures/Bands.h"

#include <cstring>

namespace Media {

namespace {

using std::ptrdiff_t;

// Steps and sizes of one scaling, worked out once per call.
struct Geometry
{
    // The steps are 16.16 fixed point, rounded down: 1920 to 720 gives 1920 × 65536 / 720 =
    // 174762. The product is formed in 64 bits because it leaves the range of int from a width of
    // 32768 on.
    Geometry(const FrameSize &source, const FrameSize &destination)
        : sourceWidth(source.width())
        , sourceHeight(source.height())
        , width(destination.width())
        , height(destination.height())
        , hstep(width > 0 ? int(qint64(sourceWidth) * 65536 / width) : 0)
        , vstep(height > 0 ? int(qint64(sourceHeight) * 65536 / height) : 0)
    {
    }

    // Members are initialised in the order of declaration, so the sizes must stay above the steps
    // worked out from them.
    int sourceWidth;
    int sourceHeight;
    int width;
    int height;
    int hstep;
    int vstep;

    // Drops the fraction of a 16.16 position: pixel 719 at step 174762 lies at 125653878, which is
    // sample 1917. As the steps are rounded down, a pixel inside the destination lands inside the
    // source. Callers multiply in 64 bits before they pass the position.
    int at(qint64 position) const { return int(position >> 16); }
};

// Starts of one source line in the three planes. The filters look ahead of their start, and
// sample() repeats the last sample for them; it does not guard against a negative index, and the
// width must be at least 1.
struct SourceLine
{
    const quint8 *y;
    const quint8 *cb;
    const quint8 *cr;
    int width;

    // Sample i of a plane, the last one for an index past the line.
    quint8 sample(const quint8 *plane, int i) const { return plane[i < width ? i : width - 1]; }
};

// Destination line pointers; chroma null where the line has none (odd lines of 4:2:0).
struct DestinationLine
{
    quint8 *y;
    quint8 *cb;
    quint8 *cr;
};

// Where a line's chroma goes: on a row of its own with the full, half or quarter stride, or, for
// HalfPerPair, on one half-width row for two lines.
enum class ChromaLayout { Full, Half, Quarter, HalfPerPair };

using LineScaler = void (*)(const SourceLine &, const DestinationLine &, const Geometry &);

void nearest444(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    int x = 0;
    if (g.hstep == 65536) {
        // Equal widths: the line as it is.
        std::memcpy(d.y, s.y, size_t(g.width));
        std::memcpy(d.cb, s.cb, size_t(g.width));
        std::memcpy(d.cr, s.cr, size_t(g.width));
        return;
    }
    if (g.hstep == 2 * 65536) {
        // Half the width: every even sample, whole blocks on the vector path.
        if (const Simd::KernelTable *simd = Simd::activeTable()) {
            simd->evenSamples(s.y, g.width, d.y);
            simd->evenSamples(s.cb, g.width, d.cb);
            // The routine returns how many outputs it wrote. The three calls have the same width,
            // so the last count holds for all planes, and the loop below finishes the line from
            // there; without a table x stays 0 and the loop does it all.
            x = int(simd->evenSamples(s.cr, g.width, d.cr));
        }
    }
    for (; x < g.width; ++x) {
        const int i = g.at(qint64(x) * g.hstep);
        d.y[x] = s.y[i];
        d.cb[x] = s.cb[i];
        d.cr[x] = s.cr[i];
    }
}

void nearest422(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    // The second luma of a pair is taken a whole step after the first, not at its own rounded
    // position. From 1440 to 960 the step is 1.5: pair 1 starts at sample 3 and its second pixel
    // reads 4. Scaling up, the whole step is 0 and both read the same sample.
    const int step = g.hstep >> 16;
    // Rounded down, so the last pixel of an odd width has luma but no chroma sample: a width of 5
    // has two.
    const int chroma = g.width / 2;
    for (int j = 0; 2 * j < g.width; ++j) {
        const int i = g.at(qint64(j) * 2 * g.hstep);
        d.y[2 * j] = s.y[i];
        if (2 * j + 1 < g.width)
            d.y[2 * j + 1] = s.sample(s.y, i + step);
        // Chroma is missing on lines of 4:2:0 that carry none.
        if (d.cb && j < chroma) {
            d.cb[j] = s.cb[i];
            d.cr[j] = s.cr[i];
        }
    }
}

void nearest411(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    // Four lumas go with one chroma sample, spaced by the whole step from the group's start. From
    // 1440 to 720, group 1 starts at sample 8, reads luma 8, 10, 12 and 14 and takes its chroma
    // from 8.
    const int step = g.hstep >> 16;
    const int chroma = g.width / 4;
    for (int k = 0; 4 * k < g.width; ++k) {
        const int i = g.at(qint64(k) * 4 * g.hstep);
        for (int m = 0; m < 4 && 4 * k + m < g.width; ++m)
            d.y[4 * k + m] = s.sample(s.y, i + m * step);
        // No test for null here, so this scaler needs a layout that gives chroma to all lines.
        if (k < chroma) {
            d.cb[k] = s.cb[i];
            d.cr[k] = s.cr[i];
        }
    }
}

// The three box-filtered outputs of eight samples (8 to 3).
void box8to3(const SourceLine &s, int from, int out[3])
{
    int v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = s.sample(s.y, from + i);
    // Each output covers 8/3 samples, so samples 2 and 5 are split between two outputs. 21.25 / 32
    // stands for two thirds and 21.25 / 64 for one third, in whole numbers. A flat 240 gives a =
    // 5100, a / 32 = 159 and 3 × 639 / 8 = 239: the divisions round down, so a result cannot
    // exceed 255.
    const int a = 21 * v[2] + v[2] / 4;
    const int b = 21 * v[5] + v[5] / 4;
    out[0] = 3 * (v[0] + v[1] + a / 32) / 8;
    out[1] = 3 * (v[3] + v[4] + a / 64 + b / 64) / 8;
    out[2] = 3 * (v[6] + v[7] + b / 32) / 8;
}

void box4to3(const SourceLine &s, int from, int out[3])
{
    KernelArithmetic::box4to3(
        s.sample(s.y, from), s.sample(s.y, from + 1), s.sample(s.y, from + 2), s.sample(s.y, from + 3), out);
}

void box3to2(const SourceLine &s, int from, int out[4])
{
    int r[6];
    for (int i = 0; i < 6; ++i)
        r[i] = s.sample(s.y, from + i);
    // The middle sample of each three is halved between its two neighbours, and each sum of one
    // and a half samples is then scaled by about two thirds. Three samples of 90 give 135, then
    // (2835 + 33) / 32 = 89.
    const int l[4] = {r[0] + r[1] / 2, r[2] + r[1] / 2, r[3] + r[4] / 2, r[5] + r[4] / 2};
    for (int i = 0; i < 4; ++i)
        out[i] = (21 * l[i] + l[i] / 4) / 32;
}

// Steps of eight luma outputs; `filter` fills them from the step's start x; chroma samples
// `chromaPerStep` at x + m × spacing.
template<typename Filter>
void boxLine(const SourceLine &s, const DestinationLine &d, const Geometry &g, Filter filter, int chromaPerStep,
    int chromaSpacing, int chromaCount)
{
    for (int t = 0; 8 * t < g.width; ++t) {
        // The start is worked out afresh for each step of eight outputs, so rounding inside a step
        // does not add up along the line. From 1920 to 720, step 1 starts at 1398096 >> 16 = 21.
        const int x = g.at(qint64(t) * 8 * g.hstep);
        int out[8];
        filter(x, out);
        // The filter fills all eight outputs even at the end of the line; those past the width are
        // dropped.
        for (int i = 0; i < 8 && 8 * t + i < g.width; ++i)
            d.y[8 * t + i] = quint8(out[i]);
        if (!d.cb)
            continue;
        // Chroma is picked, not filtered. The count limits the last step, and sample() repeats the
        // last chroma sample where the spacing leads past the line.
        for (int m = 0; m < chromaPerStep && chromaPerStep * t + m < chromaCount; ++m) {
            d.cb[chromaPerStep * t + m] = s.sample(s.cb, x + m * chromaSpacing);
            d.cr[chromaPerStep * t + m] = s.sample(s.cr, x + m * chromaSpacing);
        }
    }
}

void eightToThree(const SourceLine &s, int x, int out[8])
{
    int group[3];
    // Three groups of eight samples give nine outputs; the ninth is dropped, as a step holds
    // eight. The next step starts about 21.33 samples on, not 24, so its first group overlaps this
    // one's last.
    for (int gIndex = 0; gIndex < 3; ++gIndex) {
        box8to3(s, x + 8 * gIndex, group);
        for (int i = 0; i < 3 && 3 * gIndex + i < 8; ++i)
            out[3 * gIndex + i] = group[i];
    }
}

void box1920to720(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    // Twice the horizontal step, cut to an even number: 174762 >> 15 is 5, which becomes 4. The
    // four chroma samples of a step thus lie at x, x + 4, x + 8 and x + 12.
    const int spacing = (g.hstep >> 15) & ~1;
    boxLine(
        s, d, g, [&](int x, int out[8]) { eightToThree(s, x, out); }, 4, spacing, g.width / 2);
}

void box1920to720Quarter(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    // Four times the step, cut to a multiple of four: 174762 >> 14 is 10, which becomes 8, so the
    // two chroma samples lie at x and x + 8.
    const int spacing = (g.hstep >> 14) & ~3;
    boxLine(
        s, d, g, [&](int x, int out[8]) { eightToThree(s, x, out); }, 2, spacing, g.width / 4);
}

void box1920to1440(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    const int spacing = (g.hstep >> 15) & ~1;
    boxLine(
        s, d, g,
        [&](int x, int out[8]) {
            int group[3];
            // Three groups of four samples give nine outputs, of which eight are kept. The next
            // step starts 10.67 samples on, rounded down, so step 1 begins at sample 10.
            for (int gIndex = 0; gIndex < 3; ++gIndex) {
                box4to3(s, x + 4 * gIndex, group);
                for (int i = 0; i < 3 && 3 * gIndex + i < 8; ++i)
                    out[3 * gIndex + i] = group[i];
            }
        },
        4, spacing, g.width / 2);
}

void box1920to1280(const SourceLine &s, const DestinationLine &d, const Geometry &g)
{
    const int spacing = 2 * (g.hstep >> 16);
    boxLine(
        s, d, g,
        [&](int x, int out[8]) {
            // Six samples make four outputs, so two calls use 12 samples for eight. That is
            // exactly the advance of a step at a ratio of 1.5, so steps neither overlap nor leave
            // gaps.
            box3to2(s, x, out);
            box3to2(s, x + 6, out + 4);
        },
        4, spacing, g.width / 2);
}

void runBand(int firstLine, int lineCount, const TransferPlanarSrcParams &source,
    const TransferPlanarDestParams &destination, ChromaLayout layout, LineScaler scaleLine)
{
    const Geometry g(source.size, destination.size);
    // The chroma lines follow the destination's bytes per line, as the luma lines do.
    const ptrdiff_t stride = destination.bytesPerLine;
    for (int line = firstLine; line < firstLine + lineCount; ++line) {
        // One offset serves the three source planes, as 4:4:4 chroma has the size and stride of
        // luma.
        const ptrdiff_t from = ptrdiff_t(pairSourceLine(g.sourceHeight, g.height, line)) * source.bytesPerLine;
        const SourceLine s {source.planes[0] + from, source.planes[1] + from, source.planes[2] + from, g.sourceWidth};
        ptrdiff_t chromaAt = 0;
        bool hasChroma = true;
        switch (layout) {
        case ChromaLayout::Full:
            chromaAt = ptrdiff_t(line) * stride;
            break;
        case ChromaLayout::Half:
            chromaAt = ptrdiff_t(line) * (stride / 2);
            break;
        case ChromaLayout::Quarter:
            chromaAt = ptrdiff_t(line) * (stride / 4);
            break;
        case ChromaLayout::HalfPerPair:
            // Chroma with the even line of a pair, one chroma line per pair.
            hasChroma = line % 2 == 0 && line / 2 < g.height / 2;
            chromaAt = ptrdiff_t(line / 2) * (stride / 2);
            break;
        }
        // Null chroma pointers tell the line scaler to write luma alone. nearest422 and boxLine
        // test for them; nearest444 and nearest411 do not, so they must not be paired with
        // HalfPerPair.
        const DestinationLine d {destination.planes[0] + ptrdiff_t(line) * destination.bytesPerLine,
            hasChroma ? destination.planes[1] + chromaAt : nullptr,
            hasChroma ? destination.planes[2] + chromaAt : nullptr};
        scaleLine(s, d, g);
    }
}

using BandTask = void (*)(int, int, TransferPlanarSrcParams, TransferPlanarDestParams);

// Shared entry of the 8-bit scalers to a given size. Planes are taken as packed, so a line is as
// many bytes as the picture is wide. Empty sizes return before a line scaler can index a line
// without samples.
void runScaler(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr, BandTask task)
{
    if (sourceSize.width() <= 0 || sourceSize.height() <= 0 || destinationSize.width() <= 0
        || destinationSize.height() <= 0)
        return;
    TransferPlanarSrcParams source;
    source.size = sourceSize;
    source.bytesPerLine = sourceSize.width();
    source.planes[0] = y;
    source.planes[1] = cb;
    source.planes[2] = cr;
    TransferPlanarDestParams destination;
    destination.size = destinationSize;
    destination.bytesPerLine = destinationSize.width();
    destination.planes[0] = destinationY;
    destination.planes[1] = destinationCb;
    destination.planes[2] = destinationCr;
    Bands::run(destinationSize.height(), Bands::countForWidth(destinationSize.width(), 2),
        [&](int first, int count) { task(first, count, source, destination); });
}

bool is1920To(const FrameSize &source, const FrameSize &destination, int width)
{
    // Heights play no part, because the box filters work along the line only.
    return source.width() == 1920 && destination.width() == width;
}

inline int readWord(const quint8 *p)
{
    return p[0] | (p[1] << 8);
}

inline void writeWord(quint8 *p, int value)
{
    p[0] = quint8(value);
    p[1] = quint8(value >> 8);
}

// Decimation: what each destination line gets from its one source line.
enum class Decimated { Full, Half, HalfOnEvenLines };

void decimate8(const FrameSize &sourceSize, int code, const quint8 *const source[3], quint8 *const destination[3],
    Decimated chroma)
{
    if (code < 1 || code > 4 || sourceSize.width() <= 0 || sourceSize.height() <= 0)
        return;
    // Codes 1 to 4 shrink by 2, 4, 8 and 16. An output averages the first two samples of its span
    // at factor 2 and the first four at the others: at factor 8, output 1 averages samples 8 to 11
    // and skips 12 to 15.
    const int factor = 1 << code;
    const int run = factor == 2 ? 2 : 4;
    const int runShift = factor == 2 ? 1 : 2;
    // Rounded down, so source samples and lines that do not fill a whole span are left out: a
    // width of 1921 at code 1 gives 960.
    const int w = sourceSize.width() >> code;
    const int h = sourceSize.height() >> code;
    const int W = sourceSize.width();
    auto mean = [&](const quint8 *line, int m) {
        int sum = 0;
        for (int i = 0; i < run; ++i)
            sum += line[factor * m + i];
        return quint8(sum >> runShift);
    };
    for (int line = 0; line < h; ++line) {
        // One source line out of every `factor` is read; the lines between are skipped, not
        // averaged in.
        const ptrdiff_t from = ptrdiff_t(factor) * line * W;
        for (int m = 0; m < w; ++m)
            destination[0][ptrdiff_t(line) * w + m] = mean(source[0] + from, m);
        for (int p = 1; p < 3; ++p) {
            switch (chroma) {
            case Decimated::Full:
                for (int m = 0; m < w; ++m)
                    destination[p][ptrdiff_t(line) * w + m] = mean(source[p] + from, m);
                break;
            case Decimated::Half:
                // Half-width chroma is a single sample, not a mean. At factor 4, chroma sample 3
                // is source sample 2 × 4 × 3 = 24.
                for (int j = 0; j < w / 2; ++j)
                    destination[p][ptrdiff_t(line) * (w / 2) + j] = source[p][from + 2 * factor * j];
                break;
            case Decimated::HalfOnEvenLines:
                // The second test drops the unpaired last line of an odd height, for which the
                // chroma plane has no row.
                if (line % 2 == 0 && line / 2 < h / 2) {
                    for (int j = 0; j < w / 2; ++j)
                        destination[p][ptrdiff_t(line / 2) * (w / 2) + j] = source[p][from + 2 * factor * j];
                }
                break;
            }
        }
    }
}

} // namespace

int pairSourceLine(int sourceHeight, int destinationHeight, int line)
{
    if (destinationHeight <= 0 || sourceHeight <= 0)
        return 0;
    const qint64 vstep = qint64(sourceHeight) * 65536 / destinationHeight;
    const int base = int(((line / 2) * 2 * vstep) >> 16);
    const int chosen = line % 2 == 0 ? (base & ~1) : (base | 1);
    return qBound(0, chosen, sourceHeight - 1);
}

void scale_yuv444p_to_yuv444p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Full, nearest444);
}

void scale_yuv444p_to_yuv422p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Half, nearest422);
}

void scale_yuv444p_to_yuv422p_1920_to_720_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Half, box1920to720);
}

void scale_yuv444p_to_yuv422p_1920_to_1440_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Half, box1920to1440);
}

void scale_yuv444p_to_yuv422p_1920_to_1280_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Half, box1920to1280);
}

void scale_yuv444p_to_yuv420p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    // The line scaler of 4:2:2 serves here too; the layout withholds the chroma pointers on lines
    // that have no row.
    runBand(firstLine, lineCount, source, destination, ChromaLayout::HalfPerPair, nearest422);
}

void scale_yuv444p_to_yuv420p_1920_to_720_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::HalfPerPair, box1920to720);
}

void scale_yuv444p_to_yuv411p_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Quarter, nearest411);
}

void scale_yuv444p_to_yuv411p_1920_to_720_band(
    int firstLine, int lineCount, TransferPlanarSrcParams source, TransferPlanarDestParams destination)
{
    runBand(firstLine, lineCount, source, destination, ChromaLayout::Quarter, box1920to720Quarter);
}

void scale_yuv444p_to_yuv444p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    runScaler(sourceSize, destinationSize, y, cb, cr, destinationY, destinationCb, destinationCr,
        scale_yuv444p_to_yuv444p_band);
}

void scale_yuv444p_to_yuv422p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    // The box filters are built for three exact ratios, so they are chosen only when the source is
    // 1920 wide and the destination 720, 1440 or 1280; other widths take nearest samples.
    BandTask task = scale_yuv444p_to_yuv422p_band;
    if (is1920To(sourceSize, destinationSize, 720))
        task = scale_yuv444p_to_yuv422p_1920_to_720_band;
    else if (is1920To(sourceSize, destinationSize, 1440))
        task = scale_yuv444p_to_yuv422p_1920_to_1440_band;
    else if (is1920To(sourceSize, destinationSize, 1280))
        task = scale_yuv444p_to_yuv422p_1920_to_1280_band;
    runScaler(sourceSize, destinationSize, y, cb, cr, destinationY, destinationCb, destinationCr, task);
}

void scale_yuv444p_to_yuv420p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    runScaler(sourceSize, destinationSize, y, cb, cr, destinationY, destinationCb, destinationCr,
        is1920To(sourceSize, destinationSize, 720) ? scale_yuv444p_to_yuv420p_1920_to_720_band
                                                   : scale_yuv444p_to_yuv420p_band);
}

void scale_yuv444p_to_yuv411p(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    runScaler(sourceSize, destinationSize, y, cb, cr, destinationY, destinationCb, destinationCr,
        is1920To(sourceSize, destinationSize, 720) ? scale_yuv444p_to_yuv411p_1920_to_720_band
                                                   : scale_yuv444p_to_yuv411p_band);
}

void scale_yuv444p10_to_yuv444p10(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    if (sourceSize.width() <= 0 || sourceSize.height() <= 0 || destinationSize.width() <= 0
        || destinationSize.height() <= 0)
        return;
    const Geometry g(sourceSize, destinationSize);
    const quint8 *sources[3] = {y, cb, cr};
    quint8 *destinations[3] = {destinationY, destinationCb, destinationCr};
    for (int line = 0; line < g.height; ++line) {
        // Samples are two bytes, so offsets and line lengths are doubled. Words are copied unread,
        // so deeper samples pass through unchanged as well.
        const ptrdiff_t from = ptrdiff_t(pairSourceLine(g.sourceHeight, g.height, line)) * 2 * g.sourceWidth;
        for (int p = 0; p < 3; ++p) {
            quint8 *out = destinations[p] + ptrdiff_t(line) * 2 * g.width;
            for (int x = 0; x < g.width; ++x)
                std::memcpy(out + 2 * x, sources[p] + from + 2 * g.at(qint64(x) * g.hstep), 2);
        }
    }
}

void scale_yuv444p_to_yuv444p(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    const quint8 *const source[3] = {y, cb, cr};
    quint8 *const destination[3] = {destinationY, destinationCb, destinationCr};
    // The destination planes are packed at the reduced size. A code outside 1 to 4 or an empty
    // source writes nothing.
    decimate8(sourceSize, factorCode, source, destination, Decimated::Full);
}

void scale_yuv444p_to_yuv422p(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    const quint8 *const source[3] = {y, cb, cr};
    quint8 *const destination[3] = {destinationY, destinationCb, destinationCr};
    decimate8(sourceSize, factorCode, source, destination, Decimated::Half);
}

void scale_yuv444p_to_yuv420p(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    const quint8 *const source[3] = {y, cb, cr};
    quint8 *const destination[3] = {destinationY, destinationCb, destinationCr};
    decimate8(sourceSize, factorCode, source, destination, Decimated::HalfOnEvenLines);
}

void scale_yuv444p10_to_yuv444p10(const FrameSize &sourceSize, int factorCode, const quint8 *y, const quint8 *cb,
    const quint8 *cr, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr)
{
    if (factorCode < 1 || factorCode > 4 || sourceSize.width() <= 0 || sourceSize.height() <= 0)
        return;
    const int factor = 1 << factorCode;
    // Up to eight samples are averaged here, against four in decimate8: factor 8 uses its whole
    // span, factor 16 the first half of it. runShift is the matching power of two, so the shift
    // divides by exactly `run`.
    const int run = qMin(factor, 8);
    const int runShift = qMin(factorCode, 3);
    const int w = sourceSize.width() >> factorCode;
    const int h = sourceSize.height() >> factorCode;
    const quint8 *sources[3] = {y, cb, cr};
    quint8 *destinations[3] = {destinationY, destinationCb, destinationCr};
    for (int p = 0; p < 3; ++p) {
        for (int line = 0; line < h; ++line) {
            const quint8 *in = sources[p] + ptrdiff_t(factor) * line * 2 * sourceSize.width();
            quint8 *out = destinations[p] + ptrdiff_t(line) * 2 * w;
            for (int m = 0; m < w; ++m) {
                int sum = 0;
                // The upper six bits of a word are ignored. The sum is at most 8 × 1023, and the
                // shift rounds the mean down.
                for (int i = 0; i < run; ++i)
                    sum += readWord(in + 2 * (factor * m + i)) & 0x3FF;
                writeWord(out + 2 * m, sum >> runShift);
            }
        }
    }
}

} // namespace Media
