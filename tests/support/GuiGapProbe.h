#pragma once

// How long the GUI thread went without turning its event loop: a 10 ms timer notes the longest
// time between two of its ticks. Made on the GUI thread just before the user action it measures;
// the last stretch counts once longestGapMs() is asked.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class GuiGapProbe : public QObject
{
public:
    GuiGapProbe()
    {
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }

    qint64 longestGapMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
