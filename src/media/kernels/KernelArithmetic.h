#pragma once

// Arithmetic the kernels share. Internal to the kernels library.

#include <QtEndian>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace Media {
namespace KernelArithmetic {

// A division by 1024 rounding towards minus infinity (an arithmetic shift, whatever the compiler
// does with negative operands).
inline int floorShift10(int value)
{
    return value >= 0 ? value >> 10 : -((-value + 1023) >> 10);
}

inline int clampTo(int value, int high)
{
    return value < 0 ? 0 : (value > high ? high : value);
}

// The 4-to-3 box filter: three outputs from four samples (the first rounded differently).
inline void box4to3(int d0, int d1, int d2, int d3, int out[3])
{
    const int a = 21 * d1 + d1 / 4;
    const int b = 21 * d2 + d2 / 4;
    const int l0 = d0 + a / 64;
    const int l1 = a / 32 + b / 32;
    const int l2 = d3 + b / 64;
    out[0] = l0 / 2 + l0 / 4;
    out[1] = 3 * l1 / 4;
    out[2] = 3 * l2 / 4;
}

// The bytes of the blocks of 6 pixels (16 bytes each) that hold a "v210" line of `width` pixels.
inline std::ptrdiff_t v210BlockBytes(int width)
{
    return 16 * ((std::ptrdiff_t(width) + 5) / 6);
}

// The four words of block `block` of a "v210" line of `lineBytes` bytes: bytes past the line
// are not read and count as 0, so a last block cut short by the line reads only what is there.
inline void readV210Block(const quint8 *line, std::ptrdiff_t lineBytes, std::ptrdiff_t block, quint32 words[4])
{
    quint8 bytes[16] = {};
    const std::ptrdiff_t at = 16 * block;
    const std::ptrdiff_t available = lineBytes - at;
    if (available > 0)
        std::memcpy(bytes, line + at, size_t(available < 16 ? available : 16));
    for (int i = 0; i < 4; ++i)
        words[i] = qFromLittleEndian<quint32>(bytes + 4 * i);
}

} // namespace KernelArithmetic
} // namespace Media
