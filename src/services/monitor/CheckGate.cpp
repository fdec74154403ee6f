/*
 * Counts pending checks under a mutex while a separate atomic flag admits one at a time;
 * waitForIdle sleeps on the count, so each enter needs its leave.
 */
#include "services/monitor/CheckGate.h"

void CheckGate::enter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_pending;
}

void CheckGate::leave()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_pending == 0)
        m_idle.notify_all();
}

void CheckGate::waitForIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_pending == 0; });
}

bool CheckGate::tryBegin()
{
    bool expected = false;
    return m_busy.compare_exchange_strong(expected, true);
}

void CheckGate::end()
{
    m_busy.store(false);
}
