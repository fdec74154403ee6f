// Pictures as readers make them from the sizes, windows and pixels in a file: byte counts of
// every packing for any 32-bit size, owned pictures of fuzzed packings and sizes filled with
// fuzzed pixels, converted into "yuv444p" and from there into every output, each destination
// laid out by its packing; conversion windows between two fuzzed pictures; plane copies. No
// count may be negative or wrap, no kernel may touch memory outside the planes the packings lay
// out, and a conversion's destination window must lie inside the destination frame.
#include "PictureFuzzing.h"
#include "media/kernels/KernelPath.h"
#include "media/kernels/RgbToYuv444p.h"
#include "media/kernels/Yuv444pOutputs.h"
#include "media/pictures/Bands.h"
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/OwnedPicture.h"

#include <QRect>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace Media;

namespace {

// The packings with a layout (value 0 and the rejected ones stop the program by design).
const FrameFormat::PixelPacking Packings[] = {FrameFormat::PackingYUV411, FrameFormat::PackingYUV411P,
    FrameFormat::PackingYUV420, FrameFormat::PackingYUV420P, FrameFormat::PackingYUV422,
    FrameFormat::PackingYUVMatrox422_10, FrameFormat::PackingYUV422P, FrameFormat::PackingYUV422P10,
    FrameFormat::PackingYUV444, FrameFormat::PackingYUV444P, FrameFormat::PackingYUV444P10,
    FrameFormat::PackingYUV444P12, FrameFormat::PackingRGB, FrameFormat::PackingRGB555LE, FrameFormat::PackingRGBA,
    FrameFormat::PackingRGBStudio, FrameFormat::PackingRGBAStudio, FrameFormat::PackingUYVY422,
    FrameFormat::PackingUYVY10, FrameFormat::PackingRGBAJA10, FrameFormat::PackingARGB, FrameFormat::PackingBGRA,
    FrameFormat::PackingRGBPal8, FrameFormat::PackingMono, FrameFormat::PackingBGR, FrameFormat::PackingARGB16,
    FrameFormat::PackingRGB16, FrameFormat::PackingRGB16P, FrameFormat::PackingRGB12P, FrameFormat::PackingYUV422_12,
    FrameFormat::PackingYUV444_12, FrameFormat::PackingYUV444_10, FrameFormat::PackingYUV4444_FL32,
    FrameFormat::PackingUnnamed37, FrameFormat::PackingUnnamed38};

FrameFormat::PixelPacking fuzzedPacking(FuzzedDataProvider &input)
{
    return input.PickValueInArray(Packings);
}

void countBytes(FuzzedDataProvider &input)
{
    const Packing packing(fuzzedPacking(input));
    const int width = input.ConsumeIntegral<int>();
    const int height = input.ConsumeIntegral<int>();
    // Negative sizes are replaced by a default FrameSize. Everything else goes through unchanged,
    // up to 2147483647 in both directions.
    const FrameSize size = width < 0 || height < 0 ? FrameSize() : FrameSize(width, height);
    for (int plane = 0; plane < packing.planeCount(); ++plane) {
        // The counts are taken as 64-bit values because one line can already exceed 32 bits:
        // 2147483647 pixels of three bytes are 6442450941 bytes.
        const qint64 line = packing.bytesPerLine(size, plane);
        const qint64 full = packing.fullBytesPerLine(size, plane);
        const qint64 bytes = packing.bytesForPlane(size, plane);
        const qint64 fullBytes = packing.fullBytesForPlane(size, plane);
        check(line >= 0 && full >= 0 && bytes >= 0 && fullBytes >= 0);
        // The sign test alone would miss a product that wrapped round to a small positive number.
        // A total below one line gives that away. A count of 0 is accepted whatever the line
        // length.
        check(full == 0 || full >= line);
        check(bytes == 0 || bytes >= line);
    }
    // Planes that fit one by one can still overflow when added up, so the sum for the frame is
    // tested on its own.
    check(packing.fullBytesForFrame(size) >= 0);
}

// A full table has 256 entries, one for each value of a byte, and takes 768 bytes of input. With
// fewer entries, pixel bytes can point past the end of the table.
ColorTable fuzzedPalette(FuzzedDataProvider &input)
{
    QVector<ColorTable::Entry> entries;
    const int count = input.ConsumeIntegralInRange(0, 256);
    for (int i = 0; i < count; ++i)
        entries << ColorTable::Entry::fromRgb(
            input.ConsumeIntegral<uint8_t>(), input.ConsumeIntegral<uint8_t>(), input.ConsumeIntegral<uint8_t>());
    return ColorTable(8, 0, 0, entries);
}

OwnedPicture ownedPicture(FrameFormat::PixelPacking packing, const FrameSize &size, const ColorTable &palette = {})
{
    return OwnedPicture(packing, FrameFormat::DominanceProgressive, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(size), palette);
}

// The plane is const but the memory it refers to is not, which is how the kernels can write into
// pictures held as const OwnedPicture.
quint8 *bytesOf(const Plane &plane)
{
    return plane.mem().quint8Ptr();
}

// A source picture of a fuzzed packing into "yuv444p" with the kernel of its packing.
bool toYuv444p(const Picture &source, const OwnedPicture &target)
{
    const FrameSize size = source.fullSize();
    const quint8 *s = source.yPlane().mem().constQuint8Ptr();
    const int stride = source.yPlane().fullBytesPerLine();
    // The target must be a "yuv444p" picture of the source's full size. The kernels get three bare
    // pointers and no destination stride, so they cannot notice a smaller one.
    quint8 *y = bytesOf(target.picture().yPlane());
    quint8 *cb = bytesOf(target.picture().uPlane());
    quint8 *cr = bytesOf(target.picture().vPlane());
    switch (source.pixelPacking()) {
    case FrameFormat::PackingRGB:
        convert_rgb_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingBGR:
        convert_bgr_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingBGRA:
        convert_bgra_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingRGBA:
        // This kernel and the one for PackingARGB get no stride, so they have to derive the length
        // of a source line from the size alone.
        convert_rgba_to_yuv444p(size, s, y, cb, cr);
        return true;
    case FrameFormat::PackingARGB:
        convert_argb_to_yuv444p(size, s, y, cb, cr);
        return true;
    case FrameFormat::PackingRGB16:
        convert_rgb_16bit_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingUnnamed37:
    case FrameFormat::PackingUnnamed38:
        convert_rgb_high_bit_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingRGBAJA10:
        convert_aja_rgb_10bit_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingRGB555LE:
        convert_rgb555le_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingRGBPal8:
        // The only kernel here that needs the palette, which convertPictures gave to the source
        // picture when it was made.
        convert_rgb_pal8_to_yuv444p(size, s, stride, source.palette(), y, cb, cr);
        return true;
    case FrameFormat::PackingMono:
        convert_mono_to_yuv444p(size, s, stride, y, cb, cr);
        return true;
    case FrameFormat::PackingRGB16P:
        // The planes are three separate blocks of samples, but the stride passed along is the one
        // read from the first plane.
        convert_rgb_16bitp_to_yuv444p(size, s, source.uPlane().mem().constQuint8Ptr(),
            source.vPlane().mem().constQuint8Ptr(), stride, 0, 0, y, cb, cr, false);
        return true;
    default:
        // Nothing has been written to the target at this point. The caller relies on the result to
        // know that it must fill the target itself.
        return false;
    }
}

// From "yuv444p" into every output, each destination laid out by its own packing.
void fromYuv444p(FuzzedDataProvider &input, const Picture &source)
{
    // Every destination below is made with this size, so its block is as large as its own packing
    // asks for, and a kernel that writes more runs out of it. The width can be odd, which leaves
    // the 4:2:2 outputs with a last pixel that has no partner to share its chroma with.
    const FrameSize size = source.fullSize();
    const quint8 *y = source.yPlane().mem().constQuint8Ptr();
    const quint8 *cb = source.uPlane().mem().constQuint8Ptr();
    const quint8 *cr = source.vPlane().mem().constQuint8Ptr();
    const OwnedPicture uyvy = ownedPicture(FrameFormat::PackingUYVY422, size);
    convert_yuv444p_to_uyvy(size, y, cb, cr, bytesOf(uyvy.picture().yPlane()));
    const OwnedPicture yuyv = ownedPicture(FrameFormat::PackingYUV422, size);
    convert_yuv444p_to_yuyv(size, y, cb, cr, bytesOf(yuyv.picture().yPlane()));
    // This call and the next write over the same destination. Nothing compares the pixels, so the
    // earlier result is not needed any more.
    convert_yuv444p_to_yvyu(size, y, cb, cr, bytesOf(yuyv.picture().yPlane()));
    convert_yuv444p_to_yuv422(size, y, cb, cr, bytesOf(yuyv.picture().yPlane()));
    const OwnedPicture packed = ownedPicture(FrameFormat::PackingYUV444, size);
    convert_yuv444p_to_yuv444(size, y, cb, cr, bytesOf(packed.picture().yPlane()));
    // Reads the packed picture that the call above has just written, so the two must stay in this
    // order.
    convert_yuv444_to_yuyv(size, bytesOf(packed.picture().yPlane()), bytesOf(yuyv.picture().yPlane()));
    const OwnedPicture planar422 = ownedPicture(FrameFormat::PackingYUV422P, size);
    const Picture &p422 = planar422.picture();
    convert_yuv444p_to_yuv422p(size, y, cb, cr, bytesOf(p422.yPlane()), bytesOf(p422.uPlane()), bytesOf(p422.vPlane()));
    // Takes the three planes filled by the previous call as its source, and reuses the yuyv
    // picture as its destination.
    convert_yuv422p_to_yuyv(
        size, bytesOf(p422.yPlane()), bytesOf(p422.uPlane()), bytesOf(p422.vPlane()), bytesOf(yuyv.picture().yPlane()));
    const OwnedPicture tenBit = ownedPicture(FrameFormat::PackingYUV444P10, size);
    const Picture &p10 = tenBit.picture();
    // Unlike the other kernels called here, this one is told the strides of the source planes,
    // each read from its own plane.
    convert_yuv444p_to_yuv444p10(size, y, cb, cr, source.yPlane().fullBytesPerLine(),
        source.uPlane().fullBytesPerLine(), source.vPlane().fullBytesPerLine(), bytesOf(p10.yPlane()),
        bytesOf(p10.uPlane()), bytesOf(p10.vPlane()), input.ConsumeBool());
    const OwnedPicture rgb16 = ownedPicture(FrameFormat::PackingRGB16P, size);
    const Picture &p16 = rgb16.picture();
    convert_yuv444p_to_rgb16p(size, y, cb, cr, bytesOf(p16.yPlane()), bytesOf(p16.uPlane()), bytesOf(p16.vPlane()));
    const OwnedPicture rgb = ownedPicture(FrameFormat::PackingRGB, size);
    convert_rgb_to_yuyv(size, bytesOf(rgb.picture().yPlane()), bytesOf(yuyv.picture().yPlane()));
}

void convertPictures(FuzzedDataProvider &input)
{
    const FrameFormat::PixelPacking packing = fuzzedPacking(input);
    // A width of up to 300 covers lines shorter than one 32-byte vector as well as lines of
    // several vectors with a remainder. A size of 0 is possible and is dropped below, before
    // pixels are filled in.
    const FrameSize size(input.ConsumeIntegralInRange(0, 300), input.ConsumeIntegralInRange(0, 40));
    const ColorTable palette = packing == FrameFormat::PackingRGBPal8 ? fuzzedPalette(input) : ColorTable();
    const OwnedPicture source = ownedPicture(packing, size, palette);
    if (source.picture().isNull() || size.width() == 0 || size.height() == 0)
        return;
    PictureFuzzing::fillPicture(input, source);
    const OwnedPicture yuv = ownedPicture(FrameFormat::PackingYUV444P, size);
    // Packings without a kernel in toYuv444p, such as the planar YUV ones, get a "yuv444p" picture
    // with pixels from the input instead. The output kernels therefore run for every packing
    // drawn.
    if (!toYuv444p(source.picture(), yuv))
        PictureFuzzing::fillPicture(input, yuv);
    fromYuv444p(input, yuv.picture());
}

void conversionWindows(FuzzedDataProvider &input)
{
    static const FrameFormat::Dominance dominances[] = {FrameFormat::DominanceUndefined,
        FrameFormat::DominanceProgressive, FrameFormat::DominanceTopFieldFirst, FrameFormat::DominanceBottomFieldFirst};
    const FrameGeometry from = PictureFuzzing::fuzzedWindow(input, 4096, 4096);
    const FrameGeometry to = PictureFuzzing::fuzzedWindow(input, 4096, 4096);
    // The windows need pictures; their planes play no part.
    const Mem::BlockRef block = Mem::BlockRef::allocate(16);
    // All six planes of the two pictures share one block of 16 bytes with a stride of 1, while the
    // frames can be far larger. Only the geometry may be used; reading or writing pixels through
    // these pictures would leave the block.
    const Picture source = Picture::planar(FrameFormat::PackingYUV444P, input.PickValueInArray(dominances),
        FrameFormat::PhysicalDominanceUndefined, from, block.section(), 1, block.section(), 1, block.section(), 1);
    const Picture destination = Picture::planar(FrameFormat::PackingYUV444P, input.PickValueInArray(dominances),
        FrameFormat::PhysicalDominanceUndefined, to, block.section(), 1, block.section(), 1, block.section(), 1);
    const ConversionParameters parameters(source, destination);
    const QRect frame(QPoint(0, 0), QSize(to.fullSize().width(), to.fullSize().height()));
    // A frame 100 wide spans columns 0 to 99, so a window that starts at 90 and is 20 wide ends at
    // 109 and fails. QRect::contains also returns false for a null rectangle, so a window of 0 x 0
    // fails as well.
    check(frame.contains(parameters.destFormat().displayRect()));
}

// The plane refers to memory that holder owns, so the caller must keep holder for as long as it
// uses the plane.
Plane fuzzedPlane(FuzzedDataProvider &input, Mem::BlockRef &holder)
{
    const int stride = input.ConsumeIntegralInRange(1, 64);
    const int lines = input.ConsumeIntegralInRange(0, 40);
    // Drawn without regard to the stride, so it can be larger: 80 against a stride of at most 64.
    const int valid = input.ConsumeIntegralInRange(0, 80);
    const int extra = input.ConsumeIntegralInRange(0, 8);
    // The extra bytes can leave an incomplete line at the end: a stride of 10 with 3 lines and 5
    // extra bytes gives 35, which is three lines and a half. With 0 lines and nothing extra the
    // block has no bytes at all.
    holder = Mem::BlockRef::allocate(stride * lines + extra);
    holder.section().fillWithZeros();
    return Plane(holder.section(), stride, valid);
}

void planeCopies(FuzzedDataProvider &input)
{
    // Both blocks are declared before the planes and so outlive them.
    Mem::BlockRef sourceBlock;
    Mem::BlockRef targetBlock;
    const Plane source = fuzzedPlane(input, sourceBlock);
    const Plane target = fuzzedPlane(input, targetBlock);
    // Set before the copy is chosen and kept until the function returns, so each form of copy runs
    // under each count from 1 to 8.
    const ScopedBandCount bands(input.ConsumeIntegralInRange(1, 8));
    switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0:
        Plane::copyOneField(target, source, input.ConsumeBool());
        break;
    case 1:
        Plane::copySwappingLines(target, source);
        break;
    case 2:
        Plane::copy(target, source);
        break;
    case 3:
        // The numbers run from 4 below zero to 4 above the 40 lines that fuzzedPlane draws at
        // most, so positions and counts outside either plane come up, and the copy has to cut them
        // down.
        Plane::copyAllowingRightCrop(target, input.ConsumeIntegralInRange(-4, 44), source,
            input.ConsumeIntegralInRange(-4, 44), input.ConsumeIntegralInRange(-4, 44));
        break;
    default:
        // The ranges up to 90 go past the longest valid length of 80, and those up to 44 past 40
        // lines, so cropping is tried beyond each edge in both directions.
        Plane::copyAllowingCrop(target, input.ConsumeIntegralInRange(-4, 44), input.ConsumeIntegralInRange(-4, 90),
            source, input.ConsumeIntegralInRange(-4, 44), input.ConsumeIntegralInRange(-4, 90),
            input.ConsumeIntegralInRange(-4, 44), input.ConsumeIntegralInRange(-4, 90));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The initializer of a static runs once per process, so the handler is installed on the first
    // input only. The comma expression supplies the value to store.
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    FuzzedDataProvider input(data, size);
    const ScopedKernelPath path(input.PickValueInArray({KernelPath::Scalar, KernelPath::Sse2, KernelPath::Avx2}));
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        countBytes(input);
        break;
    case 1:
        convertPictures(input);
        break;
    case 2:
        conversionWindows(input);
        break;
    default:
        planeCopies(input);
        break;
    }
    return 0;
}
