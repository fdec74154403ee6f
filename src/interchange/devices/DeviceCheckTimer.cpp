/*
 * Implements the check timer with a QTimer child whose timeout is passed on as the base class's
 * signal.
 */
#include "interchange/devices/DeviceCheckTimer.h"

#include "interchange/devices/VolumeSource.h"

#include <QTimer>

DeviceCheckTimer::~DeviceCheckTimer() = default;

VolumeSource::~VolumeSource() = default;

QtDeviceCheckTimer::QtDeviceCheckTimer(QObject *parent)
    : DeviceCheckTimer(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DeviceCheckTimer::timeout);
}

void QtDeviceCheckTimer::start(int milliseconds)
{
    // Starting again while the timer runs drops the earlier deadline and counts from now.
    m_timer->start(milliseconds);
}
