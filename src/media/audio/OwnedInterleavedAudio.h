#pragma once

#include "media/audio/InterleavedAudio.h"
#include "media/audio/OwnedAudio.h"

namespace Media {

// An interleaved view together with the block it looks at. Copies share the block and the view
// sees the same bytes in every copy.
class OwnedInterleavedAudio : public OwnedAudio
{
public:
    OwnedInterleavedAudio() = default;
    OwnedInterleavedAudio(const AudioSpec &spec, int sampleSetCount);
    OwnedInterleavedAudio(const OwnedInterleavedAudio &) = default;
    OwnedInterleavedAudio &operator=(const OwnedInterleavedAudio &) = default;
    ~OwnedInterleavedAudio() override;

    // Views do not keep the block alive: they must not outlive every owner.
    InterleavedAudio audio() const { return m_audio; }
    InterleavedAudio &audioRef() { return m_audio; }

    static OwnedInterleavedAudio createByCopy(const InterleavedAudio &source);
    static OwnedInterleavedAudio createByExtract(
        const QBitArray &destPositions, const InterleavedAudio &source, const QBitArray &sourcePositions);
    static OwnedInterleavedAudio createByConversion(const InterleavedAudio &source, const AudioPacking &packing);

    // Only when the specifications are equal and the source fits; otherwise nothing happens.
    void copyFrom(const InterleavedAudio &source);

    // The view keeps its specification and count and looks at the whole new block.
    void reAllocMem(int bytes) override;

private:
    InterleavedAudio m_audio;
};

} // namespace Media
