/*
 * Converts pictures between packed and planar forms with more than 8 bits per sample, and turns
 * 4:4:4 words into RGB. Picture-level functions work out where each line starts and pass it to a
 * line routine or an inner loop. The "v210" and word-pair packers are templates that fix the
 * output order and ask a small lambda for sample (x, component), so source layouts differ only in
 * that lambda. Component 0 is Y, 1 is Cb and 2 is Cr throughout. Two conversions split their lines
 * over Bands::run; the rest loop in the caller's thread, and the only static data are constant
 * tables.
 */
#include "media/kernels/DeepPackedForms.h"

#include "media/kernels/BandRecords.h"
#include "media/kernels/KernelArithmetic.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/Bands.h"

#include <cstring>

namespace Media {

namespace {

using KernelArithmetic::clampTo;
using KernelArithmetic::floorShift10;
using std::ptrdiff_t;

// Built from single bytes, so the address needs no alignment and the result is the same on any
// host byte order. The value is 0 to 65535, never negative, which lets callers shift it right
// freely.
inline int readWord(const quint8 *p)
{
    return p[0] | (p[1] << 8);
}

// Only the low 16 bits are kept. Callers that shift a word left rely on this: bits pushed above
// bit 15 vanish instead of reaching the next word.
inline void writeWord(quint8 *p, int value)
{
    p[0] = quint8(value);
    p[1] = quint8(value >> 8);
}

inline void writeWord32(quint8 *p, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = quint8(value >> (8 * i));
}

// The first sample takes the lowest 10 bits and the top two bits stay 0. Masking each sample keeps
// an oversized value from spilling into its neighbour.
inline quint32 threeSamples(int a, int b, int c)
{
    return quint32(a & 0x3FF) | quint32(b & 0x3FF) << 10 | quint32(c & 0x3FF) << 20;
}

// One "v210" line of `width` pixels; sample(x, component) gives the 10-bit Y (0), Cb (1) or Cr (2)
// of pixel x. Samples of pixels past the width are 0; chroma of odd pixels is not asked for.
template<typename Sample>
void packV210Line(int width, quint8 *destination, Sample sample)
{
    // A block is 6 pixels in 16 bytes. Width 8 gives two blocks: the second has r = 2, so pixels 6
    // and 7 are real and its other slots are 0. Bytes between the last block and the end of the
    // padded line are not written.
    for (int p = 0; p < width; p += 6, destination += 16) {
        const int r = qMin(width - p, 6);
        // The range check comes before the call, so the lambda never reads source pixels beyond
        // the width.
        auto get = [&](int i, int component) { return i < r ? sample(p + i, component) : 0; };
        writeWord32(destination, threeSamples(get(0, 1), get(0, 0), get(0, 2)));
        writeWord32(destination + 4, threeSamples(get(1, 0), get(2, 1), get(2, 0)));
        writeWord32(destination + 8, threeSamples(get(2, 2), get(3, 0), get(4, 1)));
        writeWord32(destination + 12, threeSamples(get(4, 0), get(4, 2), get(5, 0)));
    }
}

// Sample n (0 … 11 in the order Cb0 Y0 Cr0 Y1 Cb2 Y2 Cr2 Y3 Cb4 Y4 Cr4 Y5) of a "v210" block.
inline int v210Sample(const quint32 block[4], int n)
{
    // Three samples share a word, so n / 3 picks the word and n % 3 the 10-bit slot. Sample 7 (Y3)
    // is in word 2, shifted down by 10.
    return int((block[n / 3] >> (10 * (n % 3))) & 0x3FF);
}

// Y, Cb, Cr of pixel i (0 … 5) of a "v210" block; the chroma is that of its pair.
inline int v210Component(const quint32 block[4], int i, int component)
{
    // Y sits at the odd positions, and each pair of pixels owns four samples. For pixel 3 that
    // gives Y at 7, Cb at 4 and Cr at 6, the chroma stored with pixel 2.
    switch (component) {
    case 0:
        return v210Sample(block, 2 * i + 1);
    case 1:
        return v210Sample(block, 4 * (i / 2));
    default:
        return v210Sample(block, 4 * (i / 2) + 2);
    }
}

// Whole pairs of Y0, Cb, Y1, Cr words; sample(x, component) gives the already shifted value.
template<typename Sample>
void packWordPairs(int width, quint8 *destination, Sample sample)
{
    // The loop needs both pixels of a pair, so an odd last pixel is not written: width 5 writes 16
    // bytes and leaves the rest of the line as it was. Chroma comes from the even pixel alone;
    // that of the odd pixel is dropped, not averaged.
    for (int k = 0; 2 * k + 1 < width; ++k, destination += 8) {
        writeWord(destination, sample(2 * k, 0));
        writeWord(destination + 2, sample(2 * k, 1));
        writeWord(destination + 4, sample(2 * k + 1, 0));
        writeWord(destination + 6, sample(2 * k, 2));
    }
}

// Borrowed pointers to one line of three 16-bit planes, owned by the caller. The order must be Y,
// Cb, Cr because planarWord indexes by component number.
struct Planes
{
    const quint8 *planes[3];
};

inline int planarWord(const Planes &planes, int x, int component)
{
    return readWord(planes.planes[component] + 2 * x);
}

inline int lesser(int a, int b)
{
    return a < b ? a : b;
}

} // namespace

int v210LineBytes(int width)
{
    // 48 pixels are 8 blocks, or 128 bytes, so the line is padded to a multiple of 128. Width 50
    // gives 97 / 48 = 2 groups and 256 bytes, although its 9 blocks fill only 144.
    return width > 0 ? (width + 47) / 48 * 128 : 0;
}

void copy_yuv444p10_to_uyvy_10bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const Planes planes {{y, cb, cr}};
    packV210Line(width, destination, [&](int x, int c) { return planarWord(planes, x, c) & 0x3FF; });
}

