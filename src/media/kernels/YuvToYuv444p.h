#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

struct TransferPackedSrcParams;
struct TransferPlanarDestParams;

// YCbCr pictures of every stored form into planar 8-bit 4:4:4: three planes of width × height
// bytes, line y at y × width. Chroma comes to full resolution by repetition, except 8-bit
// planar 4:2:2 and 4:1:1, which interpolate horizontally; deeper samples keep their top 8 bits.
// The packed kernels work in whole pairs (and Matrox in groups of 16): an odd last pixel of a
// packed 8-bit or 12-bit line has no chroma in its line and is not converted, so nothing is
// read or written beyond a line. Strides are source bytes per line.

void convert_yuyv_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
void convert_uyvy_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
// "yuv422" as one run of width × height pixels without padding.
void convert_yuyv_to_yuv444p(const FrameSize &size, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);
void convert_yuyv_to_yuv444p_line_ex(int count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);
void convert_uyvy_to_yuv444p_line_ex(int count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);
// One Matrox line of blocks of 16 pixels (40 bytes). A last partial block is read only as far
// as its pixels reach, and only those pixels are written.
void convert_matrox_yuyv_10bit_to_yuv444p_line_ex(int count, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);

// "v210", in bands of whole lines (4, 8 or 16 by width). Pixels of the last block beyond the
// width are not written.
void convert_uyvy_10bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
void convert_uyvy_10bit_to_yuv444p_band(
    int firstLine, int lineCount, const TransferPackedSrcParams &source, const TransferPlanarDestParams &destination);

// Packed 12-bit forms, samples top-aligned in little-endian words.
void convert_yuv_12bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
void convert_yuv444_12bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);

// Planar forms, each plane at its own stride. With swap, output line i comes from source line
// i XOR 1 (the chroma of 4:2:0 excepted); the last line of an odd height has no partner and
// comes from its own line. Destination chroma the source layout does not cover (odd widths,
// widths below a chroma pair or group, the last line of an odd-height 4:2:0 picture) repeats the
// nearest chroma sample or line, or is neutral 128 when the source has none.
void convert_yuv422p_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap);
void convert_yuv422p10_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap);
void convert_yuv444p10_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap);
void convert_yuv411p_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap);
void convert_yuv420p_to_yuv444p(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yStride, int cbStride, int crStride, quint8 *y, quint8 *cb, quint8 *cr, bool swap);

} // namespace Media
