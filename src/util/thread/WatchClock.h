#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace Thread {

// The clock of a watch that tells when work under way has lasted too long: the steady clock, or
// one a test gives and moves on by hand. Nothing tells a watch of such a move, so while a test's
// clock is in use a wait reads it again every PollMs.
class WatchClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Now = std::function<TimePoint()>;

    WatchClock() = default;
    explicit WatchClock(Now now)
        : m_now(std::move(now))
    {
    }

    TimePoint now() const { return m_now ? m_now() : std::chrono::steady_clock::now(); }

    // Waits on the condition, with its lock held, until done() holds or the clock reaches when;
    // false when the time came first.
    template<typename Done>
    bool waitUntil(
        std::condition_variable &changed, std::unique_lock<std::mutex> &lock, TimePoint when, Done done) const
    {
        while (!done()) {
            const TimePoint at = now();
            if (at >= when)
                return false;
            std::chrono::steady_clock::duration left = when - at;
            if (m_now)
                left = std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(PollMs));
            changed.wait_for(lock, left);
        }
        return true;
    }

    static constexpr int PollMs = 10;

private:
    Now m_now;
};

} // namespace Thread
