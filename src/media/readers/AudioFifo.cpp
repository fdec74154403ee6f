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

AudioFifo::Entry AudioFifo::shared(const OwnedInterleavedAudio &audio)
{
    Entry entry;
    entry.block = audio;
    const InterleavedAudio view = audio.audio();
    entry.bytes = view.data().isNull() ? nullptr : view.data().ucharPtr();
    entry.capacity = entry.bytes ? view.sampleSetCount() : 0;
    entry.count = entry.capacity;
    return entry;
}

void AudioFifo::push(const InterleavedAudio &audio)
{
    if (m_spec.isNull())
        m_spec = audio.spec();
    const int sets = audio.sampleSetCount();
    if (sets <= 0)
        return;
    const qint64 bytes = audio.spec().bytesForStoredSets(sets);
    const unsigned char *source = audio.data().isNull() ? nullptr : audio.data().constUcharPtr();
    if (!source || audio.data().size() < bytes) {
        qCWarning(lcLibrary) << "AudioFifo::push: audio without its samples";
        return;
    }
    Entry *last = m_entries.empty() ? nullptr : &m_entries.back();
    const bool fits = last && last->own && last->block.audio().spec() == audio.spec()
        && last->start + last->count + sets <= last->capacity;
    if (!fits) {
        Entry entry;
        entry.block = OwnedInterleavedAudio(audio.spec(), RoomForPushes * sets);
        entry.bytes = entry.block.audio().data().ucharPtr();
        if (!entry.bytes)
            return;
        entry.capacity = RoomForPushes * sets;
        entry.own = true;
        m_entries.push_back(entry);
        last = &m_entries.back();
    }
    std::memcpy(last->bytes + audio.spec().bytesForStoredSets(last->start + last->count), source, size_t(bytes));
    last->count += sets;
    m_count += sets;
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
    if (m_count < dest.sampleSetCount()) {
        qCWarning(lcLibrary) << "AudioFifo::takeSamples: not enough samples";
        dest = dest.left(m_count);
    }
    int wanted = dest.sampleSetCount();
    if (wanted <= 0)
        return;
    const AudioSpec spec = dest.spec();
    unsigned char *target = dest.data().isNull() ? nullptr : dest.data().ucharPtr();
    const qint64 room = target ? dest.data().size() : 0;
    qint64 written = 0;
    while (wanted > 0 && !m_entries.empty()) {
        Entry &first = m_entries.front();
        const int k = qMin(first.count, wanted);
        const qint64 bytes = spec.bytesForStoredSets(k);
        if (first.block.audio().spec() != spec)
            qCWarning(lcLibrary) << "AudioFifo::takeSamples: samples of another spec left out";
        else if (target && written + bytes <= room)
            std::memcpy(target + written, first.bytes + spec.bytesForStoredSets(first.start), size_t(bytes));
        written += bytes;
        first.start += k;
        first.count -= k;
        m_count -= k;
        wanted -= k;
        if (first.count > 0)
            continue;
        if (first.own && m_entries.size() == 1)
            first.start = 0;
        else
            m_entries.pop_front();
    }
}

void AudioFifo::clear()
{
    m_entries.clear();
    m_count = 0;
}

} // namespace Media
