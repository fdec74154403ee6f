/*
 * Copies windows between pictures, converts other packings into planar 4:4:4, and does a few jobs
 * on lines and planes such as weaving two fields or writing the planes to a file. Window copies
 * end in copyWindow, which walks the planes, reduces line numbers for chroma and then carries the
 * attributes over. Conversions to 8-bit 4:4:4 go through convertTo444P, which picks a kernel by
 * source packing and hands some deeper forms to scaleAndConvert. convertDisplay works on the
 * display window, while convert takes the full frame for 4:4:4 destinations. The helpers for line
 * addresses and display samples also serve the scaling code.
 */
#include "LibraryLogging.h"
#include "media/pictures/utils/PictureUtils.h"
#include "media/pictures/utils/PictureUtilsInternal.h"

#include "media/kernels/DeepPackedForms.h"
#include "media/kernels/PackedTenBitScalers.h"
#include "media/kernels/RgbToYuv444p.h"
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"
#include "media/pictures/PictureLogging.h"
#include "media/pictures/utils/PictureConverter.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace Media {

using namespace PictureUtilsInternal;

namespace PictureUtilsInternal {

namespace {

// Lines of a plane per luma line: 2 for the chroma of 4:2:0, else 1.
int lineRatio(const Picture &picture, int plane)
{
    // Plane 0 is the reference. With 576 luma and 288 chroma lines the result is 2; a plane
    // without lines gives 1, so callers can divide by the result.
    if (plane == 0)
        return 1;
    const int lines = picture.plane(plane).lineCount();
    return lines > 0 ? qMax(1, picture.yPlane().lineCount() / lines) : 1;
}

void copyAttributes(Picture &destination, const Picture &source)
{
    // These four values are taken over from the source. Geometry, packing and physical dominance
    // are not set here, so the destination keeps its own line order and window.
    destination.setDominance(source.dominance());
    destination.setDisplayAspectRatio(source.displayAspectRatio());
    destination.setPalette(source.palette());
    destination.setPreferredTransformation(source.preferredTransformation());
}

void copyPlaneWindow(Picture &destination, const Picture &source, int plane, int destinationTop, int destinationLeft,
    int sourceTop, int sourceLeft, int lineCount, int width)
{
    // With both windows as wide as their frames, whole lines are copied. The left edges and the
    // width drop out, and a left edge inside a block of pixels cannot occur.
    if (destination.displaySize().width() == destination.fullSize().width()
        && source.displaySize().width() == source.fullSize().width()) {
        Plane::copyAllowingRightCrop(
            destination.plane(plane), destinationTop, source.plane(plane), sourceTop, lineCount);
        return;
    }
    const Packing packing(source.pixelPacking());
    // Where pixels are stored in blocks, a left edge inside a block has no byte address of its
    // own. With 16 pixels a block, a left edge of 32 can be copied as bytes, while 40 cannot. qMax
    // keeps the remainder defined should a plane report 0 pixels per block.
    if (packing.isStoredInBlocksOfPixels() && sourceLeft % qMax(1, packing.pixelsPerBlock(plane)) != 0) {
        if (source.pixelPacking() == FrameFormat::PackingYUVMatrox422_10) {
            // The kernel writes whole blocks of 16 pixels from the start of each line: no more
            // lines and blocks than the destination holds.
            const Plane &to = destination.plane(plane);
            lineCount = qMin(lineCount, to.lineCount() - qMax(0, destinationTop));
            width = qMin(width, to.fullBytesPerLine() / 40 * 16);
            // Tested after the cuts, since they can bring either number down to zero or below.
            if (lineCount <= 0 || width <= 0 || destinationTop < 0)
                return;
            copy_matrox_yuyv_10bit_partial_lines(source.fullSize(), FrameSize(width, lineCount), sourceTop, sourceLeft,
                destinationTop, destinationLeft, source.plane(plane).fullBytesPerLine(),
                destination.plane(plane).fullBytesPerLine(), source.plane(plane).mem().quint8Ptr(),
                destination.plane(plane).mem().quint8Ptr());
            return;
        }
        // The copy still goes ahead after this warning, from the byte offset that bytesPerLine
        // gives for the left edge.
        qCWarning(lcLibrary) << "Plane copy of" << packingName(source.pixelPacking())
                             << "might not work because the format groups pixel data in blocks";
    }
    // Turns pixels into bytes for one plane. A left edge of 0 gives offset 0 without asking the
    // packing.
    const auto bytes = [](const Packing &layout, int pixels, int plane) {
        return pixels > 0 ? layout.bytesPerLine(pixels, plane) : 0;
    };
    // Each left edge is converted with its own picture's packing, while the number of bytes copied
    // per line follows the source's.
    Plane::copyAllowingCrop(destination.plane(plane), destinationTop,
        bytes(Packing(destination.pixelPacking()), destinationLeft, plane), source.plane(plane), sourceTop,
        bytes(packing, sourceLeft, plane), lineCount, bytes(packing, width, plane));
}

} // namespace

// Tops and line count are given in luma lines, left edges and width in luma pixels. Chroma planes
// get the same pixel numbers, because copyPlaneWindow asks the packing for the bytes of the plane
// at hand.
void copyWindow(Picture &destination, const Picture &source, int destinationTop, int destinationLeft, int sourceTop,
    int sourceLeft, int lineCount, int width)
{
    copyPlaneWindow(destination, source, 0, destinationTop, destinationLeft, sourceTop, sourceLeft, lineCount, width);
    // Pictures without both chroma planes are finished after plane 0.
    if (!source.uPlane().isNull() && !source.vPlane().isNull()) {
        const int ratio = lineRatio(source, 1);
        for (int plane = 1; plane < 3; ++plane)
            copyPlaneWindow(destination, source, plane, destinationTop / ratio, destinationLeft, sourceTop / ratio,
                sourceLeft, lineCount / ratio, width);
    }
    copyAttributes(destination, source);
}

const quint8 *sourceLine(const Picture &picture, int plane, int line)
{
    return picture.plane(plane).line(line / lineRatio(picture, plane)).quint8Ptr();
}

// The result is writable although the picture is const: constness covers the picture's description
// here, not the pixels it refers to.
quint8 *destinationLine(const Picture &picture, int plane, int line)
{
    return picture.plane(plane).line(line / lineRatio(picture, plane)).quint8Ptr();
}

// Gives the name for log texts. save builds its file names from pixelPackingAsString directly, so
// the two names set here do not turn up there.
QString packingName(FrameFormat::PixelPacking packing)
{
    if (packing == FrameFormat::PackingUnnamed37)
        return QStringLiteral("rgb10_6");
    if (packing == FrameFormat::PackingUnnamed38)
        return QStringLiteral("rgb12_4");
    return FrameFormat::pixelPackingAsString(packing);
}

} // namespace PictureUtilsInternal

