/*
 * Turns RGB-like, palette and one-bit pictures into separate 8-bit Y, Cb and Cr planes. The RGB
 * converters mostly just describe their packing and hand over to a shared routine. walkPicture,
 * used by all but the mono converter, cuts the picture into runs and gives each one's source
 * offset, pixel count and destination offset. Except for palettes, a run goes first to the active
 * vector kernel, and a scalar loop converts whatever that leaves, or the whole run when no kernel
 * table is active. Palette and mono pictures bypass the matrix because their output values are
 * looked up or fixed.
 */
#include "media/kernels/RgbToYuv444p.h"
#include "LibraryLogging.h"

#include "media/kernels/KernelPath.h"
#include "media/kernels/KernelWalk.h"
#include "media/kernels/SimdKernels.h"
#include "media/pictures/ColorMatrix.h"
#include "media/pictures/ColorTable.h"

#include <QDebug>

#include <array>

namespace Media {

namespace {

using std::ptrdiff_t;

// The casts keep the low eight bits and do not saturate, so callers first reduce wider components
// to 8 bits.
inline void storeMatrix(int red, int green, int blue, quint8 *y, quint8 *cb, quint8 *cr)
{
    *y = quint8(studioLuma(red, green, blue));
    *cb = quint8(studioBlueDifference(red, green, blue));
    *cr = quint8(studioRedDifference(red, green, blue));
}

// Interleaved RGB of `step` bytes per pixel, the colour bytes at offsets[0..2].
void interleavedRun(const quint8 *source, ptrdiff_t pixels, int step, const int *offsets, bool sixteenBit, quint8 *y,
    quint8 *cb, quint8 *cr)
{
    // The kernel returns how many pixels it has converted. If it answers 32 for a run of 35, the
    // loop below converts pixels 32 to 34.
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable()) {
        i = sixteenBit ? simd->rgb16ToYuv444p(source, pixels, step, offsets, y, cb, cr)
                       : simd->rgb8ToYuv444p(source, pixels, step, offsets, y, cb, cr);
    }
    // A 16-bit sample counts by its high byte, the one after the offset.
    const int high = sixteenBit ? 1 : 0;
    for (; i < pixels; ++i) {
        // i is a ptrdiff_t, so the product stays out of int range trouble when a whole large
        // picture arrives as one run.
        const quint8 *pixel = source + i * step;
        storeMatrix(
            pixel[offsets[0] + high], pixel[offsets[1] + high], pixel[offsets[2] + high], y + i, cb + i, cr + i);
    }
}

void convertInterleaved(const FrameSize &size, const quint8 *source, ptrdiff_t stride, quint8 *y, quint8 *cb,
    quint8 *cr, const std::array<int, 3> &offsets, int bytesPerPixel, bool sixteenBit)
{
    // The line length passed here excludes padding: 1920 pixels of 3 bytes give 5760. In the
    // callback, from counts source bytes while to counts samples, since each destination plane
    // holds one byte per pixel.
    walkPicture(
        size, stride, ptrdiff_t(bytesPerPixel) * size.width(), [&](ptrdiff_t from, ptrdiff_t pixels, ptrdiff_t to) {
            interleavedRun(source + from, pixels, bytesPerPixel, offsets.data(), sixteenBit, y + to, cb + to, cr + to);
        });
}

void convertRgb555(const quint8 *source, ptrdiff_t pixels, quint8 *y, quint8 *cb, quint8 *cr)
{
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->rgb555ToYuv444p(source, pixels, y, cb, cr);
    for (; i < pixels; ++i)
        read_rgb555le_to_yuv444p(source + 2 * i, y + i, cb + i, cr + i);
}

void convertAja(const quint8 *source, ptrdiff_t pixels, quint8 *y, quint8 *cb, quint8 *cr)
{
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->aja10ToYuv444p(source, pixels, y, cb, cr);
    for (; i < pixels; ++i) {
        const quint8 *b = source + 4 * i;
        // Each component is cut to the top eight of its ten bits, and the masks drop bits of the
        // neighbouring component. Green spans the low six bits of b[1] and the high four of b[2]:
        // with b[1] = 0x12 and b[2] = 0xC0 its 10-bit value is 300, and the code yields 0x4B = 75,
        // which is 300 / 4.
        const int red = b[0];
        const int green = ((b[1] << 2) | (b[2] >> 6)) & 0xFF;
        const int blue = ((b[2] << 4) | (b[3] >> 4)) & 0xFF;
        storeMatrix(red, green, blue, y + i, cb + i, cr + i);
    }
}

void convertPlanar16(
    const quint8 *red, const quint8 *green, const quint8 *blue, ptrdiff_t pixels, quint8 *y, quint8 *cb, quint8 *cr)
{
    ptrdiff_t i = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        i = simd->rgb16pToYuv444p(red, green, blue, pixels, y, cb, cr);
    // Samples are two bytes with the high byte second, so 0x1234 is stored as 34 12 and counts as
    // 0x12.
    for (; i < pixels; ++i)
        storeMatrix(red[2 * i + 1], green[2 * i + 1], blue[2 * i + 1], y + i, cb + i, cr + i);
}

void convertMono(const quint8 *source, ptrdiff_t bytes, quint8 *y, quint8 *cb, quint8 *cr)
{
    // j counts source bytes, not pixels; each byte yields eight samples, hence the factor 8 on the
    // destination offsets.
    ptrdiff_t j = 0;
    if (const Simd::KernelTable *simd = Simd::activeTable())
        j = simd->monoToYuv444p(source, bytes, y, cb, cr);
    for (; j < bytes; ++j)
        read_mono_to_yuv444p(source + j, y + 8 * j, cb + 8 * j, cr + 8 * j);
}

const quint8 MonoWhite = 234;
const quint8 MonoBlack = 16;
const quint8 NeutralChroma = 128;

} // namespace

