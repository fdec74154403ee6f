#pragma once

// How long the GUI thread went without serving its event loop: a 10 ms timer on the calling
// thread keeps the longest gap between its ticks. A test starts it before the user's action,
// lets the loop run while it waits for the result (QTRY_*), and reads longestGap() after stop().

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class GuiGapProbe : public QObject
{
public:
    explicit GuiGapProbe(QObject *parent = nullptr)
        : QObject(parent)
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // The time since the last tick counts too: an action that blocked until now shows.
    void stop()
    {
        tick();
        m_timer.stop();
    }
    qint64 longestGap() const { return m_longest; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
