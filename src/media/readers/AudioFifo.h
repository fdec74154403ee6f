#pragma once

#include "media/audio/AudioSpec.h"
#include "media/audio/InterleavedAudio.h"
#include "media/audio/OwnedInterleavedAudio.h"

#include <QList>

namespace Media {

// Sample queue with which decoders that produce audio in blocks of their own size hand out
// exactly as many sample sets as asked for. A block taken in part has its rest copied into a
// new block.
class AudioFifo
{
public:
    AudioFifo() = default;
    explicit AudioFifo(const AudioSpec &spec);

    // Copies the samples; empty audio only sets a null spec.
    void push(const InterleavedAudio &audio);
    // Share the samples without copying.
    void pushBack(const OwnedInterleavedAudio &audio);
    void pushFront(const OwnedInterleavedAudio &audio);
    int samplesAvailableCount() const { return m_count; }
    // Fills the view; when too few sets are queued only the first ones are written.
    void take(InterleavedAudio dest);
    void clear();

    AudioSpec spec() const { return m_spec; }

private:
    AudioSpec m_spec;
    QList<OwnedInterleavedAudio> m_blocks;
    int m_count = 0;
};

} // namespace Media
