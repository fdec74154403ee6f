#pragma once

#include "media/core/AspectRatio.h"
#include "media/core/FrameFormat.h"

namespace Media {

// A decoded picture, as far as frames and stream descriptions need it: its pixel packing (the
// invalid packing makes it null) and its display aspect ratio.
class Picture
{
public:
    Picture() = default;

    bool isNull() const { return m_pixelPacking == FrameFormat::PackingInvalid; }

    FrameFormat::PixelPacking pixelPacking() const { return m_pixelPacking; }
    void setPixelPacking(FrameFormat::PixelPacking packing) { m_pixelPacking = packing; }
    AspectRatio displayAspectRatio() const { return m_displayAspectRatio; }
    void setDisplayAspectRatio(const AspectRatio &ratio) { m_displayAspectRatio = ratio; }

private:
    FrameFormat::PixelPacking m_pixelPacking = FrameFormat::PackingInvalid;
    AspectRatio m_displayAspectRatio;
};

} // namespace Media
