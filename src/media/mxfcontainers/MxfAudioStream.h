#pragma once

#include "media/readers/Stream.h"

namespace Media {

// The audio streams of the MXF containers: the framework's audio stream, moved by the container
// frame by frame when it seeks.
class MxfAudioStream : public AudioStream
{
public:
    // Frames count from the first frame the clip shows.
    virtual bool seek(int frame) = 0;
};

} // namespace Media
