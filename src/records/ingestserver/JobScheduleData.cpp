/*
 * Keeps a job's start date and repetition and converts them to JSON and back. The repeat interval
 * decides whether any repeat data is written, the start date whether the schedule is valid. The
 * database id stays outside the JSON and outside clear, but takes part in equality.
 */
#include "records/ingestserver/JobScheduleData.h"

#include <QVariantMap>

namespace Ingest {

namespace {

const QString repeatIntervalKey = QStringLiteral("repeat_interval");
const QString repeatCountKey = QStringLiteral("repeat_count");
const QString repeatCurrentKey = QStringLiteral("repeat_current");
const QString startDateKey = QStringLiteral("start_date");

} // namespace

JobScheduleData::JobScheduleData(const QDate &startDate)
    : m_startDate(startDate)
{
}

JobScheduleData::JobScheduleData(const QDate &startDate, const TimeInterval &repeatInterval, int repeatCount)
    : m_repeatInterval(repeatInterval)
    , m_repeatCount(repeatCount)
    , m_startDate(startDate)
{
}

// fromJSON calls this first, so the id must stay untouched here for a schedule to keep its
// identity when its contents are read anew.
void JobScheduleData::clear()
{
    m_repeatInterval = TimeInterval();
    m_repeatCount = 0;
    m_currentRepeat = 0;
    m_startDate = QDate();
}

QVariant JobScheduleData::toJSON() const
{
    QVariantMap map;
    // The interval alone decides: one with a count of 0 is still written, though isRepeating is
    // false for it.
    if (!m_repeatInterval.isNull()) {
        map.insert(repeatIntervalKey, m_repeatInterval.toString());
        map.insert(repeatCountKey, m_repeatCount);
        map.insert(repeatCurrentKey, m_currentRepeat);
    }
    // The key is present even without a valid date, then with a null value.
    map.insert(startDateKey, m_startDate.isValid() ? QVariant(m_startDate.toString(Qt::ISODate)) : QVariant());
    return map;
}

bool JobScheduleData::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    if (map.contains(repeatIntervalKey))
        m_repeatInterval.fromString(map.value(repeatIntervalKey).toString());
    if (map.contains(repeatCountKey))
        m_repeatCount = map.value(repeatCountKey).toInt();
    if (map.contains(repeatCurrentKey))
        m_currentRepeat = map.value(repeatCurrentKey).toUInt();
    // A missing or null date becomes an empty text, which parses to an invalid date and so makes
    // the schedule invalid.
    m_startDate = QDate::fromString(map.value(startDateKey).toString(), Qt::ISODate);
    return true;
}

bool JobScheduleData::operator==(const JobScheduleData &other) const
{
    return m_databaseID == other.m_databaseID && m_repeatInterval == other.m_repeatInterval
        && m_repeatCount == other.m_repeatCount && m_currentRepeat == other.m_currentRepeat
        && m_startDate == other.m_startDate;
}

} // namespace Ingest
