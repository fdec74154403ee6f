#pragma once

#include "media/streams/Frame.h"

// A random-access source of decoded frames, read by the player control that owns it. Positions
// count from 0. Frames are values that share their pictures and samples, so nothing an input
// returned stays tied to it.
class FrameInput
{
public:
    FrameInput() = default;
    virtual ~FrameInput();

    virtual int frameCount() const = 0;
    // The frame getFrame() returns.
    virtual int pos() const = 0;
    // False, keeping the position, when the input cannot go there.
    virtual bool seek(int frame) = 0;
    // The frame at the position; a null frame when none can be read.
    virtual Media::Frame getFrame() = 0;
    // Re-reads what may have changed in the source.
    virtual void refresh() = 0;

private:
    FrameInput(const FrameInput &) = delete;
    FrameInput &operator=(const FrameInput &) = delete;
};
