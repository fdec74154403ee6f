#pragma once

#include <QtGlobal>

#include <memory>

namespace Media {
namespace CodecKit {

// Pixel formats of the codec kit, by the kit's numbers. The planar YUV formats 14, 16, 18 and 20
// take their planes in Y, V, U order; 4:2:0 takes Y, U, V. Planar RGB takes R, G, B, deeper
// samples are little-endian words with the value in the low bits ("argb16" is A, R, G, B words).
enum PixelFormat : int {
    FormatUyvy = 4,
    FormatYuyv = 5,
    FormatV210 = 10,
    FormatI420 = 12,
    FormatYv24 = 14,
    FormatYv24TenBit = 16,
    FormatYv24TwelveBit = 18,
    FormatYv16 = 20,
    FormatRgb24 = 47,
    FormatRgb16Planar = 51,
    FormatRgb12Planar = 64,
    FormatArgb16 = 71,
    FormatNone = 100
};

// The ranges of YCbCr samples, numbered as the video encodings number them; the unspecified range
// is read as the legal one. RGB samples are always full range.
enum ColorRange : int { RangeUnspecified = 0, RangeFull = 1, RangeLegal = 2 };

// Results of a transform.
enum Result : int {
    ResultOk = 0,
    ResultInvalidFrame = 1,
    ResultUnsupportedFormat = 2,
    ResultScalerFailed = 3,
    ResultCodecFailed = 4,
    ResultOutOfMemory = 5
};

// One window of a picture as the kit sees it: its format, size, and per plane the address of the
// window's first byte and the distance between its lines. The memory is the caller's.
struct FrameDescription
{
    PixelFormat format = FormatNone;
    int width = 0;
    int height = 0;
    quint8 *planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    int colorRange = RangeFull;
    bool progressive = true;
};

int planeCount(PixelFormat format);

// The kit's colour converter: converts one window into another, scaling from the source size to
// the destination size, honouring both colour ranges; a picture that is not progressive is
// scaled field by field so the fields do not mix. Fast mode takes a cheaper filter. A converter
// keeps its scaler and codec contexts between calls of the same geometry; one thread at a time.
class ColorConverter
{
public:
    // Null when the kit cannot make one.
    static std::unique_ptr<ColorConverter> create();
    ~ColorConverter();
    ColorConverter(const ColorConverter &) = delete;
    ColorConverter &operator=(const ColorConverter &) = delete;

    // ResultOk once the destination window is filled; another Result otherwise (the destination
    // may then be partly written).
    int transform(const FrameDescription &destination, const FrameDescription &source, bool fastMode);

private:
    ColorConverter();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace CodecKit
} // namespace Media