void copy_yuv444_12bit_to_uyvy_10bit_line(int width, const quint8 *source, quint8 *destination)
{
    // A pixel is three words, 6 bytes. The shift drops the low 6 bits without rounding, so 65535
    // becomes 1023. The 4:4:4 chroma is thinned by taking even pixels only.
    packV210Line(width, destination, [&](int x, int c) { return readWord(source + 6 * x + 2 * c) >> 6; });
}

void copy_yuv_12bit_to_uyvy_10bit_line(int width, const quint8 *source, quint8 *destination)
{
    // A pair's words: Y0, Cb, Y1, Cr; the chroma asked for is always that of an even pixel.
    static const int chromaOffset[3] = {0, 2, 6};
    packV210Line(width, destination, [&](int x, int c) {
        // Two pixels share 8 bytes. For x = 3 the pair starts at byte 8 and its second Y is 4
        // bytes further on, at byte 12.
        const quint8 *pair = source + 8 * (x / 2);
        return readWord(pair + (c == 0 ? 4 * (x % 2) : chromaOffset[c])) >> 6;
    });
}

void copy_yuv444p10_to_yuv_10bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const Planes planes {{y, cb, cr}};
    // The shift puts the 10 bits at the top of the word: 940 becomes 60160. Stray bits above the
    // tenth fall off in writeWord.
    packWordPairs(width, destination, [&](int x, int c) { return planarWord(planes, x, c) << 6; });
}

void copy_yuv444p_to_yuv_12bit_line(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const quint8 *planes[3] = {y, cb, cr};
    // The 8-bit sample becomes the upper byte and the lower byte is 0, so 235 becomes 60160, the
    // same word that 10-bit 940 gives.
    packWordPairs(width, destination, [&](int x, int c) { return planes[c][x] << 8; });
}

void copy_yuv444p12_to_yuv_12bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const Planes planes {{y, cb, cr}};
    packWordPairs(width, destination, [&](int x, int c) { return planarWord(planes, x, c) << 4; });
}

