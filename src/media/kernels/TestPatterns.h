#pragma once

#include "media/core/FrameSize.h"

#include <QtGlobal>

namespace Media {

// Black frames and eight vertical colour bars (white, yellow, cyan, green, magenta, red, blue,
// black) in the planar and packed forms the converters use. The packed generators build line 0
// and copy it to the other lines, bytesPerLine apart; nothing is written past bytesPerLine in a
// line, a block that does not fit being cut short.

// The 8-bit Y, Cb, Cr of bar k (0 … 7).
void colorBarValues(int bar, quint8 &y, quint8 &cb, quint8 &cr);

// Bars of width / 8 pixels (1 pixel below a width of 8); pixels past the eighth bar are white.
void generate_yuv444p_color_bars(const FrameSize &size, quint8 *y, quint8 *cb, quint8 *cr);
void generate_yuv444p_black_frame(const FrameSize &size, quint8 *y, quint8 *cb, quint8 *cr);
void generate_yuv444p_10_bit_black_frame(const FrameSize &size, quint8 *y, quint8 *cb, quint8 *cr);
// Matrox bars of width / 128 blocks of 16 pixels each; nothing below a width of 128.
void generate_matrox_yuv422_10bit_color_bars(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer);
void generate_matrox_yuv422_10bit_black_frame(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer);
void generate_uyv422_10bit_black_frame(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer);
// U Y V Y as four 16-bit words per pixel pair, 8-bit values in the low bytes.
void generate_uyv422_black_frame(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer);
void generate_uyv422_color_bars(const FrameSize &size, unsigned bytesPerLine, quint8 *buffer);

} // namespace Media
