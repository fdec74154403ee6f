/*
 * Holds the arithmetic, text form and stream form of a repeat interval. Parsing resets the
 * interval, converts six parts and normalises them only if all of them converted, so that a bad
 * text ends up null. Applying an interval normalises it too, then moves the date by the calendar
 * parts and the timecode by the clock parts. The value -1 for an unset part runs through all of
 * this, so the null check has to come before any carrying.
 */
#include "records/servicedata/TimeInterval.h"
#include "LibraryLogging.h"

#include "media/core/Timecode.h"

#include <QDataStream>
#include <QDate>
#include <QDebug>
#include <QStringList>

#include <limits>

namespace {

const int timeIntervalMetaTypeId = [] {
    qRegisterMetaTypeStreamOperators<TimeInterval>("TimeInterval");
    return qRegisterMetaType<TimeInterval>("TimeInterval");
}();

// Brings lower into [0, unit) and carries the whole units into upper, as repeated
// subtraction or addition of one unit would; a carry beyond the range of upper saturates.
void carry(qint32 &lower, qint32 &upper, qint32 unit)
{
    // Integer division rounds towards zero, so a negative rest needs one more unit borrowed. For
    // -90 seconds and a unit of 60, units is -1 and rest -30; the correction makes them -2 and 30.
    qint64 units = lower / unit;
    qint64 rest = lower % unit;
    if (rest < 0) {
        rest += unit;
        --units;
    }
    lower = qint32(rest);
    // Added in 64 bits, because the sum may not fit the 32-bit part before it is bounded.
    const qint64 sum = qint64(upper) + units;
    upper = qint32(qBound<qint64>(std::numeric_limits<qint32>::min(), sum, std::numeric_limits<qint32>::max()));
}

// The decimal number of the piece, or -1 (with failed set) when it is none.
qint32 part(const QString &piece, bool &failed)
{
    bool ok = false;
    const int value = piece.toInt(&ok);
    if (!ok) {
        failed = true;
        return -1;
    }
    return value;
}

} // namespace

TimeInterval::TimeInterval(int years, int months, int days, int hours, int minutes, int seconds)
    : m_years(years)
    , m_months(months)
    , m_days(days)
    , m_hours(hours)
    , m_minutes(minutes)
    , m_seconds(seconds)
{
    // Keeps the registration constant in use. The warning below does not stop construction, and
    // its text shows an empty interval because toString() gives nothing for a null one.
    Q_UNUSED(timeIntervalMetaTypeId)
    if (isNull())
        qCWarning(lcLibrary) << "Invalid TimeInterval:" << toString();
}

bool TimeInterval::isNull() const
{
    return m_years < 0 || m_months < 0 || m_days < 0 || m_hours < 0 || m_minutes < 0 || m_seconds < 0;
}

QString TimeInterval::toString() const
{
    if (isNull())
        return QString();
    // The widths are minimums: 125 days are written as "125", not cut.
    return QString::asprintf("%02d-%02d-%02dT%02d:%02d:%02d", m_years, m_months, m_days, m_hours, m_minutes, m_seconds);
}

TimeInterval &TimeInterval::fromString(const QString &text)
{
    *this = TimeInterval();
    // For example, "00-00-01T00:90:00" splits into two halves of three parts each; normalising
    // turns the 90 minutes into 1 hour 30, so toString() gives "00-00-01T01:30:00".
    const QStringList halves = text.split(QLatin1Char('T'));
    if (halves.size() != 2)
        return *this;
    // One flag covers both halves, so a bad date also prevents the carry in a good time.
    bool failed = false;
    const QStringList date = halves.at(0).split(QLatin1Char('-'));
    if (date.size() == 3) {
        m_years = part(date.at(0), failed);
        m_months = part(date.at(1), failed);
        m_days = part(date.at(2), failed);
    } else {
        failed = true;
    }
    const QStringList time = halves.at(1).split(QLatin1Char(':'));
    if (time.size() == 3) {
        m_hours = part(time.at(0), failed);
        m_minutes = part(time.at(1), failed);
        m_seconds = part(time.at(2), failed);
    } else {
        failed = true;
    }
    // Carrying from a part that did not convert would turn its -1 into a valid-looking part.
    if (!failed)
        normalize();
    return *this;
}

void TimeInterval::normalize()
{
    // The smallest part goes first so that carries can ripple upwards: 59 minutes 60 seconds
    // becomes 60 minutes, then 1 hour. Days stop there, since a month has no fixed length. Call
    // this on non-null intervals only: an unset -1 second would become 59.
    carry(m_seconds, m_minutes, 60);
    carry(m_minutes, m_hours, 60);
    carry(m_hours, m_days, 24);
}

bool TimeInterval::operator==(const TimeInterval &other) const
{
    return m_years == other.m_years && m_months == other.m_months && m_days == other.m_days && m_hours == other.m_hours
        && m_minutes == other.m_minutes && m_seconds == other.m_seconds;
}

void TimeInterval::applyToDateTime(QDate &date, Media::Timecode &timecode)
{
    if (isNull() || *this == TimeInterval(0, 0, 0, 0, 0, 0))
        return;
    // This changes the interval itself, which is why the method is not const. 30 hours become 1
    // day 6 hours, and the day then goes to the date.
    normalize();
    if (date.isValid()) {
        // Years and months go before days because Qt shortens a date that does not exist. In a
        // common year, 30 January plus one month and one day gives 28 February, then 1 March; days
        // first would end on 28 February.
        if (m_years != 0)
            date = date.addYears(m_years);
        if (m_months != 0)
            date = date.addMonths(m_months);
        if (m_days != 0)
            date = date.addDays(m_days);
    }
    if (timecode.isNull() || (m_hours == 0 && m_minutes == 0 && m_seconds == 0))
        return;
    const int hoursBefore = timecode.hours();
    timecode += Media::Timecode(m_hours, m_minutes, m_seconds, 0, timecode.framerate());
    if (date.isValid() && timecode.hours() < hoursBefore)
        date = date.addDays(1);
}

// The raw parts are written, so unset ones survive here, while the text form of a null interval is
// empty.
QDataStream &operator<<(QDataStream &stream, const TimeInterval &interval)
{
    stream << interval.m_years << interval.m_months << interval.m_days << interval.m_hours << interval.m_minutes
           << interval.m_seconds;
    return stream;
}

QDataStream &operator>>(QDataStream &stream, TimeInterval &interval)
{
    // Parts are taken as they come, neither normalised nor checked for being null.
    stream >> interval.m_years >> interval.m_months >> interval.m_days >> interval.m_hours >> interval.m_minutes
        >> interval.m_seconds;
    return stream;
}

QDebug operator<<(QDebug debug, const TimeInterval &interval)
{
    // Puts the caller's spacing back after nospace(). The raw parts follow the text because a null
    // interval has no text to show.
    QDebugStateSaver saver(debug);
    debug.nospace() << "TimeInterval @" << static_cast<const void *>(&interval) << ' '
                    << qUtf8Printable(interval.toString()) << ' ' << interval.m_years << ' ' << interval.m_months << ' '
                    << interval.m_days << ' ' << interval.m_hours << ' ' << interval.m_minutes << ' '
                    << interval.m_seconds;
    return debug;
}
