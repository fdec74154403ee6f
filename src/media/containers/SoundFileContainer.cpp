/*
 * Holds an opened sound file and the one audio stream that reads from it. A derived initialize()
 * calls openPrimary(), parses the headers from that device, then calls installStream() with the
 * layout it found.
 */
#include "media/containers/SoundFileContainer.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QIODevice>

#include <algorithm>

namespace Media {

SoundFileContainer::SoundFileContainer(const ClipFiles &files)
    : AudioOnlyContainer(files)
{
}

// The stream reads through the device, so it goes first.
SoundFileContainer::~SoundFileContainer()
{
    m_stream.reset();
}

AudioStream *SoundFileContainer::audioStream(int)
{
    return m_stream.get();
}

bool SoundFileContainer::seekAudio(long long sampleSet)
{
    if (!m_stream)
        return false;
    const long long count = m_stream->sampleSetCount().value();
    // The end itself is a legal target: with 100 sample sets, 250 becomes 100 and -5 becomes 0.
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires.
    return m_stream->seek(std::clamp(sampleSet, 0LL, std::max(count, 0LL)));
}

QIODevice *SoundFileContainer::openPrimary()
{
    // The old stream holds a plain pointer to the old device, so it must go before the device is
    // replaced.
    m_stream.reset();
    m_device.reset(createAndOpenIODeviceForUrl(files().primary()));
    return m_device.get();
}

void SoundFileContainer::installStream(
    const AudioEncoding &encoding, int sampleRate, int channelCount, long long sampleSetCount, long long dataOffset)
{
    m_stream = std::make_unique<SingleBlockAudioStream>(
        encoding, sampleRate, channelCount, sampleSetCount, m_device.get(), dataOffset);
    m_stream->setContainerPos(ContainerPos(files().primary(), 0));
}

} // namespace Media
