/*
 * Scales, decimates and crops pictures while converting between packings. The entry points choose
 * a route by source packing: a kernel where one fits the pair and its sizes, a plain copy, or the
 * converter in the caller's holder. Windows works out once where a conversion reads and writes,
 * and helpers paint the destination lines outside the window from it. cropAndConvert first cuts
 * out windows narrower than their frames unless the converter can handle them, because the kernels
 * are given no left edge. CachedConverter keeps one holder between calls, so a converter can last
 * from picture to picture.
 */
#include "LibraryLogging.h"
#include "media/pictures/utils/PictureUtils.h"
#include "media/pictures/utils/PictureUtilsInternal.h"

#include "media/kernels/DeepPackedForms.h"
#include "media/kernels/PackedTenBitScalers.h"
#include "media/kernels/PlanarScalers.h"
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/TestPatterns.h"
#include "media/kernels/Yuv444pOutputs.h"
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"
#include "media/pictures/PictureLogging.h"
#include "media/pictures/utils/PictureConverter.h"

#include <QLoggingCategory>

#include <cstring>
#include <limits>
#include <vector>

namespace Media {

namespace {

// The threshold is info, so the debug lines of these three categories stay silent until a logging
// rule turns them on.
Q_LOGGING_CATEGORY(lcPictureScale, "media.pictureScale", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPictureDecimate, "media.pictureDecimate", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPictureCrop, "media.pictureCrop", QtInfoMsg)

using namespace PictureUtilsInternal;
using Holder = std::unique_ptr<PictureConverter>;

using DecimationKernel
    = void (*)(const FrameSize &, int, const quint8 *, const quint8 *, const quint8 *, quint8 *, quint8 *, quint8 *);
using ScalingKernel = void (*)(
    const FrameSize &, const FrameSize &, const quint8 *, const quint8 *, const quint8 *, quint8 *, quint8 *, quint8 *);
using RgbKernel
    = void (*)(const FrameSize &, const FrameSize &, const quint8 *, const quint8 *, const quint8 *, quint8 *);

// Names the same functions as scalingKernel, but the return type picks the overloads that take a
// decimation count in place of a destination size. decimate calls the result without a null test,
// so it must be entered with one of these three packings.
DecimationKernel decimationKernel(FrameFormat::PixelPacking packing)
{
    switch (packing) {
    case FrameFormat::PackingYUV420P:
        return scale_yuv444p_to_yuv420p;
    case FrameFormat::PackingYUV422P:
        return scale_yuv444p_to_yuv422p;
    case FrameFormat::PackingYUV444P:
        return scale_yuv444p_to_yuv444p;
    default:
        return nullptr;
    }
}

// The result is called without a null test, so a caller has to settle first that the packing is
// listed here.
ScalingKernel scalingKernel(FrameFormat::PixelPacking packing)
{
    switch (packing) {
    case FrameFormat::PackingYUV420P:
        return scale_yuv444p_to_yuv420p;
    case FrameFormat::PackingYUV422P:
        return scale_yuv444p_to_yuv422p;
    case FrameFormat::PackingYUV444P:
        return scale_yuv444p_to_yuv444p;
    case FrameFormat::PackingYUV444P10:
        return scale_yuv444p10_to_yuv444p10;
    default:
        return nullptr;
    }
}

// Null doubles as the answer that a packing is no RGB destination of these kernels, which
// convertDisplayInOnePass relies on.
RgbKernel rgbKernel(FrameFormat::PixelPacking packing)
{
    switch (packing) {
    case FrameFormat::PackingRGB:
        return scale_yuv444p_to_rgb;
    case FrameFormat::PackingRGBStudio:
        return scale_yuv444p_to_rgb_studio;
    default:
        return nullptr;
    }
}

// Where one conversion reads and writes: both windows as the conversion parameters place them,
// and the destination's bands outside its window.
struct Windows
{
    Windows(const Picture &source, const Picture &destination)
        : parameters(source, destination)
    {
        const int lumaLines = destination.yPlane().lineCount();
        // Planes the destination lacks keep a ratio of 0, which makes their bands zero bytes long.
        for (int plane = 0; plane < 3 && plane < destination.planes(); ++plane) {
            const Plane &memory = destination.plane(plane);
            bytesPerLine[plane] = memory.fullBytesPerLine();
            // Chroma planes of fewer lines (4:2:0) hold one line for each pair, an odd last line
            // having none.
            lineRatio[plane] = memory.lineCount() > 0 ? qMax(1, lumaLines / memory.lineCount()) : 0;
        }
        sourceSize = parameters.sourceFormat().displaySize();
        destSize = parameters.destFormat().displaySize();
        sourceTop = parameters.sourceFormat().displayRect().top();
        destTop = parameters.destFormat().displayRect().top();
        const int fullHeight = parameters.destFormat().height();
        // Nothing is written below the destination's last line, wherever the window was moved.
        destTop = qBound(0, destTop, fullHeight);
        if (destTop + destSize.height() > fullHeight)
            destSize = FrameSize(destSize.width(), fullHeight - destTop);
        bottomLines = qMax(0, fullHeight - destTop - destSize.height());
    }

