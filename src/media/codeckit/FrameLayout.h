#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// The kit's frame descriptor: the picture a decoder writes, in memory of the caller's. Three-
// plane layouts hold in planes[1] what a picture takes as its third plane and in planes[2] its
// second (Y, Cr, Cb; for planar RGB the last two components swapped likewise).
struct frame_tt
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fourcc = 0; // the four characters in memory order
    uint8_t *planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t strides[4] = {0, 0, 0, 0}; // bytes
};

// A FourCC from its four characters, the first in the low byte.
constexpr uint32_t makeFourcc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16
        | uint32_t(uint8_t(code[3])) << 24;
}

enum ColorFamily : int { FamilyYuv = 1, FamilyRgb = 2, FamilyXyz = 3 };

// How chroma is sampled: 0 grey only, 1 4:2:0, 2 4:2:2, 3 4:4:4, 4 and 6 the 4:1:1 kinds,
// 5 4:1:0, 7 the 4:1:0 of YVU9 and YUV9 (quarter-height chroma).
enum ChromaLayout : int {
    ChromaGrey = 0,
    Chroma420 = 1,
    Chroma422 = 2,
    Chroma444 = 3,
    Chroma411 = 4,
    Chroma410 = 5,
    Chroma411Packed = 6,
    Chroma410Quarter = 7
};

struct FourccDescription
{
    uint32_t fourcc;
    ColorFamily family;
    int bitsPerSample;
    ChromaLayout chroma;
    int bitsPerPixel;
    int widthAlignment; // pixels
    const char *name;
};

// Every FourCC the kit knows, in the kit's order.
const FourccDescription *fourccDescriptions(size_t *count);
// The row of a FourCC, or null.
const FourccDescription *fourccDescription(uint32_t fourcc);

// Where the planes of a picture of one FourCC and size lie in one buffer.
struct FrameLayout
{
    int planeCount = 0; // 0: not laid out (see FrameLayoutResult)
    int strides[4] = {0, 0, 0, 0};
    int64_t offsets[4] = {0, 0, 0, 0};
    int lines[4] = {0, 0, 0, 0};
    int64_t size = 0;
};

enum FrameLayoutResult : int {
    LayoutOk = 0,
    LayoutUnknownFourcc, // not in the table
    LayoutBadSize, // zero, or the buffer would pass 2 GiB
    LayoutBadHeight, // not a multiple of what the chroma needs
    LayoutBadWidth, // not a multiple of the FourCC's alignment
    LayoutNoPictureForm // two- and four-plane FourCCs, which no picture takes
};

// Lays out a width x height frame of the FourCC; the layout is filled only on LayoutOk.
FrameLayoutResult layoutFrame(uint32_t fourcc, int64_t width, int64_t height, FrameLayout *layout);

} // namespace CodecKit
} // namespace Media
