// The vector forms of the sample conversions for x86 processors, each compiled for its own
// instruction set through target attributes and called only where the processor has it. Every
// loop does whole vectors and leaves the rest to the scalar reference, and reads and writes no
// byte outside the samples it was given.

#include "media/audio/SampleKernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
#define ZUREDI_AUDIO_X86_KERNELS
#include <immintrin.h>
#endif

namespace Media {

namespace SampleKernels {

#ifdef ZUREDI_AUDIO_X86_KERNELS

namespace {

#define ZUREDI_SSE2 __attribute__((target("sse2")))
#define ZUREDI_SSE41 __attribute__((target("sse4.1")))
#define ZUREDI_AVX2 __attribute__((target("avx2")))

// A byte shuffle that gathers bytes B0 and B1 of eight samples Width bytes wide into eight
// 16-bit samples. The eight samples span 8 × Width bytes, held in two overlapping 16-byte
// registers, the first starting at byte 0 and the second ending at byte 8 × Width; each
// output byte is taken from the first register that holds it and zeroed in the other's mask.
struct ShuffleMask
{
    alignas(16) char bytes[16];
};

constexpr char ZeroByte = char(-128);

constexpr ShuffleMask narrowMask(int width, int b0, int b1, bool second)
{
    ShuffleMask mask {};
    const int secondStart = 8 * width - 16;
    for (int j = 0; j < 16; ++j) {
        const int at = (j / 2) * width + (j % 2 ? b1 : b0);
        if (!second)
            mask.bytes[j] = at < 16 ? char(at) : ZeroByte;
        else
            mask.bytes[j] = at < 16 ? ZeroByte : char(at - secondStart);
    }
    return mask;
}

// Reverses the bytes of each 32-bit value.
constexpr ShuffleMask swap32Mask()
{
    ShuffleMask mask {};
    for (int j = 0; j < 16; ++j)
        mask.bytes[j] = char((j / 4) * 4 + 3 - j % 4);
    return mask;
}

template<int Width, int B0, int B1>
struct NarrowMasks
{
    static_assert(Width == 3 || Width == 4, "eight samples must fill two overlapping registers");
    static constexpr ShuffleMask first = narrowMask(Width, B0, B1, false);
    static constexpr ShuffleMask second = narrowMask(Width, B0, B1, true);
};

constexpr ShuffleMask Swap32 = swap32Mask();

ZUREDI_SSE2 inline __m128i load128(const void *p)
{
    return _mm_loadu_si128(static_cast<const __m128i *>(p));
}

ZUREDI_SSE2 inline void store128(void *p, __m128i value)
{
    _mm_storeu_si128(static_cast<__m128i *>(p), value);
}

ZUREDI_AVX2 inline __m256i load256(const void *low, const void *high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load128(low)), load128(high), 1);
}

ZUREDI_AVX2 inline __m256i broadcast(const ShuffleMask &mask)
{
    return _mm256_broadcastsi128_si256(load128(mask.bytes));
}

// --- Integer narrowing into le16 -----------------------------------------------------------

// 24-in-32 samples whose top two bytes are the 16-bit sample: a shift keeps them.
ZUREDI_SSE2 void le24in32ToLe16Sse2(quint8 *dest, const quint8 *source, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8, source += 32, dest += 16) {
        // Sign-extended 16-bit values: the saturating pack only narrows.
        const __m128i low = _mm_srai_epi32(load128(source), 16);
        const __m128i high = _mm_srai_epi32(load128(source + 16), 16);
        store128(dest, _mm_packs_epi32(low, high));
    }
    moveBytes<4, 2, 3>(dest, source, count - i);
}

// be24in32 keeps its sample's top bytes first: swap the first two, then keep them.
ZUREDI_SSE2 inline __m128i be24in32Pair(__m128i value)
{
    const __m128i swapped = _mm_or_si128(_mm_slli_epi16(value, 8), _mm_srli_epi16(value, 8));
    return _mm_srai_epi32(_mm_slli_epi32(swapped, 16), 16);
}