namespace {

// qFatal ends the process, so no caller has to handle a return from here.
[[noreturn]] void cannotConvertTo()
{
    qFatal("Picture: can't convert to this format");
}

// An undefined line order on either side counts as matching. A swap is asked for only when both
// orders are known and differ.
bool needsLineSwap(const Picture &destination, const Picture &source)
{
    return destination.physicalDominance() != FrameFormat::PhysicalDominanceUndefined
        && source.physicalDominance() != FrameFormat::PhysicalDominanceUndefined
        && destination.physicalDominance() != source.physicalDominance();
}

// For conversions whose kernel has no swap argument: the picture is converted in the source's line
// order and the log tells of it.
void warnNoSwap(bool swap, FrameFormat::PixelPacking packing)
{
    if (swap)
        qCWarning(lcMediaPicture) << "can't swap lines when converting from" << int(packing);
}

} // namespace

// Describes the source's display window so that a scaler can read it directly, in place of the
// 4:4:4 picture that convertTo444P would write first. The samples are complete only when the
// result is true, as a missing plane is noticed while they are being filled.
bool PictureUtilsInternal::displaySamples(const Picture &working, const Picture &source, DisplaySamples &samples)
{
    const FrameFormat::PixelPacking packing = source.pixelPacking();
    const bool packed = packing == FrameFormat::PackingUYVY422 || packing == FrameFormat::PackingYUV422;
    const FrameSize size = source.displaySize();
    // Packed 4:2:2 needs an even width, since two neighbouring pixels share one chroma pair. A
    // needed line swap rules out 4:2:0 but not the packed forms, because convertTo444P swaps in
    // the planar kernel and merely warns for packed ones. The working picture must be free of
    // margins and line padding, which is the layout the kernels write.
    if ((!packed && (packing != FrameFormat::PackingYUV420P || needsLineSwap(working, source)))
        || (packed && size.width() % 2 != 0) || working.pixelPacking() != FrameFormat::PackingYUV444P
        || working.fullSize() != size || working.displaySize() != size || working.geometry().displayTop() != 0
        || working.yPlane().fullBytesPerLine() != size.width() || size.width() <= 0 || size.height() <= 0)
        return false;
    // convertTo444P reads from the window's first line on.
    const int first = source.geometry().displayTop();
    samples.layout = packing == FrameFormat::PackingUYVY422 ? DisplaySamples::Uyvy
        : packing == FrameFormat::PackingYUV422             ? DisplaySamples::Yuyv
                                                            : DisplaySamples::Yuv420p;
    samples.size = size;
    // Packed forms fill just the first entry of planes and strides.
    for (int plane = 0; plane < (packed ? 1 : 3); ++plane) {
        samples.planes[plane] = sourceLine(source, plane, first);
        samples.strides[plane] = source.plane(plane).fullBytesPerLine();
        if (!samples.planes[plane])
            return false;
    }
    return true;
}

