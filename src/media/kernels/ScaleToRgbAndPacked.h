#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

// Planar 8-bit 4:4:4 at a given destination size into 24-bit RGB (R, G, B bytes; full range from
// studio-range input, or studio range) or packed 8-bit 4:2:2. The RGB scalers keep the fields of
// an interlaced picture apart with the line pairs of the planar scalers (the odd line of the last
// pair clamped to the last source line). The packed 4:2:2 forms count their pairs over the whole
// picture, ⌊width × height / 2⌋ of them.

void scale_yuv444p_to_rgb(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p_to_rgb(const FrameSize &sourceSize, const FrameSize &destinationSize, int destinationBytesPerLine,
    const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p_to_rgb_studio(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);

void scale_yuv444p_to_uyvy(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p_to_yuyv(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p_to_yvyu(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);

} // namespace Media
