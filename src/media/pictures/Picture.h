#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/FrameFormat.h"
#include "media/core/FrameGeometry.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/FrameTransformMethod.h"
#include "media/pictures/Plane.h"

#include <QMetaType>

class QDebug;
class QImage;

namespace Mem {
class BlockRef;
}

namespace Media {

// One decoded video frame in memory: its pixel packing, field order in time and in storage,
// geometry (the stored full size and the shown window in it), up to three planes, the palette
// of palette pictures, the display aspect ratio and how the display should transform it.
// A picture owns no memory: its planes view a block that an owned picture, a decoder, a
// packet or an image keeps alive, and copies view the same bytes. Whoever keeps a picture
// longer than its owner copies it.
class Picture
{
public:
    // The null picture: packing "invalid", no planes.
    Picture();
    // A packed picture of the format's packing, dominances and display aspect ratio, built
    // even when the packing cannot express the width (with 0 valid bytes per line).
    Picture(const FrameFormat &format, const FrameGeometry &geometry, const Mem::Section &memory, int stride,
        const ColorTable &colorTable);

    // One plane over the memory, or the null picture when the packing gives 0 bytes per line.
    // Only "rgbpal8" keeps the colour table.
    static Picture packed(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const Mem::Section &memory,
        int stride, const ColorTable &colorTable);
    // Three planes, or the null picture for a packing that is not planar.
    static Picture planar(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const Mem::Section &yMemory,
        int yStride, const Mem::Section &uMemory, int uStride, const Mem::Section &vMemory, int vStride);
    // A "bgra" picture over the image's own pixels (32-bit RGB and ARGB images only); holder
    // is made to refer to them. The caller keeps the image unchanged and the holder alive for
    // as long as the picture is used.
    static Picture fromQImage(const QImage &image, Mem::BlockRef &holder);

    // The same planes seen with another geometry no larger than the stored frame; the null
    // picture (with a warning) when the geometry does not fit.
    Picture withGeometry(const FrameGeometry &geometry) const;

    // A 24-bit RGB image of the display window, or of the whole stored frame. Built with the
    // picture utilities (zuredi_media_pictures_utils, which callers of these two link).
    QImage convertDisplayToQImage() const;
    QImage convertAllToQImage() const;

    bool isNull() const { return m_pixelPacking == FrameFormat::PackingInvalid; }
    FrameSize fullSize() const { return m_geometry.fullSize(); }
    FrameSize displaySize() const { return m_geometry.displaySize(); }
    bool isDisplayCropped() const { return fullSize() != displaySize(); }
    int bitDepth() const { return FrameFormat::pixelPackingBitDepth(m_pixelPacking); }

    // 1 for a packed picture, 3 for a planar one.
    int planes() const { return m_uPlane.isNull() ? 1 : 3; }
    int planesByteSize() const;
    // 0 is Y, 1 is U, 2 is V; any other index throws Exceptions::QormError.
    Plane &plane(int index);
    const Plane &plane(int index) const;

    Plane &yPlane() { return m_yPlane; }
    const Plane &yPlane() const { return m_yPlane; }
    Plane &uPlane() { return m_uPlane; }
    const Plane &uPlane() const { return m_uPlane; }
    Plane &vPlane() { return m_vPlane; }
    const Plane &vPlane() const { return m_vPlane; }
    void setYPlane(const Plane &plane) { m_yPlane = plane; }
    void setUPlane(const Plane &plane) { m_uPlane = plane; }
    void setVPlane(const Plane &plane) { m_vPlane = plane; }

    FrameFormat::PixelPacking pixelPacking() const { return m_pixelPacking; }
    void setPixelPacking(FrameFormat::PixelPacking packing) { m_pixelPacking = packing; }
    FrameFormat::Dominance dominance() const { return m_dominance; }
    void setDominance(FrameFormat::Dominance dominance) { m_dominance = dominance; }
    FrameFormat::PhysicalDominance physicalDominance() const { return m_physicalDominance; }
    void setPhysicalDominance(FrameFormat::PhysicalDominance dominance) { m_physicalDominance = dominance; }
    FrameGeometry geometry() const { return m_geometry; }
    FrameTransformMethod preferredTransformation() const { return m_preferredTransformation; }
    void setPreferredTransformation(FrameTransformMethod method) { m_preferredTransformation = method; }
    ColorTable palette() const { return m_palette; }
    void setPalette(const ColorTable &palette) { m_palette = palette; }
    AspectRatio displayAspectRatio() const { return m_displayAspectRatio; }
    void setDisplayAspectRatio(const AspectRatio &ratio) { m_displayAspectRatio = ratio; }

private:
    FrameFormat::PixelPacking m_pixelPacking = FrameFormat::PackingInvalid;
    FrameFormat::Dominance m_dominance = FrameFormat::DominanceUndefined;
    FrameFormat::PhysicalDominance m_physicalDominance = FrameFormat::PhysicalDominanceUndefined;
    FrameGeometry m_geometry;
    FrameTransformMethod m_preferredTransformation = FrameTransformNone;
    ColorTable m_palette;
    AspectRatio m_displayAspectRatio;
    Plane m_yPlane;
    Plane m_uPlane;
    Plane m_vPlane;
};

QDebug operator<<(QDebug debug, const Picture &picture);

} // namespace Media

Q_DECLARE_METATYPE(Media::Picture)