void convert_yuv444p10_to_uyvy_10bit(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const int width = size.width();
    const ptrdiff_t lineBytes = v210LineBytes(width);
    for (int line = 0; line < size.height() && width > 0; ++line) {
        // Source planes hold two bytes per sample with no padding between lines, whereas
        // destination lines advance by the padded "v210" size.
        const ptrdiff_t from = ptrdiff_t(line) * 2 * width;
        copy_yuv444p10_to_uyvy_10bit_line(width, y + from, cb + from, cr + from, destination + line * lineBytes);
    }
}

void convert_yuv444p_to_uyvy_10bit_band(
    int firstLine, int lineCount, const TransferPlanarSrcParams &source, const TransferPackedDestParams &destination)
{
    const int width = lesser(source.size.width(), destination.size.width());
    for (int line = firstLine; line < firstLine + lineCount; ++line) {
        const ptrdiff_t from = ptrdiff_t(line) * source.bytesPerLine;
        const quint8 *planes[3] = {source.planes[0] + from, source.planes[1] + from, source.planes[2] + from};
        // Scales 8 bits to 10 by multiplying by 4, so 255 becomes 1020 and not 1023.
        packV210Line(width, destination.data + ptrdiff_t(line) * destination.bytesPerLine,
            [&](int x, int c) { return planes[c][x] << 2; });
    }
}

void convert_yuv444p_to_uyvy_10bit(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    const FrameSize &lineSize, quint8 *destination)
{
    if (!destination || size.width() <= 0 || size.height() <= 0)
        return;
    TransferPlanarSrcParams in;
    in.size = size;
    // The planes are spaced by lineSize's width, which may differ from the number of pixels
    // converted.
    in.bytesPerLine = lineSize.width();
    in.planes[0] = y;
    in.planes[1] = cb;
    in.planes[2] = cr;
    TransferPackedDestParams out;
    out.size = lineSize;
    out.bytesPerLine = v210LineBytes(lineSize.width());
    out.data = destination;
    // The lambda refers to in and out on this stack frame, so it must not run after this function
    // returns. Bands write different destination lines and only read the shared structs.
    Bands::run(size.height(), Bands::countForWidth(size.width(), 4),
        [&](int first, int count) { convert_yuv444p_to_uyvy_10bit_band(first, count, in, out); });
}

void convert_yuv444_12bit_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    int sourceBytesPerLine, const quint8 *source, quint8 *destination)
{
    const int width = lesser(sourceSize.width(), destinationSize.width());
    // The spacing follows the destination width even when fewer pixels are converted, so a
    // narrower source leaves the right part of each line untouched.
    const ptrdiff_t lineBytes = v210LineBytes(destinationSize.width());
    for (int line = 0; line < lesser(sourceSize.height(), destinationSize.height()) && width > 0; ++line)
        copy_yuv444_12bit_to_uyvy_10bit_line(
            width, source + ptrdiff_t(line) * sourceBytesPerLine, destination + line * lineBytes);
}

void convert_yuv_12bit_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    int sourceBytesPerLine, const quint8 *source, quint8 *destination)
{
    const int width = lesser(sourceSize.width(), destinationSize.width());
    const ptrdiff_t lineBytes = v210LineBytes(destinationSize.width());
    for (int line = 0; line < lesser(sourceSize.height(), destinationSize.height()) && width > 0; ++line)
        copy_yuv_12bit_to_uyvy_10bit_line(
            width, source + ptrdiff_t(line) * sourceBytesPerLine, destination + line * lineBytes);
}

void convert_uyvy_10bit_to_yuv444p10(
    const FrameSize &size, const quint8 *source, int sourceBytesPerLine, quint8 *y, quint8 *cb, quint8 *cr)
{
    const int width = size.width();
    // The smaller of the bytes the blocks need and the line spacing limits what readV210Block
    // reads. A line whose last block is cut short yields 0 for the missing samples instead of
    // reading into the next line.
    const ptrdiff_t lineBytes = qMin<ptrdiff_t>(KernelArithmetic::v210BlockBytes(width), sourceBytesPerLine);
    quint8 *planes[3] = {y, cb, cr};
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const quint8 *in = source + ptrdiff_t(line) * sourceBytesPerLine;
        const ptrdiff_t to = ptrdiff_t(line) * 2 * width;
        quint32 block[4];
        for (int x = 0; x < width; ++x) {
            // The block is unpacked once and reused for six pixels. Starting at x = 0 also
            // guarantees that it is filled before its first use on every line.
            if (x % 6 == 0)
                KernelArithmetic::readV210Block(in, lineBytes, x / 6, block);
            // Each pixel gets its own Cb and Cr word, so the pair's chroma is repeated, not
            // interpolated.
            for (int c = 0; c < 3; ++c)
                writeWord(planes[c] + to + 2 * x, v210Component(block, x % 6, c));
        }
    }
}

