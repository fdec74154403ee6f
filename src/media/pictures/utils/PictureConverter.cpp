/*
 * Supplies the base behaviour that picture converters build on, and the code that picks, keeps and
 * runs one converter for a pair of pictures. The caller passes in a holder; a converter in it is
 * reused while window sizes and packings match, and is otherwise dropped and replaced by a newly
 * initialised one. Matrox 10-bit sources bound for UYVY10 take a detour through the converter's
 * own buffer, since that converter is set up for UYVY10 on both sides. cropAndConvert asks
 * canConvertWithConverter beforehand whether it has to cut windows out itself.
 */
#include "media/pictures/utils/PictureConverter.h"
#include "LibraryLogging.h"

#include "media/kernels/PackedTenBitScalers.h"
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/Packing.h"
#include "media/pictures/Picture.h"
#include "media/pictures/utils/MainConceptPictureConverter.h"

namespace Media {

PictureConverter::PictureConverter() = default;

PictureConverter::PictureConverter(FrameSize sourceSize, FrameFormat::PixelPacking sourcePacking, FrameSize destSize,
    FrameFormat::PixelPacking destPacking)
    : m_sourceSize(sourceSize)
    , m_sourcePacking(sourcePacking)
    , m_destSize(destSize)
    , m_destPacking(destPacking)
{
}

PictureConverter::~PictureConverter() = default;

bool PictureConverter::convert(const Picture &, Picture &, int, int)
{
    return false;
}

bool PictureConverter::initialize()
{
    m_initialized = true;
    return true;
}

bool PictureConverter::deinitialize()
{
    m_initialized = false;
    return true;
}

Mem::Section PictureConverter::intermediateBuffer(int bytes)
{
    // The size has to match exactly, so a smaller request allocates too. As a change of size
    // replaces the block, a section from an earlier call should not be kept across the next one.
    if (m_intermediateBuffer.isNull() || m_intermediateBuffer.section().size() != bytes)
        m_intermediateBuffer = Mem::BlockRef::allocate(bytes);
    return m_intermediateBuffer.section();
}

namespace {

int firstLine(const FrameFormat &format)
{
    return format.displayRect().top();
}

// Drops a held converter made for other windows or packings.
void dropUnlessMatching(std::unique_ptr<PictureConverter> &holder, const FrameSize &sourceSize,
    FrameFormat::PixelPacking sourcePacking, const FrameSize &destSize, FrameFormat::PixelPacking destPacking)
{
    // Just the window sizes and packings count. A window that merely moved keeps its converter,
    // because the first lines are handed to convert with each picture.
    if (holder
        && (holder->sourceSize() != sourceSize || holder->sourcePacking() != sourcePacking
            || holder->destSize() != destSize || holder->destPacking() != destPacking))
        holder.reset();
}

// A new kit converter in the holder; false (holder empty) when it does not initialise.
bool makeConverter(std::unique_ptr<PictureConverter> &holder, const FrameSize &sourceSize,
    FrameFormat::PixelPacking sourcePacking, const FrameSize &destSize, FrameFormat::PixelPacking destPacking)
{
    holder.reset(new MainConceptPictureConverter(sourceSize, sourcePacking, destSize, destPacking));
    // A converter that fails here is removed at once, so a holder filled by this function has a
    // converter that was set up.
    if (!holder->initialize()) {
        holder.reset();
        return false;
    }
    return true;
}

void convertMatroxWithConverter(Picture &destination, const Picture &source, const ConversionParameters &parameters,
    std::unique_ptr<PictureConverter> &holder)
{
    const FrameFormat &sourceFormat = parameters.sourceFormat();
    const FrameSize sourceSize = sourceFormat.displaySize();
    const FrameSize destSize = parameters.destFormat().displaySize();
    const FrameFormat::PixelPacking packing = destination.pixelPacking();
    // The same packing on both sides, as the converter sees the repacked lines and not the Matrox
    // ones. Asking with the source's packing would drop the converter for each picture.
    dropUnlessMatching(holder, sourceSize, packing, destSize, packing);
    if (!holder && !makeConverter(holder, sourceSize, packing, destSize, packing))
        return;

    // Describes the repacked frame at the source's full width and height with just the packing
    // changed, so the source's geometry still fits it.
    FrameFormat intermediateFormat(sourceFormat.dominance(), sourceFormat.physicalDominance(), sourceFormat.frameRate(),
        sourceFormat.width(), sourceFormat.height(), sourceFormat.displayAspectRatio(), packing);
    const int bytesPerLine = Packing(packing).fullBytesPerLine(sourceFormat.size(), 0);
    // Room for the full frame and not just the window, as the window is found again through
    // source.geometry().
    const Mem::Section buffer = holder->intermediateBuffer(bytesPerLine * sourceFormat.height());
    convert_yuvMatrox422_10bit_to_uyvy_10bit(sourceFormat, intermediateFormat, source.yPlane().fullBytesPerLine(),
        bytesPerLine, source.yPlane().line(0).quint8Ptr(), buffer.quint8Ptr());
    const Picture intermediate(intermediateFormat, source.geometry(), buffer, bytesPerLine, ColorTable());
    if (intermediate.isNull())
        return;
    // The windows are placed afresh for the intermediate picture, because the parameters passed in
    // describe the Matrox source.
    const ConversionParameters intermediateParameters(intermediate, destination);
    holder->convert(intermediate, destination, firstLine(intermediateParameters.sourceFormat()),
        firstLine(intermediateParameters.destFormat()));
}

} // namespace

void doConvertWithConverter(Picture &destination, const Picture &source, const ConversionParameters &parameters,
    std::unique_ptr<PictureConverter> &holder)
{
    // Tested before the general path, which would ask for a converter that reads the Matrox
    // packing itself.
    if (source.pixelPacking() == FrameFormat::PackingYUVMatrox422_10
        && destination.pixelPacking() == FrameFormat::PackingUYVY10) {
        convertMatroxWithConverter(destination, source, parameters, holder);
        return;
    }
    const FrameSize sourceSize = parameters.sourceFormat().displaySize();
    const FrameSize destSize = parameters.destFormat().displaySize();
    dropUnlessMatching(holder, sourceSize, source.pixelPacking(), destSize, destination.pixelPacking());
    if (!holder && !makeConverter(holder, sourceSize, source.pixelPacking(), destSize, destination.pixelPacking()))
        return;
    holder->convert(source, destination, firstLine(parameters.sourceFormat()), firstLine(parameters.destFormat()));
}

bool canConvertWithConverter(Picture &destination, const Picture &source)
{
    const FrameFormat::PixelPacking from = source.pixelPacking();
    const FrameFormat::PixelPacking to = destination.pixelPacking();
    switch (from) {
    case FrameFormat::PackingYUV444P:
        // Matches convertFromYuv444p, which sends these two to the converter at equal window sizes
        // and scales with its own kernels otherwise. A window of 720 by 576 into one of 360 by 288
        // therefore answers false.
        if (to == FrameFormat::PackingYUV422P || to == FrameFormat::PackingYUV420P)
            return source.displaySize() == destination.displaySize();
        return to == FrameFormat::PackingYUV422 || to == FrameFormat::PackingARGB16;
    case FrameFormat::PackingYUV444P10:
    case FrameFormat::PackingYUV444P12:
    case FrameFormat::PackingUYVY422:
    case FrameFormat::PackingRGB12P:
    case FrameFormat::PackingRGB16P:
        return to == FrameFormat::PackingYUV444P;
    case FrameFormat::PackingUYVY10:
        return true;
    case FrameFormat::PackingYUV422P:
        return to == FrameFormat::PackingYUV422;
    case FrameFormat::PackingARGB16:
        return to == FrameFormat::PackingYUV444P || to == FrameFormat::PackingRGB16P;
    // Matrox 10-bit sources end here as well, so cropAndConvert cuts their narrower windows out
    // before converting.
    default:
        return false;
    }
}

} // namespace Media
