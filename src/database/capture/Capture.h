#pragma once

#include <QList>

namespace SQL::Capture {

// The distinct clips linked to the chunk groups of the capture, in the database's order; empty
// when there are none or the query fails.
QList<int> clipIDsInCapture(int captureId);
// The clips of one chunk group, in the database's order; empty when there are none or the query
// fails.
QList<int> clipIDsInCaptureGroup(int chunkGroupId);

} // namespace SQL::Capture
