#include "ClipCapture.h"

namespace SQL::ClipCapture {

// Answers no capture until the capture reads of SQL::Capture are in.
Qorm::CaptureData forClip(int clipId)
{
    Q_UNUSED(clipId)
    return Qorm::CaptureData();
}

} // namespace SQL::ClipCapture
