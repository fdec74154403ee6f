#include "util/http/Completion.h"

#include <chrono>

namespace Http {

void Completion::release()
{
    // Notify under the lock: a waiter that sees the count may destroy this object as soon
    // as it returns, so the releasing side must be done with it before the lock is free.
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    m_condition.notify_all();
}

bool Completion::tryAcquire(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return m_count > 0; };
    if (timeoutMs < 0)
        m_condition.wait(lock, ready);
    else if (!m_condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    --m_count;
    return true;
}

int Completion::available() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

} // namespace Http
