#pragma once

#include "media/core/FourCC.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"

#include <vector>

namespace Media {

// The encodings that the four-character codes of MOV and MP4 video sample descriptions stand
// for. Many codes stand for one encoding; the others are told apart by the description's depth,
// the stored size of a frame, the whole frame rate and the Avid resolution id. Both lookups
// scan the table in order and take the first match.
class MovEncoding
{
public:
    struct Entry
    {
        FourCC fourcc;
        VideoEncoding encoding;
        // Offered only when the caller allows unsafe codecs.
        bool unsafe;
        // Each -1 for any.
        int bitsPerSample;
        int frameSize;
        int wholeFps;
        int resolutionId;
    };

    // The encoding of a track's code, depth, frame size, frame rate and resolution id (the
    // description's version or its "ARES" id; 0 and 1 are plain versions and match any entry);
    // the null encoding when nothing matches.
    static VideoEncoding find(const FourCC &fourcc, int bitsPerSample, int frameSize, const FrameRate &frameRate,
        int resolutionId, bool allowUnsafe);
    // The code to write for an encoding at a frame rate; the empty code when none.
    static FourCC find(const VideoEncoding &encoding, const FrameRate &frameRate);

    // Made once, on first use, and never changed: it may be read from any thread.
    static const std::vector<Entry> &entries();
};

} // namespace Media
