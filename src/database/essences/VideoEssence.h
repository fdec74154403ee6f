#pragma once

#include "media/core/Timecode.h"

// The video essences of clips in the asset database (velmorant.video_essence). Every statement
// runs on the calling thread's database connection.
namespace SQL::VideoEssence {

// The stored start timecode of the clip's video essence, read with the rate its text carries; a
// null timecode for an id that is not a valid database id, no essence or an empty text.
Media::Timecode timecodeStart(int clipId);

} // namespace SQL::VideoEssence
