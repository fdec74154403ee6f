#include "util/cron/Scheduler.h"

#include "util/core/CheckedConnect.h"
#include "util/cron/Job.h"

#include <QThreadPool>

namespace Cron {

namespace {

const int tickInterval = 60000;

} // namespace

Scheduler *Scheduler::getInstance()
{
    static QMutex instanceLock;
    static Scheduler *instance = nullptr;
    QMutexLocker locker(&instanceLock);
    if (!instance)
        instance = new Scheduler(nullptr);
    return instance;
}

Scheduler::Scheduler(QObject *parent)
    : Scheduler([] { return QDateTime::currentDateTime(); }, true, parent)
{
}

Scheduler::Scheduler(Clock clock, bool armTimer, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{
    const QDateTime now = m_clock();
    m_firstPassDelay = now.msecsTo(nextWholeMinute(now));
    if (armTimer)
        QTimer::singleShot(int(m_firstPassDelay), Qt::PreciseTimer, this, SLOT(startTicker()));
}

Scheduler::~Scheduler()
{
    // A pass that is still dispatching (or waiting for a pool thread) finishes first.
    QMutexLocker locker(&m_lock);
    while (m_pendingPasses > 0)
        m_passesDone.wait(&m_lock);
}

QDateTime Scheduler::nextWholeMinute(const QDateTime &now)
{
    const QTime time = now.time();
    QDateTime minute = now;
    minute.setTime(QTime(time.hour(), time.minute()));
    return minute.addSecs(60);
}

void Scheduler::addCron(Job *job)
{
    QMutexLocker locker(&m_lock);
    if (!m_jobs.contains(job))
        m_jobs.append(job);
}

void Scheduler::removeCron(Job *job)
{
    QMutexLocker locker(&m_lock);
    m_jobs.removeAll(job);
}

QVector<Job *> Scheduler::jobs() const
{
    QMutexLocker locker(&m_lock);
    return m_jobs;
}

void Scheduler::tick()
{
    onTick();
}

void Scheduler::startTicker()
{
    checked_connect(&m_ticker, SIGNAL(timeout()), this, SLOT(onTick()));
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(tickInterval);
    m_ticker.start();
    // The first pass, on the whole minute.
    startPass();
}

void Scheduler::onTick()
{
    startPass();
}

void Scheduler::startPass()
{
    {
        QMutexLocker locker(&m_lock);
        ++m_pendingPasses;
    }
    QThreadPool::globalInstance()->start([this] { onTickConcurrentHook(); });
}

void Scheduler::onTickConcurrentHook()
{
    const QDateTime now = m_clock();
    QMutexLocker locker(&m_lock);
    const QVector<Job *> jobs = m_jobs;
    for (Job *job : jobs) {
        if (job->matched(now))
            QThreadPool::globalInstance()->start([job] { job->exec(); });
    }
    --m_pendingPasses;
    m_passesDone.wakeAll();
}

} // namespace Cron
