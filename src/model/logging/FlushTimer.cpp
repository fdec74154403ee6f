/*
 * Wraps a repeating QTimer behind virtual methods and forwards its timeout signal to signal, so
 * after start() it keeps firing until stop() is called.
 */
#include "FlushTimer.h"

namespace Logging {

FlushTimer::FlushTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &FlushTimer::timeout);
}

FlushTimer::~FlushTimer() = default;

void FlushTimer::start(int milliseconds)
{
    m_timer.start(milliseconds);
}

void FlushTimer::stop()
{
    m_timer.stop();
}

bool FlushTimer::isActive() const
{
    return m_timer.isActive();
}

int FlushTimer::interval() const
{
    return m_timer.interval();
}

} // namespace Logging
