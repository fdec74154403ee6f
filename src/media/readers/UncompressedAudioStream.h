#pragma once

#include "media/audio/AudioSpec.h"
#include "media/audio/InterleavedAudio.h"
#include "util/core/Maybe.h"

namespace Media {

// The audio of a whole clip as one interleaved block of 16-bit samples, read a frame's worth
// at a time; readers hold their output audio through it.
class UncompressedAudioStream
{
public:
    UncompressedAudioStream() = default;
    virtual ~UncompressedAudioStream();

    virtual AudioSpec spec() const = 0;
    virtual AudioSpec rawDecodedSpec() const = 0;
    virtual Maybe<long long> sampleSetCount() const = 0;
    virtual void seek(long long sampleSet) = 0;
    // A view of the stream's own buffer, valid until the next read; empty on failure.
    virtual InterleavedAudio getAudio(int sampleSets) = 0;
    virtual bool getRawDecodedAudio(int sampleSets, InterleavedAudio &audio, InterleavedAudio &raw) = 0;
    // Drops the samples the decoders hold (after a seek).
    virtual void clear() = 0;

private:
    UncompressedAudioStream(const UncompressedAudioStream &) = delete;
    UncompressedAudioStream &operator=(const UncompressedAudioStream &) = delete;
};

} // namespace Media
