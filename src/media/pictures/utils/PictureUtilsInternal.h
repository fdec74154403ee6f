#pragma once

#include "media/core/FrameFormat.h"

namespace Media {

class Picture;

// What the copying and the scaling halves of the picture utilities share.
namespace PictureUtilsInternal {

// A window of every plane (chroma planes of fewer lines at their share of the tops and the line
// count), then the source's attributes.
void copyWindow(Picture &destination, const Picture &source, int destinationTop, int destinationLeft, int sourceTop,
    int sourceLeft, int lineCount, int width);
// The source's first byte of the line at `line` of the luma plane, in plane `plane`.
const quint8 *sourceLine(const Picture &picture, int plane, int line);
quint8 *destinationLine(const Picture &picture, int plane, int line);
// The packing's text name; the two unnamed 16-bit RGB packings by their layouts.
QString packingName(FrameFormat::PixelPacking packing);

} // namespace PictureUtilsInternal
} // namespace Media
