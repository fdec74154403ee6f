#pragma once

// Qt is not built with ThreadSanitizer, so the ordering that its thread joins, event queues and
// thread pools give cannot be seen by the tool (Qt's locks are told to it in the tests' own
// build). The program marks the places where it relies on such an ordering: what one thread did
// before handOver(token) comes before what another does after takeOver(token) on the same
// token. In other builds both are nothing.

#if defined(__SANITIZE_THREAD__)
#define ZUREDI_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZUREDI_THREAD_SANITIZER 1
#endif
#endif

#ifdef ZUREDI_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

#include <utility>

namespace Thread {

inline void handOver(const void *token)
{
#ifdef ZUREDI_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(token));
#else
    (void)token;
#endif
}

// The token of work posted to another thread through Qt (a function queued on an object's
// thread, a task of a thread pool): the tests' build hands it over as the work is posted, and
// queued work of the program takes it over first thing when it runs.
inline const void *queuedWork()
{
    static const char token = 0;
    return &token;
}

// The token of queued work that has run: handed over at its end, taken over by whoever lets go
// of the work (Qt may do so in either thread) and by whoever waits for it.
inline const void *queuedWorkDone()
{
    static const char token = 0;
    return &token;
}

inline void takeOver(const void *token)
{
#ifdef ZUREDI_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(token));
#else
    (void)token;
#endif
}

// A function to hand to another thread through one of Qt's queues (QMetaObject::invokeMethod,
// a thread pool), marked as such: Thread::queued([...] { ... }).
template<typename Function>
class Queued
{
public:
    explicit Queued(Function function)
        : m_function(std::move(function))
    {
    }
    Queued(const Queued &) = default;
    Queued(Queued &&) noexcept = default;
    ~Queued() { takeOver(queuedWorkDone()); }

    void operator()()
    {
        takeOver(queuedWork());
        m_function();
        handOver(queuedWorkDone());
    }

private:
    Function m_function;
};

template<typename Function>
Queued<Function> queued(Function function)
{
    return Queued<Function>(std::move(function));
}

} // namespace Thread
