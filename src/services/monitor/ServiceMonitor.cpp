/*
 * Combines the answers of one primary provider, Consul or UDP unless a factory supplies another,
 * with those of one provider per remote site. List queries join the providers' results, and single
 * lookups take the first hit, the primary coming first. m_lifecycle keeps providers alive while
 * they are started, shut down or reloaded; m_mutex guards the provider list and the site data.
 * Code that needs both takes m_lifecycle first. m_mutex is not recursive, so a method holding it
 * can't call another that takes it. Service clients reach the shared instance through an adapter
 * that can be cut off.
 */
#include "services/monitor/ServiceMonitor.h"
#include "LibraryLogging.h"

#include "services/broadcast/BroadcastPacket.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/monitor/MonitorLogging.h"
#include "services/monitor/ServiceMonitorConsul.h"
#include "services/monitor/ServiceMonitorInterface.h"
#include "services/monitor/ServiceMonitorSite.h"
#include "services/monitor/ServiceMonitorUdp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <mutex>
#include <shared_mutex>

// What the service clients see of the monitor. Detached before the monitor goes, and a call
// in progress finishes first, so a client that still holds it never reaches a deleted monitor.
class ServiceMonitorAccessAdapter : public ServiceMonitorAccess
{
public:
    explicit ServiceMonitorAccessAdapter(ServiceMonitor *monitor)
        : m_monitor(monitor)
    {
    }

    // The shared lock is held for the whole call, not just for reading the pointer; that is what
    // makes detach wait. Clients can still call in parallel.
    Qorm::ServerData host(Qorm::Service service) const override
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        return m_monitor ? m_monitor->host(service) : Qorm::ServerData();
    }
    Cluster::ClusterData preferredCluster() const override
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        return m_monitor ? m_monitor->preferredCluster() : Cluster::ClusterData();
    }
    int provider() const override
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        return m_monitor ? m_monitor->provider() : NoProvider;
    }

    // Blocks until calls in progress have returned; later ones get empty data or NoProvider.
    // Calling this from inside one of the adapter's own calls would deadlock.
    void detach()
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_monitor = nullptr;
    }

private:
    mutable std::shared_mutex m_lock;
    ServiceMonitor *m_monitor;
};

namespace {

std::mutex instanceMutex;
ServiceMonitor *theInstance = nullptr;

void deleteInstance()
{
    // Deleted after the mutex is released, because the destructor shuts providers down and code
    // that runs meanwhile may call instance().
    ServiceMonitor *monitor = nullptr;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        monitor = theInstance;
        theInstance = nullptr;
    }
    delete monitor;
}

// The type is registered as a side effect of this initialisation, so that queued signals can carry
// it under this name.
const int serviceListType = qRegisterMetaType<Qorm::ServiceList>("Qorm::ServiceList");

} // namespace

ServiceMonitor *ServiceMonitor::instance()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!theInstance) {
        // nullptr selects the constructor that takes a parent and picks its own provider. That
        // provider is built while instanceMutex is held, so its constructor must not call
        // instance().
        theInstance = new ServiceMonitor(nullptr);
        // Set only here; a monitor made directly with a provider factory has no m_access and is
        // not offered to service clients.
        theInstance->m_access = std::make_shared<ServiceMonitorAccessAdapter>(theInstance);
        ServiceMonitorAccess::install(theInstance->m_access);
        if (QCoreApplication::instance())
            qAddPostRoutine(deleteInstance);
    }
    return theInstance;
}

ServiceMonitor::ServiceMonitor(QObject *parent)
    : QObject(parent)
{
    // A non-empty Consul host selects Consul, an empty one UDP. The factory runs inside this
    // constructor, so the provider receives a monitor that is still being built.
    init([](ServiceMonitor *monitor) -> ServiceMonitorInterface * {
        // Chosen once; a later change of the setting or the environment needs a new process.
        if (!ServiceMonitorConsul::consulHost().isEmpty())
            return new ServiceMonitorConsul(monitor);
        return new ServiceMonitorUdp(monitor);
    });
}

ServiceMonitor::ServiceMonitor(const ProviderFactory &primary, QObject *parent)
    : QObject(parent)
{
    init(primary);
}

void ServiceMonitor::init(const ProviderFactory &primary)
{
    Q_UNUSED(serviceListType);
    m_siteFactory = [](ServiceMonitor *monitor, const Qorm::SiteData &site) -> ServiceMonitorInterface * {
        return new ServiceMonitorSite(monitor, site);
    };
    // An empty factory or a null result leaves the monitor without a primary: forwarded calls then
    // do nothing or return empty values, and provider() gives NoProvider. Appending here, before
    // any site provider exists, keeps the primary first in the list.
    m_primary = primary ? primary(this) : nullptr;
    if (m_primary)
        m_providers.append(m_primary);
}