void convert_uyvy_10bit_to_yuv_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    const quint8 *source, int sourceBytesPerLine, quint8 *destination, int destinationBytesPerLine)
{
    // The samples of a block in stored order, as the word form lists them: Y0 Cb0 Y1 Cr0 ….
    static const int order[12] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10};
    // 4:2:2 has two samples per pixel. The loop counts samples rather than pairs, so an odd width
    // ends with the Y and Cb of its last pixel.
    const int samples = 2 * lesser(sourceSize.width(), destinationSize.width());
    // The limit comes from the source width, since it describes the stored line and not the part
    // being converted.
    const ptrdiff_t lineBytes
        = qMin<ptrdiff_t>(KernelArithmetic::v210BlockBytes(sourceSize.width()), sourceBytesPerLine);
    for (int line = 0; line < lesser(sourceSize.height(), destinationSize.height()) && samples > 0; ++line) {
        const quint8 *in = source + ptrdiff_t(line) * sourceBytesPerLine;
        quint8 *out = destination + ptrdiff_t(line) * destinationBytesPerLine;
        quint32 block[4];
        for (int n = 0; n < samples; ++n) {
            if (n % 12 == 0)
                KernelArithmetic::readV210Block(in, lineBytes, n / 12, block);
            // The table swaps neighbours, because "v210" stores chroma before luma and the word
            // form luma before chroma. Output word 3 reads sample 2, which is Cr0, and moves it to
            // the top 10 bits.
            writeWord(out + 2 * n, v210Sample(block, order[n % 12]) << 6);
        }
    }
}

void convert_yuv444p_to_yuv_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const int width = lesser(sourceSize.width(), destinationSize.width());
    for (int line = 0; line < lesser(sourceSize.height(), destinationSize.height()) && width > 0; ++line) {
        // Source planes are one byte per sample, spaced by the full source width even when fewer
        // pixels are taken.
        const ptrdiff_t from = ptrdiff_t(line) * sourceSize.width();
        copy_yuv444p_to_yuv_12bit_line(
            width, y + from, cb + from, cr + from, destination + ptrdiff_t(line) * 4 * destinationSize.width());
    }
}

void convert_yuv444p10_to_yuv_10bit(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const int width = size.width();
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const ptrdiff_t from = ptrdiff_t(line) * 2 * width;
        // Planes use 2 bytes per pixel and the 4:2:2 words 4, hence twice the source offset.
        copy_yuv444p10_to_yuv_10bit_line(width, y + from, cb + from, cr + from, destination + 2 * from);
    }
}

void convert_yuv444p12_to_yuv_12bit(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    const int width = size.width();
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const ptrdiff_t from = ptrdiff_t(line) * 2 * width;
        copy_yuv444p12_to_yuv_12bit_line(width, y + from, cb + from, cr + from, destination + 2 * from);
    }
}

void convert_yuv444p_to_matrox_yuyv_10bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination)
{
    // A block is 16 pixels in 40 bytes, and the units of 4 bytes per pair fill the first 32. With
    // width 20 the second block starts at byte 40 and only two units are written there.
    for (int p = 0; p < width; p += 16, destination += 40) {
        const int pixels = lesser(16, width - p);
        for (int j = 0; 2 * j < pixels; ++j) {
            const int x = p + 2 * j;
            quint8 *unit = destination + 4 * j;
            unit[0] = y[x];
            unit[1] = cb[x];
            // With an odd width the last unit has no second pixel; reading y[x + 1] would pass the
            // end of the line.
            if (2 * j + 1 < pixels)
                unit[2] = y[x + 1];
            unit[3] = cr[x];
        }
    }
}

