/*
 * Pairs a newly allocated block with an interleaved view over it. The factories size the new
 * object from the source's sample set count, then have InterleavedAudio's copy, extract or convert
 * routine write through the view. The base class owns the block, so replacing it means rebuilding
 * the view too.
 */
#include "media/audio/OwnedInterleavedAudio.h"

#include <QBitArray>

namespace Media {

// The base is constructed before m_audio, so hasMem() and mem() already refer to the new block
// here.
OwnedInterleavedAudio::OwnedInterleavedAudio(const AudioSpec &spec, int sampleSetCount)
    : OwnedAudio(spec, sampleSetCount)
    , m_audio(spec, sampleSetCount, hasMem() ? mem() : Mem::Section())
{
}

OwnedInterleavedAudio::~OwnedInterleavedAudio() = default;

OwnedInterleavedAudio OwnedInterleavedAudio::createByCopy(const InterleavedAudio &source)
{
    OwnedInterleavedAudio owned(source.spec(), source.sampleSetCount());
    if (source.sampleSetCount() > 0)
        owned.m_audio.copyFrom(source);
    return owned;
}

OwnedInterleavedAudio OwnedInterleavedAudio::createByExtract(
    const QBitArray &destPositions, const InterleavedAudio &source, const QBitArray &sourcePositions)
{
    // One channel for each set bit: positions 101 give two channels.
    OwnedInterleavedAudio owned(source.spec().withChannelCount(destPositions.count(true)), source.sampleSetCount());
    InterleavedAudio::extractChannels(owned.m_audio, destPositions, source, sourcePositions);
    return owned;
}

OwnedInterleavedAudio OwnedInterleavedAudio::createByConversion(
    const InterleavedAudio &source, const AudioPacking &packing)
{
    OwnedInterleavedAudio owned(AudioSpec(packing, source.frequency(), source.channelCount()), source.sampleSetCount());
    InterleavedAudio::convert(owned.m_audio, source);
    return owned;
}

void OwnedInterleavedAudio::copyFrom(const InterleavedAudio &source)
{
    if (m_audio.spec() == source.spec() && m_audio.data().size() >= source.data().size())
        m_audio.copyFrom(source);
}

void OwnedInterleavedAudio::reAllocMem(int bytes)
{
    OwnedAudio::reAllocMem(bytes);
    // Until this assignment the view still looks at the previous block.
    m_audio = InterleavedAudio(m_audio.spec(), m_audio.sampleSetCount(), mem());
}

} // namespace Media
