#pragma once

#include "media/audio/AudioEncoding.h"
#include "media/streams/AudioDescriptor.h"
#include "media/streams/ContainerPos.h"
#include "util/core/Maybe.h"

#include <QMetaType>

class QDataStream;
class QDebug;

namespace Media {

// What a reader knows of one audio stream before reading it.
class AudioStreamInfo
{
public:
    AudioStreamInfo();
    AudioStreamInfo(const ContainerPos &pos, int channelCount, int sampleRate, const Maybe<long long> &sampleSetCount,
        const AudioEncoding &encoding, const AudioDescriptor &descriptor);

    ContainerPos containerPos() const { return m_containerPos; }
    void setContainerPos(const ContainerPos &pos) { m_containerPos = pos; }
    int channelCount() const { return m_channelCount; }
    // Samples per second.
    int sampleRate() const { return m_sampleRate; }
    // Samples per channel, when the container tells.
    Maybe<long long> sampleSetCount() const { return m_sampleSetCount; }
    AudioEncoding encoding() const { return m_encoding; }
    AudioDescriptor descriptor() const { return m_descriptor; }
    void setDescriptor(const AudioDescriptor &descriptor) { m_descriptor = descriptor; }

private:
    ContainerPos m_containerPos;
    qint32 m_channelCount = 0;
    qint32 m_sampleRate = 0;
    Maybe<long long> m_sampleSetCount;
    AudioEncoding m_encoding;
    AudioDescriptor m_descriptor;
};

QDebug operator<<(QDebug debug, const AudioStreamInfo &info);
// Fields in declaration order; the sample-set count as a presence flag and the count.
QDataStream &operator<<(QDataStream &stream, const AudioStreamInfo &info);
QDataStream &operator>>(QDataStream &stream, AudioStreamInfo &info);

} // namespace Media

Q_DECLARE_METATYPE(Media::AudioStreamInfo)