void convert_yuv444p_to_matrox_yuyv_10bit(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    int destinationBytesPerLine, quint8 *destination)
{
    const int width = size.width();
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const ptrdiff_t from = ptrdiff_t(line) * width;
        convert_yuv444p_to_matrox_yuyv_10bit_line(
            width, y + from, cb + from, cr + from, destination + ptrdiff_t(line) * destinationBytesPerLine);
    }
}

void convert_yuvMatrox422_10bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int sourceBytesPerLine, quint8 *y, quint8 *cb, quint8 *cr)
{
    const int width = size.width();
    for (int line = 0; line < size.height() && width > 0; ++line) {
        const ptrdiff_t to = ptrdiff_t(line) * width;
        // The line routine does the unpacking; the output planes are 8-bit and packed at width
        // bytes per line.
        convert_matrox_yuyv_10bit_to_yuv444p_line_ex(
            width, source + ptrdiff_t(line) * sourceBytesPerLine, y + to, cb + to, cr + to);
    }
}

void convert_yuv422p10_to_yuv444p10(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yBytesPerLine, int cbBytesPerLine, int crBytesPerLine, quint8 *y, quint8 *cb,
    quint8 *cr, bool swap)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return;
    const int pairs = width / 2;
    const quint8 *chromaSources[2] = {sourceCb, sourceCr};
    const int chromaStrides[2] = {cbBytesPerLine, crBytesPerLine};
    quint8 *chromaPlanes[2] = {cb, cr};
    for (int line = 0; line < height; ++line) {
        const int partner = swap ? (line ^ 1) : line;
        const int from = partner < height ? partner : line;
        const ptrdiff_t to = ptrdiff_t(line) * 2 * width;
        std::memcpy(y + to, sourceY + ptrdiff_t(from) * yBytesPerLine, size_t(2 * width));
        for (int p = 0; p < 2; ++p) {
            const quint8 *in = chromaSources[p] + ptrdiff_t(from) * chromaStrides[p];
            quint8 *out = chromaPlanes[p] + to;
            // Sample k goes to pixels 2k and 2k + 1, at bytes 4k and 4k + 2. Words are copied as
            // bytes, without masking or a change of byte order.
            for (int k = 0; k < pairs; ++k) {
                std::memcpy(out + 4 * k, in + 2 * k, 2);
                std::memcpy(out + 4 * k + 2, in + 2 * k, 2);
            }
            if (width % 2 != 0) {
                // The odd last pixel: the last sample, or neutral chroma when the line has none.
                if (pairs > 0)
                    std::memcpy(out + 2 * (width - 1), in + 2 * (pairs - 1), 2);
                else
                    writeWord(out, 512);
            }
        }
    }
}

void convert_yuv4444_fl32_to_yuv444_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    const quint8 *source, const int &sourceBytesPerLine, quint8 *destination)
{
    const int width = sourceSize.width();
    // The widths must match exactly here; a mismatch leaves the destination untouched instead of
    // converting the common part.
    if (width != destinationSize.width() || width <= 0)
        return;
    // Upper bound first, then the lower one written so that a NaN fails it and takes the bound.
    auto clampWord = [](float value, float low, float high) {
        if (value > high)
            value = high;
        if (!(value >= low))
            value = low;
        // Both bounds are applied before the conversion because turning a NaN or an out-of-range
        // float into an int is undefined behaviour.
        return int(value);
    };
    for (int line = 0; line < lesser(sourceSize.height(), destinationSize.height()); ++line) {
        const quint8 *in = source + ptrdiff_t(line) * sourceBytesPerLine;
        quint8 *out = destination + ptrdiff_t(line) * 6 * width;
        for (int x = 0; x < width; ++x) {
            float v[3];
            // A pixel is four floats, 16 bytes; the first is skipped and the next three are taken
            // as Y, Cb, Cr. Copying avoids any need for float alignment in the source.
            std::memcpy(v, in + 16 * x + 4, sizeof v);
            // Y 0.0 becomes 4096 and 0.5 becomes 36736, while 1.0 would be 69376 and is held at
            // 60160.
            writeWord(out + 6 * x, clampWord(v[0] * 65280.0f + 4096.0f, 4096.0f, 60160.0f));
            writeWord(out + 6 * x + 2, clampWord(v[1] * 65280.0f, 4096.0f, 61428.0f));
            writeWord(out + 6 * x + 4, clampWord(v[2] * 65280.0f, 4096.0f, 61428.0f));
        }
    }
}