ServiceMonitor::~ServiceMonitor()
{
    if (m_access) {
        std::shared_ptr<ServiceMonitorAccess> installed = ServiceMonitorAccess::installed();
        // Withdrawn only if this monitor's adapter is still the installed one, so an access object
        // installed later stays in place.
        if (installed == m_access)
            ServiceMonitorAccess::install(nullptr);
        // Must come before m_mutex is taken: a client call holds the adapter's lock and may be
        // waiting for m_mutex, so holding that while detach waits for the client would deadlock.
        m_access->detach();
    }
    std::lock_guard<std::recursive_mutex> life(m_lifecycle);
    QList<ServiceMonitorInterface *> providers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Emptying the list under the mutex makes queries that arrive during the shutdown find no
        // provider.
        providers.swap(m_providers);
        m_providerSites.clear();
        m_primary = nullptr;
    }
    stopAndDelete(providers);
}

// Shuts all providers down before deleting the first. Call it without m_mutex held, because
// receivers of a last check may query the monitor.
void ServiceMonitor::stopAndDelete(const QList<ServiceMonitorInterface *> &providers)
{
    for (ServiceMonitorInterface *provider : providers)
        provider->shutdown();
    qDeleteAll(providers);
}

// Affects only sites that get a provider later. The factory is called untested and with m_mutex
// held, so it must be callable and must not use monitor methods that take the mutex. If it returns
// null, the site is tried again at the next reload.
void ServiceMonitor::setSiteProviderFactory(const SiteProviderFactory &factory)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_siteFactory = factory;
}

// ---- forwarded to the primary provider

void ServiceMonitor::setPort(unsigned short port)
{
    // m_primary is set during construction and cleared only in the destructor, so the forwarding
    // calls read it without a lock.
    if (m_primary)
        m_primary->setPort(port);
}

void ServiceMonitor::setIgnoreLocalServices(bool ignore)
{
    if (m_primary)
        m_primary->setIgnoreLocalServices(ignore);
}

QList<QHostAddress> ServiceMonitor::localIPs() const
{
    return m_primary ? m_primary->localIPs() : QList<QHostAddress>();
}

void ServiceMonitor::setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup)
{
    if (!m_primary)
        return;
    qCInfo(lcServiceMonitor) << "setPreferredCluster:" << cluster;
    m_primary->setPreferredCluster(cluster, joinGroup);
}

Cluster::ClusterData ServiceMonitor::preferredCluster() const
{
    return m_primary ? m_primary->preferredCluster() : Cluster::ClusterData();
}

QList<BroadcastPacket> ServiceMonitor::packets()
{
    return m_primary ? m_primary->packets() : QList<BroadcastPacket>();
}

void ServiceMonitor::dumpOverrides()
{
    if (m_primary)
        m_primary->dumpOverrides();
}

void ServiceMonitor::addOverrideMonitoredHosts()
{
    if (m_primary)
        m_primary->addOverrideMonitoredHosts();
}

void ServiceMonitor::setOverrideHost(Qorm::Service service, const QHostAddress &address)
{
    if (m_primary)
        m_primary->setOverrideHost(service, address);
}

void ServiceMonitor::addOverrideHost(Qorm::Service service, const QHostAddress &address, bool unique)
{
    if (m_primary)
        m_primary->addOverrideHost(service, address, unique);
}

QHostAddress ServiceMonitor::hostExcludingOverride(Qorm::Service service)
{
    return m_primary ? m_primary->hostExcludingOverride(service) : QHostAddress();
}

// ---- over all providers

// These run outside the lookup mutex: a reload checks at once and signals, and receivers in
// this thread ask the monitor again. The lifecycle lock keeps the providers from being
// deleted meanwhile.
void ServiceMonitor::start()
{
    std::lock_guard<std::recursive_mutex> life(m_lifecycle);
    for (ServiceMonitorInterface *provider : providers())
        provider->start();
}

void ServiceMonitor::shutdown()
{
    std::lock_guard<std::recursive_mutex> life(m_lifecycle);
    for (ServiceMonitorInterface *provider : providers())
        provider->shutdown();
}

void ServiceMonitor::reload()
{
    std::lock_guard<std::recursive_mutex> life(m_lifecycle);
    for (ServiceMonitorInterface *provider : providers())
        provider->reload();
}

void ServiceMonitor::setMonitoredServices(const QList<Qorm::Service> &services)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_monitoredServices = services;
    for (ServiceMonitorInterface *provider : qAsConst(m_providers))
        provider->setMonitoredServices(services);
}

