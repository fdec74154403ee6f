#pragma once

#include "media/core/FrameFormat.h"

namespace Media {

class Picture;

// The margins around a display window, in lines and columns.
struct Padding
{
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;

    int width() const { return left + right; }
    int height() const { return top + bottom; }
};

// Where one conversion reads its source window and writes its destination window: the two
// pictures as frame formats whose display rectangles have been moved to the margins worked out
// by fixed rules, a field-dominance mismatch between two interlaced pictures absorbed by
// moving the destination one line down and reading one line less. The destination window
// always lies inside the destination frame, so the routines that write through it stay inside
// the destination's lines.
class ConversionParameters
{
public:
    ConversionParameters();
    ConversionParameters(const Picture &source, const Picture &destination);

    const FrameFormat &destFormat() const { return m_destFormat; }
    const FrameFormat &sourceFormat() const { return m_sourceFormat; }

    // The vertical and horizontal margins of both windows; they read the two formats, so the
    // formats are filled first.
    void calcVerticalPadding(
        const Picture &source, const Picture &destination, Padding &sourcePadding, Padding &destinationPadding) const;
    void calcHorizontalPadding(
        const Picture &source, const Picture &destination, Padding &sourcePadding, Padding &destinationPadding) const;

private:
    FrameFormat m_destFormat;
    FrameFormat m_sourceFormat;
};

} // namespace Media
