#pragma once

#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"

#include <QList>

namespace SQL::Capture {

// Makes one new capture of the clips, in list order in one new chunk group, with the project,
// tape and source of the first clip's capture record. The log entries and markers of the
// captures the clips came from move to it, and those captures left without clips go with all
// their chunk groups. All or nothing, in one transaction: the new capture (chunk index that of
// the last clip), or an empty record when any step failed.
Qorm::CaptureData mergeClipsIntoCapture(QList<Qorm::ClipData> clips);

} // namespace SQL::Capture
