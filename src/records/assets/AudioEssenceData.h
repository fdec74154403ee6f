#pragma once

#include "media/audio/AudioEncoding.h"
#include "records/assets/EssenceData.h"
#include "util/core/Maybe.h"

class QDebug;

namespace Qorm {

// Field numbers of the audio essence's columns; 0 to 4 are the essence family's.
enum AudioEssenceDataField {
    AudioEssenceID = EssenceEssenceId,
    AudioEssenceFileID = EssenceFileId,
    AudioEssenceClipID = EssenceClipId,
    AudioEssenceTrack = EssenceTrack,
    AudioEssenceChannel = EssenceChannel,
    AudioEssenceBitDepth = 5,
    AudioEssenceSampleRate = 6,
    AudioEssenceSampleCount = 7,
    AudioEssenceCompression = 8
};

// One audio track of a clip. Its own fields are marked only once the essence has a database
// row, and are written whatever the flags.
class AudioEssenceData : public TrackEssenceData
{
public:
    AudioEssenceData() = default;
    AudioEssenceData(int track, int channel, int bitDepth, int sampleRate, const QString &compression);

    int bitDepth() const { return m_bitDepth; }
    void setBitDepth(unsigned int bitDepth);
    int sampleRate() const { return m_sampleRate; }
    void setSampleRate(unsigned int sampleRate);
    Maybe<long long> sampleCount() const { return m_sampleCount; }
    void setSampleCount(Maybe<long long> sampleCount);
    const QString &compression() const { return m_compression; }
    void setCompression(const QString &compression);
    // The catalogue's encoding of the compression's internal name.
    Media::AudioEncoding encoding() const;

    QVariant toJSON(int flags) const override;
    // Absent numbers read as 0 and an absent compression as empty; an absent sample count stays.
    bool fromJSON(const QVariant &value) override;

private:
    template<typename T>
    void setOwnField(T &field, const T &value, int number)
    {
        if (field == value)
            return;
        field = value;
        if (essenceID() != -1)
            markDirty(number);
    }

    int m_bitDepth = 0;
    int m_sampleRate = 0;
    Maybe<long long> m_sampleCount;
    QString m_compression;
};

QDebug operator<<(QDebug debug, const AudioEssenceData &essence);

} // namespace Qorm
