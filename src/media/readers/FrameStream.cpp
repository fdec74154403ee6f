/*
 * Supplies the defaults that a clip stream inherits unless it overrides them: empty audio, no
 * encoded audio, 16-bit little-endian PCM and false from vfr().
 */
#include "media/readers/FrameStream.h"

namespace Media {

FrameStream::~FrameStream() = default;

InterleavedAudio FrameStream::getAudio()
{
    return InterleavedAudio();
}

bool FrameStream::producesEncodedAudio() const
{
    return false;
}

AudioEncoding FrameStream::encodedAudioEncoding() const
{
    return AudioEncoding::pcm16LittleEndian();
}

bool FrameStream::vfr()
{
    return false;
}

PictureStream::~PictureStream() = default;

} // namespace Media
