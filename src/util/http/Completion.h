#pragma once

#include <condition_variable>
#include <mutex>

namespace Http {

// A counting semaphore with a timed acquire. Built on the standard primitives so that
// thread checkers see the hand-over between the network thread and the caller.
class Completion
{
public:
    void release();
    // Takes one count, waiting at most timeoutMs for it (a negative time-out waits without limit).
    bool tryAcquire(int timeoutMs);
    int available() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_count = 0;
};

} // namespace Http