ZUREDI_SSE2 void be24in32ToLe16Sse2(quint8 *dest, const quint8 *source, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8, source += 32, dest += 16)
        store128(dest, _mm_packs_epi32(be24in32Pair(load128(source)), be24in32Pair(load128(source + 16))));
    moveBytes<4, 1, 0>(dest, source, count - i);
}

template<int Width, int B0, int B1>
ZUREDI_SSE41 void narrowSse41(quint8 *dest, const quint8 *source, int count)
{
    using M = NarrowMasks<Width, B0, B1>;
    const __m128i first = load128(M::first.bytes);
    const __m128i second = load128(M::second.bytes);
    int i = 0;
    for (; i + 8 <= count; i += 8, source += 8 * Width, dest += 16) {
        const __m128i a = _mm_shuffle_epi8(load128(source), first);
        const __m128i b = _mm_shuffle_epi8(load128(source + 8 * Width - 16), second);
        store128(dest, _mm_or_si128(a, b));
    }
    moveBytes<Width, B0, B1>(dest, source, count - i);
}

// Sixteen samples a step: the low lane takes the first eight, the high lane the next eight.
template<int Width, int B0, int B1>
ZUREDI_AVX2 void narrowAvx2(quint8 *dest, const quint8 *source, int count)
{
    using M = NarrowMasks<Width, B0, B1>;
    const __m256i first = broadcast(M::first);
    const __m256i second = broadcast(M::second);
    constexpr int Half = 8 * Width;
    int i = 0;
    for (; i + 16 <= count; i += 16, source += 2 * Half, dest += 32) {
        const __m256i a = _mm256_shuffle_epi8(load256(source, source + Half), first);
        const __m256i b = _mm256_shuffle_epi8(load256(source + Half - 16, source + 2 * Half - 16), second);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dest), _mm256_or_si256(a, b));
    }
    moveBytes<Width, B0, B1>(dest, source, count - i);
}

// --- The float rule ------------------------------------------------------------------------
//
// Scaled by 32767 and truncated, every finite value within ±32768 / 32767 already gives the
// rule's answer, and so does every larger positive one once the saturating pack has made it
// 32767. Everything else (below -1.0, not a number, infinite, too large for 32 bits) comes out
// of the pack as -32768, which the rule never gives: such a group is done again with the
// rule in full.
//
// In full: scaling first and clamping the product to ±32767 gives what clamping to ±1.0 and
// then scaling gives, since within ±1.0 it is the same product and beyond it the product lies
// beyond ±32767 (rounding is monotonic). Not a number and the infinities fail the ordered
// "magnitude below infinity" test and are masked to zero after the clamp.

constexpr float Scale = FloatBits<quint32>::Scale;

ZUREDI_SSE2 inline __m128i scaledInts(__m128 value)
{
    return _mm_cvttps_epi32(_mm_mul_ps(value, _mm_set1_ps(Scale)));
}

ZUREDI_SSE2 inline __m128i ruleInts(__m128 value)
{
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), value);
    const __m128 finite = _mm_cmplt_ps(magnitude, _mm_set1_ps(__builtin_inff()));
    __m128 scaled = _mm_mul_ps(value, _mm_set1_ps(Scale));
    scaled = _mm_max_ps(_mm_min_ps(scaled, _mm_set1_ps(Scale)), _mm_set1_ps(-Scale));
    return _mm_cvttps_epi32(_mm_and_ps(scaled, finite));
}

// Eight samples from two registers of four singles.
ZUREDI_SSE2 inline __m128i floatsToLe16(__m128 low, __m128 high)
{
    const __m128i packed = _mm_packs_epi32(scaledInts(low), scaledInts(high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(packed, _mm_set1_epi16(-32768))) == 0)
        return packed;
    return _mm_packs_epi32(ruleInts(low), ruleInts(high));
}

