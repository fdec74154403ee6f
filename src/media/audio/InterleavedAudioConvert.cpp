// Conversion between sample packings.
//
// Narrowing keeps the most significant bytes, without rounding or dither; widening puts the
// source's bytes at the most significant end and fills the rest with zeros. Both 24-in-32
// packings hold the sample at the most significant end of the 32-bit container, so be24in32 is a
// be32 whose last byte is padding, just as le24in32 is an le32 whose first byte is.

#include "LibraryLogging.h"
#include "media/audio/InterleavedAudio.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
#include <emmintrin.h>
#define ZUREDI_AUDIO_SSE2
#endif

namespace Media {

namespace {

using Routine = void (*)(quint8 *, const quint8 *, int);

struct ConversionPair
{
    AudioPacking source;
    AudioPacking dest;
    Routine routine;
};

// In the order in which pairs are looked up.
const QVector<ConversionPair> &conversionPairs()
{
    using P = AudioPacking;
    using I = InterleavedAudio;
    static const QVector<ConversionPair> pairs = {
        {P::le24(), P::be24(), &I::convert_endianness24},
        {P::be24(), P::le24(), &I::convert_endianness24},
        {P::le16(), P::be16(), &I::convert_endianness16},
        {P::be16(), P::le16(), &I::convert_endianness16},
        {P::le24in32(), P::be24in32(), &I::convert_endianness24in32},
        {P::be24in32(), P::le24in32(), &I::convert_endianness24in32},
        {P::le32(), P::be32(), &I::convert_endianness32},
        {P::be32(), P::le32(), &I::convert_endianness32},
        {P::le24(), P::le24in32(), &I::convert_le24_to_le24in32},
        {P::le24(), P::be24in32(), &I::convert_le24_to_be24in32},
        {P::le24(), P::le16(), &I::convert_le24_to_le16},
        {P::le24in32(), P::le16(), &I::convert_le24in32_to_le16},
        {P::le24in32(), P::le24(), &I::convert_le24in32_to_le24},
        {P::le24in32(), P::be24(), &I::convert_le24in32_to_be24},
        {P::be24(), P::le16(), &I::convert_be24_to_le16},
        {P::be24(), P::be24in32(), &I::convert_be24_to_be24in32},
        {P::be24(), P::le24in32(), &I::convert_be24_to_le24in32},
        {P::le16(), P::le24(), &I::convert_le16_to_le24},
        {P::le16(), P::le24in32(), &I::convert_le16_to_le24in32},
        {P::le16(), P::le32(), &I::convert_le16_to_le24in32},
        {P::be24in32(), P::le16(), &I::convert_be24in32_to_le16},
        {P::be24in32(), P::le24(), &I::convert_be24in32_to_le24},
        {P::be24in32(), P::be24(), &I::convert_be24in32_to_be24},
        {P::le32(), P::le16(), &I::convert_le24in32_to_le16},
        {P::be32(), P::le16(), &I::convert_be24in32_to_le16},
        {P::be32(), P::le24(), &I::convert_be24in32_to_le24},
        {P::be64(), P::le16(), &I::convert_be64_to_le16},
        {P::le64(), P::le16(), &I::convert_le64_to_le16},
        {P::be32float(), P::le16(), &I::convert_be32float_to_le16},
        {P::le32float(), P::le16(), &I::convert_le32float_to_le16},
        {P::be64float(), P::le16(), &I::convert_be64float_to_le16},
        {P::le64float(), P::le16(), &I::convert_le64float_to_le16},
    };
    return pairs;
}

Routine findRoutine(const AudioPacking &source, const AudioPacking &dest)
{
    for (const ConversionPair &pair : conversionPairs()) {
        if (pair.source == source && pair.dest == dest)
            return pair.routine;
    }
    return nullptr;
}

// The float rule, worked on the value's bits so that the loop has no branches and vectorises:
// not a number or infinite (all exponent bits set) gives 0, a magnitude above 1.0 becomes 1.0
// (IEEE magnitudes order as integers), then the value is scaled by 32767 and truncated.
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

#ifdef ZUREDI_AUDIO_SSE2
// The same rule for little-endian singles, eight at a time: the most common float layout.
template<>
void floatsToLe16<quint32, false>(quint8 *dest, const quint8 *source, int count)
{
    using F = FloatBits<quint32>;
    const __m128i sign = _mm_set1_epi32(qint32(F::Sign));
    const __m128i largestFinite = _mm_set1_epi32(qint32(F::Exponent - 1));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scale = _mm_set1_ps(F::Scale);
    const auto toInts = [&](__m128i bits) {
        const __m128i magnitude = _mm_andnot_si128(sign, bits);
        // Magnitudes have no sign bit, so the signed compare orders them.
        const __m128i finite = _mm_andnot_si128(_mm_cmpgt_epi32(magnitude, largestFinite), magnitude);
        const __m128 clamped = _mm_min_ps(_mm_castsi128_ps(finite), one);
        const __m128 value = _mm_castsi128_ps(_mm_or_si128(_mm_castps_si128(clamped), _mm_and_si128(bits, sign)));
        return _mm_cvttps_epi32(_mm_mul_ps(value, scale));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8, dest += 16, source += 32) {
        const __m128i low = toInts(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source)));
        const __m128i high = toInts(_mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 16)));
        // Every value lies within 16 bits, so the saturating pack only narrows.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest), _mm_packs_epi32(low, high));
    }
    for (; i < count; ++i, dest += 2, source += 4)
        qToLittleEndian<qint16>(sampleFromFloatBits(qFromLittleEndian<quint32>(source)), dest);
}
#endif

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

} // namespace

