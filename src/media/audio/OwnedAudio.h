#pragma once

#include "util/mem/BlockRef.h"

namespace Media {

class AudioSpec;

// Owns the memory block that interleaved views look at. Copies share the block.
class OwnedAudio
{
public:
    OwnedAudio() = default;
    // A new block for count sample sets; its contents are undefined.
    OwnedAudio(const AudioSpec &spec, int sampleSetCount);
    OwnedAudio(const OwnedAudio &) = default;
    OwnedAudio &operator=(const OwnedAudio &) = default;
    virtual ~OwnedAudio();

    // A new block of that size; the old contents are not carried over.
    virtual void reAllocMem(int bytes);

    bool hasMem() const { return !m_mem.isNull(); }
    Mem::Section mem() const;
    bool hasEnoughMem(qint64 bytes) const;

protected:
    Mem::BlockRef m_mem;
};

} // namespace Media
