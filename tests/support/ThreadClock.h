#pragma once

// The calling thread's own time, from the kernel's figures for that thread: how long it ran on
// the processor, how long it was queued for the scheduler's turn, and how much it read from or
// wrote to the disk. What the wall clock counts beyond the first two between two readings is
// time the thread slept by its own wait (on a lock, a condition, a socket, the disk). Where the
// kernel gives no scheduler figures, all of the wall-clock time counts as slept.

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

class ThreadClock
{
public:
    struct Reading
    {
        qint64 wallNs = 0;
        qint64 runNs = 0;
        qint64 queuedNs = 0;
        // Pages faulted in from disk, and the bytes of file reads and writes that reached it.
        long long storage = 0;
    };

    // The figures of the thread that makes it; read() is to be called on that thread.
    ThreadClock()
        : m_schedstat(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
        , m_stat(::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC))
        , m_io(::open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC))
    {
        m_clock.start();
    }
    ~ThreadClock()
    {
        for (int fd : {m_schedstat, m_stat, m_io}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    ThreadClock(const ThreadClock &) = delete;
    ThreadClock &operator=(const ThreadClock &) = delete;

    bool hasSchedulerFigures() const { return m_schedstat >= 0; }

    Reading read() const
    {
        Reading reading;
        reading.wallNs = m_clock.nsecsElapsed();
        char text[1024];
        if (readAll(m_schedstat, text, sizeof text)) {
            long long run = 0;
            long long queued = 0;
            if (std::sscanf(text, "%lld %lld", &run, &queued) == 2) {
                reading.runNs = run;
                reading.queuedNs = queued;
            }
        }
        // The major faults are the tenth field after the ")" that ends the thread's name.
        if (readAll(m_stat, text, sizeof text)) {
            const char *rest = std::strrchr(text, ')');
            long long faults = 0;
            if (rest && std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %lld", &faults) == 1)
                reading.storage += faults;
        }
        if (readAll(m_io, text, sizeof text)) {
            for (const char *field : {"read_bytes: ", "write_bytes: "}) {
                const char *at = std::strstr(text, field);
                long long bytes = 0;
                if (at && std::sscanf(at + std::strlen(field), "%lld", &bytes) == 1)
                    reading.storage += bytes;
            }
        }
        return reading;
    }

    // The time between the readings that the thread spent neither running nor queued to run.
    qint64 sleptNs(const Reading &from, const Reading &to) const
    {
        const qint64 wall = to.wallNs - from.wallNs;
        if (!hasSchedulerFigures())
            return wall;
        return std::max<qint64>(0, wall - (to.runNs - from.runNs) - (to.queuedNs - from.queuedNs));
    }
    // Whether the thread read from or wrote to the disk between the readings.
    static bool usedDisk(const Reading &from, const Reading &to) { return from.storage != to.storage; }

private:
    static bool readAll(int fd, char *text, size_t size)
    {
        const ssize_t got = fd >= 0 ? ::pread(fd, text, size - 1, 0) : -1;
        if (got <= 0)
            return false;
        text[got] = '\0';
        return true;
    }

    QElapsedTimer m_clock;
    int m_schedstat;
    int m_stat;
    int m_io;
};
