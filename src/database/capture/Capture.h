#pragma once

#include "media/core/Timecode.h"

#include <QList>

namespace SQL::Capture {

// The distinct clips linked to the chunk groups of the capture, in the database's order; empty
// when there are none or the query fails.
QList<int> clipIDsInCapture(int captureId);
// The clips of one chunk group, in the database's order; empty when there are none or the query
// fails.
QList<int> clipIDsInCaptureGroup(int chunkGroupId);
// The distinct clips of the capture at that chunk index over all its chunk groups; empty for a
// capture id or chunk index of -1, when there are none or the query fails.
QList<int> clipIDsInCaptureAtChunkIndex(int captureId, int chunkIndex);

// The start timecode of the capture: that of the video essence of its first clip at chunk index
// 0; a null timecode for an id that is not a valid database id or a capture without such a clip.
Media::Timecode timecodeStart(int captureId);

// Raises the revisions of the assets of the capture's clips, after its log entries or markers
// changed. Always true; an invalid capture id finds no clips and changes nothing.
bool captureModified(int captureId);

} // namespace SQL::Capture
