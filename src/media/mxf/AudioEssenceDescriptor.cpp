#include "media/mxf/AudioEssenceDescriptor.h"

#include <QMap>

namespace Mxf {

AudioEssenceDescriptor::AudioEssenceDescriptor(Primer, LocalSet set)
{
    // The whole stored value: a duration past 32 bits must not wrap to a small or negative one.
    m_duration = set.valueAsInt64(TwoByteTag::descriptorDuration()).value();
    m_quantizationBits = set.valueAsInt32(TwoByteTag::descriptorQuantizationBits()).value();
    m_channelCount = set.valueAsInt32(TwoByteTag::descriptorChannelCount()).value();
    const quint64 rate = quint64(set.valueAsInt64(TwoByteTag::descriptorAudioSamplingRate()).value());
    m_samplingRateNumerator = qint32(quint32(rate >> 32));
    m_samplingRateDenominator = qint32(quint32(rate));
    m_blockAlign = set.valueAsInt16(TwoByteTag::descriptorAudioBlockAlign()).value();
    m_locked = set.valueAsBool(TwoByteTag::descriptorAudioLocked()).value();
    m_audioRefLevel = set.valueAsInt8(TwoByteTag::descriptorAudioRefLevel()).value();
    m_dialNorm = set.valueAsInt8(TwoByteTag::descriptorAudioDialNorm()).value();
    m_electroSpatialFormulation = set.valueAsUInt8(TwoByteTag::descriptorAudioElectroSpatialFormulation()).value();
    m_averageBytesPerSecond = set.valueAsInt32(TwoByteTag::descriptorAudioAvgBps()).value();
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
