#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

// Planar 8-bit 4:2:2, 4:1:1 and 4:2:0 into packed 4:4:4 (Y, Cb, Cr bytes per pixel, lines of
// 3 × width bytes). 4:2:2 and 4:1:1 interpolate between neighbouring chroma samples with
// truncating halves and quarters, 4:2:0 repeats. The last pair or group of a line that does not
// fill it is cut at the width.

void copy_line_422p_to_444(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void copy_line_411p_to_444(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void copy_line_420p_to_444(int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);

// Output line i from source line i << lineShift; the width is kept.
void scale_yuv422p_to_yuv444(
    const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv411p_to_yuv444(
    const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv420p_to_yuv444(
    const FrameSize &size, int lineShift, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);

} // namespace Media
