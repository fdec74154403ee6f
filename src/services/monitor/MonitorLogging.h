#pragma once

#include <QLoggingCategory>

// The service monitor and the provider base.
Q_DECLARE_LOGGING_CATEGORY(lcServiceMonitor)
// The UDP broadcast provider; debug lines are off unless enabled.
Q_DECLARE_LOGGING_CATEGORY(lcServiceMonitorUdp)
