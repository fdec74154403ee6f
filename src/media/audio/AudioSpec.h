#pragma once

#include "media/audio/AudioPacking.h"

namespace Media {

// The format of a block of interleaved samples. One sample set is one sample of every
// channel at one instant.
class AudioSpec
{
public:
    AudioSpec() = default;
    AudioSpec(const AudioPacking &packing, int frequency, int channelCount);

    const AudioPacking &packing() const { return m_packing; }
    int frequency() const { return m_frequency; }
    int channelCount() const { return m_channelCount; }
    bool isNull() const { return m_packing.isNull(); }

    // A null specification stays the default one.
    AudioSpec withChannelCount(int channelCount) const;
    AudioSpec withFrequency(int frequency) const;

    int bytesPerSampleSet() const;
    qint64 bytesForSets(qint64 sets) const;
    // The stored forms are the ones that size memory.
    int bytesPerStoredSampleSet() const;
    qint64 bytesForStoredSets(qint64 sets) const;

    // Truncated toward zero; 0 for a frequency of 0 or less.
    qint64 durationInMSecs(qint64 sets) const;
    // In units of 100 ns.
    qint64 durationInNanotime(qint64 sets) const;
    qint64 sampleCountInNanotime(qint64 nanotime) const;

    // Channel counts are not compared; a null packing is compatible with anything.
    static bool compatible(const AudioSpec &a, const AudioSpec &b);

    bool operator==(const AudioSpec &other) const;
    bool operator!=(const AudioSpec &other) const { return !(*this == other); }

private:
    qint32 m_channelCount = 0;
    qint32 m_frequency = -1;
    AudioPacking m_packing;
};

QDebug operator<<(QDebug debug, const AudioSpec &spec);
QDataStream &operator<<(QDataStream &stream, const AudioSpec &spec);
QDataStream &operator>>(QDataStream &stream, AudioSpec &spec);

} // namespace Media
