/*
 * Does range arithmetic on a 24-hour clock by turning timecodes into frame counts since midnight.
 * A range whose end count is below its start count is read as running over midnight:
 * forwardDistance() then adds one day's frames, and contains() splits the range in two at
 * midnight. intersect() and unite() build on contains(); they settle enclosure before partial
 * overlap, so the order of their tests matters, and they answer with a null period when there is
 * no single result to give. The constructor merely warns about ends that don't match, and
 * isValid() is what tells such a period apart later.
 */
#include "media/core/TimecodePeriod.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QString>

namespace Media {

namespace {

// Counts are zero-based, so the day's length is the number of its last frame plus one: at 25 fps,
// 23:59:59:24 is frame 2159999 and the day has 2160000.
qint64 dayFramesAt(const FrameRate &rate)
{
    return Timecode(23, 59, 59, rate.nearestWholeFps() - 1, rate).totalFrames() + 1;
}

// Frames from p forward to q round the clock, counted in p's rate.
qint64 forwardDistance(const Timecode &p, const Timecode &q)
{
    const qint64 from = p.totalFrames();
    const qint64 to = q.totalFrames();
    // At 25 fps, 23:59:59:24 to 00:00:00:00 gives 0 + 2160000 - 2159999 = 1. Equal ends give 0,
    // not a whole day.
    if (to < from)
        return to + dayFramesAt(p.frameRate()) - from;
    return to - from;
}

bool hasOneRate(const TimecodePeriod &period)
{
    return period.start().frameRate() == period.end().frameRate();
}

} // namespace

TimecodePeriod::TimecodePeriod() = default;

TimecodePeriod::TimecodePeriod(const Timecode &start, const Timecode &end)
    : m_start(start)
    , m_end(end)
{
    // Two null ends are an ordinary empty period and raise no warning.
    if (start.isNull() && end.isNull())
        return;
    if (start.isNull() || end.isNull())
        qCWarning(lcLibrary) << "TimecodePeriod::CTOR: invalid start or end times:" << start << end;
    if (start.frameRate().differOnlyInDropFrameFlag(end.frameRate()))
        qCWarning(lcLibrary) << "TimecodePeriod::CTOR: drop frame flag mismatch:" << start << end;
    else if (start.frameRate() != end.frameRate())
        qCWarning(lcLibrary) << "TimecodePeriod::CTOR: framerate mismatch:" << start << end;
}

bool TimecodePeriod::isValid() const
{
    return !isNull() && m_start.frameRate() == m_end.frameRate();
}

qint64 TimecodePeriod::totalFrames() const
{
    return forwardDistance(m_start, m_end);
}

// The end belongs to the period, so one that starts and ends on the same frame has a distance of 0
// but holds 1 frame.
int TimecodePeriod::totalInclusiveFrames() const
{
    return int(totalFrames() + 1);
}

bool TimecodePeriod::contains(const Timecode &timecode) const
{
    const qint64 s = m_start.totalFrames();
    const qint64 e = m_end.totalFrames();
    const qint64 c = timecode.totalFrames();
    if (e >= s)
        return s <= c && c <= e;
    // Over midnight the period is two runs, start to last frame of the day and 0 to end. For
    // 23:00:00:00 to 01:00:00:00 at 25 fps these are 2070000..2159999 and 0..90000, so noon
    // (1080000) is in neither.
    const qint64 lastOfDay = dayFramesAt(m_start.frameRate()) - 1;
    if (s <= c && c <= lastOfDay)
        return true;
    return 0 <= c && c <= e;
}

bool TimecodePeriod::contains(const TimecodePeriod &period) const
{
    // Having both ends inside is not enough: 11:30 to 10:30 has both ends in 10:00 to 12:00 yet
    // runs round the rest of the day. Measured from 10:00, its end (30 minutes) comes before its
    // start (90 minutes), which rules it out.
    return contains(period.m_start) && contains(period.m_end)
        && forwardDistance(m_start, period.m_end) >= forwardDistance(m_start, period.m_start);
}

// False also covers mismatched rates, times outside the period and equal times, so it doesn't
// imply that b comes first.
bool TimecodePeriod::compare(const Timecode &a, const Timecode &b) const
{
    if (a.frameRate() != b.frameRate() || a.frameRate() != frameRate()) {
        qCWarning(lcLibrary) << "TimecodePeriod::compare: framerate mismatch:"
                             << "FrameRate:" << frameRate() << "a:" << a.frameRate() << "b::" << b.frameRate();
        return false;
    }
    if (!contains(a)) {
        qCWarning(lcLibrary) << "TimecodePeriod::compare: time is not in this period.  Can't compare"
                             << "Start:" << m_start.toString(Timecode::FormatColon)
                             << "End::" << m_end.toString(Timecode::FormatColon)
                             << "a:" << a.toString(Timecode::FormatColon);
        return false;
    }
    if (!contains(b)) {
        qCWarning(lcLibrary) << "TimecodePeriod::compare: time is not in this period.  Can't compare"
                             << "Start:" << m_start.toString(Timecode::FormatColon)
                             << "End::" << m_end.toString(Timecode::FormatColon)
                             << "b::" << b.toString(Timecode::FormatColon);
        return false;
    }
    // Distance from the start keeps the order right over midnight: in 23:00 to 01:00, 23:30
    // precedes 00:30 although its frame count is higher.
    return forwardDistance(m_start, a) < forwardDistance(m_start, b);
}

TimecodePeriod TimecodePeriod::intersect(const TimecodePeriod &other) const
{
    // Frame counts taken at different rates can't be compared, so such periods yield a null
    // result.
    if (isNull() || other.isNull() || !hasOneRate(*this) || !hasOneRate(other)
        || m_start.frameRate() != other.m_start.frameRate())
        return TimecodePeriod();
    if (contains(other))
        return other;
    if (other.contains(*this))
        return *this;
    // With enclosure ruled out, a start of other found in here means the overlap runs from there
    // to this period's end.
    if (contains(other.m_start))
        return TimecodePeriod(other.m_start, m_end);
    if (contains(other.m_end))
        return TimecodePeriod(m_start, other.m_end);
    return TimecodePeriod();
}

TimecodePeriod TimecodePeriod::unite(const TimecodePeriod &other) const
{
    if (isNull() || other.isNull() || !hasOneRate(*this) || !hasOneRate(other)
        || m_start.frameRate() != other.m_start.frameRate())
        return TimecodePeriod();
    if (contains(other))
        return *this;
    if (other.contains(*this))
        return other;
    // Ends are inclusive, so periods that share no frame still join when one starts right after
    // the other stops, as with 0..99 and 100..199.
    if (other.m_start.totalFrames() == m_end.totalFrames() + 1)
        return TimecodePeriod(m_start, other.m_end);
    if (m_start.totalFrames() == other.m_end.totalFrames() + 1)
        return TimecodePeriod(other.m_start, m_end);
    if (contains(other.m_start))
        return TimecodePeriod(m_start, other.m_end);
    if (other.contains(m_start))
        return TimecodePeriod(other.m_start, m_end);
    return TimecodePeriod();
}

bool TimecodePeriod::intersects(const TimecodePeriod &other) const
{
    // The last two tests catch this period lying wholly inside other, where neither end of other
    // falls in here.
    return contains(other.m_start) || contains(other.m_end) || other.contains(m_start) || other.contains(m_end);
}

bool TimecodePeriod::crossesMidnight() const
{
    return m_end.totalFrames() < m_start.totalFrames();
}

Timecode TimecodePeriod::toTimecode() const
{
    if (m_start.isNull() || m_end.isNull() || m_start.frameRate() != m_end.frameRate())
        return Timecode();
    // Uses the distance without the end frame: 10:00:00:00 to 10:00:00:24 at 25 fps gives
    // 00:00:00:24, one less than totalInclusiveFrames().
    return Timecode::fromFrameCount(forwardDistance(m_start, m_end), m_start.frameRate());
}

QString TimecodePeriod::toString() const
{
    return QStringLiteral("%1 - %2").arg(
        m_start.toString(Timecode::FormatColon), m_end.toString(Timecode::FormatColon));
}

QDebug operator<<(QDebug debug, const TimecodePeriod &period)
{
    debug << "TimecodPeriod [" << period.start() << ", to" << period.end() << "]";
    return debug;
}

} // namespace Media
