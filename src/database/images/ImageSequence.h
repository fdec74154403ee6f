#pragma once

#include "records/assets/AssetData.h"
#include "records/assets/FileData.h"
#include "records/assets/VideoEssenceData.h"

#include <QList>

// The writes of image sequences: the frames of an image-sequence video essence
// (velmorant.link_video_essence_frames), whose files give up their own image rows and assets to
// the sequence's asset. The frame reads are in database/essences/ImageSequenceFrames.h. Every
// statement runs on the calling thread's connection.
namespace SQL::ImageSequence {

// Links the files, in list order, to the essence as its frames, ten to a statement, and hands
// each file's image row and own asset over to the sequence's asset (the essence's own file keeps
// its asset link), all in one transaction: the answer is its commit, and a failure at any step
// leaves nothing of the call. Appending starts after the essence's last frame; without append an
// essence that has frames is refused. Refused before anything is written: an essence or sequence
// asset id of 0 or less, an essence whose is_image_sequence is 0, a frame count that cannot be
// read, and files of id 0 or less or without row in velmorant.files. An essence id without
// video essence row gets its frames all the same.
bool createImageSequence(const Qorm::AssetData &sequenceAsset, const Qorm::VideoEssenceData &essence,
    const QList<Qorm::FileData> &files, bool append);

// One statement of frames from nextPosition on; nextPosition ends one past the last frame, also
// when the insert fails. True for an empty list, without a statement; false without one for an
// essence or file id of 0 or less.
bool insertRows(int videoEssenceId, int clipId, const QList<int> &fileIds, int &nextPosition);
// Deletes the image rows of the files. True for an empty list; false without a statement for an
// id of 0 or less.
bool deleteImageEntries(const QList<int> &fileIds);
// Each file's link to its own asset and that asset go, and the file points at the primary
// asset; a file already on it is left as it is. True for an empty list whatever the asset id;
// false without a statement for ids of 0 or less. Stops at the first file that fails.
bool deleteImageAssets(const QList<int> &fileIds, int primaryAssetId);

} // namespace SQL::ImageSequence
