#pragma once

#include "services/monitor/CheckGate.h"
#include "services/monitor/ServiceMonitorInterface.h"
#include "util/logging/LoggingObject.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace Consul {
class JSONClient;
}

// The provider that polls a Consul agent: the catalogue, the health of each relevant
// service and the leader keys, turned into announcement packets and leader records for the
// registry. Each poll runs on a thread of the global pool, one at a time; the destructor
// waits for a poll in progress.
class ServiceMonitorConsul : public ServiceMonitorInterface, public LoggingObject
{
    Q_OBJECT

public:
    explicit ServiceMonitorConsul(ServiceMonitor *monitor);
    ~ServiceMonitorConsul() override;

    // "CONSUL_HTTP_ADDR", else the setting "consul/host"; a non-empty text is kept for the
    // rest of the process.
    static QString consulHost();
    // "CONSUL_HTTP_PORT" as a number (0 when it is none), else the setting "consul/port".
    static int consulPort();

    QString providerType() const override;
    void setPort(int port) override;
    void setRunningRemotelyToCentralSite(bool remotely) override;
    void start() override;
    void shutdown() override;
    // One check now, in the calling thread.
    void reload() override;

    // The agent's address; not resolved again for 120000 ms.
    void setHost(const QHostAddress &address);

    // One check.
    void checkConcurrentHook();
    QList<BroadcastPacket> fetchPackets(Consul::JSONClient &client);
    QList<ServiceLeaderInfo> fetchLeaders(Consul::JSONClient &client) const;
    // The packets with the leading services flagged; the registry is not touched.
    QList<BroadcastPacket> fetchPacketsAndLeaders();

private slots:
    void onCheckTimeout();

private:
    bool resolveAgent();
    void prepare(Consul::JSONClient &client) const;
    QHostAddress agentAddress() const;
    int agentPort() const;
    QUuid machineIdFor(const QHostAddress &address, const QUuid &announced);

    CheckGate m_gate;
    mutable std::mutex m_agentLock; // guards the agent's port and address, set from other threads
    int m_port = 8500;
    QTimer m_timer;
    bool m_resolved = false;
    const qint64 m_reresolveMs = 120000;
    QDateTime m_resolvedAt;
    QHostAddress m_address;
    bool m_debug = false;
    int m_timeout = 5;
    std::mutex m_cacheLock; // fetchPacketsAndLeaders may run beside a check
    QList<QPair<QHostAddress, QUuid>> m_machineIds;
    int m_pollInterval = 5;
    std::atomic<bool> m_runningRemotely {false};
};
