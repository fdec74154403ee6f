#pragma once

#include "services/broadcast/BroadcastListener.h"
#include "services/monitor/ServiceMonitorInterface.h"

// The provider fed by the servers' UDP broadcast announcements: it turns the listener's
// reports into host monitors and into the service monitor's signals. Everything runs in
// the thread that made it; there is no polling of its own.
class ServiceMonitorUdp : public ServiceMonitorInterface
{
    Q_OBJECT

public:
    explicit ServiceMonitorUdp(ServiceMonitor *monitor);
    ~ServiceMonitorUdp() override;

    QString providerType() const override;
    void setPort(int port) override;
    QList<QHostAddress> localIPs() const override;
    void setIgnoreLocalServices(bool ignore) override;
    void setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup) override;
    void start() override;
    void shutdown() override;
    bool hostsMatch(const QHostAddress &first, const QHostAddress &second) const override;

    BroadcastListener &listener() { return m_listener; }

private slots:
    void onBroadcastPacketReceived(const BroadcastPacket &broadcastPacket);
    void onBroadcastingStopped(const QHostAddress &hostIp, const QUuid &hostId);

private:
    void readIgnoredHosts();

    BroadcastListener m_listener;
};
