#pragma once

#include "records/base/SiteData.h"
#include "services/cluster/ClusterData.h"
#include "services/records/ServerData.h"
#include "services/records/Service.h"
#include "services/records/ServiceInfo.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

class BroadcastPacket;
class ServiceMonitorAccessAdapter;
class ServiceMonitorInterface;

// The process-wide directory of the system's servers. It chooses one discovery provider at
// construction (Consul when an agent is configured, UDP broadcast otherwise), keeps one
// remote-site provider per remote site, forwards configuration to its providers and joins
// their answers. Providers emit its signals in the thread that saw the change.
//
// Lock order: the lifecycle lock, the monitor's mutex, then a provider's locks. Providers are
// reloaded, stopped and deleted outside the mutex, so that the receivers of the signals of a
// check may still ask the monitor.
class ServiceMonitor : public QObject
{
    Q_OBJECT

public:
    // Makes the primary provider for a monitor; tests give their own.
    using ProviderFactory = std::function<ServiceMonitorInterface *(ServiceMonitor *)>;
    // Makes the provider of one remote site.
    using SiteProviderFactory = std::function<ServiceMonitorInterface *(ServiceMonitor *, const Qorm::SiteData &)>;

    enum Provider { NoProvider = 0, UdpProvider = 1, ConsulProvider = 2 };

    // Made on the first call, with no parent; it also becomes the monitor the service clients
    // ask. Deleted when the application object is destroyed.
    static ServiceMonitor *instance();

    explicit ServiceMonitor(QObject *parent = nullptr);
    ServiceMonitor(const ProviderFactory &primary, QObject *parent = nullptr);
    ~ServiceMonitor() override;

    // Remote-site providers are ServiceMonitorSite unless set (before setRemoteSites).
    void setSiteProviderFactory(const SiteProviderFactory &factory);

    // Forwarded to the primary provider.
    void setPort(unsigned short port);
    void setIgnoreLocalServices(bool ignore);
    QList<QHostAddress> localIPs() const;
    void setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup);
    Cluster::ClusterData preferredCluster() const;
    QList<BroadcastPacket> packets();
    void dumpOverrides();
    void addOverrideMonitoredHosts();
    void setOverrideHost(Qorm::Service service, const QHostAddress &address);
    void addOverrideHost(Qorm::Service service, const QHostAddress &address, bool unique);
    QHostAddress hostExcludingOverride(Qorm::Service service);

    // Over all providers, the primary first.
    void start();
    void shutdown();
    void reload();
    void setMonitoredServices(const QList<Qorm::Service> &services);
    QList<Qorm::ServerData> hostsInCluster(const Cluster::ClusterData &cluster, Qorm::Service service);
    QList<Qorm::ServerData> hostsInClusterProvidingService(const Cluster::ClusterData &cluster, Qorm::Service service);
    QList<Qorm::ServerData> hostsProvidingService(Qorm::Service service);
    QList<Qorm::ServerData> _hostsInCluster(const Cluster::ClusterData &cluster, bool qormOnly);
    QList<Cluster::ClusterData> availableClusters() const;
    QList<Qorm::Service> providedServices(const QUuid &id) const;
    QList<Qorm::Service> runningServices(const QUuid &id) const;
    QList<ServiceInfo> serviceInfo(const QUuid &id) const;
    int serviceCount(Qorm::Service service) const;
    bool haveService(Qorm::Service service);
    bool isConnected(const QHostAddress &address, Qorm::Service service) const;
    QUuid serverID(const QHostAddress &address) const;
    QHostAddress serverHost(const QUuid &id) const;
    QString serverHostname(const QHostAddress &address) const;
    QUuid siteID(const QUuid &id) const;

    QList<Qorm::ServerData> hosts(Qorm::Service service);
    // The first of hosts(); an empty record when there is none.
    Qorm::ServerData host(Qorm::Service service);
    Qorm::ServerData hostInCluster(const Cluster::ClusterData &cluster, Qorm::Service service);
    QList<Qorm::ServerData> allHostsInCluster(const Cluster::ClusterData &cluster);
    QList<Qorm::ServerData> qormHostsInCluster(const Cluster::ClusterData &cluster);
    bool haveRunningService(Qorm::Service service);
    void notifyServicesChanged();
    int provider() const;
    bool supportsLeaderElection() const;

    void setCentralSite(const Qorm::SiteData &site);
    Qorm::SiteData centralSite() const;
    // The site providers are rebuilt later, in this object's thread.
    void setRemoteSites(const QList<Qorm::SiteData> &sites);
    QList<Qorm::SiteData> remoteSites() const;
    bool runningOnRemoteSite() const;

    // The providers, the primary first (for inspection).
    QList<ServiceMonitorInterface *> providers() const;

signals:
    void hostsChanged();
    void hostAdded(const QUuid &id, Qorm::ServiceList services);
    void hostRemoved(const QUuid &id, Qorm::ServiceList services);
    void datagramRead(const QByteArray &data, const QHostAddress &address);
    // A null id means any host.
    void servicesChanged(const QUuid &id);
    void clustersChanged();

private slots:
    void reloadMonitors();

private:
    void init(const ProviderFactory &primary);
    bool runningOnRemoteSiteLocked() const;
    void stopAndDelete(const QList<ServiceMonitorInterface *> &providers);

    std::recursive_mutex m_lifecycle; // held while providers are started, stopped, reloaded or deleted
    mutable std::mutex m_mutex;
    ServiceMonitorInterface *m_primary = nullptr;
    QList<ServiceMonitorInterface *> m_providers;
    QHash<ServiceMonitorInterface *, Qorm::SiteData> m_providerSites; // the site providers' sites
    QList<Qorm::Service> m_monitoredServices;
    QList<Qorm::SiteData> m_remoteSites;
    Qorm::SiteData m_centralSite;
    SiteProviderFactory m_siteFactory;
    std::shared_ptr<ServiceMonitorAccessAdapter> m_access;
};
