#pragma once

#include "media/codeckit/ColorConverter.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/utils/PictureConverter.h"

#include <QLoggingCategory>

namespace Media {

// "media.pictureConverter.mainconcept": the converter's own messages; debug off by default.
Q_DECLARE_LOGGING_CATEGORY(LOG_mediaMainConceptPictureConverter)

// The converter over the codec kit's colour converter: converts and scales between the eleven
// packings the kit knows ("uyvy422", "yuv422", "uyvy10", "yuv420p", "yuv444p", "yuv444p10",
// "yuv444p12", "yuv422p", "rgb", "rgb16p", "rgb12p", "argb16"), window to window, with a colour
// range per side: YCbCr samples studio range unless given, as the own kernels read and write them.
class MainConceptPictureConverter : public PictureConverter
{
public:
    MainConceptPictureConverter();
    MainConceptPictureConverter(const FrameSize &sourceSize, FrameFormat::PixelPacking sourcePacking,
        const FrameSize &destSize, FrameFormat::PixelPacking destPacking);
    MainConceptPictureConverter(const FrameSize &sourceSize, FrameFormat::PixelPacking sourcePacking,
        VideoEncoding::ColorRange sourceRange, const FrameSize &destSize, FrameFormat::PixelPacking destPacking,
        VideoEncoding::ColorRange destRange);
    ~MainConceptPictureConverter() override;

    bool convert(const Picture &source, Picture &destination, int sourceTop, int destinationTop) override;
    bool initialize() override;
    bool deinitialize() override;

    // Describes the picture's display window to the kit. The planar YUV formats 14, 16, 18 and 20
    // are handed over with their chroma planes in V, U order. False when the window cannot be
    // described (a left edge inside a block of pixels, a plane without memory).
    static bool initFrame(CodecKit::FrameDescription *frame, CodecKit::PixelFormat format, const Picture &picture);
    // The kit's format for a packing; FormatNone for the packings the kit does not know.
    static CodecKit::PixelFormat getFormat(FrameFormat::PixelPacking packing);

private:
    class Impl;
    Impl *m_impl;
};

} // namespace Media
