#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QVector>
#include <QWaitCondition>

#include <functional>

namespace Cron {

class Job;

// The process-wide scheduler: on every whole minute it checks the listed jobs against the time and
// starts each due job on Qt's global thread pool. It does not own the jobs.
class Scheduler : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // Created on first use, in the calling thread (which must run an event loop), and never destroyed.
    static Scheduler *getInstance();

    // A scheduler of its own that reads the time from clock, for tests. With armTimer false nothing
    // fires by itself and the owner drives the passes through tick().
    explicit Scheduler(Clock clock, bool armTimer = true, QObject *parent = nullptr);
    ~Scheduler() override;

    void addCron(Job *job);
    void removeCron(Job *job);
    QVector<Job *> jobs() const;

    // The start of the minute after now.
    static QDateTime nextWholeMinute(const QDateTime &now);
    // Milliseconds from construction to the first pass, as armed then.
    qint64 firstPassDelay() const { return m_firstPassDelay; }

    // One pass now, on the global thread pool, as the ticker starts each minute.
    void tick();

private slots:
    void onTick();
    void startTicker();

private:
    explicit Scheduler(QObject *parent);
    void startPass();
    void onTickConcurrentHook();

    mutable QMutex m_lock;
    QVector<Job *> m_jobs;
    QTimer m_ticker;
    Clock m_clock;
    qint64 m_firstPassDelay = 0;
    // Passes handed to the pool and not yet finished; the destructor waits for them.
    int m_pendingPasses = 0;
    QWaitCondition m_passesDone;
};

} // namespace Cron
