#pragma once

#include "util/profile/ElapsedClock.h"

#include <QString>

// Times a stretch of work: made at its top, it writes a debug line when timing starts and one
// with the time taken when destroyed. With a threshold (ms) the end line is written only when
// the time went over it. Used by the thread that made it.
class Timer
{
public:
    Timer(const QString &description, bool enabled);
    Timer(const QString &description, int threshold, bool enabled);
    virtual ~Timer();

    // Intermediate lines with the total time so far; the threshold does not apply.
    virtual void interval();
    virtual void interval(QString name);
    // On restarts timing from zero; off stops it and silences every report.
    virtual void enable(bool on);

    // Writes the end line, once per run.
    void log();
    // Milliseconds since the start; -1 when disabled.
    int elapsed() const;
    // Milliseconds since the previous delta() (or the start); -1 when disabled.
    int delta();
    const QString &description() const { return m_description; }

protected:
    ElapsedClock m_elapsedTimer;
    QString m_description;
    int m_threshold = -1; // ms; -1: none
    int m_lastMark = 0;
    bool m_logged = false;
    bool m_enabled = false;

private:
    Q_DISABLE_COPY(Timer)
};
