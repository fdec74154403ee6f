// The pixel packings of FrameFormat: text forms, bit depths, plane counts and byte sizes.
#include "LibraryLogging.h"
#include "media/core/FrameFormat.h"

#include <QDebug>
#include <QString>

namespace Media {

namespace {

// The plane count drives planeCount() and the plane check in planeStorageSize() only. frameBytes()
// has its own list, so "bgra" has 0 planes here and still gets a frame size.
struct PackingInfo
{
    const char *name; // nullptr: no text form
    // Significant bits of one component, not of a pixel and not the space a sample takes in
    // memory: yuv422p10 has 10 here but is stored in 16.
    int bitDepth;
    int planes;
};

// Indexed by the packing's number.
constexpr PackingInfo packingTable[] = {
    {"invalid", 8, 0},
    {"yuv411", 8, 1},
    {"yuv411p", 8, 3},
    {"yuv420", 8, 1},
    {"yuv420p", 8, 3},
    {"yuv422", 8, 1},
    {"yuv422_10", 10, 1},
    {"yuvmatrox422_10", 10, 1},
    {"yuv422p", 8, 3},
    {"yuv422p10", 10, 3},
    {"yuv444", 8, 1},
    {"yuv444p", 8, 3},
    {"yuv444p10", 10, 3},
    {"yuv444p12", 12, 3},
    {"rgb", 8, 1},
    {"rgb555le", 5, 0},
    {"rgba", 8, 1},
    {"rgb_studio", 8, 1},
    {"rgba_studio", 8, 1},
    {"uyvy422", 8, 0},
    {"uyvy10", 10, 0},
    {"rgbaja10", 10, 0},
    {"argb", 8, 0},
    {"bgra", 8, 0},
    {"rgbpal8", 8, 0},
    {"mono", 1, 0},
    {"bayer", 8, 0},
    {"bgr", 8, 1},
    {nullptr, 10, 0},
    {"argb16", 16, 0},
    {"rgb16", 16, 0},
    {"rgb16p", 16, 0},
    {"rgb12p", 12, 0},
    {"yuv422_12", 12, 0},
    {"yuv444_12", 12, 0},
    {"yuv444_10", 10, 0},
    {"yuv4444_fl32", 32, 0},
    {nullptr, 10, 0},
    {nullptr, 12, 0},
};

// Follows the table, so infoOf() accepts exactly the numbers that have a row, 0 to 38.
constexpr int packingCount = int(sizeof(packingTable) / sizeof(packingTable[0]));

const PackingInfo *infoOf(int packing)
{
    return packing >= 0 && packing < packingCount ? &packingTable[packing] : nullptr;
}

// Byte counts are worked out wide and saturated: a 32-bit product of a large frame would
// wrap to a small count, and a buffer sized by it would be overrun.
using Wide = unsigned __int128;

// 0xFFFFFFFF therefore means "this large or larger": 40000x40000 RGBA at 8 bits needs 6400000000
// bytes and gives 4294967295, where wrapping would give 2105032704.
quint32 saturated(Wide bytes)
{
    return bytes > Wide(0xFFFFFFFFu) ? 0xFFFFFFFFu : quint32(bytes);
}

// Negative dimensions (a format without a size) have no bytes.
Wide dimension(int value)
{
    return value > 0 ? Wide(value) : 0;
}

// bits is the stored size of one sample. Each case multiplies by the samples per pixel and shifts
// last, so rounding down happens once. 4:2:0 and 4:1:1 have 1.5 samples per pixel, hence 3/16:
// 1920x1080 at 8 bits gives 3110400 bytes. With 32-bit sampleBits and int dimensions the product
// stays below 128 bits.
quint32 frameBytes(int packing, Wide bits, Wide w, Wide h)
{
    switch (packing) {
    case FrameFormat::PackingYUV411:
    case FrameFormat::PackingYUV411P:
    case FrameFormat::PackingYUV420:
    case FrameFormat::PackingYUV420P:
        return saturated((bits * w * h * 3) >> 4);
    case FrameFormat::PackingYUV422:
    case FrameFormat::PackingYUV422P:
    case FrameFormat::PackingYUV422P10:
    case FrameFormat::PackingRGB555LE:
        return saturated((bits * w * h * 2) >> 3);
    case FrameFormat::PackingYUV444:
    case FrameFormat::PackingYUV444P:
    case FrameFormat::PackingYUV444P10:
    case FrameFormat::PackingYUV444P12:
    case FrameFormat::PackingRGB:
    case FrameFormat::PackingRGBStudio:
    case FrameFormat::PackingBGR:
        return saturated((bits * w * h * 3) >> 3);
    case FrameFormat::PackingRGBA:
    case FrameFormat::PackingRGBAStudio:
    case FrameFormat::PackingBGRA:
        return saturated((bits * w * h * 4) >> 3);
    case FrameFormat::PackingRGBPal8:
        return saturated((bits * w * h) >> 3);
    case FrameFormat::PackingMono:
        // One bit per pixel: an eighth of a sample of the given width.
        return saturated((bits * w * h) >> 6);
    // Packings without a formula, such as uyvy422 or yuv422_10, give 0, the same result as an
    // empty frame.
    default:
        return 0;
    }
}

// The range test relies on the enum order: the numbers 1 to 14 must stay contiguous.
bool hasPlaneSizes(int packing)
{
    return (packing >= FrameFormat::PackingYUV411 && packing <= FrameFormat::PackingRGB)
        || packing == FrameFormat::PackingRGBA || packing == FrameFormat::PackingRGBStudio
        || packing == FrameFormat::PackingRGBAStudio || packing == FrameFormat::PackingBGR;
}

} // namespace

// Does not round-trip for unnamed or unknown packings: "error" is read back as PackingInvalid.
QString FrameFormat::pixelPackingAsString(PixelPacking packing)
{
    const PackingInfo *info = infoOf(packing);
    return QLatin1String(info && info->name ? info->name : "error");
}

FrameFormat::PixelPacking FrameFormat::pixelPackingFromString(const QString &text)
{
    for (int packing = PackingYUV411; packing <= PackingYUV4444_FL32; ++packing) {
        const char *name = packingTable[packing].name;
        // Number 28 lies inside the range and has no name, so the null test must come first. The
        // match is exact, including case.
        if (name && text == QLatin1String(name))
            return PixelPacking(packing);
    }
    return PackingInvalid;
}

int FrameFormat::pixelPackingBitDepth(PixelPacking packing)
{
    const PackingInfo *info = infoOf(packing);
    return info ? info->bitDepth : 8;
}

int FrameFormat::bitDepth() const
{
    return pixelPackingBitDepth(m_pixelPacking);
}

int FrameFormat::planeCount() const
{
    // Also keeps the index inside the table, since the member can hold any number cast to the
    // enum.
    if (m_pixelPacking < PackingYUV411 || m_pixelPacking > PackingBGR)
        return 0;
    return packingTable[m_pixelPacking].planes;
}

bool FrameFormat::isPlanar() const
{
    // These are the table rows with three planes, and the two must agree: a three-plane packing
    // left out here would report the whole frame as the size of each plane.
    switch (m_pixelPacking) {
    case PackingYUV411P:
    case PackingYUV420P:
    case PackingYUV422P:
    case PackingYUV422P10:
    case PackingYUV444P:
    case PackingYUV444P10:
    case PackingYUV444P12:
        return true;
    default:
        return false;
    }
}

quint32 FrameFormat::planeStorageSize(unsigned int plane) const
{
    const int packing = m_pixelPacking;
    if (!hasPlaneSizes(packing) || plane >= unsigned(planeCount())) {
        qCWarning(lcLibrary) << "FrameFormat::planeStorageSize: invalid plane for packing:" << plane
                             << pixelPackingAsString(m_pixelPacking);
        return 0;
    }
    // Samples of 10 and 12 bits occupy 16, so bitDepth() cannot be used: the first plane of
    // 1920x1080 yuv422p10 takes 4147200 bytes, not 2592000.
    const Wide b = (packing == PackingYUV422P10 || packing == PackingYUV444P10 || packing == PackingYUV444P12) ? 16 : 8;
    const Wide w = dimension(m_width);
    const Wide h = dimension(m_height);
    if (packing == PackingYUV422_10 || packing == PackingYUVMatrox422_10)
        return 0;
    // A packed format has one plane, so plane is 0 here and that plane is the whole frame.
    if (!isPlanar())
        return frameBytes(packing, b, w, h);
    if (plane == 0)
        return saturated((b * w * h) >> 3);
    // Chroma planes. For 8-bit 4:2:0 the width is halved first and the extra bit in the final
    // shift halves the height: 1920x1080 gives 518400 bytes, and 2073600 plus twice that is the
    // 3110400 of frameBytes().
    switch (packing) {
    case PackingYUV411P:
        return saturated((((b * w) >> 2) * h) >> 3);
    case PackingYUV420P:
        return saturated((((b * w) >> 1) * h) >> 4);
    case PackingYUV422P:
    case PackingYUV422P10:
        return saturated((((b * w) >> 1) * h) >> 3);
    default:
        return saturated((b * w * h) >> 3);
    }
}

// Pass the stored sample size, not bitDepth(): 16 for 1920x1080 yuv422p10 gives 8294400, the sum
// of its three planes.
quint32 FrameFormat::storageSize(unsigned int sampleBits) const
{
    return frameBytes(m_pixelPacking, sampleBits, dimension(m_width), dimension(m_height));
}

} // namespace Media
