/*
 * Defines both logging categories, the UDP one with an info threshold.
 */
#include "services/monitor/MonitorLogging.h"

Q_LOGGING_CATEGORY(lcServiceMonitor, "daemon.serviceMonitor")
Q_LOGGING_CATEGORY(lcServiceMonitorUdp, "daemon.serviceMonitorUdp", QtInfoMsg)
