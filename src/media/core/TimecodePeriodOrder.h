#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

namespace Media {

// The order of times shown over a period (log entries' in, out and mark points, marker times):
// times inside it by their frames from its start, so that a recording past midnight sorts in
// recording order; then times outside it (or in another rate) by frame count and rate; null
// times last. A strict weak order for any times, and quiet: sorting calls it for every pair.
bool timeLessInPeriod(const Media::TimecodePeriod &period, const Media::Timecode &a, const Media::Timecode &b);

} // namespace Media
