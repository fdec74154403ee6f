#pragma once

// The vector forms of the conversion kernels, one table per instruction set. Each routine
// converts the leading whole blocks of one run of pixels (or pixel pairs) and returns how many
// it converted; the caller converts the rest with the scalar rule, so the two give the same
// bytes. The routines read and write nothing beyond the run. Plain types only: the AVX2 table
// is compiled apart with AVX2 code generation and shares no inline code with the rest.

#include <cstddef>
#include <cstdint>

namespace Media {
namespace Simd {

// Byte orders of the packed 4:2:2 outputs.
enum PairOrder : int { OrderYuyv = 0, OrderUyvy = 1, OrderYvyu = 2 };

struct KernelTable
{
    // Interleaved 8-bit RGB of 3 or 4 bytes per pixel with the colour at offsets[0..2]
    // (red, green, blue); another layout converts nothing.
    std::ptrdiff_t (*rgb8ToYuv444p)(const std::uint8_t *source, std::ptrdiff_t pixels, int bytesPerPixel,
        const int *offsets, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    // Interleaved 16-bit RGB of 6 or 8 bytes per pixel, offsets of the samples (even); the
    // high byte of each sample counts.
    std::ptrdiff_t (*rgb16ToYuv444p)(const std::uint8_t *source, std::ptrdiff_t pixels, int bytesPerPixel,
        const int *offsets, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    std::ptrdiff_t (*rgb16pToYuv444p)(const std::uint8_t *red, const std::uint8_t *green, const std::uint8_t *blue,
        std::ptrdiff_t pixels, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    std::ptrdiff_t (*aja10ToYuv444p)(
        const std::uint8_t *source, std::ptrdiff_t pixels, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    std::ptrdiff_t (*rgb555ToYuv444p)(
        const std::uint8_t *source, std::ptrdiff_t pixels, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    // Counts source bytes (eight pixels each).
    std::ptrdiff_t (*monoToYuv444p)(
        const std::uint8_t *source, std::ptrdiff_t bytes, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    // The pair kernels count pixel pairs.
    std::ptrdiff_t (*yuv444pToPacked422)(const std::uint8_t *y, const std::uint8_t *cb, const std::uint8_t *cr,
        std::ptrdiff_t pairs, std::uint8_t *destination, int order);
    std::ptrdiff_t (*yuv422pToYuyv)(const std::uint8_t *y, const std::uint8_t *cb, const std::uint8_t *cr,
        std::ptrdiff_t pairs, std::uint8_t *destination);
    std::ptrdiff_t (*yuv444ToYuyv)(const std::uint8_t *source, std::ptrdiff_t pairs, std::uint8_t *destination);
    std::ptrdiff_t (*rgbToYuyv)(const std::uint8_t *source, std::ptrdiff_t pairs, std::uint8_t *destination);
    std::ptrdiff_t (*yuv444pToYuv422p)(const std::uint8_t *y, const std::uint8_t *cb, const std::uint8_t *cr,
        std::ptrdiff_t pairs, std::uint8_t *destinationY, std::uint8_t *destinationCb, std::uint8_t *destinationCr);
    std::ptrdiff_t (*yuv444pToYuv444)(const std::uint8_t *y, const std::uint8_t *cb, const std::uint8_t *cr,
        std::ptrdiff_t pixels, std::uint8_t *destination);
    // 8-bit samples into little-endian words of four times their value.
    std::ptrdiff_t (*widenTo10Bit)(const std::uint8_t *source, std::ptrdiff_t samples, std::uint8_t *destination);
    std::ptrdiff_t (*yuv444pToRgb16p)(const std::uint8_t *y, const std::uint8_t *cb, const std::uint8_t *cr,
        std::ptrdiff_t pixels, std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue);
    // Studio-range planar 4:4:4 into full-range RGB of 3 bytes per pixel.
    std::ptrdiff_t (*yuv444pToRgb24)(const std::uint8_t *y, const std::uint8_t *cb, const std::uint8_t *cr,
        std::ptrdiff_t pixels, std::uint8_t *destination);
    // Packed 8-bit 4:2:2 of the order OrderYuyv or OrderUyvy (another converts nothing) into
    // planar 4:4:4; counts pairs.
    std::ptrdiff_t (*packed422ToYuv444p)(const std::uint8_t *source, std::ptrdiff_t pairs, int order, std::uint8_t *y,
        std::uint8_t *cb, std::uint8_t *cr);
    // Packed 8-bit 4:2:2 of the order OrderYuyv or OrderUyvy straight into the full-range RGB
    // of yuv444pToRgb24, each pair's chroma on both its pixels; counts pairs.
    std::ptrdiff_t (*packed422ToRgb24)(
        const std::uint8_t *source, std::ptrdiff_t pairs, int order, std::uint8_t *destination);
    // One line of "v210" into planar 4:4:4 (top 8 bits); counts pixels, in whole blocks of six,
    // and leaves the last two pixels of the line to the caller (its stores reach past a block).
    std::ptrdiff_t (*v210ToYuv444p)(
        const std::uint8_t *source, std::ptrdiff_t pixels, std::uint8_t *y, std::uint8_t *cb, std::uint8_t *cr);
    // Chroma up-sampling between neighbours, 8-bit 4:2:2 (two outputs per step) and 4:1:1
    // (four); a step k reads samples k and k + 1.
    std::ptrdiff_t (*interpolate422)(const std::uint8_t *chroma, std::ptrdiff_t steps, std::uint8_t *destination);
    std::ptrdiff_t (*interpolate411)(const std::uint8_t *chroma, std::ptrdiff_t steps, std::uint8_t *destination);
    // destination[i] = source[2 i]; counts destination samples.
    std::ptrdiff_t (*evenSamples)(const std::uint8_t *source, std::ptrdiff_t count, std::uint8_t *destination);
};

const KernelTable &sse2Table();
const KernelTable &avx2Table();

} // namespace Simd
} // namespace Media
