#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

class ColorTable;

// Pictures of the RGB-like packings into planar 8-bit 4:4:4 ("yuv444p") through the
// studio-range matrix (media/pictures/ColorMatrix.h). Sources are read at stride bytes per
// line; the three destination planes (Y, Cb, Cr) have no stride: line y starts y × width bytes
// in. Unpadded sources are walked as one run. A width or height of 0 or less converts nothing.
// The kernels own nothing, check nothing and run on the calling thread; each takes the vector
// path of the processor (media/kernels/KernelPath.h), which gives the same bytes.

// Interleaved 8-bit RGB with the colour at the given byte offsets of a pixel.
void convert_general_rgba_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb,
    quint8 *cr, int redOffset, int greenOffset, int blueOffset, int bytesPerPixel);
// Interleaved 16-bit RGB: each offset is that of a little-endian sample, whose high byte counts.
void convert_general_rgba16_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb,
    quint8 *cr, int redOffset, int greenOffset, int blueOffset, int bytesPerPixel);
// Planar 16-bit RGB, the three planes sharing the stride; the two integers after it are not
// used.
void convert_general_rgba16p_to_yuv444p(const FrameSize &size, const quint8 *red, const quint8 *green,
    const quint8 *blue, int stride, int, int, quint8 *y, quint8 *cb, quint8 *cr);

void convert_rgb_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
void convert_bgr_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
void convert_bgra_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
// Sources of width × height × 4 contiguous bytes.
void convert_rgba_to_yuv444p(const FrameSize &size, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);
void convert_argb_to_yuv444p(const FrameSize &size, const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);
// "rgb16": three 16-bit samples per pixel.
void convert_rgb_16bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
// Planar 16-bit RGB with the first integer as the stride; the other two and the flag are not
// used.
void convert_rgb_16bitp_to_yuv444p(const FrameSize &size, const quint8 *red, const quint8 *green, const quint8 *blue,
    int stride, int, int, quint8 *y, quint8 *cb, quint8 *cr, bool);
// Packings 37 and 38 (rgb10_6, rgb12_4): top-aligned samples in 16-bit words.
void convert_rgb_high_bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);
// "rgbaja10": big-endian 32-bit words of three 10-bit components.
void convert_aja_rgb_10bit_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);

// One "rgb555le" pixel (two bytes) into one Y, Cb and Cr.
void read_rgb555le_to_yuv444p(const quint8 *pixel, quint8 *y, quint8 *cb, quint8 *cr);
void convert_rgb555le_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);

// Copies the YCbCr of each pixel's palette entry; an index beyond the table gives zeros and
// the warning "no palette entry for:" once per component.
void convert_rgb_pal8_to_yuv444p(const FrameSize &size, const quint8 *source, int stride, const ColorTable &palette,
    quint8 *y, quint8 *cb, quint8 *cr);

// The eight pixels of one "mono" byte (bit 7 first; a set bit is black, a clear bit white) into
// eight consecutive Y, Cb and Cr bytes.
void read_mono_to_yuv444p(const quint8 *source, quint8 *y, quint8 *cb, quint8 *cr);
// Lines of width / 8 source bytes. The last width mod 8 pixels of each line have no whole byte
// behind them; they are written white, as if their bits were clear, and nothing is read for them.
void convert_mono_to_yuv444p(
    const FrameSize &size, const quint8 *source, int stride, quint8 *y, quint8 *cb, quint8 *cr);

} // namespace Media
