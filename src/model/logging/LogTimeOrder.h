#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

namespace Logging {

// The order of the in, out and mark times of log entries shown over a period: times inside it
// by their frames from its start, so that a recording past midnight sorts in recording order;
// then times outside it (or in another rate) by frame count and rate; null times last. A strict
// weak order for any times, and quiet: sorting calls it for every pair it compares.
bool timeLessInPeriod(const Media::TimecodePeriod &period, const Media::Timecode &a, const Media::Timecode &b);

} // namespace Logging