// Unlike the "v210" band routine, this one expects source and destination to point at the band's
// own first line already. Zero fields make it return without writing.
void convert_yuv444_12bit_to_rgb_band(AsyncOpBandParams band)
{
    if (!band.source || !band.destination || band.sourceBytesPerLine == 0 || band.lineCount == 0 || band.width == 0
        || band.packing == 0)
        return;
    // Any other nonzero packing takes the 12-bit path, so callers must filter the packing first,
    // as convert_yuv444_12bit_to_rgb does.
    const bool tenBit = band.packing == FrameFormat::PackingUnnamed37;
    // 10-bit: coefficients for 10-bit values, black at 64; 12-bit: for 12-bit values, black at 256.
    const int shift = tenBit ? 6 : 4;
    const int high = tenBit ? 1023 : 4095;
    const int half = tenBit ? 512 : 2048;
    const int luma = tenBit ? 1195 : 1196;
    const int redV = tenBit ? 1724 : 1725;
    const int blueU = tenBit ? 2199 : 2201;
    // The offset is black times the luma factor, 64 × 1195 or 256 × 1196, so it must change
    // together with luma.
    const int offset = tenBit ? 76480 : 306176;
    for (int line = 0; line < band.lineCount; ++line) {
        const quint8 *in = band.source + ptrdiff_t(line) * band.sourceBytesPerLine;
        quint8 *out = band.destination + ptrdiff_t(line) * 6 * band.width;
        for (int x = 0; x < band.width; ++x) {
            const int yv = readWord(in + 6 * x) >> shift;
            const int u = (readWord(in + 6 * x + 2) >> shift) - half;
            const int v = (readWord(in + 6 * x + 4) >> shift) - half;
            // Factors are scaled by 1024, and every sum fits an int. In 10 bits, Y 940 with
            // neutral chroma gives 1195 × 940 − 76480 = 1046820, then 1022 after the division,
            // stored as 65408.
            const int base = luma * yv - offset;
            writeWord(out + 6 * x, clampTo(floorShift10(base + redV * v), high) << shift);
            // Clamping must come before the shift back to the top bits; a negative or oversized
            // result would otherwise wrap in the 16-bit word.
            writeWord(out + 6 * x + 2, clampTo(floorShift10(base - 192 * u - 668 * v), high) << shift);
            writeWord(out + 6 * x + 4, clampTo(floorShift10(base + blueU * u), high) << shift);
        }
    }
}

void convert_yuv444_12bit_to_rgb(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *source,
    const int &sourceBytesPerLine, quint8 *destination, const FrameFormat::PixelPacking &packing)
{
    if ((packing != FrameFormat::PackingUnnamed37 && packing != FrameFormat::PackingUnnamed38)
        || sourceSize.width() != destinationSize.width())
        return;
    const int lines = lesser(sourceSize.height(), destinationSize.height());
    if (lines <= 0 || sourceSize.width() <= 0)
        return;
    const int width = sourceSize.width();
    // Each band gets its own parameter struct, with pointers moved to its first line, so bands
    // share no mutable state.
    Bands::run(lines, Bands::countForWidth(width, 2), [&](int first, int count) {
        AsyncOpBandParams band;
        band.source = source + ptrdiff_t(first) * sourceBytesPerLine;
        // Destination lines are 6 × width bytes apart in every band, padded source or not.
        band.destination = destination + ptrdiff_t(first) * 6 * width;
        band.sourceBytesPerLine = sourceBytesPerLine;
        band.lineCount = count;
        band.width = width;
        band.packing = packing;
        convert_yuv444_12bit_to_rgb_band(band);
    });
}

} // namespace Media
