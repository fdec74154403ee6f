#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

#include <QVector>

// The ruler's tick unit: at most one field is non-zero; all zero means no ticks and no snapping.
struct Snap
{
    int frames = 0;
    int seconds = 0;
    int minutes = 0;

    bool isNull() const { return frames == 0 && seconds == 0 && minutes == 0; }
    bool operator==(const Snap &other) const
    {
        return frames == other.frames && seconds == other.seconds && minutes == other.minutes;
    }
};

// The tick unit for a view of that many pixels showing that many frames at a whole rate of fps:
// frames while a frame is at least a pixel wide, then seconds, then minutes, then none.
Snap tickUnit(double viewWidth, double visibleFrames, int fps);

// The timecode rounded down to the unit's grid (frames to a multiple of the frame unit; seconds
// and minutes to a multiple of theirs, the smaller fields 0); unchanged without a unit.
Media::Timecode roundDownToUnit(const Media::Timecode &timecode, const Snap &unit);

// The next tick after a timecode. A frame unit adds frames; seconds and minutes units count on
// the fields themselves, carrying into minutes and hours (round the day), so the frame number
// stays as it was through drop-frame counting and minute ticks stay on whole minutes.
Media::Timecode incrementTimecode(const Media::Timecode &timecode, const Snap &unit);

struct RulerTick
{
    // The frame index in the period (0 is its start).
    qint64 frame = 0;
    // 0 short, 1 medium, 2 long.
    int size = 0;

    bool operator==(const RulerTick &other) const { return frame == other.frame && size == other.size; }
};

// Where the tick walk starts: at the period's start rounded down to the unit, or at the last
// tick at or before the view's left edge (the same ticks from there on, without walking the
// ones left of the view: zoomed into the end of a long period that is millions of steps).
enum class TickWalk { FromPeriodStart, FromViewStart };

// The ticks of the period from the walk's start up to and including the first tick at or
// beyond the frame at the view's right edge; left and right are the frames at the view's edges.
// None without a unit, for an invalid period, or when left is not before right. The walk ends
// where it leaves the period, and where it would come round the day again.
QVector<RulerTick> rulerTicks(
    const Media::TimecodePeriod &period, const Snap &unit, double left, double right, TickWalk walk);

// The length in pixels of a tick of that size.
int tickLength(int size);
