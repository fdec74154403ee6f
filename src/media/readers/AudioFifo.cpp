/*
 * Queues decoded audio as a list of blocks and hands it out in whatever amounts are asked for.
 * push() copies into blocks the queue allocates itself, while pushBack() and pushFront() add the
 * caller's block as it is. take() walks from the front, and m_count stays equal to the sum of the
 * entries' counts.
 */
#include "media/readers/AudioFifo.h"

#include "LibraryLogging.h"

#include <cstring>

namespace Media {

namespace {

// A block of its own holds at least this many copies of what is pushed.
constexpr int RoomForPushes = 4;

} // namespace

AudioFifo::AudioFifo(const AudioSpec &spec)
    : m_spec(spec)
{
}

// The entry is full from the start, and with own left false push() does not write into a block
// that others may hold.
AudioFifo::Entry AudioFifo::shared(const OwnedInterleavedAudio &audio)
{
    Entry entry;
    entry.block = audio;
    const InterleavedAudio view = audio.audio();
    entry.spec = view.spec();
    const Mem::Section data = view.data();
    entry.bytes = data.isNull() ? nullptr : data.ucharPtr();
    entry.capacity = entry.bytes ? view.sampleSetCount() : 0;
    entry.count = entry.capacity;
    return entry;
}

void AudioFifo::push(const InterleavedAudio &audio)
{
    const int sets = audio.sampleSetCount();
    const Mem::Section data = audio.data();
    const unsigned char *source = sets > 0 && !data.isNull() ? data.constUcharPtr() : nullptr;
    // Catches a view whose data is shorter than its set count claims, which the copy would read
    // past.
    if (sets > 0 && (!source || data.size() < audio.spec().bytesForStoredSets(sets))) {
        qCWarning(lcLibrary) << "AudioFifo::push: audio without its samples";
        return;
    }
    push(audio.spec(), sets, source);
}

void AudioFifo::push(const AudioSpec &spec, int sampleSets, const unsigned char *bytes)
{
    // Comes before the empty check, so that an empty push can still settle the format.
    if (m_spec.isNull())
        m_spec = spec;
    if (sampleSets <= 0)
        return;
    if (!bytes) {
        qCWarning(lcLibrary) << "AudioFifo::push: audio without its samples";
        return;
    }
    Entry *last = m_entries.empty() ? nullptr : &m_entries.back();
    // Appending needs the same format and room behind the queued sets. A first push of 1000 sets
    // makes a block for 4000, so three more pushes of 1000 fit and the fifth starts a new block.
    const bool fits
        = last && last->own && last->spec == spec && last->start + last->count + sampleSets <= last->capacity;
    if (!fits) {
        Entry entry;
        entry.spec = spec;
        entry.block = OwnedInterleavedAudio(spec, RoomForPushes * sampleSets);
        entry.bytes = entry.block.audio().data().ucharPtr();
        if (!entry.bytes)
            return;
        entry.capacity = RoomForPushes * sampleSets;
        entry.own = true;
        m_entries.push_back(entry);
        last = &m_entries.back();
    }
    std::memcpy(last->bytes + spec.bytesForStoredSets(last->start + last->count), bytes,
        size_t(spec.bytesForStoredSets(sampleSets)));
    last->count += sampleSets;
    m_count += sampleSets;
}

void AudioFifo::pushBack(const OwnedInterleavedAudio &audio)
{
    m_entries.push_back(shared(audio));
    m_count += m_entries.back().count;
}

void AudioFifo::pushFront(const OwnedInterleavedAudio &audio)
{
    m_entries.push_front(shared(audio));
    m_count += m_entries.front().count;
}

void AudioFifo::take(InterleavedAudio dest)
{
    // The clamp also lets the loop below end: a last block of the queue's own stays listed when
    // empty, and a larger request would spin on it.
    if (m_count < dest.sampleSetCount()) {
        qCWarning(lcLibrary) << "AudioFifo::takeSamples: not enough samples";
        dest = dest.left(m_count);
    }
    int wanted = dest.sampleSetCount();
    if (wanted <= 0)
        return;
    const AudioSpec spec = dest.spec();
    const Mem::Section data = dest.data();
    unsigned char *target = data.isNull() ? nullptr : data.ucharPtr();
    const qint64 room = target ? data.size() : 0;
    qint64 written = 0;
    while (wanted > 0 && !m_entries.empty()) {
        Entry &first = m_entries.front();
        const int k = qMin(first.count, wanted);
        const qint64 bytes = spec.bytesForStoredSets(k);
        if (first.spec != spec)
            qCWarning(lcLibrary) << "AudioFifo::takeSamples: samples of another spec left out";
        else if (target && written + bytes <= room)
            std::memcpy(target + written, first.bytes + spec.bytesForStoredSets(first.start), size_t(bytes));
        // Advances for skipped sets too, so the sets after them keep their place in the
        // destination.
        written += bytes;
        first.start += k;
        first.count -= k;
        m_count -= k;
        wanted -= k;
        // Sets remain only when the request is met: taking 1500 from two entries of 1000 removes
        // the first and leaves the second at start 500, count 500.
        if (first.count > 0)
            continue;
        // Rewinding makes the block's full capacity available to the next push.
        if (first.own && m_entries.size() == 1)
            first.start = 0;
        else
            m_entries.pop_front();
    }
}

// Also lets go of the block kept for reuse, but keeps the format.
void AudioFifo::clear()
{
    m_entries.clear();
    m_count = 0;
}

} // namespace Media