// Big-endian singles: their bytes reversed with shifts, for want of a byte shuffle.
ZUREDI_SSE2 inline __m128i swap32Sse2(__m128i value)
{
    const __m128i bytesSwapped = _mm_or_si128(_mm_slli_epi16(value, 8), _mm_srli_epi16(value, 8));
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytesSwapped, 0xB1), 0xB1);
}

template<bool BigEndian>
ZUREDI_SSE2 inline __m128 loadFloatsSse2(const quint8 *source)
{
    const __m128i bits = load128(source);
    return _mm_castsi128_ps(BigEndian ? swap32Sse2(bits) : bits);
}

template<bool BigEndian>
ZUREDI_SSE2 void floatsToLe16Sse2(quint8 *dest, const quint8 *source, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8, dest += 16, source += 32)
        store128(dest, floatsToLe16(loadFloatsSse2<BigEndian>(source), loadFloatsSse2<BigEndian>(source + 16)));
    SampleKernels::floatsToLe16<quint32, BigEndian>(dest, source, count - i);
}

template<bool BigEndian>
ZUREDI_SSE41 inline __m128 loadFloatsSse41(const quint8 *source)
{
    const __m128i bits = load128(source);
    return _mm_castsi128_ps(BigEndian ? _mm_shuffle_epi8(bits, load128(Swap32.bytes)) : bits);
}

template<bool BigEndian>
ZUREDI_SSE41 void floatsToLe16Sse41(quint8 *dest, const quint8 *source, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8, dest += 16, source += 32)
        store128(dest, floatsToLe16(loadFloatsSse41<BigEndian>(source), loadFloatsSse41<BigEndian>(source + 16)));
    SampleKernels::floatsToLe16<quint32, BigEndian>(dest, source, count - i);
}

ZUREDI_AVX2 inline __m256i scaledInts(__m256 value)
{
    return _mm256_cvttps_epi32(_mm256_mul_ps(value, _mm256_set1_ps(Scale)));
}

ZUREDI_AVX2 inline __m256i ruleInts(__m256 value)
{
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), value);
    const __m256 finite = _mm256_cmp_ps(magnitude, _mm256_set1_ps(__builtin_inff()), _CMP_LT_OQ);
    __m256 scaled = _mm256_mul_ps(value, _mm256_set1_ps(Scale));
    scaled = _mm256_max_ps(_mm256_min_ps(scaled, _mm256_set1_ps(Scale)), _mm256_set1_ps(-Scale));
    return _mm256_cvttps_epi32(_mm256_and_ps(scaled, finite));
}

template<bool BigEndian>
ZUREDI_AVX2 inline __m256 loadFloatsAvx2(const quint8 *source)
{
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source));
    return _mm256_castsi256_ps(BigEndian ? _mm256_shuffle_epi8(bits, broadcast(Swap32)) : bits);
}

