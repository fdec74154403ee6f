#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// Keeps the checks of a polling provider apart and lets its destructor wait for them: a
// check runs only when no other one does, and every check that was queued or started is
// counted until it has ended.
class CheckGate
{
public:
    CheckGate() = default;
    CheckGate(const CheckGate &) = delete;
    CheckGate &operator=(const CheckGate &) = delete;

    // Around a check that was queued or started (whether or not it then runs).
    void enter();
    void leave();
    // Until no check is queued or running.
    void waitForIdle();

    // Tested and set in one step; false when a check is already running.
    bool tryBegin();
    void end();
    bool isBusy() const { return m_busy.load(); }

private:
    std::atomic<bool> m_busy {false};
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_pending = 0;
};
