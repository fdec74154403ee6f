/*
 * Builds pictures that describe pixel memory supplied by the caller: a packing, dominances, a
 * geometry and up to three planes. Packed pictures take their valid bytes per line from Packing,
 * planar ones from a table in this file. The factories answer an input they do not handle with a
 * warning and an empty Picture, so callers must check the result. A picture does not keep its
 * memory alive; whoever supplies the block has to hold it while the planes are in use.
 */
#include "media/pictures/Picture.h"
#include "LibraryLogging.h"

#include "media/pictures/Packing.h"
#include "media/pictures/PictureLogging.h"
#include "util/core/QormError.h"
#include "util/mem/BlockRef.h"

#include <QDebug>
#include <QImage>

namespace Media {

namespace {

// The valid bytes per line of each plane of the planar packings, for a full width; -1 for a
// packing that is not planar.
int planarLineBytes(FrameFormat::PixelPacking packing, int width, bool chroma)
{
    switch (packing) {
    case FrameFormat::PackingYUV411P:
        return chroma ? width / 4 : width;
    case FrameFormat::PackingYUV420P:
    case FrameFormat::PackingYUV422P:
        return chroma ? width / 2 : width;
    case FrameFormat::PackingYUV422P10:
        // Chroma has half the samples at two bytes each, which comes back to width: for 1920
        // pixels, luma takes 3840 bytes and chroma 1920.
        return chroma ? width : 2 * width;
    case FrameFormat::PackingYUV444P:
        return width;
    case FrameFormat::PackingYUV444P10:
    case FrameFormat::PackingYUV444P12:
    case FrameFormat::PackingRGB16P:
    case FrameFormat::PackingRGB12P:
        return 2 * width;
    default:
        // planar takes the negative value as its sign to refuse the packing, so a new planar
        // packing needs a case here as well as a layout in Packing.
        return -1;
    }
}

// The line argument is the caller's __LINE__, so the error points at the failing switch and not at
// this helper.
[[noreturn]] void unexpectedPlane(int index, int line)
{
    Exceptions::throwError(QStringLiteral("Unexpected plane index") + QString::number(index), line, "MediaPicture");
}

} // namespace

Picture::Picture() = default;

// Unlike packed, this takes the display aspect ratio from the format, and a byte count of 0 only
// logs a warning: the attributes and the plane are still set.
Picture::Picture(const FrameFormat &format, const FrameGeometry &geometry, const Mem::Section &memory, int stride,
    const ColorTable &colorTable)
    : m_pixelPacking(format.pixelPacking())
    , m_dominance(format.dominance())
    , m_physicalDominance(format.physicalDominance())
    , m_geometry(geometry)
    , m_displayAspectRatio(format.displayAspectRatio())
{
    const int validBytes = Packing(m_pixelPacking).bytesPerLine(geometry.fullSize(), 0);
    if (validBytes == 0)
        qCWarning(lcMediaPicture) << "Unhandled packed pixel packing";
    if (m_pixelPacking == FrameFormat::PackingRGBPal8) {
        if (colorTable.isEmpty())
            qCWarning(lcMediaPicture) << "No valid palette supplied for RGB PAL8";
        m_palette = colorTable;
    }
    m_yPlane = Plane(memory, stride, validBytes);
}

Picture Picture::packed(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const Mem::Section &memory,
    int stride, const ColorTable &colorTable)
{
    // Packing itself stops the program for a value without a layout. The 0 handled below comes
    // from a width that is empty or that the packing cannot express.
    const int validBytes = Packing(packing).bytesPerLine(geometry.fullSize(), 0);
    if (validBytes == 0) {
        qCWarning(lcMediaPicture) << "unhandled packed pixel packing";
        return Picture();
    }
    Picture picture;
    picture.m_pixelPacking = packing;
    picture.m_dominance = dominance;
    picture.m_physicalDominance = physicalDominance;
    picture.m_geometry = geometry;
    if (packing == FrameFormat::PackingRGBPal8) {
        if (colorTable.isEmpty())
            qCWarning(lcMediaPicture) << "no valid palette supplied for RGB PAL8";
        picture.m_palette = colorTable;
    }
    // stride may exceed validBytes; the difference is line padding that holds no pixels.
    picture.m_yPlane = Plane(memory, stride, validBytes);
    return picture;
}

Picture Picture::planar(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const Mem::Section &yMemory,
    int yStride, const Mem::Section &uMemory, int uStride, const Mem::Section &vMemory, int vStride)
{
    const int width = geometry.fullSize().width();
    const int lumaBytes = planarLineBytes(packing, width, false);
    if (lumaBytes < 0) {
        qCWarning(lcMediaPicture) << "unhandled planar pixel packing";
        return Picture();
    }
    // U and V share one count, since the table makes no difference between the two chroma planes.
    const int chromaBytes = planarLineBytes(packing, width, true);
    Picture picture;
    picture.m_pixelPacking = packing;
    picture.m_dominance = dominance;
    picture.m_physicalDominance = physicalDominance;
    picture.m_geometry = geometry;
    picture.m_yPlane = Plane(yMemory, yStride, lumaBytes);
    picture.m_uPlane = Plane(uMemory, uStride, chromaBytes);
    picture.m_vPlane = Plane(vMemory, vStride, chromaBytes);
    return picture;
}

// The block put into holder does not own the pixels, so both the image's data and holder must
// outlive the use of the returned picture.
Picture Picture::fromQImage(const QImage &image, Mem::BlockRef &holder)
{
    // Both formats store a pixel as a 32-bit 0xAARRGGBB word, which lies in memory as B, G, R, A
    // on a little-endian machine and so matches the BGRA packing used below.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        qCWarning(lcMediaPicture) << "fromQImage: don't handle this format yet" << image.format();
        return Picture();
    }
    // The image's own bytes, read-only to it; the picture never writes through them unless its
    // caller does.
    uchar *bits = const_cast<uchar *>(image.constBits());
    holder = Mem::BlockRef::unowned(bits, qint32(image.sizeInBytes()));
    return packed(FrameFormat::PackingBGRA, FrameFormat::DominanceUndefined, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(image.width(), image.height()), holder.section(), image.bytesPerLine(), ColorTable());
}

