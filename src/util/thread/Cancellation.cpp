/*
 * Keeps two lists under one mutex: how to end the blocking calls under way, and what is being
 * asked. Scope points a thread-local at a cancellation, where current() and Asking find it, while
 * cancel() reaches the registered calls from another thread. Both lists draw their ids from one
 * counter that starts at 1, so 0 can mean that nothing was registered.
 */
#include "util/thread/Cancellation.h"

#include <algorithm>

namespace Thread {

namespace {

thread_local Cancellation *currentCancellation = nullptr;

} // namespace

void Cancellation::cancel()
{
    // The mutex is not recursive: an end function that called enter(), leave() or cancelled() on
    // this object would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    // Under the lock: what a call ends stays alive until the call has left.
    for (const auto &call : m_calls)
        call.second();
}

bool Cancellation::cancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

unsigned long long Cancellation::enter(std::function<void()> end)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested under the lock that cancel() holds, so a call is either listed before cancel() walks
    // the list or refused here.
    if (m_cancelled)
        return 0;
    const unsigned long long call = m_next++;
    m_calls.emplace_back(call, std::move(end));
    return call;
}

void Cancellation::leave(unsigned long long call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.erase(
        std::remove_if(m_calls.begin(), m_calls.end(), [call](const auto &entry) { return entry.first == call; }),
        m_calls.end());
}

Cancellation *Cancellation::current()
{
    return currentCancellation;
}

Cancellation::Asking::Asking(const QString &what)
{
    Cancellation *cancellation = currentCancellation;
    if (!cancellation || what.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(cancellation->m_mutex);
    m_cancellation = cancellation;
    m_id = cancellation->m_next++;
    cancellation->m_asking.emplace_back(m_id, what);
}

Cancellation::Asking::~Asking()
{
    if (!m_cancellation)
        return;
    std::lock_guard<std::mutex> lock(m_cancellation->m_mutex);
    auto &asking = m_cancellation->m_asking;
    asking.erase(
        std::remove_if(asking.begin(), asking.end(), [this](const auto &entry) { return entry.first == m_id; }),
        asking.end());
}

QStringList Cancellation::asking() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList what;
    for (const auto &entry : m_asking) {
        // Nested or parallel askings may repeat a text: A, B, A gives A, B.
        if (!what.contains(entry.second))
            what << entry.second;
    }
    return what;
}

Cancellation::Scope::Scope(std::shared_ptr<Cancellation> cancellation)
    : m_cancellation(std::move(cancellation))
    , m_outer(currentCancellation)
{
    // A null cancellation hides the outer one until the scope ends.
    currentCancellation = m_cancellation.get();
}

Cancellation::Scope::~Scope()
{
    currentCancellation = m_outer;
}

} // namespace Thread
