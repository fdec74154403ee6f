#pragma once

namespace Markers {

// The next local id of a marker: one process-wide counter, starting at 0 and incremented before
// use (the first id is 1), shared by marker-list entries and the markers of sequence lists, whose
// ids are compared with each other. Ids are never reused within a run. GUI thread only.
int nextMarkerLocalID();

} // namespace Markers
