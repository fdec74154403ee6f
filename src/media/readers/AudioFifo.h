#pragma once

#include "media/audio/AudioSpec.h"
#include "media/audio/InterleavedAudio.h"
#include "media/audio/OwnedInterleavedAudio.h"

#include <deque>

namespace Media {

// Sample queue with which decoders that produce audio in blocks of their own size hand out
// exactly as many sample sets as asked for.
class AudioFifo
{
public:
    AudioFifo() = default;
    explicit AudioFifo(const AudioSpec &spec);

    // Copies the samples; empty audio only sets a null format.
    void push(const InterleavedAudio &audio);
    // The same for sample sets of that format stored one after the other, which the caller
    // keeps valid for the call.
    void push(const AudioSpec &spec, int sampleSets, const unsigned char *bytes);
    // Share the samples without copying.
    void pushBack(const OwnedInterleavedAudio &audio);
    void pushFront(const OwnedInterleavedAudio &audio);
    int samplesAvailableCount() const { return m_count; }
    // Fills the view; when too few sets are queued only the first ones are written.
    void take(InterleavedAudio dest);
    void clear();

    AudioSpec spec() const { return m_spec; }

private:
    // Sample sets [start, start + count) of a block. Copies go into blocks of the queue's own,
    // with room after them for the next copies; a block of its own that is taken empty is
    // used again, so that a decoder that pushes a frame and has it taken allocates nothing.
    struct Entry
    {
        AudioSpec spec;
        OwnedInterleavedAudio block;
        // The block's bytes, kept by the block; sets are copied by pointer, since the views'
        // bookkeeping costs more than the copy of a frame.
        unsigned char *bytes = nullptr;
        int capacity = 0;
        int start = 0;
        int count = 0;
        bool own = false;
    };

    static Entry shared(const OwnedInterleavedAudio &audio);

    AudioSpec m_spec;
    std::deque<Entry> m_entries;
    int m_count = 0;
};

} // namespace Media
