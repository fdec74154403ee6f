/*
 * Measures time with a monotonic timer and sleeps on a condition variable that wake() ends for
 * good and interrupt() until cleared.
 */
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
    // Both flags are set under the lock, so a wake() just before the wait is not lost; the loop
    // resumes waiting after a spurious wake-up.
    while (!m_awake && !m_interrupted && !deadline.hasExpired())
        m_woken.wait(&m_lock, deadline);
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
    m_interrupted = true;
    m_woken.wakeAll();
}

void SteadyPlayerClock::clearInterrupt()
{
    QMutexLocker lock(&m_lock);
    m_interrupted = false;
}