// Results are joined in provider order with no duplicates removed. The primary's hosts come first,
// so host() returns a site's host only if the primary has none.
QList<Qorm::ServerData> ServiceMonitor::hostsInCluster(const Cluster::ClusterData &cluster, Qorm::Service service)
{
    QList<Qorm::ServerData> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : qAsConst(m_providers))
        result << provider->hostsInCluster(cluster, service);
    return result;
}

QList<Qorm::ServerData> ServiceMonitor::hostsInClusterProvidingService(
    const Cluster::ClusterData &cluster, Qorm::Service service)
{
    QList<Qorm::ServerData> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : qAsConst(m_providers))
        result << provider->hostsInClusterProvidingService(cluster, service);
    return result;
}

QList<Qorm::ServerData> ServiceMonitor::hostsProvidingService(Qorm::Service service)
{
    return hostsInClusterProvidingService(Cluster::ClusterData(), service);
}

QList<Qorm::ServerData> ServiceMonitor::_hostsInCluster(const Cluster::ClusterData &cluster, bool qormOnly)
{
    QList<Qorm::ServerData> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : qAsConst(m_providers))
        result << provider->allHostsInCluster(cluster, qormOnly);
    return result;
}

QList<Cluster::ClusterData> ServiceMonitor::availableClusters() const
{
    QList<Cluster::ClusterData> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers)
        result << provider->availableClusters();
    return result;
}

QList<Qorm::Service> ServiceMonitor::providedServices(const QUuid &id) const
{
    QList<Qorm::Service> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers)
        result << provider->providedServices(id);
    return result;
}

QList<Qorm::Service> ServiceMonitor::runningServices(const QUuid &id) const
{
    QList<Qorm::Service> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers)
        result << provider->runningServices(id);
    return result;
}

QList<ServiceInfo> ServiceMonitor::serviceInfo(const QUuid &id) const
{
    QList<ServiceInfo> result;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers)
        result << provider->serviceInfo(id);
    return result;
}

// Adds up the providers' counts: two from the primary and one from a site give 3.
int ServiceMonitor::serviceCount(Qorm::Service service) const
{
    int count = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers)
        count += provider->serviceCount(service);
    return count;
}

bool ServiceMonitor::haveService(Qorm::Service service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : qAsConst(m_providers)) {
        if (provider->haveService(service))
            return true;
    }
    return false;
}

bool ServiceMonitor::isConnected(const QHostAddress &address, Qorm::Service service) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers) {
        if (provider->isConnected(address, service))
            return true;
    }
    return false;
}

// The first provider with a non-null answer wins and later ones are not asked. serverHost,
// serverHostname and siteID search the same way.
QUuid ServiceMonitor::serverID(const QHostAddress &address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers) {
        const QUuid id = provider->serverID(address);
        if (!id.isNull())
            return id;
    }
    return QUuid();
}

QHostAddress ServiceMonitor::serverHost(const QUuid &id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers) {
        const QHostAddress address = provider->serverHost(id);
        if (!address.isNull())
            return address;
    }
    return QHostAddress();
}

QString ServiceMonitor::serverHostname(const QHostAddress &address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers) {
        const QString name = provider->serverHostname(address);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

QUuid ServiceMonitor::siteID(const QUuid &id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (ServiceMonitorInterface *provider : m_providers) {
        const QUuid site = provider->siteID(id);
        if (!site.isNull())
            return site;
    }
    return QUuid();
}

// ---- built on those

QList<Qorm::ServerData> ServiceMonitor::hosts(Qorm::Service service)
{
    return hostsInCluster(Cluster::ClusterData(), service);
}

// With no match the result is a default ServerData, which haveRunningService recognises by its
// null address.
Qorm::ServerData ServiceMonitor::host(Qorm::Service service)
{
    const QList<Qorm::ServerData> found = hosts(service);
    return found.isEmpty() ? Qorm::ServerData() : found.first();
}

Qorm::ServerData ServiceMonitor::hostInCluster(const Cluster::ClusterData &cluster, Qorm::Service service)
{
    const QList<Qorm::ServerData> found = hostsInCluster(cluster, service);
    return found.isEmpty() ? Qorm::ServerData() : found.first();
}

QList<Qorm::ServerData> ServiceMonitor::allHostsInCluster(const Cluster::ClusterData &cluster)
{
    return _hostsInCluster(cluster, false);
}

QList<Qorm::ServerData> ServiceMonitor::qormHostsInCluster(const Cluster::ClusterData &cluster)
{
    return _hostsInCluster(cluster, true);
}

bool ServiceMonitor::haveRunningService(Qorm::Service service)
{
    return !host(service).address.isNull();
}

// The null UUID doesn't tell receivers what changed, so they have to ask the monitor again.
void ServiceMonitor::notifyServicesChanged()
{
    emit servicesChanged(QUuid());
}

// Only the primary decides; site providers play no part. A type string other than these two gives
// NoProvider even though a primary exists.
int ServiceMonitor::provider() const
{
    if (!m_primary)
        return NoProvider;
    const QString type = m_primary->providerType();
    if (type == QLatin1String("consul"))
        return ConsulProvider;
    if (type == QLatin1String("udp"))
        return UdpProvider;
    return NoProvider;
}

bool ServiceMonitor::supportsLeaderElection() const
{
    return provider() == ConsulProvider;
}

// Returns a copy so that callers can loop without m_mutex. The pointers stay valid only while the
// caller holds m_lifecycle, which reloadMonitors and the destructor take before deleting.
QList<ServiceMonitorInterface *> ServiceMonitor::providers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_providers;
}

