#include "playback/players/PlayerClock.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

PlayerClock::~PlayerClock() = default;

SteadyPlayerClock::SteadyPlayerClock()
{
    m_timer.start();
}

SteadyPlayerClock::~SteadyPlayerClock() = default;

void SteadyPlayerClock::restart()
{
    m_timer.restart();
}

qint64 SteadyPlayerClock::elapsed() const
{
    return m_timer.elapsed();
}

void SteadyPlayerClock::sleep(int ms)
{
    if (ms <= 0)
        return;
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QMutexLocker lock(&m_lock);
    m_sleeping = true;
    while (!m_awake && !m_interrupted && !deadline.hasExpired())
        m_woken.wait(&m_lock, deadline);
    m_sleeping = false;
    m_interrupted = false;
}

void SteadyPlayerClock::wake()
{
    QMutexLocker lock(&m_lock);
    m_awake = true;
    m_woken.wakeAll();
}

void SteadyPlayerClock::interrupt()
{
    QMutexLocker lock(&m_lock);
    // Only a sleep under way: a later one keeps its length, so no picture comes early.
    if (!m_sleeping)
        return;
    m_interrupted = true;
    m_woken.wakeAll();
}
