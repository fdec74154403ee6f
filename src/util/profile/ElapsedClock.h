#pragma once

#include <QtGlobal>

// A stopwatch like QElapsedTimer whose time source can be replaced, so that timing output can
// be checked without waiting. Invalid until started.
class ElapsedClock
{
public:
    // Monotonic nanoseconds. Tests install their own; null restores the steady clock.
    using NowFunction = qint64 (*)();
    static void setNowFunction(NowFunction now);
    static qint64 now();

    void start();
    void invalidate();
    bool isValid() const { return m_valid; }
    // Since start(); 0 while invalid.
    qint64 elapsed() const;
    qint64 nsecsElapsed() const;

private:
    qint64 m_start = 0;
    bool m_valid = false;
};