// ---- sites

void ServiceMonitor::setCentralSite(const Qorm::SiteData &site)
{
    // Only stores the site. Providers are told whether they run remotely at the next
    // reloadMonitors, while runningOnRemoteSite uses the new value at once.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_centralSite = site;
}

Qorm::SiteData ServiceMonitor::centralSite() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_centralSite;
}

void ServiceMonitor::setRemoteSites(const QList<Qorm::SiteData> &sites)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_remoteSites = sites;
    // Left to the event loop of the monitor's thread, because reloadMonitors takes m_mutex itself
    // and would deadlock if called from here. Repeated calls queue several runs, and each reads
    // the list as it is by then.
    QTimer::singleShot(0, this, &ServiceMonitor::reloadMonitors);
}

QList<Qorm::SiteData> ServiceMonitor::remoteSites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_remoteSites;
}

bool ServiceMonitor::runningOnRemoteSite() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return runningOnRemoteSiteLocked();
}

// Needs m_mutex held by the caller. False while the central site, the primary or its preferred
// cluster is unknown. With central site A, preferred cluster B gives true and A gives false.
bool ServiceMonitor::runningOnRemoteSiteLocked() const
{
    if (m_centralSite.uuid().isNull() || !m_primary)
        return false;
    const QUuid preferred = m_primary->preferredCluster().uuid();
    if (preferred.isNull())
        return false;
    return m_centralSite.uuid() != preferred;
}

// Brings the site providers in line with m_remoteSites, matching by UUID. With providers for A and
// B and a list that now holds B and C, A is retired, B keeps its provider and C gets a new one.
void ServiceMonitor::reloadMonitors()
{
    // Held to the end, so that no start, shutdown or reload in another thread is using a provider
    // that gets deleted below.
    std::lock_guard<std::recursive_mutex> life(m_lifecycle);
    QList<ServiceMonitorInterface *> retired;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<QUuid> served;
        for (auto it = m_providers.begin(); it != m_providers.end();) {
            // The primary has no entry in m_providerSites; without this test it would be looked up
            // as a default site and could be retired.
            if (*it == m_primary) {
                ++it;
                continue;
            }
            const Qorm::SiteData site = m_providerSites.value(*it);
            bool wanted = false;
            for (const Qorm::SiteData &remote : qAsConst(m_remoteSites)) {
                if (remote.uuid() == site.uuid())
                    wanted = true;
            }
            if (wanted) {
                served << site.uuid();
                ++it;
                continue;
            }
            qCDebug(lcLibrary).noquote() << "ServiceMonitor: monitor for" << site.name() << "no longer required";
            retired << *it;
            m_providerSites.remove(*it);
            // Comes last, since erase invalidates the iterator that the lines above still read;
            // the value it returns points to the next provider.
            it = m_providers.erase(it);
        }
        for (const Qorm::SiteData &remote : qAsConst(m_remoteSites)) {
            // Also catches duplicates: a UUID listed twice in m_remoteSites gets one provider,
            // because the first pass adds it to served.
            if (served.contains(remote.uuid()))
                continue;
            qCDebug(lcLibrary).noquote() << "ServiceMonitor: monitor for" << remote.name() << "is required";
            ServiceMonitorInterface *provider = m_siteFactory(this, remote);
            if (!provider)
                continue;
            served << remote.uuid();
            provider->start();
            m_providers.append(provider);
            m_providerSites.insert(provider, remote);
        }
        // Worked out anew on each reload and sent to the primary and the kept providers too, as
        // the central site or the preferred cluster may have changed since.
        const bool remotely = runningOnRemoteSiteLocked();
        for (ServiceMonitorInterface *provider : qAsConst(m_providers))
            provider->setRunningRemotelyToCentralSite(remotely);
    }
    // Outside the lock: deleting waits for a running check, whose receivers may ask the monitor.
    stopAndDelete(retired);
}
