#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

struct TransferPackedSrcParams;
struct TransferPackedDestParams;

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

// The samples of a picture's planar 4:4:4 form (its chroma repeated, as convert_uyvy_to_yuv444p,
// convert_yuyv_to_yuv444p and convert_yuv420p_to_yuv444p without a line swap make it) read
// straight from packed 8-bit 4:2:2 of an even width or from planar 4:2:0 lines; size is the
// 4:4:4 form's.
struct DisplaySamples
{
    enum Layout { Uyvy, Yuyv, Yuv420p };
    Layout layout = Uyvy;
    FrameSize size;
    const quint8 *planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
};
// scale_yuv444p_to_rgb (or its studio form) of that 4:4:4 form in one pass, taking only the
// samples the scaler takes: the same bytes, without the 4:4:4 picture between.
void scale_display_to_rgb(const DisplaySamples &source, const FrameSize &destinationSize, int destinationBytesPerLine,
    quint8 *destination, bool studio = false);

// Packed 8-bit 4:2:2 ("uyvy422") into full-range RGB at the same size in one pass, in bands: the
// bytes convert_uyvy_to_yuv444p followed by scale_yuv444p_to_rgb give, without the planar
// picture between them. The last pixel of an odd width takes the Cr of the pair before it.
void convert_uyvy_to_rgb(const FrameSize &size, const quint8 *source, int sourceBytesPerLine, quint8 *destination,
    int destinationBytesPerLine);
void convert_uyvy_to_rgb_band(
    int firstLine, int lineCount, const TransferPackedSrcParams &source, const TransferPackedDestParams &destination);

void scale_yuv444p_to_uyvy(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p_to_yuyv(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void scale_yuv444p_to_yvyu(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);

} // namespace Media