void convert_general_rgba_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb,
    quint8 *cr, int redOffset, int greenOffset, int blueOffset, int bytesPerPixel)
{
    convertInterleaved(size, source, stride, y, cb, cr, {redOffset, greenOffset, blueOffset}, bytesPerPixel, false);
}

void convert_general_rgba16_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb,
    quint8 *cr, int redOffset, int greenOffset, int blueOffset, int bytesPerPixel)
{
    convertInterleaved(size, source, stride, y, cb, cr, {redOffset, greenOffset, blueOffset}, bytesPerPixel, true);
}

void convert_general_rgba16p_to_yuv444p(const FrameSize &size, const quint8 *red, const quint8 *green,
    const quint8 *blue, int stride, int, int, quint8 *y, quint8 *cb, quint8 *cr)
{
    // One byte offset serves all three source planes, so they must share the same layout as well
    // as the stride.
    walkPicture(size, stride, 2 * ptrdiff_t(size.width()), [&](ptrdiff_t from, ptrdiff_t pixels, ptrdiff_t to) {
        convertPlanar16(red + from, green + from, blue + from, pixels, y + to, cb + to, cr + to);
    });
}

void convert_rgb_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    convert_general_rgba_to_yuv444p(size, source, stride, y, cb, cr, 0, 1, 2, 3);
}

void convert_bgr_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    convert_general_rgba_to_yuv444p(size, source, stride, y, cb, cr, 2, 1, 0, 3);
}

void convert_bgra_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    // Offsets are given in the order red, green, blue. The fourth byte of the pixel has no offset
    // and so does not affect the result.
    convert_general_rgba_to_yuv444p(size, source, stride, y, cb, cr, 2, 1, 0, 4);
}

void convert_rgba_to_yuv444p(const FrameSize &size, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    convert_general_rgba_to_yuv444p(size, source, 4 * size.width(), y, cb, cr, 0, 1, 2, 4);
}

void convert_argb_to_yuv444p(const FrameSize &size, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    // The colour starts at byte 1; byte 0 is skipped. The stride is computed from the width, so
    // lines must follow each other without padding.
    convert_general_rgba_to_yuv444p(size, source, 4 * size.width(), y, cb, cr, 1, 2, 3, 4);
}

void convert_rgb_16bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    convert_general_rgba16_to_yuv444p(size, source, stride, y, cb, cr, 0, 2, 4, 6);
}

void convert_rgb_16bitp_to_yuv444p(const FrameSize &size, const quint8 *red, const quint8 *green, const quint8 *blue,
    int stride, int, int, quint8 *y, quint8 *cb, quint8 *cr, bool)
{
    convert_general_rgba16p_to_yuv444p(size, red, green, blue, stride, 0, 0, y, cb, cr);
}

