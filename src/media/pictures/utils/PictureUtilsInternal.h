#pragma once

#include "media/core/FrameFormat.h"

namespace Media {

class Picture;
struct DisplaySamples;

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
// The source's display window as the samples of the 4:4:4 form convertDisplay would write into
// the working picture, when they can be read straight from the source: packed 8-bit 4:2:2 of an
// even width, planar 4:2:0 without a line swap, a working "yuv444p" picture of just that window
// with lines of its width. False otherwise.
bool displaySamples(const Picture &working, const Picture &source, DisplaySamples &samples);

} // namespace PictureUtilsInternal
} // namespace Media
