/*
 * Does the arithmetic that links sample sets, bytes and time for a given layout, frequency and
 * channel count. Each size comes in a significant and a stored form, and they differ only for
 * padded layouts. Specifications read from a stream are checked for size before they replace the
 * caller's value.
 */
#include "media/audio/AudioSpec.h"

#include <QDataStream>
#include <QDebug>

#include <limits>

namespace Media {

namespace {

const qint64 NanotimePerSecond = 10000000;

// Takes 64 bits so that the product is tested before it is narrowed to int.
bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

AudioSpec::AudioSpec(const AudioPacking &packing, int frequency, int channelCount)
    : m_channelCount(channelCount)
    , m_frequency(frequency)
    , m_packing(packing)
{
}

AudioSpec AudioSpec::withChannelCount(int channelCount) const
{
    // A null specification may still hold a frequency; returning the default drops it.
    if (isNull())
        return AudioSpec();
    AudioSpec spec(*this);
    spec.m_channelCount = channelCount;
    return spec;
}

AudioSpec AudioSpec::withFrequency(int frequency) const
{
    AudioSpec spec(*this);
    spec.m_frequency = frequency;
    return spec;
}

int AudioSpec::bytesPerSampleSet() const
{
    // Two channels of 24-bit samples give 6 bytes, with or without padding; the stored form gives
    // 8 when they sit in 32 bits.
    return m_channelCount * m_packing.bytesPerSample();
}

qint64 AudioSpec::bytesForSets(qint64 sets) const
{
    // Multiplication runs from the left, so starting with the 64-bit sets keeps the whole product
    // in 64 bits.
    return sets * m_channelCount * m_packing.bytesPerSample();
}

int AudioSpec::bytesPerStoredSampleSet() const
{
    return m_channelCount * m_packing.bytesPerStoredSample();
}

qint64 AudioSpec::bytesForStoredSets(qint64 sets) const
{
    return sets * m_channelCount * m_packing.bytesPerStoredSample();
}

qint64 AudioSpec::durationInMSecs(qint64 sets) const
{
    // 64 bits: sets * 1000 leaves 32 bits after about 45 s at 48 kHz.
    if (m_frequency <= 0)
        return 0;
    // 1000 sets at 48000 Hz give 20 ms, cut from 20.83.
    return sets * 1000 / m_frequency;
}

qint64 AudioSpec::durationInNanotime(qint64 sets) const
{
    if (m_frequency <= 0)
        return 0;
    // Multiplying first keeps the fraction of a second: 480 sets at 48000 Hz give 100000 units, or
    // 10 ms.
    return sets * NanotimePerSecond / m_frequency;
}

qint64 AudioSpec::sampleCountInNanotime(qint64 nanotime) const
{
    // Truncation in both directions can lose a set on a round trip: 1600 sets at 48000 Hz last
    // 333333 units, which convert back to 1599.
    return nanotime * m_frequency / NanotimePerSecond;
}

bool AudioSpec::compatible(const AudioSpec &a, const AudioSpec &b)
{
    // Because null matches anything, two specifications compatible with the same null one need not
    // be compatible with each other.
    if (a.m_packing.isNull() || b.m_packing.isNull())
        return true;
    return a.m_packing == b.m_packing && a.m_frequency == b.m_frequency;
}

bool AudioSpec::operator==(const AudioSpec &other) const
{
    return m_channelCount == other.m_channelCount && m_frequency == other.m_frequency && m_packing == other.m_packing;
}

QDebug operator<<(QDebug debug, const AudioSpec &spec)
{
    debug << spec.packing() << spec.channelCount() << "ch @" << spec.frequency() << "Hz";
    return debug;
}

QDataStream &operator<<(QDataStream &stream, const AudioSpec &spec)
{
    return stream << qint32(spec.channelCount()) << qint32(spec.frequency()) << spec.packing();
}

QDataStream &operator>>(QDataStream &stream, AudioSpec &spec)
{
    qint32 channelCount = 0;
    qint32 frequency = -1;
    AudioPacking packing;
    stream >> channelCount >> frequency >> packing;
    // The sizes of a sample set are ints: a specification from outside whose sample set has no
    // such size describes no audio, and is refused rather than overflowing every size taken of it.
    if (!fitsInt(qint64(channelCount) * packing.bytesPerSample())
        || !fitsInt(qint64(channelCount) * packing.bytesPerStoredSample())) {
        // On refusal spec keeps its earlier value, so the stream status is what tells the caller.
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    spec = AudioSpec(packing, frequency, channelCount);
    return stream;
}

} // namespace Media
