#include "ui/timeline/TimelineRuler.h"

#include <cmath>

namespace {

// Long on whole seconds (frame units), minutes (second units up to 10), every tenth minute (the
// 20-second unit) or hours (minute units); medium every 10 frames, seconds or minutes.
int tickSize(const Media::Timecode &tc, const Snap &unit)
{
    if (unit.frames > 0) {
        if (tc.frames() == 0)
            return 2;
        return tc.frames() % (10 / unit.frames) == 0 ? 1 : 0;
    }
    if (unit.seconds > 0 && unit.seconds <= 10) {
        if (tc.seconds() == 0)
            return 2;
        return tc.seconds() % (10 / unit.seconds) == 0 ? 1 : 0;
    }
    if (unit.seconds > 10) {
        if (tc.seconds() == 0 && tc.minutes() % 10 == 0)
            return 2;
        return tc.seconds() == 0 ? 1 : 0;
    }
    if (tc.minutes() == 0)
        return 2;
    return tc.minutes() % (10 / unit.minutes) == 0 ? 1 : 0;
}

// The last tick of the walk from the rounded start that lies at or before the frame (a tick
// before the start when the frame is the start's own cell).
Media::Timecode tickAtOrBefore(const Media::TimecodePeriod &period, const Snap &unit, double left)
{
    const Media::Timecode start = period.start();
    const qint64 frame = qBound<qint64>(0, qint64(std::floor(qMax(0.0, left))), period.totalFrames());
    if (unit.frames > 0) {
        // Frame ticks lie every u frames from the rounded start, whatever the rate.
        const qint64 offset = start.frames() % unit.frames;
        const qint64 steps = (frame + offset) / unit.frames;
        if (steps == 0)
            return roundDownToUnit(start, unit);
        return Media::Timecode::fromFrameCount(start.totalFrames() - offset + steps * unit.frames, start.frameRate());
    }
    return roundDownToUnit(Media::Timecode::fromFrameCount(start.totalFrames() + frame, start.frameRate()), unit);
}

} // namespace

Snap tickUnit(double viewWidth, double visibleFrames, int fps)
{
    Snap unit;
    const double pixelsPerFrame = viewWidth / visibleFrames;
    if (pixelsPerFrame >= 1) {
        unit.frames = pixelsPerFrame >= 5 ? 1 : pixelsPerFrame >= 2 ? 2 : 5;
        return unit;
    }
    const double pixelsPerSecond = viewWidth / (visibleFrames / fps);
    if (pixelsPerSecond >= 0.25) {
        unit.seconds = pixelsPerSecond >= 5 ? 1
            : pixelsPerSecond >= 2          ? 2
            : pixelsPerSecond >= 1          ? 5
            : pixelsPerSecond >= 0.5        ? 10
                                            : 20;
        return unit;
    }
    const double pixelsPerMinute = viewWidth / (visibleFrames / fps / 60);
    if (pixelsPerMinute >= 1)
        unit.minutes = pixelsPerMinute >= 5 ? 1 : pixelsPerMinute >= 2 ? 2 : 5;
    return unit;
}

Media::Timecode roundDownToUnit(const Media::Timecode &tc, const Snap &unit)
{
    if (tc.isNull())
        return tc;
    const Media::FrameRate rate = tc.frameRate();
    if (unit.frames > 0)
        return Media::Timecode(tc.hours(), tc.minutes(), tc.seconds(), tc.frames() - tc.frames() % unit.frames, rate);
    if (unit.seconds > 0)
        return Media::Timecode(tc.hours(), tc.minutes(), tc.seconds() - tc.seconds() % unit.seconds, 0, rate);
    if (unit.minutes > 0)
        return Media::Timecode(tc.hours(), tc.minutes() - tc.minutes() % unit.minutes, 0, 0, rate);
    return tc;
}

Media::Timecode incrementTimecode(const Media::Timecode &tc, const Snap &unit)
{
    if (unit.frames > 0 || tc.isNull())
        return tc + unit.frames;
    // Counted on the fields: adding the frames of a minute at a drop-frame rate would land two
    // frames short of the next minute, and the ticks would creep back a second every minute.
    const int day = 24 * 3600;
    const int seconds
        = ((tc.hours() * 3600 + tc.minutes() * 60 + tc.seconds() + unit.minutes * 60 + unit.seconds) % day + day) % day;
    return Media::Timecode(seconds / 3600, seconds / 60 % 60, seconds % 60, tc.frames(), tc.frameRate());
}

QVector<RulerTick> rulerTicks(
    const Media::TimecodePeriod &period, const Snap &unit, double left, double right, TickWalk walk)
{
    QVector<RulerTick> ticks;
    if (unit.isNull() || !period.isValid() || !(left < right))
        return ticks;
    const Media::Timecode start = period.start();
    Media::Timecode tc
        = walk == TickWalk::FromViewStart ? tickAtOrBefore(period, unit, left) : roundDownToUnit(start, unit);
    bool first = true;
    qint64 previous = -1;
    while (!tc.isNull()) {
        if (!period.contains(tc)) {
            // Only the rounded start may lie outside, before the period; past that the walk
            // has left it (or never meets it, for a period shorter than a unit off the grid).
            if (!first)
                break;
            first = false;
            tc = incrementTimecode(tc, unit);
            continue;
        }
        first = false;
        const qint64 frame = Media::TimecodePeriod(start, tc).totalFrames();
        // A whole day's period contains every timecode: the walk would come round again.
        if (frame < 0 || frame <= previous)
            break;
        ticks.append({frame, tickSize(tc, unit)});
        previous = frame;
        if (right <= frame)
            break;
        tc = incrementTimecode(tc, unit);
    }
    return ticks;
}

int tickLength(int size)
{
    return size == 2 ? 9 : size == 1 ? 5 : 2;
}
