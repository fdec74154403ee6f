#pragma once

#include "records/assets/CaptureData.h"

// The capture reads and writes the clip operations make, in one place.
namespace SQL::ClipCapture {

// The clip's capture with its chunk group and index; an empty record when it has none.
Qorm::CaptureData forClip(int clipId);

} // namespace SQL::ClipCapture
