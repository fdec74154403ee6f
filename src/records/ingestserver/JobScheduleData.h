#pragma once

#include "records/servicedata/TimeInterval.h"
#include "util/core/Maybe.h"

#include <QDate>
#include <QVariant>

namespace Ingest {

// When a scheduled job starts and how it repeats. A valid start date makes a job a scheduled
// one.
class JobScheduleData
{
public:
    JobScheduleData() = default;
    explicit JobScheduleData(const QDate &startDate);
    JobScheduleData(const QDate &startDate, const TimeInterval &repeatInterval, int repeatCount);

    Maybe<int> databaseID() const { return m_databaseID; }
    void setDatabaseID(int id) { m_databaseID.set(id); }
    TimeInterval repeatInterval() const { return m_repeatInterval; }
    void setRepeatInterval(const TimeInterval &interval) { m_repeatInterval = interval; }
    int repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count) { m_repeatCount = count; }
    unsigned int currentRepeat() const { return m_currentRepeat; }
    void setCurrentRepeat(unsigned int repeat) { m_currentRepeat = repeat; }
    QDate startDate() const { return m_startDate; }
    void setStartDate(const QDate &date) { m_startDate = date; }

    bool isValid() const { return m_startDate.isValid(); }
    bool isRepeating() const { return !m_repeatInterval.isNull() && m_repeatCount != 0; }
    // Everything but the database id.
    void clear();

    QVariant toJSON() const;
    // Clears the schedule (not its database id) first; always true.
    bool fromJSON(const QVariant &value);

    bool operator==(const JobScheduleData &other) const;
    bool operator!=(const JobScheduleData &other) const { return !(*this == other); }

private:
    Maybe<int> m_databaseID;
    TimeInterval m_repeatInterval;
    int m_repeatCount = 0;
    unsigned int m_currentRepeat = 0;
    QDate m_startDate;
};

} // namespace Ingest
