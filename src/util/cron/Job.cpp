#include "util/cron/Job.h"
#include "LibraryLogging.h"

#include "util/cron/Scheduler.h"

#include <QDateTime>
#include <QDebug>

namespace Cron {

namespace {

bool fieldMatches(const QList<int> &values, int value)
{
    return values.isEmpty() || values.contains(value);
}

} // namespace

Job::Job(const QString &schedule)
    : m_config(schedule)
{
}

Job::Job(const Config &config)
    : m_config(config)
{
}

Job::~Job()
{
    Scheduler::getInstance()->removeCron(this);
}

void Job::enable()
{
    // An invalid schedule has empty lists, which would otherwise mean every minute.
    if (!m_config.isValid()) {
        qCWarning(lcLibrary) << "Cron::Job::enable: invalid schedule, the job is not scheduled:" << m_config.toString();
        return;
    }
    Scheduler::getInstance()->addCron(this);
}

void Job::disable()
{
    Scheduler::getInstance()->removeCron(this);
}

bool Job::matched(const QDateTime &when) const
{
    if (!m_config.isValid())
        return false;
    const QDate date = when.date();
    const QTime time = when.time();
    // Sunday is 7 to QDate and 0 here. Day of month and day of week must both match when both are given.
    return fieldMatches(m_config.months(), date.month()) && fieldMatches(m_config.days(), date.day())
        && fieldMatches(m_config.weekdays(), date.dayOfWeek() % 7) && fieldMatches(m_config.hours(), time.hour())
        && fieldMatches(m_config.minutes(), time.minute());
}

} // namespace Cron
