#pragma once

#include "media/core/FrameFormat.h"
#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

struct TransferPlanarSrcParams;
struct TransferPackedDestParams;
struct AsyncOpBandParams;

// Pictures moved between the packed forms of more than 8 bits per sample ("v210", the Matrox
// 10-bit layout, 16-bit word forms, 32-bit float 4:4:4:4) and planar forms, at the same size.
// Words are little-endian. "v210" lines are the v210LineBytes() of their width; the last block
// of a line is written whole, its slots past the width as 0. Where a kernel is given a source and
// a destination size it converts no more pixels per line and no more lines than both hold.

// Bytes per "v210" line: ⌈width / 48⌉ × 128 (0 for a width of 0 or less).
int v210LineBytes(int width);

// "v210" line packers from planar 10-bit words (masked to 10 bits), "yuv444_12" and "yuv422_12"
// words (>> 6).
void copy_yuv444p10_to_uyvy_10bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void copy_yuv444_12bit_to_uyvy_10bit_line(int width, const quint8 *source, quint8 *destination);
void copy_yuv_12bit_to_uyvy_10bit_line(int width, const quint8 *source, quint8 *destination);

// 16-bit 4:2:2 word lines (Y0, Cb, Y1, Cr per pair, top-aligned) from planar 10-bit, 8-bit and
// 12-bit samples; whole pairs only.
void copy_yuv444p10_to_yuv_10bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void copy_yuv444p_to_yuv_12bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void copy_yuv444p12_to_yuv_12bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);

void convert_yuv444p10_to_uyvy_10bit(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
// Planes of lineSize.width() bytes per line into "v210" lines for lineSize's width, in bands.
// Each line gets min(size, lineSize) pixels, so a larger source size never writes past a line.
void convert_yuv444p_to_uyvy_10bit(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    const FrameSize &lineSize, quint8 *destination);
void convert_yuv444p_to_uyvy_10bit_band(
    int firstLine, int lineCount, const TransferPlanarSrcParams &source, const TransferPackedDestParams &destination);
void convert_yuv444_12bit_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    int sourceBytesPerLine, const quint8 *source, quint8 *destination);
void convert_yuv_12bit_to_uyvy_10bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    int sourceBytesPerLine, const quint8 *source, quint8 *destination);

void convert_uyvy_10bit_to_yuv444p10(
    const FrameSize &size, const quint8 *source, int sourceBytesPerLine, quint8 *y, quint8 *cb, quint8 *cr);
void convert_uyvy_10bit_to_yuv_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    const quint8 *source, int sourceBytesPerLine, quint8 *destination, int destinationBytesPerLine);

void convert_yuv444p_to_yuv_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *y,
    const quint8 *cb, const quint8 *cr, quint8 *destination);
void convert_yuv444p10_to_yuv_10bit(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void convert_yuv444p12_to_yuv_12bit(
    const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);

// Matrox 10-bit 4:2:2 from 8-bit samples: the upper bytes of each block; the low-bit bytes, and
// in a last partial block the bytes of pixels past the width, keep what they held.
void convert_yuv444p_to_matrox_yuyv_10bit_line(
    int width, const quint8 *y, const quint8 *cb, const quint8 *cr, quint8 *destination);
void convert_yuv444p_to_matrox_yuyv_10bit(const FrameSize &size, const quint8 *y, const quint8 *cb, const quint8 *cr,
    int destinationBytesPerLine, quint8 *destination);
void convert_yuvMatrox422_10bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int sourceBytesPerLine, quint8 *y, quint8 *cb, quint8 *cr);

// Planar 10-bit 4:2:2 into 4:4:4, chroma repeated; every destination plane has lines of
// 2 × width bytes. An odd last pixel repeats the last chroma sample, a width below 2 gives neutral
// chroma (512). With swap, line pairs are exchanged; an odd height's last line is its own.
void convert_yuv422p10_to_yuv444p10(const FrameSize &size, const quint8 *sourceY, const quint8 *sourceCb,
    const quint8 *sourceCr, int yBytesPerLine, int cbBytesPerLine, int crBytesPerLine, quint8 *y, quint8 *cb,
    quint8 *cr, bool swap);

void convert_yuv4444_fl32_to_yuv444_12bit(const FrameSize &sourceSize, const FrameSize &destinationSize,
    const quint8 *source, const int &sourceBytesPerLine, quint8 *destination);

// "yuv444_12" into packing 37 (rgb10_6) or 38 (rgb12_4), in bands; destination lines follow each
// other at 6 × width bytes.
void convert_yuv444_12bit_to_rgb(const FrameSize &sourceSize, const FrameSize &destinationSize, const quint8 *source,
    const int &sourceBytesPerLine, quint8 *destination, const FrameFormat::PixelPacking &packing);
void convert_yuv444_12bit_to_rgb_band(AsyncOpBandParams band);

} // namespace Media
