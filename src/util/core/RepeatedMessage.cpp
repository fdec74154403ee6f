#include "util/core/RepeatedMessage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>

#include <algorithm>

namespace {

struct Globals
{
    std::mutex mutex;
    RepeatedMessage::Clock testClock;
    // Never freed: callers keep references for the life of the process.
    QHash<QString, RepeatedMessage *> shared;
};

Globals &globals()
{
    static Globals *instance = new Globals;
    return *instance;
}

qint64 processClock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

RepeatedMessage::RepeatedMessage(Clock clock)
    : m_clock(std::move(clock))
{
}

qint64 RepeatedMessage::now() const
{
    if (m_clock)
        return m_clock();
    Clock test;
    {
        Globals &g = globals();
        std::lock_guard<std::mutex> lock(g.mutex);
        test = g.testClock;
    }
    return test ? test() : processClock();
}

int RepeatedMessage::occurred()
{
    const qint64 time = now();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_written && time - m_lastWritten < m_backOff) {
        ++m_held;
        return 0;
    }
    const int count = m_held + 1;
    // Held-back ones mean it keeps coming: wait longer. None means it had stopped.
    m_backOff = m_written && m_held > 0 ? std::min(2 * m_backOff, longestBackOffMs) : firstBackOffMs;
    m_written = true;
    m_lastWritten = time;
    m_held = 0;
    return count;
}

int RepeatedMessage::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int held = m_held;
    m_written = false;
    m_backOff = firstBackOffMs;
    m_held = 0;
    return held;
}

bool RepeatedMessage::ongoing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

RepeatedMessage &RepeatedMessage::shared(const QString &key)
{
    Globals &g = globals();
    std::lock_guard<std::mutex> lock(g.mutex);
    RepeatedMessage *&record = g.shared[key];
    if (!record)
        record = new RepeatedMessage;
    return *record;
}

void RepeatedMessage::setClockForTesting(Clock clock)
{
    Globals &g = globals();
    std::lock_guard<std::mutex> lock(g.mutex);
    g.testClock = std::move(clock);
}

void RepeatedMessage::resetSharedForTesting()
{
    QList<RepeatedMessage *> records;
    {
        Globals &g = globals();
        std::lock_guard<std::mutex> lock(g.mutex);
        records = g.shared.values();
    }
    for (RepeatedMessage *record : records)
        record->reset();
}

QDebug operator<<(QDebug debug, RepeatCount repeat)
{
    if (repeat.count > 1) {
        // Restoring the spaced form adds the space behind it.
        QDebugStateSaver saver(debug);
        debug.nospace() << "(" << repeat.count << " times since last logged)";
    }
    return debug;
}