namespace {

void convertTo444P(Picture &destination, const Picture &source, bool wholeFrame)
{
    const FrameSize size = wholeFrame ? source.fullSize() : source.displaySize();
    const int first = wholeFrame ? 0 : source.geometry().displayTop();
    const bool swap = needsLineSwap(destination, source);
    quint8 *y = destination.yPlane().mem().quint8Ptr();
    quint8 *cb = destination.uPlane().mem().quint8Ptr();
    quint8 *cr = destination.vPlane().mem().quint8Ptr();
    const FrameFormat::PixelPacking packing = source.pixelPacking();
    const quint8 *in = sourceLine(source, 0, first);
    const int stride = source.yPlane().fullBytesPerLine();
    using Packed = void (*)(const FrameSize &, const quint8 *, int, quint8 *, quint8 *, quint8 *);
    using Planar = void (*)(const FrameSize &, const quint8 *, const quint8 *, const quint8 *, int, int, int, quint8 *,
        quint8 *, quint8 *, bool);
    // The switch sets one of these two or returns. Packed kernels read a single source plane;
    // planar ones read three with their own line lengths and can also swap lines.
    Packed packed = nullptr;
    Planar planar = nullptr;
    switch (packing) {
    case FrameFormat::PackingRGB:
        packed = convert_rgb_to_yuv444p;
        break;
    case FrameFormat::PackingBGR:
        packed = convert_bgr_to_yuv444p;
        break;
    case FrameFormat::PackingRGB555LE:
        packed = convert_rgb555le_to_yuv444p;
        break;
    case FrameFormat::PackingMono:
        packed = convert_mono_to_yuv444p;
        break;
    case FrameFormat::PackingBGRA:
        packed = convert_bgra_to_yuv444p;
        break;
    case FrameFormat::PackingYUV422:
        packed = convert_yuyv_to_yuv444p;
        break;
    case FrameFormat::PackingUYVY422:
        packed = convert_uyvy_to_yuv444p;
        break;
    case FrameFormat::PackingUYVY10:
        packed = convert_uyvy_10bit_to_yuv444p;
        break;
    case FrameFormat::PackingYUVMatrox422_10:
        packed = convert_yuvMatrox422_10bit_to_yuv444p;
        break;
    case FrameFormat::PackingRGBAJA10:
        packed = convert_aja_rgb_10bit_to_yuv444p;
        break;
    case FrameFormat::PackingRGB16:
        packed = convert_rgb_16bit_to_yuv444p;
        break;
    case FrameFormat::PackingYUV422_12:
        packed = convert_yuv_12bit_to_yuv444p;
        break;
    case FrameFormat::PackingYUV444_12:
        packed = convert_yuv444_12bit_to_yuv444p;
        break;
    case FrameFormat::PackingUnnamed37:
    case FrameFormat::PackingUnnamed38:
        packed = convert_rgb_high_bit_to_yuv444p;
        break;
    case FrameFormat::PackingYUV411P:
        planar = convert_yuv411p_to_yuv444p;
        break;
    case FrameFormat::PackingYUV420P:
        planar = convert_yuv420p_to_yuv444p;
        break;
    case FrameFormat::PackingYUV422P:
        planar = convert_yuv422p_to_yuv444p;
        break;
    case FrameFormat::PackingYUV422P10:
        planar = convert_yuv422p10_to_yuv444p;
        break;
    case FrameFormat::PackingYUV444P10:
        planar = convert_yuv444p10_to_yuv444p;
        break;
    // This kernel needs the palette too, so it does not fit the common signature and is called on
    // the spot.
    case FrameFormat::PackingRGBPal8:
        convert_rgb_pal8_to_yuv444p(size, in, stride, source.palette(), y, cb, cr);
        warnNoSwap(swap, packing);
        return;
    // No line length is passed for this packing or for ARGB below, so the source lines have to
    // follow one another without padding.
    case FrameFormat::PackingRGBA:
        convert_rgba_to_yuv444p(size, in, y, cb, cr);
        warnNoSwap(swap, packing);
        return;
    case FrameFormat::PackingARGB:
        convert_argb_to_yuv444p(size, in, y, cb, cr);
        warnNoSwap(swap, packing);
        return;
    case FrameFormat::PackingARGB16:
    case FrameFormat::PackingYUV444P12:
    case FrameFormat::PackingRGB16P:
    case FrameFormat::PackingRGB12P:
        // These forms have no kernel in this function and take the converter by way of
        // scaleAndConvert, which works on display windows. A view whose window is the full frame
        // makes it convert everything.
        if (wholeFrame) {
            const Picture whole = source.withGeometry(FrameGeometry::simple(source.fullSize()));
            PictureUtils::scaleAndConvert(destination, whole);
        } else {
            PictureUtils::scaleAndConvert(destination, source);
        }
        if (packing == FrameFormat::PackingARGB16)
            warnNoSwap(swap, packing);
        return;
    // A source already in 4:4:4 does not get here from convert or convertDisplay, since both copy
    // it. Other packings without a kernel leave the destination unwritten.
    default:
        qCWarning(lcMediaPicture) << "convertTo444P: can't convert from this frame format" << packingName(packing);
        return;
    }
    if (packed) {
        packed(size, in, stride, y, cb, cr);
        warnNoSwap(swap, packing);
        return;
    }
    // The swap flag goes into the kernel, so this path needs no warning. sourceLine finds the
    // chroma lines that belong to the first luma line.
    planar(size, in, sourceLine(source, 1, first), sourceLine(source, 2, first), stride,
        source.uPlane().fullBytesPerLine(), source.vPlane().fullBytesPerLine(), y, cb, cr, swap);
}

} // namespace

