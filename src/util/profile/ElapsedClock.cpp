/*
 * Measures elapsed time as the difference of two readings from one process-wide, atomically
 * swapped function. Install a replacement before start(), because the stored start value belongs
 * to the time source that was in force then.
 */
#include "util/profile/ElapsedClock.h"

#include <atomic>
#include <chrono>

namespace {

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<ElapsedClock::NowFunction> nowFunction {&steadyNow};

} // namespace

void ElapsedClock::setNowFunction(NowFunction now)
{
    nowFunction.store(now ? now : &steadyNow);
}

qint64 ElapsedClock::now()
{
    return nowFunction.load()();
}

void ElapsedClock::start()
{
    m_start = now();
    m_valid = true;
}

void ElapsedClock::invalidate()
{
    m_valid = false;
    m_start = 0;
}

qint64 ElapsedClock::elapsed() const
{
    // Whole milliseconds, rounded down: 1999999 ns gives 1.
    return nsecsElapsed() / 1000000;
}

qint64 ElapsedClock::nsecsElapsed() const
{
    return m_valid ? now() - m_start : 0;
}