Picture Picture::withGeometry(const FrameGeometry &geometry) const
{
    const FrameSize size = geometry.fullSize();
    // The new full size may only shrink, because the planes have no bytes for added columns or
    // lines.
    if (isNull() || geometry.isNull() || size.width() > fullSize().width() || size.height() > fullSize().height()) {
        qCWarning(lcMediaPicture) << "WithGeometry: can't apply" << geometry << "to" << m_geometry;
        return Picture();
    }
    Picture picture = *this;
    picture.m_geometry = geometry;
    const Packing packing(m_pixelPacking);
    Plane *planes[] = {&picture.m_yPlane, &picture.m_uPlane, &picture.m_vPlane};
    for (int index = 0; index < 3; ++index) {
        // Only the valid byte count changes: narrowing a two-byte packed picture from 1920 to 1280
        // pixels takes it from 3840 to 2560. Unset planes, such as U and V of a packed picture,
        // are left alone.
        if (!planes[index]->isNull())
            *planes[index] = planes[index]->withValidByteCount(packing.bytesPerLine(size, index));
    }
    return picture;
}

int Picture::planesByteSize() const
{
    int total = 0;
    for (const Plane *plane : {&m_yPlane, &m_uPlane, &m_vPlane}) {
        if (!plane->isNull())
            total += plane->mem().size();
    }
    return total;
}

Plane &Picture::plane(int index)
{
    switch (index) {
    case 0:
        return m_yPlane;
    case 1:
        return m_uPlane;
    case 2:
        return m_vPlane;
    default:
        unexpectedPlane(index, __LINE__);
    }
}

const Plane &Picture::plane(int index) const
{
    // The cast lets both overloads share one switch; nothing is written, and the result is const
    // again for the caller.
    return const_cast<Picture *>(this)->plane(index);
}

QDebug operator<<(QDebug debug, const Picture &picture)
{
    debug << "Picture:"
          << "\n geometry      :" << picture.geometry()
          << "\n pixel packing :" << FrameFormat::pixelPackingAsString(picture.pixelPacking())
          << "\n bit depth     :" << picture.bitDepth()
          << "\n dominance     :" << FrameFormat::dominanceAsString(picture.dominance())
          << "\n aspect ratio  :" << picture.displayAspectRatio().toString() << "\n";
    return debug;
}

} // namespace Media