namespace PictureUtils {

void copy(Picture &destination, const Picture &source)
{
    const FrameGeometry from = source.geometry();
    const FrameGeometry to = destination.geometry();
    copyWindow(destination, source, to.displayTop(), to.displayLeft(), from.displayTop(), from.displayLeft(),
        from.displaySize().height(), from.displaySize().width());
}

void copySimple(Picture &destination, const Picture &source)
{
    Picture wholeDestination = destination.withGeometry(FrameGeometry::simple(destination.fullSize()));
    const Picture wholeSource = source.withGeometry(FrameGeometry::simple(source.fullSize()));
    copy(wholeDestination, wholeSource);
    // copy has set the attributes on the temporary whole-frame view, so they are set once more on
    // the caller's picture.
    copyAttributes(destination, source);
}

// A value of -1 stands for a default: as many lines as the destination window has, from the top of
// the source window on. A window of 1080 lines into one of 540 thus copies its upper 540 lines,
// without scaling.
void copyPartial(Picture &destination, const Picture &source, const int &firstLine, const int &lineCount)
{
    const FrameGeometry from = source.geometry();
    const FrameGeometry to = destination.geometry();
    if (from.displaySize().height() > to.displaySize().height()) {
        const int count = lineCount == -1 ? to.displaySize().height() : lineCount;
        const int first = firstLine == -1 ? from.displayTop() : firstLine;
        if (first + count <= from.displaySize().height()) {
            copyWindow(destination, source, to.displayTop(), to.displayLeft(), first, from.displayLeft(), count,
                from.displaySize().width());
            return;
        }
    }
    copy(destination, source);
}

void copyOneField(Picture &destination, const Picture &source, bool firstField)
{
    Plane::copyOneField(destination.yPlane(), source.yPlane(), firstField);
    // Each chroma plane is tested by itself, so a picture with plane 0 alone is done at this
    // point.
    if (!source.uPlane().isNull())
        Plane::copyOneField(destination.uPlane(), source.uPlane(), firstField);
    if (!source.vPlane().isNull())
        Plane::copyOneField(destination.vPlane(), source.vPlane(), firstField);
}

void interlace(Picture &destination, const Picture &firstField, const Picture &secondField)
{
    const FrameFormat::PixelPacking packing = firstField.pixelPacking();
    int bytesPerPixel = 0;
    int planes = 0;
    if (packing == FrameFormat::PackingRGBA || packing == FrameFormat::PackingBGRA) {
        bytesPerPixel = 4;
        planes = 1;
    } else if (packing == FrameFormat::PackingYUV444P) {
        bytesPerPixel = 1;
        planes = 3;
    } else {
        return;
    }
    const int lines = firstField.displaySize().height();
    const int bytes = firstField.displaySize().width() * bytesPerPixel;
    const int top = destination.geometry().displayTop();
    const Picture *fields[2] = {&firstField, &secondField};
    for (int plane = 0; plane < planes; ++plane) {
        for (int line = 0; line < lines; ++line) {
            for (int field = 0; field < 2; ++field) {
                const Mem::Section in = fields[field]->plane(plane).line(fields[field]->geometry().displayTop() + line);
                const Mem::Section out = destination.plane(plane).line(top + 2 * line + field);
                // A line shorter than the window on either side is left out, while the others are
                // still woven.
                if (in.size() >= bytes && out.size() >= bytes && in.quint8Ptr() && out.quint8Ptr())
                    std::memcpy(out.quint8Ptr(), in.quint8Ptr(), size_t(bytes));
            }
        }
    }
}

// Writes the plane memory as it is, one plane after the other, with any line padding and without a
// header. A reader must therefore know packing and size, which the default name carries, ending
// for example in _1920_1080.bin.
bool save(const Picture &picture, const QDir &folder, const QString &name)
{
    const QString fileName = name.isEmpty() ? QStringLiteral("%1_%2_%3.bin")
                                                  .arg(FrameFormat::pixelPackingAsString(picture.pixelPacking()))
                                                  .arg(picture.fullSize().width())
                                                  .arg(picture.fullSize().height())
                                            : name;
    const QString path = folder.absoluteFilePath(fileName);
    QFile file(path);
    // Truncate empties a file of that name that already exists.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcLibrary) << "failed to open" << path;
        return false;
    }
    for (int plane = 0; plane < picture.planes(); ++plane) {
        const Mem::Section memory = picture.plane(plane).mem();
        if (memory.quint8Ptr())
            file.write(memory.charPtr(), memory.size());
    }
    return true;
}

