/*
 * Pairs one memory block with a Picture whose planes are sections of it. Sizes come either from
 * Packing, through allocate, or from offsets and strides that a decoder supplies. Both routes set
 * m_memory first and then build m_picture on its section, because the planes view that block. Only
 * packings of one or three planes are accepted; another count stops the program.
 */
#include "media/pictures/OwnedPicture.h"
#include "LibraryLogging.h"

#include <QDebug>

#include <limits>

namespace Media {

namespace {

[[noreturn]] void unexpectedPlaneCount()
{
    qFatal("Media::OwnedPicture: unexpected plane count");
}

// Picture::plane reports a bad index through Exceptions::throwError; checking here first makes the
// same mistake a qFatal for owned pictures.
void checkPlaneIndex(int index)
{
    if (index < 0 || index > 2)
        qFatal("Media::OwnedPicture: unexpected plane");
}

} // namespace

OwnedPicture::OwnedPicture() = default;

OwnedPicture::OwnedPicture(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const ColorTable &colorTable)
{
    allocate(packing, dominance, physicalDominance, geometry, colorTable, 0);
}

OwnedPicture::OwnedPicture(const Picture &picture)
{
    allocate(picture.pixelPacking(), picture.dominance(), picture.physicalDominance(), picture.geometry(),
        picture.palette(), 0);
}

OwnedPicture::OwnedPicture(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const PackingPlaneLayout &layout,
    const ColorTable &colorTable)
{
    const int planeCount = Packing(packing).planeCount();
    m_memory = Mem::BlockRef::allocate(layout.frameSize);
    Mem::Section working = m_memory.section();
    const qint64 alignment = layout.alignment;
    const quintptr start = quintptr(m_memory->startPtr());
    // The first block is kept when it happens to start on the boundary; otherwise a larger one
    // replaces it and the frame begins a few bytes in.
    if (alignment > 0 && start % quintptr(alignment) != 0) {
        const qint64 padded = qint64(layout.frameSize) + alignment - 1;
        m_memory = Mem::BlockRef::allocate(qint32(qMin(padded, qint64(std::numeric_limits<qint32>::max()))));
        const quintptr paddedStart = quintptr(m_memory->startPtr());
        // With alignment 32 and a start 8 bytes past a boundary, skip is 32 - 8 = 24. The outer
        // modulo matters when the new block is already aligned: it turns 32 - 0 into 0 instead of
        // a needless 32.
        const int skip = int((quintptr(alignment) - paddedStart % quintptr(alignment)) % quintptr(alignment));
        working = m_memory.section().toEndFrom(skip);
        qCWarning(lcLibrary) << "Media::OwnedPicture:init: buffer start position aligned to" << alignment << "bytes";
    }
    if (planeCount == 3) {
        // Plane sizes are the gaps between offsets, so the offsets must ascend: 0, 100, 150 give Y
        // 100 bytes and U 50, while V takes the rest of the block.
        const int *offset = layout.planeOffset;
        m_picture = Picture::planar(packing, dominance, physicalDominance, geometry,
            working.subsection(offset[0], offset[1] - offset[0]), layout.stride[0],
            working.subsection(offset[1], offset[2] - offset[1]), layout.stride[1], working.toEndFrom(offset[2]),
            layout.stride[2]);
    } else if (planeCount == 1) {
        m_picture
            = Picture::packed(packing, dominance, physicalDominance, geometry, working, layout.stride[0], colorTable);
    } else {
        unexpectedPlaneCount();
    }
}

void OwnedPicture::allocate(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, const ColorTable &colorTable,
    int minimumBytes)
{
    const Packing layout(packing);
    const FrameSize size = geometry.fullSize();
    const int planeCount = layout.planeCount();
    // The layout works its counts out in 64 bits and gives 0 for a frame whose bytes do not fit
    // in a block; such a frame gets no picture, so nothing writes its lines into a short block.
    const bool hasPixels = size.width() > 0 && size.height() > 0;
    if (planeCount == 1) {
        const int bytes = layout.fullBytesForPlane(size, 0);
        // minimumBytes can only enlarge the block. A packed plane views all of it, spare bytes
        // included; planar sections below are cut to their exact sizes.
        m_memory = Mem::BlockRef::allocate(qMax(bytes, minimumBytes));
        m_picture = Picture::packed(packing, dominance, physicalDominance, geometry, m_memory.section(),
            layout.fullBytesPerLine(size, 0), colorTable);
        if (bytes == 0 && hasPixels)
            m_picture = Picture();
    } else if (planeCount == 3) {
        const int total = layout.fullBytesForFrame(size);
        m_memory = Mem::BlockRef::allocate(qMax(total, minimumBytes));
        // A total of 0 is normal for an empty frame, so the size is checked too. The picture is
        // dropped but the block stays, and hasEnoughMem still answers for it.
        if (total == 0 && hasPixels) {
            m_picture = Picture();
            return;
        }
        const Mem::Section block = m_memory.section();
        // For 1920x1080 in yuv420p, y is 2073600 and u and v are 518400 each, so V starts at byte
        // 2592000.
        const int y = layout.bytesForPlane(size, 0);
        const int u = layout.bytesForPlane(size, 1);
        const int v = layout.bytesForPlane(size, 2);
        m_picture = Picture::planar(packing, dominance, physicalDominance, geometry, block.subsection(0, y),
            layout.bytesPerLine(size, 0), block.subsection(y, u), layout.bytesPerLine(size, 1),
            block.subsection(y + u, v), layout.bytesPerLine(size, 2));
    } else {
        unexpectedPlaneCount();
    }
}

Mem::Section OwnedPicture::mem() const
{
    return m_memory.isNull() ? Mem::Section() : m_memory.section();
}

Plane OwnedPicture::plane(int index) const
{
    checkPlaneIndex(index);
    return m_picture.plane(index);
}

Mem::Section OwnedPicture::planeMem(int index) const
{
    checkPlaneIndex(index);
    return m_picture.plane(index).mem();
}

bool OwnedPicture::hasEnoughMem(int bytes) const
{
    // The whole block is measured, not the planes; an empty owned picture counts as 0 bytes.
    const int size = m_memory.isNull() ? 0 : m_memory->size();
    return size >= bytes;
}

void OwnedPicture::reAllocMem(int bytes)
{
    // These values are read from the picture that is about to be replaced, so allocate must finish
    // using them before it assigns m_picture.
    allocate(m_picture.pixelPacking(), m_picture.dominance(), m_picture.physicalDominance(), m_picture.geometry(),
        m_picture.palette(), bytes);
}

} // namespace Media
