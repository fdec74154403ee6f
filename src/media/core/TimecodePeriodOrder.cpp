#include "media/core/TimecodePeriodOrder.h"

#include <tuple>

namespace Media {

namespace {

enum Place { InPeriod, Outside, Null };

// (place, frames, numerator, denominator, drop frame): frames from the period's start inside
// it, else from midnight.
using SortKey = std::tuple<int, qint64, int, int, bool>;

SortKey sortKey(const Media::TimecodePeriod &period, const Media::Timecode &time)
{
    if (time.isNull())
        return SortKey(Null, 0, 0, 0, false);
    const Media::FrameRate rate = time.frameRate();
    if (period.isValid() && rate == period.frameRate() && period.contains(time))
        return SortKey(InPeriod, Media::TimecodePeriod(period.start(), time).totalFrames(), 0, 0, false);
    return SortKey(Outside, time.totalFrames(), rate.numerator(), rate.denominator(), rate.isDropFrame());
}

} // namespace

bool timeLessInPeriod(const Media::TimecodePeriod &period, const Media::Timecode &a, const Media::Timecode &b)
{
    return sortKey(period, a) < sortKey(period, b);
}

} // namespace Media
