#pragma once

// Watches the GUI thread while a test drives a user action: a 10 ms timer records the longest
// gap between its ticks (a blocking call on the GUI thread shows as a long one), and the check
// of blocking calls is on and emptied, so that warnings() names any such call made meanwhile.
//
//     GuiGapProbe probe;
//     QTest::mouseClick(button, Qt::LeftButton);
//     QTRY_VERIFY(resultArrived());
//     QVERIFY2(probe.longestGapMs() < GuiGapProbe::limitMs, ...);
//     QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
//
// or, with the ticks checked too, QVERIFY2(probe.ranFreely(), qPrintable(probe.report())).

#include "util/thread/GuiThreadCheck.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <algorithm>

class GuiGapProbe : public QObject
{
public:
    // Longer than a loaded machine's scheduling under the sanitizers makes it, shorter than the
    // stand-ins' reply delays in these tests (400 ms and more): a call that waits on the server
    // shows above it. The blocking-call check names such a call whatever its length.
    static constexpr int limitMs = 250;

    GuiGapProbe()
    {
        m_wasEnabled = Thread::GuiThreadCheck::enabled();
        Thread::GuiThreadCheck::setEnabled(true);
        Thread::GuiThreadCheck::reset();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }
    ~GuiGapProbe() override { Thread::GuiThreadCheck::setEnabled(m_wasEnabled); }

    // Including the time since the last tick.
    qint64 longestGapMs() const { return std::max(m_longest, m_clock.elapsed()); }
    QStringList warnings() const { return Thread::GuiThreadCheck::warnings(); }
    int blockingCalls() const { return Thread::GuiThreadCheck::blockingCalls(); }
    // How often the timer got its turn: a test waits for some before it trusts the gap.
    int ticks() const { return m_ticks; }
    // The three checks at once, for a test that waited for a held answer: the timer got its
    // turn, no gap reached the limit and no blocking call was made; report() says which failed.
    bool ranFreely() const { return ticks() > 0 && longestGapMs() < limitMs && warnings().isEmpty(); }
    QString report() const
    {
        return QStringLiteral("ticks %1, longest gap %2 ms (limit %3)\n%4")
            .arg(ticks())
            .arg(longestGapMs())
            .arg(limitMs)
            .arg(warnings().join(QLatin1Char('\n')));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    int m_ticks = 0;
    bool m_wasEnabled = false;
};
