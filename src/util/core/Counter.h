#pragma once

#include <atomic>

// A base that gives a class a label and a process-wide count of its live instances, for
// diagnostics: Counter<Connection> counts the live Connection objects.
template<typename T>
class Counter
{
public:
    explicit Counter(const char *label)
        : m_label(label)
    {
        ++s_count;
    }
    Counter(const Counter &other)
        : m_label(other.m_label)
    {
        ++s_count;
    }
    Counter &operator=(const Counter &) = default;
    ~Counter() { --s_count; }

    const char *counterLabel() const { return m_label; }
    static int liveCount() { return s_count.load(); }

    static inline std::atomic<int> s_count {0};

private:
    const char *m_label;
};
