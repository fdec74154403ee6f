#pragma once

#include "services/netmon/IPMonitor.h"

#include <QTimer>

class IPMonitor::IPMonitorPrivate : public QObject
{
    Q_OBJECT
public:
    IPMonitorPrivate(IPMonitor::Source source, IPMonitor *monitor);

    QList<QNetworkAddressEntry> readEntries() const;

    QList<QNetworkAddressEntry> entries;
    QTimer timer;
    IPMonitor *monitor;
    IPMonitor::Source source;

private slots:
    void checkIps();
};
