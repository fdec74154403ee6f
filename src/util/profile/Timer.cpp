/*
 * Writes a debug line when timing starts, one for each interval on request, and one at the end.
 * enable() sets the starting point for the other methods, which do nothing or return -1 while
 * timing is off. log() runs at destruction at the latest, and m_logged keeps it from writing
 * twice.
 */
#include "util/profile/Timer.h"
#include "LibraryLogging.h"

#include <QDebug>

namespace {

// Timer lines go out as they are, line breaks included.
void writeLine(const QString &line)
{
    qCDebug(lcLibrary, "%s", line.toLocal8Bit().constData());
}

} // namespace

Timer::Timer(const QString &description, bool enabled)
    : m_description(description)
{
    // A derived override is not reached during construction, so a subclass with state of its own
    // must call its enable() itself, as ProfileBlock does.
    Timer::enable(enabled);
}

Timer::Timer(const QString &description, int threshold, bool enabled)
    : m_description(description)
    , m_threshold(threshold)
{
    Timer::enable(enabled);
}

Timer::~Timer()
{
    log();
}

void Timer::enable(bool on)
{
    m_lastMark = 0;
    m_enabled = on;
    if (!on) {
        m_elapsedTimer.invalidate();
        return;
    }
    if (!m_description.isEmpty())
        writeLine(QStringLiteral("\n >> TIMER: %1\n").arg(m_description));
    // Started after the line above is written, so that the cost of logging is not measured.
    m_elapsedTimer.start();
}

void Timer::log()
{
    if (!m_enabled)
        return;
    if (m_logged || m_description.isEmpty()) {
        m_logged = true;
        return;
    }
    // One reading serves both figures, so they agree.
    const qint64 ns = m_elapsedTimer.nsecsElapsed();
    const int ms = static_cast<int>(ns / 1000000);
    if (m_threshold == -1) {
        writeLine(QStringLiteral("\n << TIMER: %1 took %2 ms or %3 ns\n")
                      .arg(m_description, QString::number(ms), QString::number(ns)));
    } else if (m_threshold < ms) {
        // Compared in whole milliseconds: with a threshold of 5, 5999999 ns counts as 5 and writes
        // nothing.
        writeLine(QStringLiteral("TIMER: %1 took %2 ms or %3 ns\n")
                      .arg(m_description, QString::number(ms), QString::number(ns)));
    }
    m_logged = true;
}

int Timer::elapsed() const
{
    if (!m_enabled)
        return -1;
    return static_cast<int>(m_elapsedTimer.elapsed());
}

int Timer::delta()
{
    if (!m_enabled)
        return -1;
    const int now = elapsed();
    // Subtracting rounded totals keeps rounding errors from adding up: marks at 1.9 and 3.8 ms
    // give 1 and 2, together the 3 that elapsed() reports.
    const int result = now - m_lastMark;
    m_lastMark = now;
    return result;
}

void Timer::interval()
{
    if (!m_enabled)
        return;
    // Leaves m_lastMark alone, so these lines do not disturb delta().
    const qint64 ns = m_elapsedTimer.nsecsElapsed();
    writeLine(QStringLiteral("INTERVAL: %1 - %2 ms or %3 ns\n")
                  .arg(m_description, QString::number(ns / 1000000), QString::number(ns)));
}

void Timer::interval(QString name)
{
    if (!m_enabled)
        return;
    const qint64 ns = m_elapsedTimer.nsecsElapsed();
    writeLine(QStringLiteral("INTERVAL: %1 (%2) - %3 ms or %4 ns\n")
                  .arg(m_description, name, QString::number(ns / 1000000), QString::number(ns)));
}