bool InterleavedAudio::convert_validateObjects(const InterleavedAudio &dest, const InterleavedAudio &source)
{
    // What the conversion really touches: every sample of the source, written at the
    // destination's width (the destination takes the source's channel count).
    const qint64 samples = qint64(source.m_sampleSetCount) * source.channelCount();
    if (dest.m_data.size() < samples * dest.m_spec.packing().bytesPerStoredSample()) {
        qCWarning(lcLibrary) << "Media::InterleavedAudio: can't convert: destination buffer is too small";
        return false;
    }
    if (source.m_data.size() < samples * source.m_spec.packing().bytesPerStoredSample()) {
        qCWarning(lcLibrary) << "Media::InterleavedAudio: can't convert : source buffer is too small";
        return false;
    }
    if (source.m_data.isNull() || !source.m_data.constStartPtr()) {
        qCWarning(lcLibrary) << "Media::InterleavedAudio: can't convert: source buffer is invalid";
        return false;
    }
    if (dest.m_data.isNull() || !dest.m_data.constStartPtr()) {
        qCWarning(lcLibrary) << "Media::InterleavedAudio: can't convert: destination buffer is invalid";
        return false;
    }
    return true;
}

bool InterleavedAudio::convert(InterleavedAudio &dest, const InterleavedAudio &source)
{
    if (!convert_validateObjects(dest, source))
        return false;
    const AudioPacking sourcePacking = source.m_spec.packing();
    const AudioPacking destPacking = dest.m_spec.packing();
    // Reported as a failure when nothing was copied (a differing channel count, say).
    if (destPacking == sourcePacking)
        return dest.copyFrom(source);

    const Routine routine = findRoutine(sourcePacking, destPacking);
    if (routine) {
        const qint64 samples = qint64(source.m_sampleSetCount) * source.channelCount();
        if (samples > 0) // the sizes validated above keep this within int
            routine(dest.m_data.quint8Ptr(), source.m_data.constQuint8Ptr(), int(samples));
    } else {
        qCWarning(lcLibrary) << "Media::InterleavedAudio: can't convert" << sourcePacking.longName() << "to"
                             << destPacking.longName();
    }
    dest.m_spec = AudioSpec(destPacking, source.m_spec.frequency(), source.channelCount());
    dest.m_sampleSetCount = source.m_sampleSetCount;
    return routine != nullptr;
}

void InterleavedAudio::convert_endianness16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<2, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_endianness24(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, 2, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_endianness24in32(quint8 *dest, const quint8 *source, int count)
{
    // The padding byte moves from one end to the other with the sample's bytes.
    convert_endianness32(dest, source, count);
}

void InterleavedAudio::convert_endianness32(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 3, 2, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_le24_to_le24in32(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, Zero, 0, 1, 2>(dest, source, count);
}

void InterleavedAudio::convert_le24_to_be24in32(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, 2, 1, 0, Zero>(dest, source, count);
}

void InterleavedAudio::convert_le24_to_le16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, 1, 2>(dest, source, count);
}

void InterleavedAudio::convert_le24in32_to_le16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 2, 3>(dest, source, count);
}

void InterleavedAudio::convert_le24in32_to_le24(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 1, 2, 3>(dest, source, count);
}

void InterleavedAudio::convert_le24in32_to_be24(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 3, 2, 1>(dest, source, count);
}

void InterleavedAudio::convert_be24_to_le16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_be24_to_be24in32(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, 0, 1, 2, Zero>(dest, source, count);
}

void InterleavedAudio::convert_be24_to_le24in32(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<3, Zero, 2, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_le16_to_le24(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<2, Zero, 0, 1>(dest, source, count);
}

void InterleavedAudio::convert_le16_to_le24in32(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<2, Zero, Zero, 0, 1>(dest, source, count);
}

void InterleavedAudio::convert_be24in32_to_le16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_be24in32_to_le24(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 2, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_be24in32_to_be24(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<4, 0, 1, 2>(dest, source, count);
}

void InterleavedAudio::convert_be64_to_le16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<8, 1, 0>(dest, source, count);
}

void InterleavedAudio::convert_le64_to_le16(quint8 *dest, const quint8 *source, int count)
{
    moveBytes<8, 6, 7>(dest, source, count);
}

void InterleavedAudio::convert_be32float_to_le16(quint8 *dest, const quint8 *source, int count)
{
    floatsToLe16<quint32, true>(dest, source, count);
}

void InterleavedAudio::convert_le32float_to_le16(quint8 *dest, const quint8 *source, int count)
{
    floatsToLe16<quint32, false>(dest, source, count);
}

void InterleavedAudio::convert_be64float_to_le16(quint8 *dest, const quint8 *source, int count)
{
    floatsToLe16<quint64, true>(dest, source, count);
}

void InterleavedAudio::convert_le64float_to_le16(quint8 *dest, const quint8 *source, int count)
{
    floatsToLe16<quint64, false>(dest, source, count);
}

} // namespace Media
