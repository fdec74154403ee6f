#pragma once

// The loops behind the sample conversions: the scalar reference written plainly, and the table
// of routines that the vector paths replace. Internal to the audio library.

#include "media/audio/ConversionPath.h"

#include <QtEndian>
#include <QtGlobal>

#include <cstring>

namespace Media {

namespace SampleKernels {

using Routine = void (*)(quint8 *dest, const quint8 *source, int count);

// Rewrites each sample: byte k of the destination sample is byte Map[k] of the source
// sample, or zero where Map[k] is Zero. Each byte is a statement of its own, so the loop
// compiles as if written out by hand.
constexpr int Zero = -1;

template<int From>
inline quint8 byteAt(const quint8 *sample)
{
    if constexpr (From == Zero)
        return 0;
    else
        return sample[From];
}

template<int SourceBytes, int... Map>
void moveBytes(quint8 *dest, const quint8 *source, int count)
{
    for (int i = 0; i < count; ++i, dest += sizeof...(Map), source += SourceBytes) {
        int k = 0;
        ((dest[k++] = byteAt<Map>(source)), ...);
    }
}

// The float rule, worked on the value's bits so that the loop has no branches: not a number or
// infinite (all exponent bits set) gives 0, a magnitude above 1.0 becomes 1.0 (IEEE
// magnitudes order as integers), then the value is scaled by 32767 and truncated.
template<typename Bits>
struct FloatBits;

template<>
struct FloatBits<quint32>
{
    using Float = float;
    static constexpr quint32 Sign = 0x80000000u;
    static constexpr quint32 Exponent = 0x7F800000u;
    static constexpr quint32 One = 0x3F800000u;
    static constexpr float Scale = 32767.0f;
};

template<>
struct FloatBits<quint64>
{
    using Float = double;
    static constexpr quint64 Sign = 0x8000000000000000ull;
    static constexpr quint64 Exponent = 0x7FF0000000000000ull;
    static constexpr quint64 One = 0x3FF0000000000000ull;
    static constexpr double Scale = 32767.0;
};

template<typename Bits>
inline qint16 sampleFromFloatBits(Bits bits)
{
    using F = FloatBits<Bits>;
    Bits magnitude = bits & ~F::Sign;
    magnitude = magnitude >= F::Exponent ? 0 : qMin(magnitude, F::One);
    const Bits clamped = magnitude | (bits & F::Sign);
    typename F::Float value;
    memcpy(&value, &clamped, sizeof(value));
    return qint16(value * F::Scale);
}

template<typename Bits, bool BigEndian>
void floatsToLe16(quint8 *dest, const quint8 *source, int count)
{
    for (int i = 0; i < count; ++i, dest += 2, source += sizeof(Bits)) {
        const Bits bits = BigEndian ? qFromBigEndian<Bits>(source) : qFromLittleEndian<Bits>(source);
        qToLittleEndian<qint16>(sampleFromFloatBits(bits), dest);
    }
}

// The routines that have vector forms. Each path's table holds its own where it has one and
// the scalar reference elsewhere.
struct Table
{
    Routine le24ToLe16;
    Routine be24ToLe16;
    Routine le24in32ToLe16;
    Routine be24in32ToLe16;
    Routine le32floatToLe16;
    Routine be32floatToLe16;
};

const Table &scalarTable();
// The table of a vector path, or null where the build has none for it.
const Table *vectorTable(ConversionPath path);
// The table of the path in use.
const Table &current();

} // namespace SampleKernels

} // namespace Media
