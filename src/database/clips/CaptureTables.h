#pragma once

#include "media/core/TimecodePeriod.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"

#include <QList>
#include <QVariant>

// The capture operations that read beyond the capture tables: the AAF links of the capture's
// files, and whole clips loaded through SQL::Clip. They belong to SQL::Capture (database/capture/Capture.h) and run on
// the calling thread's connection like the rest of it.
namespace SQL::Capture {

// Whether the record's chunk group holds pieces of one Avid master clip: two or more clips whose
// video files all carry the same master mob id. False for a chunk-group id of 0 or less, a group
// with fewer than two clips, a clip without video essence or master mob id, or a failed query.
bool isAvidChunked(const Qorm::CaptureData &capture);
// The decision of isAvidChunked over the stored master mob-id texts of a group's clips, one per
// clip (NULL where a clip has none): two or more, each a mob id, all of one material number (the
// low half, which a braced UUID holds alone).
bool isOneAvidMaster(const QList<QVariant> &masterMobIds);

// From the start of the capture's first clip to the end of its last, in the capture's order (by
// chunk index, then clip id). Null for an id of 0 or less, a capture without clips or a clip
// that does not load.
Media::TimecodePeriod timecodePeriod(int captureId);
// The clip at that position (from 0, by clip id) among the capture's clips at the chunk index;
// an empty record for a position outside them.
Qorm::ClipData getCaptureClip(int captureId, int chunkIndex, int position);

} // namespace SQL::Capture
