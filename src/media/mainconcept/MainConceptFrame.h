#pragma once

#include "media/codeckit/FrameLayout.h"
#include "media/core/FrameFormat.h"
#include "media/encodings/BitDepth.h"

#include <QSharedPointer>

#include <memory>

namespace Media {

class ColorTable;
class FrameGeometry;
class OwnedPicture;
class Picture;

// A picture buffer in the program's memory that a kit decoder writes into: the kit's frame
// descriptor names the planes of one 16-byte aligned block, and a picture views the same bytes,
// so a decoded picture reaches the rest of the program without a copy. Laid out once, for the
// full size of the geometry; reused for every picture of a stream.
class MainConceptFrame
{
public:
    // The FourCC by bit depth: 8 "YV16", 10 "v210", 12 "W412" for YUV output and "R36P" for RGB.
    // Any other depth, and a size the FourCC cannot be laid out for, throw Exceptions::QormError.
    MainConceptFrame(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, BitDepth bitDepth,
        bool yuvOutput, const ColorTable &colorTable);
    // The same for a FourCC given directly; one without a picture form throws as well.
    MainConceptFrame(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, unsigned int fourcc,
        const ColorTable &colorTable);
    ~MainConceptFrame();
    MainConceptFrame(const MainConceptFrame &) = delete;
    MainConceptFrame &operator=(const MainConceptFrame &) = delete;

    // For the kit decoder's picture request.
    CodecKit::frame_tt *frame();
    const Picture &picture() const;
    // A copy of the picture's bytes, so the frame can take the next picture.
    QSharedPointer<OwnedPicture> clone() const;

private:
    void layOut(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
        FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, unsigned int fourcc,
        const ColorTable &colorTable);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Media
