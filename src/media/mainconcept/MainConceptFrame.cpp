/*
 * Allocates one aligned buffer and describes it twice: as the kit's frame_tt, which the kit works
 * on, and as a Picture for the rest of the program. Both constructors end in layOut, which asks
 * the kit's layout rules for sizes and offsets and throws when there is no layout. Since both
 * views point into the same memory, pixels written through frame() show up in picture() without a
 * copy.
 */
#include "media/mainconcept/MainConceptFrame.h"
#include "LibraryLogging.h"

#include "media/core/FrameGeometry.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/Picture.h"
#include "util/core/QormError.h"
#include "util/mem/BlockRef.h"
#include "util/mem/Section.h"

#include <QDebug>

namespace Media {

namespace {

const char *const SourceName = "mainconcept/MediaMainConceptFrame";
constexpr int Alignment = 16;

// Only the 12-bit depth has two forms and looks at yuvOutput; the other depths ignore it.
unsigned int fourccForDepth(BitDepth bitDepth, bool yuvOutput)
{
    switch (bitDepth) {
    case BitDepth8:
        return CodecKit::makeFourcc("YV16");
    case BitDepth10:
        return CodecKit::makeFourcc("v210");
    case BitDepth12:
        return yuvOutput ? CodecKit::makeFourcc("W412") : CodecKit::makeFourcc("R36P");
    default:
        // An unlisted depth throws, so layOut never sees a made-up FourCC.
        Exceptions::throwError(QStringLiteral("Invalid bitdepth"), __LINE__, SourceName);
    }
}

QString fourccText(unsigned int fourcc)
{
    QString text;
    // The first character sits in the lowest byte: shift 0 gives it, shift 24 gives the fourth.
    for (int i = 0; i < 4; ++i)
        text += QLatin1Char(char((fourcc >> (8 * i)) & 0xFF));
    return text;
}

const char *layoutFailure(CodecKit::FrameLayoutResult result)
{
    switch (result) {
    case CodecKit::LayoutUnknownFourcc:
        return "unknown FourCC";
    case CodecKit::LayoutBadSize:
        return "size out of range";
    case CodecKit::LayoutBadHeight:
        return "height not a multiple of the chroma lines";
    case CodecKit::LayoutBadWidth:
        return "width not a multiple of the FourCC's alignment";
    case CodecKit::LayoutNoPictureForm:
        return "no picture takes the FourCC's planes";
    // Not a failure, so it leaves with the empty text. Listing it in place of a default lets the
    // compiler warn when a new result is added.
    case CodecKit::LayoutOk:
        break;
    }
    return "";
}

} // namespace

// The block owns the memory; buffer, picture and frame all refer to places inside it, so it must
// live as long as any of them is used.
struct MainConceptFrame::Private
{
    Mem::BlockRef block;
    Mem::Section buffer;
    Picture picture;
    CodecKit::frame_tt frame;
};

MainConceptFrame::MainConceptFrame(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, BitDepth bitDepth, bool yuvOutput,
    const ColorTable &colorTable)
    : d(new Private)
{
    layOut(packing, dominance, physicalDominance, geometry, fourccForDepth(bitDepth, yuvOutput), colorTable);
}

MainConceptFrame::MainConceptFrame(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, unsigned int fourcc,
    const ColorTable &colorTable)
    : d(new Private)
{
    layOut(packing, dominance, physicalDominance, geometry, fourcc, colorTable);
}

MainConceptFrame::~MainConceptFrame() = default;

void MainConceptFrame::layOut(FrameFormat::PixelPacking packing, FrameFormat::Dominance dominance,
    FrameFormat::PhysicalDominance physicalDominance, const FrameGeometry &geometry, unsigned int fourcc,
    const ColorTable &colorTable)
{
    const FrameSize size = geometry.fullSize();
    CodecKit::FrameLayout layout;
    const CodecKit::FrameLayoutResult result = CodecKit::layoutFrame(fourcc, size.width(), size.height(), &layout);
    // Checked before anything is allocated, because the sizes in the layout are used only after
    // success.
    if (result != CodecKit::LayoutOk)
        Exceptions::throwError(QStringLiteral("MainConceptFrame: cannot lay out %1 %2x%3: %4")
                                   .arg(fourccText(fourcc))
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(QLatin1String(layoutFailure(result))),
            __LINE__, SourceName);

    // Room for the largest possible skip, 15 bytes, so the aligned part still has its full size.
    d->block = Mem::BlockRef::allocate(int(layout.size) + Alignment - 1);
    const Mem::Section whole = d->block.section();
    // Bytes to the next multiple of 16: an address with remainder 8 skips 8. With remainder 0 the
    // inner term is 16, and the outer modulo brings it back to 0.
    const int skip = int((Alignment - reinterpret_cast<quintptr>(whole.uint8Ptr()) % Alignment) % Alignment);
    d->buffer = whole.subsection(skip, int(layout.size));

    d->frame.width = uint32_t(size.width());
    d->frame.height = uint32_t(size.height());
    d->frame.fourcc = fourcc;
    Mem::Section planes[3];
    for (int i = 0; i < layout.planeCount; ++i) {
        // The stride counts whole lines with their padding, so the section covers all that the kit
        // may write in this plane.
        const int bytes = layout.strides[i] * layout.lines[i];
        planes[i] = d->buffer.subsection(int(layout.offsets[i]), bytes);
        // The kit's view gets the planes in memory order; only the Picture below swaps the second
        // and third.
        d->frame.planes[i] = d->buffer.uint8Ptr() + layout.offsets[i];
        d->frame.strides[i] = layout.strides[i];
    }
    // The kit keeps the picture's third plane second (Y, V, U in memory for YV16).
    if (layout.planeCount == 3)
        d->picture = Picture::planar(packing, dominance, physicalDominance, geometry, planes[0], layout.strides[0],
            planes[2], layout.strides[2], planes[1], layout.strides[1]);
    else
        d->picture = Picture::packed(
            packing, dominance, physicalDominance, geometry, d->buffer, layout.strides[0], colorTable);
}

CodecKit::frame_tt *MainConceptFrame::frame()
{
    // Points into this object, so it must not be used after the MainConceptFrame is gone.
    return &d->frame;
}

const Picture &MainConceptFrame::picture() const
{
    return d->picture;
}

QSharedPointer<OwnedPicture> MainConceptFrame::clone() const
{
    return OwnedPicture::createByCopyingPtr(d->picture);
}

} // namespace Media
