#include "media/readers/AudioFifo.h"

#include "LibraryLogging.h"

namespace Media {

AudioFifo::AudioFifo(const AudioSpec &spec)
    : m_spec(spec)
{
}

void AudioFifo::push(const InterleavedAudio &audio)
{
    if (m_spec.isNull())
        m_spec = audio.spec();
    if (audio.sampleSetCount() <= 0)
        return;
    m_blocks.append(OwnedInterleavedAudio::createByCopy(audio));
    m_count += audio.sampleSetCount();
}

void AudioFifo::pushBack(const OwnedInterleavedAudio &audio)
{
    m_blocks.append(audio);
    m_count += audio.audio().sampleSetCount();
}

void AudioFifo::pushFront(const OwnedInterleavedAudio &audio)
{
    m_blocks.prepend(audio);
    m_count += audio.audio().sampleSetCount();
}

void AudioFifo::take(InterleavedAudio dest)
{
    if (m_count < dest.sampleSetCount()) {
        qCWarning(lcLibrary) << "AudioFifo::takeSamples: not enough samples";
        dest = dest.left(m_count);
    }
    while (dest.sampleSetCount() > 0 && !m_blocks.isEmpty()) {
        // Kept as the owner while its samples are copied.
        const OwnedInterleavedAudio owner = m_blocks.takeFirst();
        const InterleavedAudio block = owner.audio();
        const int k = qMin(block.sampleSetCount(), dest.sampleSetCount());
        InterleavedAudio target = dest.left(k);
        target.copyFrom(block.left(k));
        if (block.sampleSetCount() > k)
            m_blocks.prepend(OwnedInterleavedAudio::createByCopy(block.toEndFrom(k)));
        m_count -= k;
        dest = dest.toEndFrom(k);
    }
}

void AudioFifo::clear()
{
    m_blocks.clear();
    m_count = 0;
}

} // namespace Media
