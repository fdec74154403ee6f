#pragma once

#include "media/core/Timecode.h"

class QDebug;
class QString;

namespace Media {

// A stretch of the 24-hour clock from a start to an inclusive end timecode. The end may lie
// earlier in the day than the start (the period crosses midnight); every operation counts
// clock-wise from the start, so such periods behave like any other.
class TimecodePeriod
{
public:
    TimecodePeriod();
    // Mismatched or half-null ends are kept as given and reported with a warning.
    TimecodePeriod(const Timecode &start, const Timecode &end);

    Timecode start() const { return m_start; }
    Timecode end() const { return m_end; }
    FrameRate frameRate() const { return m_start.frameRate(); }
    bool isNull() const { return m_start.isNull() || m_end.isNull(); }
    bool isValid() const;

    // Frames from start to end, forward round the clock.
    qint64 totalFrames() const;
    int totalInclusiveFrames() const;

    bool contains(const Timecode &timecode) const;
    bool isContained(const Timecode &timecode) const { return contains(timecode); }
    bool contains(const TimecodePeriod &period) const;
    // True when a comes before b inside this period.
    bool compare(const Timecode &a, const Timecode &b) const;

    TimecodePeriod intersect(const TimecodePeriod &other) const;
    TimecodePeriod unite(const TimecodePeriod &other) const;
    bool intersects(const TimecodePeriod &other) const;

    bool crossesMidnight() const;
    // The period's length as a timecode.
    Timecode toTimecode() const;
    QString toString() const;

    bool operator==(const TimecodePeriod &other) const { return m_start == other.m_start && m_end == other.m_end; }
    bool operator!=(const TimecodePeriod &other) const { return !(*this == other); }

private:
    Timecode m_start;
    Timecode m_end;
};

QDebug operator<<(QDebug debug, const TimecodePeriod &period);

} // namespace Media

Q_DECLARE_METATYPE(Media::TimecodePeriod)
