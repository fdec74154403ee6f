#pragma once

#include "records/assets/CaptureData.h"

// The capture operations that read beyond the capture tables: the AAF links of the capture's
// files. They belong to SQL::Capture (database/capture/Capture.h) and run on the calling thread's
// connection like the rest of it.
namespace SQL::Capture {

// Whether the record's chunk group holds pieces of one Avid master clip: two or more clips whose
// video files all carry the same master mob id. False for a chunk-group id of 0 or less, a group
// with fewer than two clips, a clip without video essence or master mob id, or a failed query.
bool isAvidChunked(const Qorm::CaptureData &capture);

} // namespace SQL::Capture
