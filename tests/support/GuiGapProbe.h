#pragma once

// Watches the GUI thread while a test drives a user action against stand-ins that answer late:
// a 10 ms timer notes, between two of its ticks, how long the thread slept (off the processor
// by its own wait, not by the scheduler's turn nor its own work), and the check of blocking
// calls is on and emptied, so that warnings() names any such call made meanwhile.
//
// A GUI thread that waits on a server answering D ms late sleeps at least D ms in one gap,
// however idle or busy the machine; one that does not wait sleeps only in its event loop,
// until its next timer is due. A busy machine makes gaps long by the scheduler's turns and
// slower work, not by sleep, so the bound (half the delay the test injects) holds whatever the
// load. A busy disk is the exception: a gap in which the thread read or wrote a file's blocks
// (settings saved with their sync, code paged in) may have slept on the disk, and is told but
// not held against the bound. Where the kernel gives no per-thread scheduler figures, the whole
// gap stands in.
//
//     GuiGapProbe probe(400);          // the stand-in answers 400 ms late
//     QTest::mouseClick(button, Qt::LeftButton);
//     QTRY_VERIFY(resultArrived());
//     QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
//
// ranFreely(): the timer got its turn, the thread never slept half the delay at once, and no
// blocking call was made; withoutWaiting() is the sleep alone.

#include "util/thread/GuiThreadCheck.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

class GuiGapProbe : public QObject
{
public:
    // What a test whose stand-in never answers passes: a wait on it lasts until the client gives
    // up, and the clients' time-outs are all longer.
    static constexpr int silentServerMs = 2000;

    // injectedDelayMs: how late the stand-ins answer in this test (0: none is late, and only
    // the ticks and the blocking calls are checked).
    explicit GuiGapProbe(int injectedDelayMs = 0)
        : m_injectedDelayMs(injectedDelayMs)
    {
        m_wasEnabled = Thread::GuiThreadCheck::enabled();
        Thread::GuiThreadCheck::setEnabled(true);
        Thread::GuiThreadCheck::reset();
        // The figures of the thread that opens it, which is the GUI thread the timer ticks on.
        m_schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        m_stat = ::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC);
        m_io = ::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
        m_clock.start();
        m_last = now();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const Sample sample = now();
            m_longestGap = std::max(m_longestGap, sample.wallNs - m_last.wallNs);
            if (sample.storage == m_last.storage)
                m_longestSleep = std::max(m_longestSleep, sleptSince(m_last, sample));
            else
                m_longestDiskSleep = std::max(m_longestDiskSleep, sleptSince(m_last, sample));
            m_last = sample;
            ++m_ticks;
        });
        m_timer.start();
    }
    ~GuiGapProbe() override
    {
        Thread::GuiThreadCheck::setEnabled(m_wasEnabled);
        if (m_schedstat >= 0)
            ::close(m_schedstat);
        if (m_stat >= 0)
            ::close(m_stat);
        if (m_io >= 0)
            ::close(m_io);
    }
    GuiGapProbe(const GuiGapProbe &) = delete;
    GuiGapProbe &operator=(const GuiGapProbe &) = delete;

    // Including the time since the last tick; called on the GUI thread.
    qint64 longestGapMs() const { return std::max(m_longestGap, now().wallNs - m_last.wallNs) / 1000000; }
    // The gaps in which the thread read from disk left out.
    qint64 longestSleepMs() const
    {
        const Sample sample = now();
        const qint64 current = sample.storage == m_last.storage ? sleptSince(m_last, sample) : 0;
        return std::max(m_longestSleep, current) / 1000000;
    }
    // Half the injected delay: a wait on the stand-ins sleeps at least the whole of it.
    qint64 sleepBoundMs() const { return m_injectedDelayMs / 2; }
    bool withoutWaiting() const { return m_injectedDelayMs <= 0 || longestSleepMs() < sleepBoundMs(); }
    QStringList warnings() const { return Thread::GuiThreadCheck::warnings(); }
    int blockingCalls() const { return Thread::GuiThreadCheck::blockingCalls(); }
    // How often the timer got its turn: a test waits for some before it trusts the figures.
    int ticks() const { return m_ticks; }
    bool ranFreely() const { return ticks() > 0 && withoutWaiting() && warnings().isEmpty(); }
    QString report() const
    {
        return QStringLiteral("ticks %1, longest sleep %2 ms (bound %3 ms, half the stand-ins' %4 ms%5), longest gap "
                              "%6 ms, longest sleep with the disk busy %7 ms\n%8")
            .arg(ticks())
            .arg(longestSleepMs())
            .arg(sleepBoundMs())
            .arg(m_injectedDelayMs)
            .arg(m_schedstat >= 0 ? QString() : QStringLiteral("; no scheduler figures, the gap counts"))
            .arg(longestGapMs())
            .arg(m_longestDiskSleep / 1000000)
            .arg(warnings().join(QLatin1Char('\n')));
    }

private:
    struct Sample
    {
        qint64 wallNs = 0;
        qint64 runNs = 0; // on the processor
        qint64 queuedNs = 0; // runnable, waiting for the scheduler's turn
        // What the thread read from and wrote to the disk so far: pages faulted in, and the
        // bytes of its file reads and writes that reached the storage.
        long long storage = 0;
    };

    Sample now() const
    {
        Sample sample;
        sample.wallNs = m_clock.nsecsElapsed();
        char text[128];
        const ssize_t read = m_schedstat >= 0 ? ::pread(m_schedstat, text, sizeof text - 1, 0) : -1;
        if (read > 0) {
            text[read] = '\0';
            long long run = 0;
            long long queued = 0;
            if (std::sscanf(text, "%lld %lld", &run, &queued) == 2) {
                sample.runNs = run;
                sample.queuedNs = queued;
            }
        }
        // The thread's stat: the major faults are the tenth field after the name's ")".
        char stat[1024];
        const ssize_t statRead = m_stat >= 0 ? ::pread(m_stat, stat, sizeof stat - 1, 0) : -1;
        if (statRead > 0) {
            stat[statRead] = '\0';
            const char *rest = std::strrchr(stat, ')');
            long long faults = 0;
            if (rest && std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %lld", &faults) == 1)
                sample.storage += faults;
        }
        char io[512];
        const ssize_t ioRead = m_io >= 0 ? ::pread(m_io, io, sizeof io - 1, 0) : -1;
        if (ioRead > 0) {
            io[ioRead] = '\0';
            for (const char *field : {"read_bytes: ", "write_bytes: "}) {
                const char *at = std::strstr(io, field);
                long long bytes = 0;
                if (at && std::sscanf(at + std::strlen(field), "%lld", &bytes) == 1)
                    sample.storage += bytes;
            }
        }
        return sample;
    }

    // The time between the samples that the thread spent neither running nor queued to run.
    qint64 sleptSince(const Sample &from, const Sample &to) const
    {
        const qint64 wall = to.wallNs - from.wallNs;
        if (m_schedstat < 0)
            return wall;
        return std::max<qint64>(0, wall - (to.runNs - from.runNs) - (to.queuedNs - from.queuedNs));
    }

    const int m_injectedDelayMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    int m_schedstat = -1;
    int m_stat = -1;
    int m_io = -1;
    Sample m_last;
    qint64 m_longestGap = 0;
    qint64 m_longestSleep = 0;
    qint64 m_longestDiskSleep = 0;
    int m_ticks = 0;
    bool m_wasEnabled = false;
};
