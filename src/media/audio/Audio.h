#pragma once

#include "media/audio/AudioSpec.h"
#include "util/mem/Section.h"

class QString;

namespace Media {

// Audio samples in a memory section that somebody else owns. A buffer is null when its
// specification is null.
class Audio
{
public:
    Audio() = default;
    Audio(const AudioSpec &spec, int sampleSetCount, const Mem::Section &data);
    virtual ~Audio();

    virtual void setChannelSilent(int channel) = 0;
    // The 16-bit view: the data as 16-bit little-endian samples, whatever the packing says.
    virtual qint16 getSample(int sampleSet, int channel) const = 0;
    virtual void setSample(int sampleSet, int channel, qint16 value) = 0;

    const AudioSpec &spec() const { return m_spec; }
    Mem::Section data() const { return m_data; }
    bool isNull() const { return m_spec.isNull(); }
    int channelCount() const { return m_spec.channelCount(); }
    int sampleSetCount() const { return m_sampleSetCount; }

    AudioPacking packing() const;
    int frequency() const;

    void setSilent();
    qint64 durationInMSecs() const;
    qint64 durationInNanotime() const;

    // Debug output of the first count sample sets.
    void dump(const QString &label, int count) const;

protected:
    Audio(const Audio &) = default;
    Audio &operator=(const Audio &) = default;

    AudioSpec m_spec;
    qint32 m_sampleSetCount = 0;
    Mem::Section m_data;
};

} // namespace Media