    // The bytes of a plane for `lines` whole destination lines, as the plane lays them out.
    int bandBytes(int plane, int lines) const
    {
        if (lines <= 0 || plane < 0 || plane > 2 || lineRatio[plane] == 0)
            return 0;
        // Dividing first keeps to whole chroma lines: 10 luma lines of 4:2:0 with chroma lines of
        // 360 bytes give 10 / 2 * 360 = 1800 bytes. The product is formed in 64 bits and capped,
        // so it cannot wrap round to a negative int.
        return int(
            qMin<qint64>(qint64(lines / lineRatio[plane]) * bytesPerLine[plane], std::numeric_limits<int>::max()));
    }
    int topBandBytes(int plane) const { return bandBytes(plane, destTop); }
    // The top band and the window together come before the bottom band, so their bytes are its
    // offset.
    int bottomBandOffset(int plane) const { return bandBytes(plane, parameters.destFormat().height() - bottomLines); }

    // Kept as a whole because the converter and some kernels take the formats or parameters and
    // not just the sizes below.
    ConversionParameters parameters;
    FrameSize sourceSize;
    FrameSize destSize;
    // First window lines, counted in luma lines from the top of the frame. destTop is at the same
    // time the height of the top band.
    int sourceTop = 0;
    int destTop = 0;
    int bottomLines = 0;
    int bytesPerLine[3] = {0, 0, 0};
    int lineRatio[3] = {0, 0, 0};
};

// A byte range of a plane, cut to the plane's memory.
void fillPlane(const Picture &picture, int plane, int offset, int bytes, int value)
{
    const Mem::Section memory = picture.plane(plane).mem();
    // An offset beyond the memory makes the count negative and nothing is written, so a band may
    // be asked for without checking the plane first.
    const int count = qMin(bytes, memory.size() - offset);
    if (count > 0 && memory.quint8Ptr())
        std::memset(memory.quint8Ptr() + offset, value, size_t(count));
}

quint8 *planeAt(const Picture &picture, int plane, int offset)
{
    // A null plane stays null instead of turning into a small false address that would pass a null
    // test. The offset itself is not compared with the plane's size.
    quint8 *start = picture.plane(plane).mem().quint8Ptr();
    return start ? start + offset : nullptr;
}

void paintBlack(const Picture &destination, int offsets[3], int bytes[3])
{
    // Black in video range: 16 for luma and 128, the neutral value, for both chroma planes.
    for (int plane = 0; plane < 3; ++plane)
        fillPlane(destination, plane, offsets[plane], bytes[plane], plane == 0 ? 16 : 128);
}

void paintTopBand(const Picture &destination, const Windows &windows)
{
    int offsets[3] = {0, 0, 0};
    int bytes[3] = {windows.topBandBytes(0), windows.topBandBytes(1), windows.topBandBytes(2)};
    paintBlack(destination, offsets, bytes);
}

void paintBottomBand(const Picture &destination, const Windows &windows)
{
    int offsets[3] = {windows.bottomBandOffset(0), windows.bottomBandOffset(1), windows.bottomBandOffset(2)};
    int bytes[3] = {windows.bandBytes(0, windows.bottomLines), windows.bandBytes(1, windows.bottomLines),
        windows.bandBytes(2, windows.bottomLines)};
    paintBlack(destination, offsets, bytes);
}

// Ten-bit samples are wider than a byte, so filling with one byte value cannot paint them. The
// generator is asked instead for a black picture as wide as the frame and as high as the band.
void paintTenBitBand(const Picture &destination, const Windows &windows, bool top)
{
    const int lines = top ? windows.destTop : windows.bottomLines;
    if (lines <= 0)
        return;
    quint8 *planes[3];
    for (int plane = 0; plane < 3; ++plane)
        planes[plane] = planeAt(destination, plane, top ? 0 : windows.bottomBandOffset(plane));
    // The three planes are painted together or not at all, as the generator takes them in one
    // call.
    if (planes[0] && planes[1] && planes[2])
        generate_yuv444p_10_bit_black_frame(
            FrameSize(windows.parameters.destFormat().width(), lines), planes[0], planes[1], planes[2]);
}

int blankTopLines(const Picture &destination, const Windows &windows)
{
    const FrameFormat &format = windows.parameters.destFormat();
    const int height = format.height();
    // A frame without lines gets 0 here, as the division would fail.
    const int bytesPerLine = height > 0 ? int(format.storageSize(8) / quint32(height)) : 0;
    const int bytes = windows.destTop * bytesPerLine;
    fillPlane(destination, 0, 0, bytes, 0);
    return bytes;
}

// Black in packed 4:2:2 is a repeating pair of bytes, 16 for luma and 128 for chroma. A plain fill
// with one value cannot make it, and the order of the pair depends on the packing.
void blankTopLines422(const Picture &destination, const Windows &windows)
{
    const int bytes = destination.yPlane().fullBytesPerLine() * windows.destTop;
    if (bytes < 2)
        return;
    const Mem::Section memory = destination.yPlane().mem();
    quint8 *out = memory.quint8Ptr();
    // Rounded down to an even number, so that the last pair is complete and stays inside the
    // memory.
    const int count = qMin(bytes, memory.size()) & ~1;
    const bool yFirst = destination.pixelPacking() == FrameFormat::PackingYUV422;
    for (int i = 0; out && i + 1 < count; i += 2) {
        out[i] = yFirst ? 16 : 128;
        out[i + 1] = yFirst ? 128 : 16;
    }
}

// The address of the window's first line in each source plane, as the kernels want it. Just the
// top of the window is applied, not its left edge, which is why cropAndConvert cuts narrower
// windows out beforehand.
struct SourceLines
{
    SourceLines(const Picture &source, const Windows &windows)
    {
        // Planes the source does not have are null. sourceTop is in luma lines for each plane, and
        // sourceLine reduces it for chroma.
        for (int plane = 0; plane < 3; ++plane)
            lines[plane] = plane < source.planes() ? sourceLine(source, plane, windows.sourceTop) : nullptr;
    }
    const quint8 *lines[3];
};

// The decimation kernel writes (width >> decimation) by (height >> decimation) samples, while the
// destination holds that size rounded down to even numbers; an odd result goes through planes
// of the kernel's size and only the destination's share is copied, so nothing is written past it.
void decimate(
    const Picture &destination, const Windows &windows, unsigned int decimation, const SourceLines &in, quint8 *out[3])
{
    const FrameFormat::PixelPacking packing = destination.pixelPacking();
    const DecimationKernel kernel = decimationKernel(packing);
    // Shifting a 32-bit number by 32 or more is undefined, and 31 already brings any positive size
    // down to zero.
    const unsigned int shift = qMin(decimation, 31u);
    const int width = windows.sourceSize.width() >> shift;
    const int height = windows.sourceSize.height() >> shift;
    // With both sizes even, rounding changes nothing, so the kernel's output has the destination's
    // size and can be written there directly.
    if (width % 2 == 0 && height % 2 == 0) {
        kernel(windows.sourceSize, int(decimation), in.lines[0], in.lines[1], in.lines[2], out[0], out[1], out[2]);
        return;
    }
    const bool fullChroma = packing == FrameFormat::PackingYUV444P;
    // Halving 1442 by 1080 makes the kernel write 721 by 540 samples, with 4:2:0 chroma of 360 by
    // 270, while the destination is 720 wide. These are the sizes of the temporary planes, which
    // have no line padding.
    const int chromaWidth = fullChroma ? width : width / 2;
    const int chromaHeight = packing == FrameFormat::PackingYUV420P ? height / 2 : height;
    const int widths[3] = {width, chromaWidth, chromaWidth};
    const int heights[3] = {height, chromaHeight, chromaHeight};
    std::vector<quint8> planes[3];
    for (int plane = 0; plane < 3; ++plane)
        planes[plane].assign(size_t(qMax(0, widths[plane])) * size_t(qMax(0, heights[plane])), 0);
    kernel(windows.sourceSize, int(decimation), in.lines[0], in.lines[1], in.lines[2], planes[0].data(),
        planes[1].data(), planes[2].data());
    for (int plane = 0; plane < 3; ++plane) {
        const Plane &target = destination.plane(plane);
        // The smaller width wins, 720 of 721 bytes in that example. Source and destination are
        // then stepped by their own line lengths, so the odd last column is dropped instead of
        // shifting the following lines.
        const int bytes = qMin(target.validBytesPerLine(), widths[plane]);
        const int lines = qMin(target.lineCount(), heights[plane]);
        for (int line = 0; line < lines && out[plane] && bytes > 0; ++line)
            std::memcpy(out[plane] + std::ptrdiff_t(line) * target.fullBytesPerLine(),
                planes[plane].data() + std::ptrdiff_t(line) * widths[plane], size_t(bytes));
    }
}

// A decimation of 0 means plain conversion or scaling. The destination packing decides the route:
// a kernel where one fits the pair of sizes, otherwise the converter, in which case the holder may
// be filled or refilled.
void convertFromYuv444p(Picture &destination, const Picture &source, unsigned int decimation, Holder &holder)
{
    const Windows windows(source, destination);
    const SourceLines in(source, windows);
    const FrameFormat::PixelPacking packing = destination.pixelPacking();
    switch (packing) {
    case FrameFormat::PackingYUV420P:
    case FrameFormat::PackingYUV422P:
    case FrameFormat::PackingYUV444P: {
        if (windows.destTop > 0)
            paintTopBand(destination, windows);
        // The window begins right after the top band, so the band's bytes are the offset into each
        // plane. With 8 lines above the window of a 4:2:0 picture, luma skips 8 lines and chroma
        // 4.
        quint8 *out[3];
        for (int plane = 0; plane < 3; ++plane)
            out[plane] = planeAt(destination, plane, windows.topBandBytes(plane));
        if (decimation != 0) {
            qCDebug(lcPictureDecimate) << "convertFromYuv444p: destFormat:" << packingName(packing)
                                       << "decimate:" << decimation;
            decimate(destination, windows, decimation, in, out);
        } else if (packing != FrameFormat::PackingYUV444P && windows.sourceSize == windows.destSize) {
            // Equal sizes leave just the chroma to be reduced, which goes to the converter. It
            // finds the windows through the parameters and does not use the addresses in out. A
            // 4:4:4 destination takes the scaling kernel at equal sizes too.
            doConvertWithConverter(destination, source, windows.parameters, holder);
        } else {
            qCDebug(lcPictureScale) << "convertFromYuv444p: destFormat:" << packingName(packing);
            scalingKernel(packing)(
                windows.sourceSize, windows.destSize, in.lines[0], in.lines[1], in.lines[2], out[0], out[1], out[2]);
        }
        // Painted after the pixels, so these lines end up black even if the conversion wrote below
        // the window.
        if (windows.bottomLines >= 1)
            paintBottomBand(destination, windows);
        return;
    }
    case FrameFormat::PackingYUV444P10: {
        // The kernel converts at one size; another window size goes through the converter, which
        // scales.
        if (windows.sourceSize != windows.destSize) {
            doConvertWithConverter(destination, source, windows.parameters, holder);
            return;
        }
        // The bands have to be painted here, because the kernel is given the window's size and
        // addresses and knows nothing of the frame around it.
        paintTenBitBand(destination, windows, true);
        convert_yuv444p_to_yuv444p10(windows.sourceSize, in.lines[0], in.lines[1], in.lines[2],
            source.yPlane().fullBytesPerLine(), source.uPlane().fullBytesPerLine(), source.vPlane().fullBytesPerLine(),
            planeAt(destination, 0, windows.topBandBytes(0)), planeAt(destination, 1, windows.topBandBytes(1)),
            planeAt(destination, 2, windows.topBandBytes(2)), false);
        paintTenBitBand(destination, windows, false);
        return;
    }
    case FrameFormat::PackingRGB:
    case FrameFormat::PackingRGBStudio: {
        // The bytes of the lines above the window are also the place where the first window line
        // starts.
        const int skipped = blankTopLines(destination, windows);
        rgbKernel(packing)(windows.sourceSize, windows.destSize, in.lines[0], in.lines[1], in.lines[2],
            planeAt(destination, 0, skipped));
        return;
    }
    case FrameFormat::PackingUYVY422:
        // Fills the lines above the window; destinationLine then takes the kernel past them.
        blankTopLines422(destination, windows);
        scale_yuv444p_to_uyvy(windows.sourceSize, windows.destSize, in.lines[0], in.lines[1], in.lines[2],
            destinationLine(destination, 0, windows.destTop));
        return;
    case FrameFormat::PackingUYVY10:
        // The kernel converts at one size; another window size goes through the converter, which
        // scales.
        if (windows.sourceSize == windows.destSize)
            convert_yuv444p_to_uyvy_10bit(windows.sourceSize, in.lines[0], in.lines[1], in.lines[2], windows.destSize,
                destinationLine(destination, 0, windows.destTop));
        else
            doConvertWithConverter(destination, source, windows.parameters, holder);
        return;
    case FrameFormat::PackingYUV422:
        blankTopLines422(destination, windows);
        // The converter learns where the window starts from the parameters, so no offset is worked
        // out for it.
        doConvertWithConverter(destination, source, windows.parameters, holder);
        return;
    case FrameFormat::PackingARGB16:
        blankTopLines(destination, windows);
        doConvertWithConverter(destination, source, windows.parameters, holder);
        return;
    case FrameFormat::PackingRGB16P:
        blankTopLines(destination, windows);
        if (windows.sourceSize != windows.destSize) {
            doConvertWithConverter(destination, source, windows.parameters, holder);
            return;
        }
        convert_yuv444p_to_rgb16p(windows.sourceSize, in.lines[0], in.lines[1], in.lines[2], planeAt(destination, 0, 0),
            planeAt(destination, 1, 0), planeAt(destination, 2, 0));
        return;
    case FrameFormat::PackingYUVMatrox422_10:
        // Neither the kernel nor the converter scales into this packing.
        if (windows.sourceSize != windows.destSize) {
            qCWarning(lcMediaPicture) << "Unsupported scaling to" << packingName(packing);
            return;
        }
        convert_yuv444p_to_matrox_yuyv_10bit(windows.sourceSize, in.lines[0], in.lines[1], in.lines[2],
            Packing(FrameFormat::PackingYUVMatrox422_10).bytesPerLine(windows.destSize.width(), 0),
            destinationLine(destination, 0, windows.destTop));
        return;
    // An unsupported destination is logged and left as it was. An unsupported source packing, by
    // contrast, ends the process in scaleAndConvert and cropAndConvert.
    default:
        qCWarning(lcMediaPicture) << "Unsupported conversion to" << packingName(packing);
        return;
    }
}

// There is no scaling from this source: both geometries must be equal, and the destination must be
// packed 4:2:2 or the same planar form. Other requests are logged and leave the destination
// unwritten.
void convertFromYUV422P(Picture &destination, const Picture &source, Holder &holder)
{
    const bool sameGeometry = destination.geometry() == source.geometry();
    if (destination.pixelPacking() == FrameFormat::PackingYUV422 && sameGeometry) {
        doConvertWithConverter(destination, source, ConversionParameters(source, destination), holder);
    } else if (destination.pixelPacking() == FrameFormat::PackingYUV422P && sameGeometry) {
        // The pixels, not the memory: the destination may outlive a decoder's buffer.
        PictureUtils::copy(destination, source);
    } else {
        qCWarning(lcMediaPicture) << "convertFromYUV422P: can't convert from this frame format"
                                  << packingName(source.pixelPacking());
    }
}

// Ten-bit 4:4:4 is scaled by a kernel into itself or into UYVY10, while the step down to eight
// bits goes through the converter.
void convertFromYuv444p10(Picture &destination, const Picture &source, Holder &holder)
{
    const Windows windows(source, destination);
    const SourceLines in(source, windows);
    switch (destination.pixelPacking()) {
    case FrameFormat::PackingYUV444P10:
        // The kernel gets the window alone, so the lines above and below it are painted around the
        // call.
        paintTenBitBand(destination, windows, true);
        scale_yuv444p10_to_yuv444p10(windows.sourceSize, windows.destSize, in.lines[0], in.lines[1], in.lines[2],
            planeAt(destination, 0, windows.topBandBytes(0)), planeAt(destination, 1, windows.topBandBytes(1)),
            planeAt(destination, 2, windows.topBandBytes(2)));
        paintTenBitBand(destination, windows, false);
        return;
    case FrameFormat::PackingYUV444P:
        doConvertWithConverter(destination, source, windows.parameters, holder);
        return;
    case FrameFormat::PackingUYVY10:
        scale_yuv444p10_to_uyvy_10bit(windows.sourceSize, windows.destSize, in.lines[0], in.lines[1], in.lines[2],
            destinationLine(destination, 0, windows.destTop));
        return;
    default:
        qCWarning(lcMediaPicture) << "Unsupported conversion to" << packingName(destination.pixelPacking());
        return;
    }
}

// Takes Matrox 10-bit sources, with UYVY10 as the one possible destination. Equal window sizes
// need no more than a repacking; for other sizes the converter has to scale.
void convertFromYUV422_10(Picture &destination, const Picture &source, Holder &holder)
{
    if (destination.pixelPacking() != FrameFormat::PackingUYVY10) {
        qCWarning(lcMediaPicture) << "convertFromYUV422_10: can't convert to this frame format"
                                  << packingName(destination.pixelPacking());
        return;
    }
    const Windows windows(source, destination);
    // The kernel gets both planes from their start together with the two formats, which carry the
    // windows, so no line offset is added.
    if (windows.sourceSize == windows.destSize)
        convert_yuvMatrox422_10bit_to_uyvy_10bit(windows.parameters.sourceFormat(), windows.parameters.destFormat(),
            source.yPlane().fullBytesPerLine(), destination.yPlane().fullBytesPerLine(),
            source.yPlane().mem().quint8Ptr(), destination.yPlane().mem().quint8Ptr());
    else
        doConvertWithConverter(destination, source, windows.parameters, holder);
}

// Works on full frames from the start of both planes, so display windows play no part. The
// destination packing goes along because one kernel serves both packings that isSixteenBitRgb
// accepts.
void convertTwelveBitToRgb(Picture &destination, const Picture &source)
{
    const int sourceBytesPerLine = Packing(source.pixelPacking()).bytesPerLine(source.fullSize(), 0);
    const FrameFormat::PixelPacking packing = destination.pixelPacking();
    convert_yuv444_12bit_to_rgb(source.fullSize(), destination.fullSize(), source.yPlane().mem().quint8Ptr(),
        sourceBytesPerLine, destination.yPlane().mem().quint8Ptr(), packing);
}

// The two destinations convertTwelveBitToRgb is used for; its callers test this before calling it.
bool isSixteenBitRgb(FrameFormat::PixelPacking packing)
{
    return packing == FrameFormat::PackingUnnamed37 || packing == FrameFormat::PackingUnnamed38;
}

// The same packing at the same full size is a copy of the window lines.
bool copiesWhole(const Picture &destination, const Picture &source)
{
    // Full sizes are compared, not windows. A destination window with fewer lines still counts as
    // a copy, and copyPartial then takes as many lines as it holds.
    return destination.pixelPacking() == source.pixelPacking() && destination.fullSize() == source.fullSize();
}

// convertDisplay into the working picture, then scaleAndConvert into an RGB destination, in one
// pass where that gives the same bytes: samples read straight from the source and whole-picture
// windows on both sides. False when it does not apply.
bool convertDisplayInOnePass(Picture &destination, const Picture &working, const Picture &source)
{
    DisplaySamples samples;
    // The kernel is looked up merely to test the destination packing; scale_display_to_rgb does
    // the work.
    if (!rgbKernel(destination.pixelPacking()) || !displaySamples(working, source, samples))
        return false;
    // Built from the working picture and not from the source, as scaleAndConvert would see it in
    // the second step. The samples already begin at the first line of the source's window.
    const Windows windows(working, destination);
    quint8 *out = planeAt(destination, 0, 0);
    // If the parameters shrink or move a window, reading from the first sample or writing from the
    // first byte would give another picture than the two steps, so the shortcut is given up. A
    // destTop of 0 also means that there is no band to clear.
    if (!out || windows.sourceSize != samples.size || windows.sourceTop != 0 || windows.destTop != 0)
        return false;
    // As the 4:4:4 kernels write it: lines of three bytes a pixel, one after the other.
    scale_display_to_rgb(samples, windows.destSize, windows.destSize.width() * 3, out,
        destination.pixelPacking() == FrameFormat::PackingRGBStudio);
    return true;
}

} // namespace

namespace PictureUtils {

// The holder may come in empty or filled for another pair, and is used only on routes that need
// the converter. Passing the same one again saves setting the converter up for each picture.
void scaleAndConvert(Picture &destination, const Picture &source, Holder &converter)
{
    qCDebug(lcPictureScale) << "scaleAndConvert: src =" << source;
    qCDebug(lcPictureScale) << "scaleAndConvert: dest=" << destination;
    const FrameFormat::PixelPacking packing = source.pixelPacking();
    const bool samePacking = destination.pixelPacking() == packing;
    switch (packing) {
    case FrameFormat::PackingYUV444P:
        convertFromYuv444p(destination, source, 0, converter);
        return;
    case FrameFormat::PackingRGB12P:
    case FrameFormat::PackingRGB16P:
    case FrameFormat::PackingARGB16:
    case FrameFormat::PackingYUV444P12:
    case FrameFormat::PackingUYVY422:
        // For these sources no kernel is tried, whatever the destination.
        doConvertWithConverter(destination, source, ConversionParameters(source, destination), converter);
        return;
    case FrameFormat::PackingYUV422P:
        convertFromYUV422P(destination, source, converter);
        return;
    case FrameFormat::PackingYUV444P10:
        convertFromYuv444p10(destination, source, converter);
        return;
    case FrameFormat::PackingYUVMatrox422_10:
        convertFromYUV422_10(destination, source, converter);
        return;
    case FrameFormat::PackingUYVY10:
        // Equal packing is not enough for a copy, as another full size calls for scaling. The two
        // -1 values let copyPartial start at the top of the source window and take the destination
        // window's height.
        if (copiesWhole(destination, source))
            copyPartial(destination, source, -1, -1);
        else
            doConvertWithConverter(destination, source, ConversionParameters(source, destination), converter);
        return;
    case FrameFormat::PackingYUV422_12:
        // Copied when the packing matches. This source has no route to other packings, and they
        // are left as they were.
        if (samePacking)
            copyPartial(destination, source, -1, -1);
        return;
    case FrameFormat::PackingYUV444_12:
        if (samePacking)
            copyPartial(destination, source, -1, -1);
        else if (isSixteenBitRgb(destination.pixelPacking()))
            convertTwelveBitToRgb(destination, source);
        return;
    default:
        // The next statement ends the process, so a new source packing needs its case above before
        // such pictures are sent here.
        qCWarning(lcPictureScale) << "can't convert from" << packingName(packing);
        qFatal("Picture: can't convert from this format");
    }
}

void scaleAndConvert(Picture &destination, const Picture &source)
{
    // This converter lives for one call and is set up anew in the next, which makes a run of
    // pictures dearer than with a kept holder.
    Holder converter;
    scaleAndConvert(destination, source, converter);
}

void convertDisplayScaled(Picture &destination, Picture &working, const Picture &source)
{
    // After the one-pass way the working picture still has its earlier contents, so a caller can
    // use the destination afterwards but must not count on the working picture.
    if (!convertDisplayInOnePass(destination, working, source)) {
        convertDisplay(working, source);
        scaleAndConvert(destination, working);
    }
}

bool decimateAndConvert(Picture &destination, const Picture &source, unsigned int decimation, Holder &converter)
{
    qCDebug(lcPictureDecimate) << "decimateAndConvert: decimate =" << decimation;
    qCDebug(lcPictureDecimate) << "decimateAndConvert: src =" << source;
    qCDebug(lcPictureDecimate) << "decimateAndConvert: dest=" << destination;
    const FrameSize display = source.displaySize();
    const unsigned int shift = qMin(decimation, 31u);
    // Each side is shifted and then rounded down to an even number, which halved chroma needs:
    // 1442 by 1080 with a decimation of 1 gives 721 by 540, rounded to 720 by 540.
    const FrameSize decimated((display.width() >> shift) & ~1, (display.height() >> shift) & ~1);
    // Apart from empty pictures, this holds when there is nothing to reduce: a decimation of 0,
    // even sizes and no margins. The source is then assigned to the destination and no kernel
    // runs.
    if (destination.pixelPacking() == source.pixelPacking() && source.fullSize() == display && display == decimated) {
        destination = source;
        return true;
    }
    const FrameFormat::PixelPacking to = destination.pixelPacking();
    // The destination must have exactly the decimated size and no margins, because the kernel is
    // told neither its size nor its line length and writes from the start of the planes.
    if (source.pixelPacking() == FrameFormat::PackingYUV444P
        && (to == FrameFormat::PackingYUV444P || to == FrameFormat::PackingYUV422P || to == FrameFormat::PackingYUV420P)
        && destination.fullSize() == destination.displaySize() && destination.fullSize() == decimated) {
        convertFromYuv444p(destination, source, decimation, converter);
        return true;
    }
    qCWarning(lcPictureDecimate) << "can't decimate from" << packingName(source.pixelPacking()) << source.geometry()
                                 << "to" << destination.geometry() << packingName(to);
    // Nothing has been written in this case, and the caller learns of it by the result.
    return false;
}

bool decimateAndConvert(Picture &destination, const Picture &source, unsigned int decimation)
{
    Holder converter;
    return decimateAndConvert(destination, source, decimation, converter);
}

void cropAndConvert(Picture &destination, const Picture &source, Holder &converter)
{
    qCDebug(lcPictureCrop) << "PictureUtils::cropAndConvert: src =" << source;
    qCDebug(lcPictureCrop) << "PictureUtils::cropAndConvert: dest=" << destination;
    // Both start out as the caller's pictures. Without a crop the conversion writes through
    // workingDestination into the caller's pixels, and no copy back follows.
    Picture workingSource = source;
    Picture workingDestination = destination;
    // Asked once for the original pair and used for both sides, so that either both narrower
    // windows are cut out or both are left to the converter.
    const bool byConverter = canConvertWithConverter(destination, source);
    // Declared outside the blocks below because the working pictures use this memory until the
    // final copy.
    OwnedPicture croppedSource;
    OwnedPicture croppedDestination;
    const char *answer = byConverter ? "true" : "false";
    if (source.fullSize().width() != source.displaySize().width()) {
        qCDebug(lcPictureCrop) << "cropAndConvert: sourceNeedsHorizontalCrop="
                               << "true"
                               << ", colourspaceConversionSupportedByConverter" << answer;
        if (!byConverter) {
            // A picture exactly as large as the window: a frame 1920 wide that shows 1440 becomes
            // one of 1440 without margins. The empty colour table does not matter, since
            // copyWindow brings the source's palette along.
            croppedSource = OwnedPicture(source.pixelPacking(), source.dominance(), source.physicalDominance(),
                FrameGeometry::simple(source.displaySize()), ColorTable());
            workingSource = croppedSource.picture();
            const FrameGeometry from = source.geometry();
            copyWindow(workingSource, source, 0, 0, from.displayTop(), from.displayLeft(), from.displaySize().height(),
                from.displaySize().width());
            qCDebug(lcPictureCrop) << "cropAndConvert: cropped src =" << workingSource;
        }
    }
    if (destination.fullSize().width() != destination.displaySize().width()) {
        qCDebug(lcPictureCrop) << "cropAndConvert: destNeedsHorizontalCrop="
                               << "true"
                               << ", colourspaceConversionSupportedByConverter" << answer;
        if (!byConverter) {
            // Nothing is copied in here, as the conversion is to fill this picture. Its contents
            // go into the caller's window at the end.
            croppedDestination = OwnedPicture(destination.pixelPacking(), destination.dominance(),
                destination.physicalDominance(), FrameGeometry::simple(destination.displaySize()), ColorTable());
            workingDestination = croppedDestination.picture();
            qCDebug(lcPictureCrop) << "cropAndConvert: cropped dest =" << workingDestination;
        }
    }
    const FrameFormat::PixelPacking packing = workingSource.pixelPacking();
    const bool samePacking = workingDestination.pixelPacking() == packing;
    // Sources and pairs without a route clear this and end the process below. RGB12P, RGB16P,
    // ARGB16 and UYVY422, which scaleAndConvert does accept, are among them.
    bool handled = true;
    switch (packing) {
    case FrameFormat::PackingYUV444P:
        convertFromYuv444p(workingDestination, workingSource, 0, converter);
        break;
    case FrameFormat::PackingYUV422P:
        convertFromYUV422P(workingDestination, workingSource, converter);
        break;
    case FrameFormat::PackingYUV444P10:
        convertFromYuv444p10(workingDestination, workingSource, converter);
        break;
    case FrameFormat::PackingYUV444P12:
        // The parameters are built from the working pictures, since the windows may have moved to
        // the top left corner by the crop.
        doConvertWithConverter(
            workingDestination, workingSource, ConversionParameters(workingSource, workingDestination), converter);
        break;
    case FrameFormat::PackingYUVMatrox422_10:
        convertFromYUV422_10(workingDestination, workingSource, converter);
        break;
    case FrameFormat::PackingUYVY10:
        if (copiesWhole(workingDestination, workingSource))
            copyPartial(workingDestination, workingSource, -1, -1);
        else
            doConvertWithConverter(
                workingDestination, workingSource, ConversionParameters(workingSource, workingDestination), converter);
        break;
    case FrameFormat::PackingYUV422_12:
        handled = samePacking;
        if (handled)
            copyPartial(workingDestination, workingSource, -1, -1);
        break;
    case FrameFormat::PackingYUV444_12:
        if (samePacking)
            copyPartial(workingDestination, workingSource, -1, -1);
        else if (isSixteenBitRgb(workingDestination.pixelPacking()))
            convertTwelveBitToRgb(workingDestination, workingSource);
        else
            handled = false;
        break;
    default:
        handled = false;
        break;
    }
    if (!handled) {
        qCWarning(lcPictureCrop) << "can't crop from" << int(packing);
        qFatal("Picture: can't crop from this format");
    }
    // Null unless the destination was cropped. The result then goes from the top left of the
    // temporary picture into the destination's window, and the margins beside it are not written.
    if (!croppedDestination.picture().isNull()) {
        const FrameGeometry to = destination.geometry();
        copyWindow(destination, workingDestination, to.displayTop(), to.displayLeft(), 0, 0,
            workingDestination.displaySize().height(), workingDestination.displaySize().width());
    }
    qCDebug(lcPictureCrop) << "PictureUtils::cropAndConvert_ returned picture, size =" << destination.fullSize()
                           << " display size =" << destination.displaySize();
}

void cropAndConvert(Picture &destination, const Picture &source)
{
    Holder converter;
    cropAndConvert(destination, source, converter);
}

} // namespace PictureUtils

CachedConverter::CachedConverter() = default;
// Defined here, where PictureConverter is a complete type, as destroying the owning pointer
// requires.
CachedConverter::~CachedConverter() = default;

// The three methods share one holder, so a run of pictures with equal sizes and packings sets the
// converter up once, and a different pair in between replaces it. As the holder is changed without
// a lock, one object must not be used by two threads at a time.
CachedConverter &CachedConverter::scaleAndConvert(Picture &destination, const Picture &source)
{
    PictureUtils::scaleAndConvert(destination, source, m_converter);
    return *this;
}

CachedConverter &CachedConverter::decimateAndConvert(
    Picture &destination, const Picture &source, unsigned int decimation)
{
    // Decimation is the one call here that reports a result. Scaling and cropping leave m_success
    // as it was, so it has to be read before another decimation overwrites it.
    m_success = PictureUtils::decimateAndConvert(destination, source, decimation, m_converter);
    return *this;
}

CachedConverter &CachedConverter::cropAndConvert(Picture &destination, const Picture &source)
{
    PictureUtils::cropAndConvert(destination, source, m_converter);
    return *this;
}

} // namespace Media
