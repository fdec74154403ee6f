#pragma once

// Watches the GUI thread while a test drives a user action against stand-ins that answer late:
// a 10 ms timer notes, between two of its ticks, how long the thread slept (off the processor
// by its own wait, neither running nor queued for the scheduler's turn: see ThreadClock), and
// the check of blocking calls is on and emptied, so that warnings() names any such call made
// meanwhile.
//
// A GUI thread that waits on a server answering D ms late sleeps at least D ms in one gap,
// however idle or busy the machine; one that does not wait sleeps only in its event loop,
// until its next timer is due. A busy machine makes gaps long by the scheduler's turns and
// slower work, not by sleep, so the bound (half the delay the test injects) holds whatever the
// load. A busy disk is the exception: a gap in which the thread read or wrote a file's blocks
// (settings saved with their sync, code paged in) may have slept on the disk, and is told but
// not held against the bound.
//
//     GuiGapProbe probe(400);          // the stand-in answers 400 ms late
//     QTest::mouseClick(button, Qt::LeftButton);
//     QTRY_VERIFY(resultArrived());
//     QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
//
// ranFreely(): the timer got its turn (waited for), the thread never slept half the delay at once, and no
// blocking call was made; withoutWaiting() is the sleep alone.

#include "ThreadClock.h"

#include "util/thread/GuiThreadCheck.h"

#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <algorithm>

class GuiGapProbe : public QObject
{
public:
    // injectedDelayMs: how late the stand-ins answer in this test, or for one that does not
    // answer, the client's time-out (0: none is late, and only the ticks and the blocking calls
    // are checked).
    explicit GuiGapProbe(int injectedDelayMs = 0)
        : m_injectedDelayMs(injectedDelayMs)
    {
        m_wasEnabled = Thread::GuiThreadCheck::enabled();
        Thread::GuiThreadCheck::setEnabled(true);
        Thread::GuiThreadCheck::reset();
        m_last = m_clock.read();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const ThreadClock::Reading reading = m_clock.read();
            m_longestGap = std::max(m_longestGap, reading.wallNs - m_last.wallNs);
            qint64 &longest = ThreadClock::usedDisk(m_last, reading) ? m_longestDiskSleep : m_longestSleep;
            longest = std::max(longest, m_clock.sleptNs(m_last, reading));
            m_last = reading;
            ++m_ticks;
        });
        m_timer.start();
    }
    ~GuiGapProbe() override { Thread::GuiThreadCheck::setEnabled(m_wasEnabled); }

    // Including the time since the last tick; called on the GUI thread.
    qint64 longestGapMs() const { return std::max(m_longestGap, m_clock.read().wallNs - m_last.wallNs) / 1000000; }
    // The gaps in which the thread used the disk left out.
    qint64 longestSleepMs() const
    {
        const ThreadClock::Reading reading = m_clock.read();
        const qint64 current = ThreadClock::usedDisk(m_last, reading) ? 0 : m_clock.sleptNs(m_last, reading);
        return std::max(m_longestSleep, current) / 1000000;
    }
    // Half the injected delay: a wait on the stand-ins sleeps at least the whole of it.
    qint64 sleepBoundMs() const { return m_injectedDelayMs / 2; }
    bool withoutWaiting() const { return m_injectedDelayMs <= 0 || longestSleepMs() < sleepBoundMs(); }
    QStringList warnings() const { return Thread::GuiThreadCheck::warnings(); }
    int blockingCalls() const { return Thread::GuiThreadCheck::blockingCalls(); }
    // How often the timer got its turn: a test waits for some before it trusts the figures.
    int ticks() const { return m_ticks; }
    // Waits first (generously) for the timer's turn: a result that came before the first tick,
    // on a busy machine, tells nothing yet, while a wait on the stand-ins before that tick is
    // still counted in its gap.
    bool ranFreely()
    {
        return QTest::qWaitFor([this] { return m_ticks > 0; }, 60000) && withoutWaiting() && warnings().isEmpty();
    }
    QString report() const
    {
        return QStringLiteral("ticks %1, longest sleep %2 ms (bound %3 ms, half the stand-ins' %4 ms%5), longest gap "
                              "%6 ms, longest sleep with the disk busy %7 ms\n%8")
            .arg(ticks())
            .arg(longestSleepMs())
            .arg(sleepBoundMs())
            .arg(m_injectedDelayMs)
            .arg(m_clock.hasSchedulerFigures() ? QString() : QStringLiteral("; no scheduler figures, the gap counts"))
            .arg(longestGapMs())
            .arg(m_longestDiskSleep / 1000000)
            .arg(warnings().join(QLatin1Char('\n')));
    }

private:
    const int m_injectedDelayMs;
    // The figures of the thread that makes the probe, the GUI thread its timer ticks on.
    ThreadClock m_clock;
    QTimer m_timer;
    ThreadClock::Reading m_last;
    qint64 m_longestGap = 0;
    qint64 m_longestSleep = 0;
    qint64 m_longestDiskSleep = 0;
    int m_ticks = 0;
    bool m_wasEnabled = false;
};
