#pragma once

// Measures how long the GUI thread's event loop goes without turning: a timer ticks every 10 ms
// on the thread that makes the probe and records the longest gap between two ticks. A blocking
// call on that thread shows as a gap as long as the call.

#include <QElapsedTimer>
#include <QTimer>

class GuiThreadGapProbe
{
public:
    static constexpr int tickMs = 10;

    GuiThreadGapProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
            ++m_ticks;
        });
        restart();
    }

    // Forgets what was measured and starts again.
    void restart()
    {
        m_timer.stop();
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_ticks = 0;
        m_timer.start();
    }
    // The longest gap so far, the time since the last tick included.
    qint64 longestGapMs() const { return qMax(m_longest, m_clock.elapsed() - m_last); }
    int ticks() const { return m_ticks; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
};
