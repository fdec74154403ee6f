/*
 * Holds one audio track's format values and sample count and converts them to and from a map. The
 * setters pass through setOwnField, which stores a changed value and marks it only when the
 * essence ID is not -1. toJSON and fromJSON let the base class handle its part first and then add
 * or read the four keys defined here.
 */
#include "records/assets/AudioEssenceData.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString bitDepthKey = QStringLiteral("bit_depth");
const QString sampleRateKey = QStringLiteral("sample_rate");
const QString sampleCountKey = QStringLiteral("sample_count");
const QString compressionKey = QStringLiteral("compression");

} // namespace

AudioEssenceData::AudioEssenceData(int track, int channel, int bitDepth, int sampleRate, const QString &compression)
    : m_bitDepth(bitDepth)
    , m_sampleRate(sampleRate)
    , m_compression(compression)
{
    // No essence ID yet, so the base's setters mark nothing.
    setTrack(unsigned(track));
    setChannel(unsigned(channel));
}

void AudioEssenceData::setBitDepth(unsigned int bitDepth)
{
    // The cast is needed because setOwnField deduces a single type from the field and the value;
    // an unsigned value next to an int field would not compile.
    setOwnField(m_bitDepth, int(bitDepth), AudioEssenceBitDepth);
}

void AudioEssenceData::setSampleRate(unsigned int sampleRate)
{
    setOwnField(m_sampleRate, int(sampleRate), AudioEssenceSampleRate);
}

void AudioEssenceData::setSampleCount(Maybe<long long> sampleCount)
{
    setOwnField(m_sampleCount, sampleCount, AudioEssenceSampleCount);
}

void AudioEssenceData::setCompression(const QString &compression)
{
    setOwnField(m_compression, compression, AudioEssenceCompression);
}

Media::AudioEncoding AudioEssenceData::encoding() const
{
    return Media::AudioEncoding::fromInternalName(m_compression);
}

QVariant AudioEssenceData::toJSON(int flags) const
{
    QVariantMap map = TrackEssenceData::toJSON(flags).toMap();
    map.insert(bitDepthKey, unsigned(m_bitDepth));
    map.insert(sampleRateKey, unsigned(m_sampleRate));
    map.insert(compressionKey, m_compression);
    // An unknown count writes no key, so it stays distinct from a count of 0. As a double, the
    // count is exact up to 2^53.
    if (m_sampleCount.isPresent())
        map.insert(sampleCountKey, double(m_sampleCount.value()));
    return map;
}

bool AudioEssenceData::fromJSON(const QVariant &value)
{
    TrackEssenceData::fromJSON(value);
    const QVariantMap map = value.toMap();
    // Plain assignments, not the setters: reading marks none of these four fields, even when the
    // base has just read an essence ID.
    m_bitDepth = map.value(bitDepthKey).toInt();
    m_sampleRate = map.value(sampleRateKey).toInt();
    m_compression = map.value(compressionKey).toString();
    const auto sampleCount = map.constFind(sampleCountKey);
    if (sampleCount != map.constEnd())
        m_sampleCount.set(sampleCount.value().toLongLong());
    return true;
}

QDebug operator<<(QDebug debug, const AudioEssenceData &essence)
{
    debug << "AudioEssenceData: @" << static_cast<const void *>(&essence) << "AudioEssenceID:" << essence.essenceID()
          << "Channel:" << essence.channel();
    return debug;
}

} // namespace Qorm
