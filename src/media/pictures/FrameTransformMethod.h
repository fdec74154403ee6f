#pragma once

namespace Media {

// How the display should turn or mirror a picture before showing it. Pictures and the picture
// utilities only store and pass it on; the display is the one that acts on it.
enum FrameTransformMethod : int {
    FrameTransformNone = 0,
};

} // namespace Media
