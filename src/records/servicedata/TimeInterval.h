#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;
class QDate;
class QDebug;

namespace Media {
class Timecode;
}

// A calendar-and-clock interval of years, months, days, hours, minutes and seconds: the repeat
// period of scheduled work. A part of -1 is unset, and an interval with any part below 0 is
// null. It travels as "yy-mm-ddThh:mm:ss" text and as six 32-bit integers in data streams.
class TimeInterval
{
public:
    TimeInterval() = default;
    // Stored as given, not normalised; a negative part is warned about.
    TimeInterval(int years, int months, int days, int hours, int minutes, int seconds);

    // Each part at least two digits; empty for a null interval.
    QString toString() const;
    // The interval the text describes, also returned. The seconds, minutes and hours carry
    // into the next part; a text that is not "y-m-dTh:m:s", or any part of it that is no
    // number, leaves those parts at -1, so the interval is null.
    TimeInterval &fromString(const QString &text);
    // Seconds and minutes into 0..59, hours into 0..23, the excess carried into (or
    // borrowed from) the next part up to the days; days, months and years otherwise stay.
    void normalize();
    bool isNull() const;

    // Part by part, without normalising.
    bool operator==(const TimeInterval &other) const;
    bool operator!=(const TimeInterval &other) const { return !(*this == other); }

    // Advances a valid date by the calendar parts and the timecode by the clock parts (a day
    // more when the clock passes midnight). Normalises this interval first; a null or
    // all-zero interval changes nothing.
    void applyToDateTime(QDate &date, Media::Timecode &timecode);

private:
    friend QDataStream &operator<<(QDataStream &stream, const TimeInterval &interval);
    friend QDataStream &operator>>(QDataStream &stream, TimeInterval &interval);
    friend QDebug operator<<(QDebug debug, const TimeInterval &interval);

    qint32 m_years = -1;
    qint32 m_months = -1;
    qint32 m_days = -1;
    qint32 m_hours = -1;
    qint32 m_minutes = -1;
    qint32 m_seconds = -1;
};

QDataStream &operator<<(QDataStream &stream, const TimeInterval &interval);
QDataStream &operator>>(QDataStream &stream, TimeInterval &interval);
QDebug operator<<(QDebug debug, const TimeInterval &interval);

Q_DECLARE_METATYPE(TimeInterval)
