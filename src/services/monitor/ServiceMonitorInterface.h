#pragma once

#include "services/broadcast/BroadcastPacket.h"
#include "services/cluster/ClusterData.h"
#include "services/monitor/HostMonitor.h"
#include "services/records/ServerData.h"
#include "services/records/Service.h"
#include "services/records/ServiceInfo.h"
#include "services/records/ServiceLeaderInfo.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

class ServiceMonitor;

// The base of the discovery providers: the registry of host monitors that a provider feeds,
// fixed override addresses per service kind, the preferred and discovered clusters, the
// monitored service kinds and the provider's last set of packets; it answers every lookup
// from them.
//
// Host monitors are shared: a provider keeps the one it feeds alive while another thread
// removes it from the registry. Lock order: the host-monitor lock, then a host monitor's own
// lock; no two of the provider's locks are held at once.
class ServiceMonitorInterface : public QObject
{
    Q_OBJECT

public:
    using HostMonitorPtr = std::shared_ptr<HostMonitor>;

    explicit ServiceMonitorInterface(ServiceMonitor *monitor);
    ~ServiceMonitorInterface() override;

    virtual QString providerType() const = 0;
    virtual void setPort(int port);
    virtual QList<QHostAddress> localIPs() const;
    virtual void setIgnoreLocalServices(bool ignore);
    virtual void setRunningRemotelyToCentralSite(bool remotely);
    virtual void setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup);
    virtual void start() = 0;
    virtual void shutdown() = 0;
    virtual void reload();
    virtual bool hostsMatch(const QHostAddress &first, const QHostAddress &second) const;

    ServiceMonitor *serviceMonitor() const { return m_monitor; }

    // The clock of announcement times and time-outs; the system's UTC clock unless set.
    void setClock(HostMonitor::Clock clock);
    QDateTime now() const;

    // Registry.
    // Found by machine id, else by address (taking the new id), else created; never null.
    HostMonitorPtr hostMonitor(const QHostAddress &address, const QUuid &id, const QString &hostname);
    // The first monitor at the address that provides the kind; null when none.
    HostMonitorPtr hostMonitor(const QHostAddress &address, Qorm::Service service) const;
    bool haveHostMonitor(const QUuid &id) const;
    QList<HostMonitorPtr> hostMonitors() const;
    void removeMonitor(const HostMonitorPtr &monitor);
    // Removes the monitors silent for more than that many seconds; true when any went.
    bool checkForMonitorsThatHaveTimedOut(int seconds);
    bool applyLeaders(const QList<ServiceLeaderInfo> &leaders);
    void storePackets(const QList<BroadcastPacket> &packets);
    QList<BroadcastPacket> packets() const;
    // A kind asked for outside a set monitored list joins it and the source is re-read.
    void checkIsMonitoredService(Qorm::Service service);

    // Configuration.
    void setMonitoredServices(const QList<Qorm::Service> &services);
    // Whether a list is set; the list in services.
    bool monitoredServices(QList<Qorm::Service> &services) const;
    void setOverrideHost(Qorm::Service service, const QHostAddress &address);
    void addOverrideHost(Qorm::Service service, const QHostAddress &address, bool unique);
    void addOverrideMonitoredHosts();
    QHostAddress overrideHost(Qorm::Service service);
    void dumpOverrides() const;
    Cluster::ClusterData preferredCluster() const;
    QList<Cluster::ClusterData> availableClusters() const;

    // Lookups.
    QList<Qorm::ServerData> allHostsInCluster(const Cluster::ClusterData &cluster, bool qormOnly) const;
    QList<Qorm::ServerData> hostsInCluster(const Cluster::ClusterData &cluster, Qorm::Service service);
    QList<Qorm::ServerData> hostsInClusterProvidingService(const Cluster::ClusterData &cluster, Qorm::Service service);
    bool haveService(Qorm::Service service);
    QHostAddress hostExcludingOverride(Qorm::Service service);
    bool isConnected(const QHostAddress &address, Qorm::Service service);
    QList<Qorm::Service> providedServices(const QUuid &id) const;
    QList<Qorm::Service> runningServices(const QUuid &id) const;
    QList<ServiceInfo> serviceInfo(const QUuid &id) const;
    QHostAddress serverHost(const QUuid &id) const;
    QString serverHostname(const QHostAddress &address) const;
    QUuid serverID(const QHostAddress &address) const;
    QUuid siteID(const QUuid &id) const;
    int serviceCount(Qorm::Service service);

    // The host name of records made from overrides.
    static QString overrideHostname();

protected:
    // Ignored hosts: the addresses whose announcements the provider drops.
    void addIgnoredHost(const QHostAddress &address);
    bool isIgnoredHost(const QHostAddress &address) const;
    // True the first time an address is reported, so that each is logged once.
    bool markIgnoredHostReported(const QHostAddress &address);
    // Adds a discovered cluster; true when it is new and not the preferred one, when the
    // caller logs it and calls scheduleClustersChanged().
    bool addAvailableCluster(const Cluster::ClusterData &cluster);
    // clustersChanged() of the monitor, later, in this object's thread.
    void scheduleClustersChanged();

private slots:
    void onClustersChanged();

private:
    static Qorm::ServerData record(const HostMonitor &monitor);
    static Qorm::ServerData overrideRecord(const QHostAddress &address);
    // The first registered monitor that matches, found under the shared lock; null when none.
    HostMonitorPtr findHostMonitor(const std::function<bool(const HostMonitor &)> &matches) const;

    ServiceMonitor *m_monitor;
    mutable std::shared_mutex m_hostLock;
    QList<HostMonitorPtr> m_hostMonitors;
    QMap<Qorm::Service, QList<QHostAddress>> m_overrides;
    mutable std::mutex m_ignoredLock;
    QList<QHostAddress> m_ignoredHosts;
    QList<QHostAddress> m_reportedIgnoredHosts;
    Cluster::ClusterData m_preferredCluster;
    mutable std::shared_mutex m_clusterLock;
    QList<Cluster::ClusterData> m_availableClusters;
    mutable std::shared_mutex m_monitoredLock;
    bool m_haveMonitoredServices = false;
    QList<Qorm::Service> m_monitoredServices;
    mutable std::shared_mutex m_packetLock;
    QList<BroadcastPacket> m_packets;
    mutable std::mutex m_clockLock;
    HostMonitor::Clock m_clock;
};
