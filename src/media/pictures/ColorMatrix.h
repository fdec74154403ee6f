#pragma once

#include <QtGlobal>

namespace Media {

// A colour in studio-range 8-bit YCbCr.
struct StudioYCbCr
{
    quint8 y;
    quint8 cb;
    quint8 cr;
};

// The one RGB to YCbCr rule of the system: full-range 8-bit RGB to studio-range YCbCr with the
// ITU-R BT.601 coefficients scaled by 1024. The shift floors (no rounding term), so white is
// 234, not 235; the results stay within 16..234 and 15..240 for any 8-bit input, so nothing is
// clamped. Colour tables, the conversion kernels and their vector forms all follow it exactly.
inline int studioLuma(int red, int green, int blue)
{
    return ((263 * red + 516 * green + 100 * blue) >> 10) + 16;
}

inline int studioBlueDifference(int red, int green, int blue)
{
    return ((-152 * red - 298 * green + 450 * blue) >> 10) + 128;
}

inline int studioRedDifference(int red, int green, int blue)
{
    return ((450 * red - 377 * green - 73 * blue) >> 10) + 128;
}

inline StudioYCbCr studioYCbCrFromRgb(int red, int green, int blue)
{
    return {quint8(studioLuma(red, green, blue)), quint8(studioBlueDifference(red, green, blue)),
        quint8(studioRedDifference(red, green, blue))};
}

} // namespace Media
