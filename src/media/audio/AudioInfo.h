#pragma once

#include <QList>
#include <QMetaType>

class QBitArray;
class QDataStream;
class QDebug;
class QVariant;

namespace Media {

class AudioSpec;

// A serialisable description of a source's audio. Bit i of the channel mask set means
// source channel i is present, so at most 32 channels, possibly with gaps.
class AudioInfo
{
public:
    AudioInfo() = default;
    // The lowest channelCount channels.
    AudioInfo(int channelCount, quint32 numSamples, quint32 frequency, quint32 bitsPerSample);
    AudioInfo(const QBitArray &sourceChannels, quint32 numSamples, quint32 frequency, quint32 bitsPerSample);

    static AudioInfo fromSpec(const AudioSpec &spec, quint32 numSamples);

    int channelCount() const;
    void setChannelCount(int channelCount);
    quint32 frequency() const { return m_frequency; }
    void setFrequency(quint32 frequency) { m_frequency = frequency; }
    quint32 bitsPerSample() const { return m_bitsPerSample; }
    void setBitsPerSample(quint32 bitsPerSample) { m_bitsPerSample = bitsPerSample; }
    quint32 numSamples() const { return m_numSamples; }
    void setNumSamples(quint32 numSamples) { m_numSamples = numSamples; }

    // Always 32 bits.
    QBitArray sourceChannels() const;
    // Channels beyond 32 do not fit the mask and are dropped.
    void setSourceChannels(const QBitArray &channels);

    quint32 size() const;
    quint32 sizeOneSample() const;

    QVariant toJSON() const;
    static AudioInfo fromJSON(const QVariant &json);

    bool operator==(const AudioInfo &other) const;
    bool operator!=(const AudioInfo &other) const { return !(*this == other); }

private:
    quint32 m_numSamples = 0;
    quint32 m_frequency = 0;
    quint32 m_bitsPerSample = 0;
    quint32 m_channelMask = 0;
};

// An AudioInfo with the track numbers the editing-application interchange gives it.
class AudioInfoExtended : public AudioInfo
{
public:
    AudioInfoExtended() = default;
    AudioInfoExtended(const AudioInfo &info)
        : AudioInfo(info)
    {
    }

    QList<int> tracks() const { return m_tracks; }
    void setTracks(const QList<int> &tracks) { m_tracks = tracks; }

private:
    QList<int> m_tracks;
};

QDebug operator<<(QDebug debug, const AudioInfo &info);
QDataStream &operator<<(QDataStream &stream, const AudioInfo &info);
QDataStream &operator>>(QDataStream &stream, AudioInfo &info);

} // namespace Media

Q_DECLARE_METATYPE(Media::AudioInfo)
