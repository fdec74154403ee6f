#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

// Planar 8-bit 4:4:4 (and, for two of them, packed 4:4:4 and RGB) into the forms displays and
// decoders ask for, at the same size, on the calling thread. The 4:2:2 outputs keep the chroma
// of the even pixel of each pair. The picture is one run of width × height pixels without
// strides; a last odd pixel is not converted. The vector paths give the same bytes.

// Packed 4:2:2 from planar 4:4:4: YUYV ("yuv422" is the same bytes), UYVY and YVYU.
void convert_yuv444p_to_yuyv(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void convert_yuv444p_to_yuv422(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void convert_yuv444p_to_uyvy(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void convert_yuv444p_to_yvyu(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
// Planar 4:2:2 (chroma planes of width / 2 samples per line) into YUYV lines of 2 × width bytes.
// An odd width goes line by line, so no chroma is read beyond its plane; the odd last pixel of
// each line is then not converted.
void convert_yuv422p_to_yuyv(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
// Packed 4:4:4 (Y, Cb, Cr bytes) into YUYV.
void convert_yuv444_to_yuyv(const FrameSize &size, const quint8 *source, quint8 *destination);
// 8-bit RGB (R, G, B bytes) into YUYV by the studio-range matrix; the odd pixel of a pair gives
// only its luma.
void convert_rgb_to_yuyv(const FrameSize &size, const quint8 *source, quint8 *destination);
// Packed 4:4:4: Y, Cb, Cr per pixel.
void convert_yuv444p_to_yuv444(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
// Planar 4:2:2 with chroma planes of width / 2 samples per line. An odd width goes line by
// line, so no chroma is written beyond its plane; the luma is copied whole.
void convert_yuv444p_to_yuv422p(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr);
// Planar 10-bit 4:4:4: little-endian words of four times each sample, lines of 2 × width bytes,
// sources read at their strides. With swap, output line i comes from source line i XOR 1; the
// last line of an odd height has no partner and comes from its own source line.
void convert_yuv444p_to_yuv444p10(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    int yStride, int cbStride, int crStride, quint8 *destinationY, quint8 *destinationCb, quint8 *destinationCr,
    bool swap);
// Planar 16-bit RGB by the inverse studio-range matrix, clamped, the 8-bit result in the high
// byte of each native word.
void convert_yuv444p_to_rgb16p(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *red,
    quint8 *green, quint8 *blue);

} // namespace Media