// Sixteen samples from sixteen singles. The pack works lane by lane: the permutation puts the
// four quarters back in order.
template<bool BigEndian>
ZUREDI_AVX2 inline __m256i ruleLe16Avx2(const quint8 *source)
{
    const __m256i packed = _mm256_packs_epi32(
        ruleInts(loadFloatsAvx2<BigEndian>(source)), ruleInts(loadFloatsAvx2<BigEndian>(source + 32)));
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

template<bool BigEndian>
ZUREDI_AVX2 inline __m256i scaledLe16Avx2(const quint8 *source)
{
    const __m256i packed = _mm256_packs_epi32(
        scaledInts(loadFloatsAvx2<BigEndian>(source)), scaledInts(loadFloatsAvx2<BigEndian>(source + 32)));
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

// Whether the bytes written may overwrite bytes still to be read.
inline bool overlapping(const quint8 *dest, qint64 destBytes, const quint8 *source, qint64 sourceBytes)
{
    const quintptr d = quintptr(dest);
    const quintptr s = quintptr(source);
    return d < s + quintptr(sourceBytes) && s < d + quintptr(destBytes);
}

// Blocks of 256 samples go the quick way, the smallest of their results kept as they are
// written; a block that met a value outside the quick way's reach is done again in full while
// its bytes are still in the cache. Buffers that overlap take the full rule throughout, since
// the first pass may have overwritten what the second would read.
//
// A 32-byte load that straddles two cache lines costs about two, and buffers from the heap
// often start 16 bytes into a line: the first few samples go the scalar way, so that the loads
// that follow start on 32-byte boundaries (where the samples lie on 4-byte ones).
template<bool BigEndian>
ZUREDI_AVX2 void floatsToLe16Avx2(quint8 *dest, const quint8 *source, int count)
{
    constexpr int Block = 256;
    int i = 0;
    const bool overlaps = overlapping(dest, 2 * qint64(count), source, 4 * qint64(count));
    if (quintptr(source) % 4 == 0) {
        i = qMin(count, int((32 - quintptr(source) % 32) % 32 / 4));
        SampleKernels::floatsToLe16<quint32, BigEndian>(dest, source, i);
        dest += 2 * i;
        source += 4 * i;
    }
    if (!overlaps) {
        const __m256i outside = _mm256_set1_epi16(-32768);
        for (; i + Block <= count; i += Block, dest += 2 * Block, source += 4 * Block) {
            __m256i least = _mm256_setzero_si256();
            for (int k = 0; k < Block; k += 16) {
                const __m256i samples = scaledLe16Avx2<BigEndian>(source + 4 * k);
                least = _mm256_min_epi16(least, samples);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(dest + 2 * k), samples);
            }
            const __m256i found = _mm256_cmpeq_epi16(least, outside);
            if (_mm256_testz_si256(found, found))
                continue;
            for (int k = 0; k < Block; k += 16)
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(dest + 2 * k), ruleLe16Avx2<BigEndian>(source + 4 * k));
        }
    }
    for (; i + 16 <= count; i += 16, dest += 32, source += 64)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dest), ruleLe16Avx2<BigEndian>(source));
    SampleKernels::floatsToLe16<quint32, BigEndian>(dest, source, count - i);
}

Table sse2Table()
{
    Table table = scalarTable();
    table.le24in32ToLe16 = &le24in32ToLe16Sse2;
    table.be24in32ToLe16 = &be24in32ToLe16Sse2;
    table.le32floatToLe16 = &floatsToLe16Sse2<false>;
    table.be32floatToLe16 = &floatsToLe16Sse2<true>;
    return table;
}

Table sse41Table()
{
    Table table = scalarTable();
    table.le24ToLe16 = &narrowSse41<3, 1, 2>;
    table.be24ToLe16 = &narrowSse41<3, 1, 0>;
    table.le24in32ToLe16 = &narrowSse41<4, 2, 3>;
    table.be24in32ToLe16 = &narrowSse41<4, 1, 0>;
    table.le32floatToLe16 = &floatsToLe16Sse41<false>;
    table.be32floatToLe16 = &floatsToLe16Sse41<true>;
    return table;
}

Table avx2Table()
{
    Table table = scalarTable();
    table.le24ToLe16 = &narrowAvx2<3, 1, 2>;
    table.be24ToLe16 = &narrowAvx2<3, 1, 0>;
    table.le24in32ToLe16 = &narrowAvx2<4, 2, 3>;
    table.be24in32ToLe16 = &narrowAvx2<4, 1, 0>;
    table.le32floatToLe16 = &floatsToLe16Avx2<false>;
    table.be32floatToLe16 = &floatsToLe16Avx2<true>;
    return table;
}

} // namespace

const Table *vectorTable(ConversionPath path)
{
    static const Table sse2 = sse2Table();
    static const Table sse41 = sse41Table();
    static const Table avx2 = avx2Table();
    switch (path) {
    case ConversionPath::Scalar:
        return nullptr;
    case ConversionPath::Sse2:
        return &sse2;
    case ConversionPath::Sse41:
        return &sse41;
    case ConversionPath::Avx2:
        return &avx2;
    }
    return nullptr;
}

#else

const Table *vectorTable(ConversionPath)
{
    return nullptr;
}

#endif

} // namespace SampleKernels

} // namespace Media
