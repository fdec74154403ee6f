#pragma once

#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include <QSharedPointer>

namespace Media {

// A picture together with the one block its planes view. Copies share the block (nothing is
// deep-copied) and the block lives while any copy or other reference holds it; pictures
// taken from it read as null once it is freed. The allocating constructors leave the pixels
// uninitialised. Decoders keep one and grow its block only when a larger frame needs it.
class OwnedPicture
{
public:
    OwnedPicture();
    // A block for the packing's frame at the geometry's full size: one plane with the
    // packing's padded stride, or three planes one after the other without gaps. Only
    // "rgbpal8" keeps the colour table.
    OwnedPicture(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const ColorTable &colorTable);
    // A new block for the picture's packing, dominances, geometry and palette; its pixels
    // are not copied.
    explicit OwnedPicture(const Picture &picture);
    // A block laid out as the decoder describes it, its start realigned when the layout asks.
    OwnedPicture(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry,
        const PackingPlaneLayout &layout, const ColorTable &colorTable);

    // A deep copy of the picture's display window into a new block laid out as the constructor
    // from a picture lays it out, with the picture's attributes; it shares nothing with the
    // source. Built with the picture utilities (zuredi_media_pictures_utils).
    static OwnedPicture createByCopying(const Picture &picture);
    static QSharedPointer<OwnedPicture> createByCopyingPtr(const Picture &picture);

    Picture &picture() { return m_picture; }
    const Picture &picture() const { return m_picture; }
    // The whole block; null for an empty owned picture.
    Mem::Section mem() const;
    // Plane 0 (Y), 1 (U) or 2 (V); another index stops the program.
    Plane plane(int index) const;
    Mem::Section planeMem(int index) const;
    bool hasEnoughMem(int bytes) const;
    // A new block of at least that many bytes, laid out for the picture as it is now; the
    // pixels are not carried over.
    void reAllocMem(int bytes);

private:
    void allocate(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const ColorTable &colorTable,
        int minimumBytes);

    Mem::BlockRef m_memory;
    Picture m_picture;
};

} // namespace Media
