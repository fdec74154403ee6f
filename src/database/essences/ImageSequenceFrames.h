#pragma once

#include <QSet>

// The frames of image-sequence video essences (velmorant.link_video_essence_frames): the reads
// that the video essences need. Every statement runs on the calling thread's connection.
namespace SQL::ImageSequence {

// The number of frames of the essence; 0 with a warning for an essence id of 0 or less (no
// statement) or one whose is_image_sequence is 0, -1 when the count fails. An id without video
// essence row counts its frames all the same.
int countImageFilesForVideoEssence(int videoEssenceId);
// The files of the essence's frames, as countImageFilesForVideoEssence refuses; frames naming a
// file that has no row in velmorant.files are left out with a warning.
QSet<int> imageFilesForVideoEssence(int videoEssenceId);

} // namespace SQL::ImageSequence