void convert_rgb_high_bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    // Samples aligned to the top of their word need no shift of their own: a 10-bit 0x3FF is
    // stored as 0xFFC0 and its high byte is 0xFF, just as for a full 16-bit sample.
    convert_general_rgba16_to_yuv444p(size, source, stride, y, cb, cr, 0, 2, 4, 6);
}

void convert_aja_rgb_10bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    walkPicture(size, stride, 4 * ptrdiff_t(size.width()), [&](ptrdiff_t from, ptrdiff_t pixels, ptrdiff_t to) {
        convertAja(source + from, pixels, y + to, cb + to, cr + to);
    });
}

void read_rgb555le_to_yuv444p(const quint8 *pixel, quint8 *y, quint8 *cb, quint8 *cr)
{
    const int word = pixel[1] << 8 | pixel[0];
    // Five bits are widened by a shift alone, so the largest component is 31 << 3 = 248, not 255.
    // The bytes 1F 7C form the word 0x7C1F, which gives red 248, green 0 and blue 248.
    storeMatrix(((word >> 10) & 31) << 3, ((word >> 5) & 31) << 3, (word & 31) << 3, y, cb, cr);
}

void convert_rgb555le_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    walkPicture(size, stride, 2 * ptrdiff_t(size.width()), [&](ptrdiff_t from, ptrdiff_t pixels, ptrdiff_t to) {
        convertRgb555(source + from, pixels, y + to, cb + to, cr + to);
    });
}

void convert_rgb_pal8_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, const ColorTable &palette,
    quint8 *y, quint8 *cb, quint8 *cr)
{
    // The 256 possible indices looked up once; an index without an entry gives zeros.
    quint8 lookup[3][256] = {};
    // Larger palettes are cut to 256 entries because a source byte cannot address more, and the
    // lookup arrays end there.
    const int entries = qMin(palette.entryCount(), 256);
    for (int index = 0; index < entries; ++index) {
        const ColorTable::Entry &entry = palette.entry(index);
        lookup[0][index] = entry.y;
        lookup[1][index] = entry.cb;
        lookup[2][index] = entry.cr;
    }
    walkPicture(size, stride, ptrdiff_t(size.width()), [&](ptrdiff_t from, ptrdiff_t pixels, ptrdiff_t to) {
        for (ptrdiff_t i = 0; i < pixels; ++i) {
            const int index = source[from + i];
            // The arrays cover every byte value, so an index past the palette still reads inside
            // them and finds the initial zeros; the test is needed only for the warning.
            if (index >= entries) {
                // Looked up once per component, as the YCbCr of an entry always has been.
                for (int component = 0; component < 3; ++component)
                    qCWarning(lcLibrary) << "no palette entry for:" << index;
            }
            y[to + i] = lookup[0][index];
            cb[to + i] = lookup[1][index];
            cr[to + i] = lookup[2][index];
        }
    });
}

void read_mono_to_yuv444p(const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr)
{
    const int bits = *source;
    for (int k = 0; k < 8; ++k) {
        // The mask starts at the top bit, so the leftmost pixel comes first: 0xA0 makes pixels 0
        // and 2 black and the other six white.
        y[k] = (bits & (0x80 >> k)) ? MonoBlack : MonoWhite;
        cb[k] = NeutralChroma;
        cr[k] = NeutralChroma;
    }
}

void convert_mono_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return;
    const ptrdiff_t lineBytes = width / 8;
    // A single run is possible only if every line ends on a byte boundary and the next starts
    // right after it. Otherwise the bits of one line would spill into the following one.
    if (width % 8 == 0 && stride == lineBytes) {
        convertMono(source, lineBytes * height, y, cb, cr);
        return;
    }
    // Line by line: the pixels after the last whole byte of a line have no bits to read.
    for (int line = 0; line < height; ++line) {
        const ptrdiff_t to = ptrdiff_t(line) * width;
        convertMono(source + ptrdiff_t(line) * stride, lineBytes, y + to, cb + to, cr + to);
        // For a width of 20, two bytes supply pixels 0 to 15 and this loop fills 16 to 19. Below a
        // width of 8 it fills the entire line.
        for (ptrdiff_t x = 8 * lineBytes; x < width; ++x) {
            y[to + x] = MonoWhite;
            cb[to + x] = NeutralChroma;
            cr[to + x] = NeutralChroma;
        }
    }
}

} // namespace Media
