// Conversion between sample packings.
//
// Narrowing keeps the most significant bytes, without rounding or dither; widening puts the
// source's bytes at the most significant end and fills the rest with zeros. Both 24-in-32
// packings hold the sample at the most significant end of the 32-bit container, so be24in32 is a
// be32 whose last byte is padding, just as le24in32 is an le32 whose first byte is.
//
// The narrowings into le16 that playback runs on every block go through the routine table of
// the conversion path in use, whose vector forms match the scalar loops byte for byte.

#include "LibraryLogging.h"
#include "media/audio/InterleavedAudio.h"
#include "media/audio/SampleKernels.h"

#include <QDebug>

namespace Media {

namespace {

using SampleKernels::floatsToLe16;
using SampleKernels::moveBytes;
using SampleKernels::Routine;
using SampleKernels::Zero;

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
    // A decoder converts block after block between the same two packings: the last pair this
    // thread looked up answers first.
    thread_local const ConversionPair *last = nullptr;
    if (last && last->source == source && last->dest == dest)
        return last->routine;
    for (const ConversionPair &pair : conversionPairs()) {
        if (pair.source == source && pair.dest == dest) {
            last = &pair;
            return pair.routine;
        }
    }
    return nullptr;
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
    SampleKernels::current().le24ToLe16(dest, source, count);
}

void InterleavedAudio::convert_le24in32_to_le16(quint8 *dest, const quint8 *source, int count)
{
    SampleKernels::current().le24in32ToLe16(dest, source, count);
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
    SampleKernels::current().be24ToLe16(dest, source, count);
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
    SampleKernels::current().be24in32ToLe16(dest, source, count);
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
    SampleKernels::current().be32floatToLe16(dest, source, count);
}

void InterleavedAudio::convert_le32float_to_le16(quint8 *dest, const quint8 *source, int count)
{
    SampleKernels::current().le32floatToLe16(dest, source, count);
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
