#pragma once

#include <QTimer>
#include <QtGlobal>

namespace Util {

// The pause before what failed is tried again: each start waits twice as long as the last, from
// the first pause up to the longest, so that a server away long is asked less often; reset()
// stops it and the next start waits the first pause again. Connect to timer()'s timeout.
class GrowingPause
{
public:
    GrowingPause(int firstMs, int longestMs)
    {
        m_timer.setSingleShot(true);
        setPauses(firstMs, longestMs);
    }

    QTimer *timer() { return &m_timer; }
    bool isWaiting() const { return m_timer.isActive(); }
    // The pause under way (milliseconds), 0 when none is.
    int waitingMs() const { return m_timer.isActive() ? m_timer.interval() : 0; }

    // A pause under way waits the new first pause from now.
    void setPauses(int firstMs, int longestMs)
    {
        m_first = qMax(0, firstMs);
        m_longest = qMax(m_first, longestMs);
        m_next = m_first;
        if (m_timer.isActive())
            start();
    }

    // Starts the pause, again when one is under way.
    void start()
    {
        m_timer.start(m_next);
        m_next = qMin(m_longest, qMax(1, m_next) * 2);
    }

    // Starts the pause unless one is under way.
    void startUnlessWaiting()
    {
        if (!m_timer.isActive())
            start();
    }

    void reset()
    {
        m_timer.stop();
        m_next = m_first;
    }

private:
    QTimer m_timer;
    int m_first = 0;
    int m_longest = 0;
    int m_next = 0;
};

} // namespace Util