// Equal packings are copied and other sources can go into 8-bit 4:4:4; a different destination
// packing ends the process.
void convertDisplay(Picture &destination, const Picture &source)
{
    if (destination.pixelPacking() == source.pixelPacking())
        copy(destination, source);
    else if (destination.pixelPacking() == FrameFormat::PackingYUV444P)
        convertTo444P(destination, source, false);
    else
        cannotConvertTo();
}

// For the three destinations listed, a source without a kernel is logged and nothing is written.
// For other destinations, a source of a different packing ends the process.
void convert(Picture &destination, const Picture &source)
{
    const FrameFormat::PixelPacking from = source.pixelPacking();
    switch (destination.pixelPacking()) {
    case FrameFormat::PackingYUV444P:
        if (from == FrameFormat::PackingYUV444P)
            break;
        convertTo444P(destination, source, true);
        return;
    case FrameFormat::PackingYUV444P10: {
        if (from == FrameFormat::PackingYUV444P10)
            break;
        // As in convertTo444P, the full frame is read and the output starts at the beginning of
        // each plane.
        const bool swap = needsLineSwap(destination, source);
        quint8 *y = destination.yPlane().mem().quint8Ptr();
        quint8 *cb = destination.uPlane().mem().quint8Ptr();
        quint8 *cr = destination.vPlane().mem().quint8Ptr();
        if (from == FrameFormat::PackingUYVY10) {
            convert_uyvy_10bit_to_yuv444p10(
                source.fullSize(), source.yPlane().mem().quint8Ptr(), source.yPlane().fullBytesPerLine(), y, cb, cr);
            warnNoSwap(swap, from);
        } else if (from == FrameFormat::PackingYUV422P10) {
            convert_yuv422p10_to_yuv444p10(source.fullSize(), source.yPlane().mem().quint8Ptr(),
                source.uPlane().mem().quint8Ptr(), source.vPlane().mem().quint8Ptr(),
                source.yPlane().fullBytesPerLine(), source.uPlane().fullBytesPerLine(),
                source.vPlane().fullBytesPerLine(), y, cb, cr, swap);
        } else {
            qCWarning(lcMediaPicture) << "convertTo444P_10: can't convert from this frame format" << packingName(from);
        }
        return;
    }
    case FrameFormat::PackingUYVY10: {
        if (from == FrameFormat::PackingUYVY10)
            break;
        // The kernel takes both formats with their windows instead of plain sizes, so they are
        // worked out first.
        const ConversionParameters parameters(source, destination);
        if (from == FrameFormat::PackingYUVMatrox422_10)
            convert_yuvMatrox422_10bit_to_uyvy_10bit(parameters.sourceFormat(), parameters.destFormat(),
                source.yPlane().fullBytesPerLine(), destination.yPlane().fullBytesPerLine(),
                source.yPlane().mem().quint8Ptr(), destination.yPlane().mem().quint8Ptr());
        else
            qCWarning(lcMediaPicture) << "convertToUYV422_10: can't convert from this frame format"
                                      << packingName(from);
        return;
    }
    default:
        if (from != destination.pixelPacking())
            cannotConvertTo();
        break;
    }
    // Reached only with equal packings on both sides. It copies the source's display window, not
    // the full frame.
    copy(destination, source);
}

} // namespace PictureUtils
} // namespace Media
