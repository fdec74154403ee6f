#pragma once

#include "records/base/SiteData.h"
#include "services/monitor/CheckGate.h"
#include "services/monitor/ServiceMonitorInterface.h"
#include "util/logging/LoggingObject.h"

#include <QTimer>

// The provider of one remote site: polls that site's server daemon, through the local
// gateway, for the announcements it knows and feeds them to the registry. Each poll runs on
// a thread of the global pool, one at a time; the destructor waits for a poll in progress.
class ServiceMonitorSite : public ServiceMonitorInterface, public LoggingObject
{
    Q_OBJECT

public:
    ServiceMonitorSite(ServiceMonitor *monitor, const Qorm::SiteData &site);
    ~ServiceMonitorSite() override;

    Qorm::SiteData site() const { return m_site; }
    QString providerType() const override;
    void start() override;
    void shutdown() override;
    void reload() override;

    // One check.
    void checkConcurrentHook();
    // The site's packets; empty on failure.
    QList<BroadcastPacket> fetchPackets();

private slots:
    void onCheckTimeout();

private:
    Qorm::SiteData m_site;
    CheckGate m_gate;
    QTimer m_timer;
    bool m_debug = false;
    int m_timeout = 10;
    int m_pollInterval = 10;
};
