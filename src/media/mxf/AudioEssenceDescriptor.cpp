/*
 * Loads the sound properties of a descriptor set, checks the ones that size later reads, and
 * exports them as a map. The constructor reads everything first and then checks sample size,
 * channel count and rate in that order, because the channel limit depends on the accepted sample
 * size. A refused value becomes 0, which DetailsReader::haveAllForAudio() later treats as missing.
 */
#include "media/mxf/AudioEssenceDescriptor.h"

#include "LibraryLogging.h"

#include <QMap>

#include <algorithm>

namespace Mxf {

AudioEssenceDescriptor::AudioEssenceDescriptor(Primer, LocalSet set)
{
    // The whole stored value: a duration past 32 bits must not wrap to a small or negative one.
    m_duration = set.valueAsInt64(TwoByteTag::descriptorDuration()).value();
    m_quantizationBits = set.valueAsInt32(TwoByteTag::descriptorQuantizationBits()).value();
    m_channelCount = set.valueAsInt32(TwoByteTag::descriptorChannelCount()).value();
    // The rate is a rational packed in 64 bits, numerator in the upper half: 0x0000BB8000000001 is
    // 48000/1. The unsigned type keeps the shift from dragging in sign bits. A half with its top
    // bit set turns negative here and is refused below.
    const quint64 rate = quint64(set.valueAsInt64(TwoByteTag::descriptorAudioSamplingRate()).value());
    m_samplingRateNumerator = qint32(quint32(rate >> 32));
    m_samplingRateDenominator = qint32(quint32(rate));
    m_blockAlign = set.valueAsInt16(TwoByteTag::descriptorAudioBlockAlign()).value();
    m_locked = set.valueAsBool(TwoByteTag::descriptorAudioLocked()).value();
    m_audioRefLevel = set.valueAsInt8(TwoByteTag::descriptorAudioRefLevel()).value();
    m_dialNorm = set.valueAsInt8(TwoByteTag::descriptorAudioDialNorm()).value();
    m_electroSpatialFormulation = set.valueAsUInt8(TwoByteTag::descriptorAudioElectroSpatialFormulation()).value();
    m_averageBytesPerSecond = set.valueAsInt32(TwoByteTag::descriptorAudioAvgBps()).value();
    m_linkedTrackId = quint32(set.valueAsInt32(TwoByteTag::descriptorLinkedTrackId()).value());

    // The values size every read of the sound: unbounded, one frame of a claimed 2^31 - 1
    // channels would take minutes.
    if (m_quantizationBits < 0 || m_quantizationBits > mostQuantizationBits) {
        qCWarning(lcLibrary) << "Mxf::AudioEssenceDescriptor: refused quantization bits" << m_quantizationBits;
        m_quantizationBits = 0;
    }
    // Bits are rounded up to whole bytes, so 20 bits take 3 bytes and allow at most 65535 / 3 =
    // 21845 channels. Unknown or refused bits count as 1 byte. The wide type keeps the product
    // from overflowing.
    const long long sampleBytes = std::max(1, (m_quantizationBits + 7) / 8);
    if (m_channelCount < 0 || m_channelCount * sampleBytes > largestSampleSetBytes) {
        qCWarning(lcLibrary) << "Mxf::AudioEssenceDescriptor: refused channel count" << m_channelCount;
        m_channelCount = 0;
    }
    // The limit is multiplied out in 64 bits, which avoids both a division and an overflow:
    // 1536000/2 is just accepted. With a denominator of 0 there is no ratio to test. Both halves
    // are cleared together so that no mixed rate is left.
    if (m_samplingRateNumerator < 0 || m_samplingRateDenominator < 0
        || (m_samplingRateDenominator > 0
            && m_samplingRateNumerator > highestSamplingRate * m_samplingRateDenominator)) {
        qCWarning(lcLibrary) << "Mxf::AudioEssenceDescriptor: refused sampling rate" << m_samplingRateNumerator
                             << m_samplingRateDenominator;
        m_samplingRateNumerator = 0;
        m_samplingRateDenominator = 0;
    }
}

QVariant AudioEssenceDescriptor::toJSON() const
{
    QMap<QString, QVariant> map;
    map.insert(QStringLiteral("channels"), m_channelCount);
    map.insert(QStringLiteral("bitsPerSample"), m_quantizationBits);
    map.insert(QStringLiteral("blockAlignment"), m_blockAlign);
    map.insert(QStringLiteral("locked"), m_locked);
    map.insert(QStringLiteral("audioRefLevel"), m_audioRefLevel);
    map.insert(QStringLiteral("dialNorm"), m_dialNorm);
    map.insert(QStringLiteral("electroSpatialFormulation"), m_electroSpatialFormulation);
    // A denominator of 1 or 0 leaves the numerator as an integer and avoids a division by zero.
    // The edit rate has no such fallback and is left out when the denominator is 0.
    if (m_samplingRateDenominator >= 2)
        map.insert(QStringLiteral("sampleRate"), float(m_samplingRateNumerator) / float(m_samplingRateDenominator));
    else
        map.insert(QStringLiteral("sampleRate"), m_samplingRateNumerator);
    map.insert(QStringLiteral("length"), m_duration);
    if (m_samplingRateDenominator > 0)
        map.insert(QStringLiteral("editRate"), float(m_samplingRateNumerator) / float(m_samplingRateDenominator));
    map.insert(QStringLiteral("audioCodingFormat"), 1);
    map.insert(QStringLiteral("averageBytesPerSecond"), m_averageBytesPerSecond);
    return map;
}

} // namespace Mxf
