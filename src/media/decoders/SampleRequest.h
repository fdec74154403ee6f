#pragma once

#include "media/audio/InterleavedAudio.h"

namespace Media {

// Narrows the caller's buffers to the sample sets a decoder holds, with the decoder's warning
// when it holds fewer than asked; the rest of the caller's buffers is left as it was. Also
// narrows to what the buffers have room for at the decoder's own sample-set sizes, so that a
// buffer sized for another format is never overrun. Answers the sample sets to write.
int narrowSampleRequest(InterleavedAudio &out, InterleavedAudio &raw, int available, int outBytesPerSet,
    int rawBytesPerSet, const char *warning);

} // namespace Media
