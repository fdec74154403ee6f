#pragma once

#include <QString>

// The folder that holds every file this run writes for drags to other applications: made new
// on first use under the first temporary location, entered by this user only, so that no one
// can plant a file or link under a name a drag is about to write.
namespace DragFolder {

// The folder's absolute path; made again when it has gone or is no longer private. Empty when
// there is no temporary location or no folder can be made there; the callers say so.
QString path();
// Removes the folder when nothing is left in it; the next path() makes a new one. The writers
// each call this after deleting their own files, so the last of them takes the folder away.
void release();

} // namespace DragFolder
