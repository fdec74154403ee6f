#include "services/monitor/ServiceMonitorInterface.h"
#include "LibraryLogging.h"

#include "services/monitor/MonitorLogging.h"
#include "services/monitor/ServiceMonitor.h"
#include "services/records/ServiceLeaderInfo.h"
#include "util/network/Network.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QMetaObject>
#include <QTimer>

#include <utility>

ServiceMonitorInterface::ServiceMonitorInterface(ServiceMonitor *monitor)
    : QObject(monitor)
    , m_monitor(monitor)
{
}

ServiceMonitorInterface::~ServiceMonitorInterface() = default;

void ServiceMonitorInterface::setPort(int) { }

QList<QHostAddress> ServiceMonitorInterface::localIPs() const
{
    return Network::localIPs();
}

void ServiceMonitorInterface::setIgnoreLocalServices(bool) { }

void ServiceMonitorInterface::setRunningRemotelyToCentralSite(bool) { }

void ServiceMonitorInterface::reload() { }

bool ServiceMonitorInterface::hostsMatch(const QHostAddress &first, const QHostAddress &second) const
{
    if (first == second)
        return true;
    return second == QHostAddress(QHostAddress::LocalHost) && Network::isLocalIP(first);
}

void ServiceMonitorInterface::setClock(HostMonitor::Clock clock)
{
    std::lock_guard<std::mutex> lock(m_clockLock);
    m_clock = std::move(clock);
}

QDateTime ServiceMonitorInterface::now() const
{
    HostMonitor::Clock clock;
    {
        std::lock_guard<std::mutex> lock(m_clockLock);
        clock = m_clock;
    }
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

QString ServiceMonitorInterface::overrideHostname()
{
    return QStringLiteral("override");
}

Qorm::ServerData ServiceMonitorInterface::record(const HostMonitor &monitor)
{
    return Qorm::ServerData(monitor.cluster().uuid(), monitor.id(), monitor.host(), monitor.hostname());
}

Qorm::ServerData ServiceMonitorInterface::overrideRecord(const QHostAddress &address)
{
    return Qorm::ServerData(QUuid(), QUuid(), address, overrideHostname());
}

// ---- registry

ServiceMonitorInterface::HostMonitorPtr ServiceMonitorInterface::hostMonitor(
    const QHostAddress &address, const QUuid &id, const QString &hostname)
{
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
        const QHostAddress known = monitor->host();
        if (monitor->id() == id) {
            // A machine that moved must be found at its new address.
            if (!address.isNull() && known != address) {
                qCInfo(lcServiceMonitor).noquote() << "hostMonitor: host" << uuidToStrippedString(id) << "moved from"
                                                   << known.toString() << "to" << address.toString();
                monitor->setHost(address);
            }
            return monitor;
        }
        if (known == address) {
            qCWarning(lcServiceMonitor).noquote()
                << "hostMonitor: same host" << address.toString() << "with different ids";
            monitor->setID(id);
            return monitor;
        }
    }
    HostMonitor::Clock clock;
    {
        std::lock_guard<std::mutex> clockLock(m_clockLock);
        clock = m_clock;
    }
    // A copy of the clock: a monitor may outlive this provider in a caller's hands.
    HostMonitorPtr monitor = std::make_shared<HostMonitor>(address, id, hostname, std::move(clock));
    m_hostMonitors.append(monitor);
    return monitor;
}

ServiceMonitorInterface::HostMonitorPtr ServiceMonitorInterface::findHostMonitor(
    const std::function<bool(const HostMonitor &)> &matches) const
{
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : m_hostMonitors) {
        if (matches(*monitor))
            return monitor;
    }
    return nullptr;
}

ServiceMonitorInterface::HostMonitorPtr ServiceMonitorInterface::hostMonitor(
    const QHostAddress &address, Qorm::Service service) const
{
    return findHostMonitor(
        [&](const HostMonitor &monitor) { return monitor.host() == address && monitor.provides(service); });
}

bool ServiceMonitorInterface::haveHostMonitor(const QUuid &id) const
{
    return findHostMonitor([&id](const HostMonitor &monitor) { return monitor.id() == id; }) != nullptr;
}

QList<ServiceMonitorInterface::HostMonitorPtr> ServiceMonitorInterface::hostMonitors() const
{
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    return m_hostMonitors;
}

void ServiceMonitorInterface::removeMonitor(const HostMonitorPtr &monitor)
{
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    m_hostMonitors.removeAll(monitor);
}

bool ServiceMonitorInterface::checkForMonitorsThatHaveTimedOut(int seconds)
{
    const QDateTime current = now();
    bool removed = false;
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    for (auto it = m_hostMonitors.begin(); it != m_hostMonitors.end();) {
        const QDateTime last = (*it)->lastPacketReceivedAt();
        if (last.isNull() || last.secsTo(current) > seconds) {
            qCInfo(lcServiceMonitor).noquote()
                << " - server timed out:" << (*it)->host().toString() << "removing monitor";
            it = m_hostMonitors.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

bool ServiceMonitorInterface::applyLeaders(const QList<ServiceLeaderInfo> &leaders)
{
    bool changed = false;
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
        if (monitor->applyLeaders(leaders))
            changed = true;
    }
    return changed;
}

void ServiceMonitorInterface::storePackets(const QList<BroadcastPacket> &packets)
{
    std::unique_lock<std::shared_mutex> lock(m_packetLock);
    m_packets = packets;
}

QList<BroadcastPacket> ServiceMonitorInterface::packets() const
{
    std::shared_lock<std::shared_mutex> lock(m_packetLock);
    return m_packets;
}

void ServiceMonitorInterface::checkIsMonitoredService(Qorm::Service service)
{
    bool appended = false;
    {
        std::unique_lock<std::shared_mutex> lock(m_monitoredLock);
        if (m_haveMonitoredServices && !m_monitoredServices.contains(service)) {
            qCWarning(lcLibrary).noquote()
                << "Service" << Qorm::nameFromService(service) << "is not a required service";
            m_monitoredServices.append(service);
            appended = true;
        }
    }
    // Queued: the caller may hold the service monitor's lock, and a reload emits signals
    // whose receivers may ask the monitor again.
    if (appended)
        QMetaObject::invokeMethod(
            this, [this] { reload(); }, Qt::QueuedConnection);
}

// ---- configuration

void ServiceMonitorInterface::setMonitoredServices(const QList<Qorm::Service> &services)
{
    {
        std::unique_lock<std::shared_mutex> lock(m_monitoredLock);
        m_haveMonitoredServices = !services.isEmpty();
        m_monitoredServices = services;
    }
    if (!services.isEmpty())
        qCDebug(lcLibrary) << "Monitored services:" << services;
}

bool ServiceMonitorInterface::monitoredServices(QList<Qorm::Service> &services) const
{
    std::shared_lock<std::shared_mutex> lock(m_monitoredLock);
    services = m_monitoredServices;
    return m_haveMonitoredServices;
}

void ServiceMonitorInterface::setOverrideHost(Qorm::Service service, const QHostAddress &address)
{
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    m_overrides[service] = QList<QHostAddress> {address};
}

void ServiceMonitorInterface::addOverrideHost(Qorm::Service service, const QHostAddress &address, bool unique)
{
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    QList<QHostAddress> &addresses = m_overrides[service];
    if (!unique || !addresses.contains(address))
        addresses.append(address);
}

void ServiceMonitorInterface::addOverrideMonitoredHosts()
{
    QMap<Qorm::Service, QList<QHostAddress>> overrides;
    {
        std::shared_lock<std::shared_mutex> lock(m_hostLock);
        overrides = m_overrides;
    }
    const auto daemons = overrides.constFind(Qorm::DaemonService);
    if (daemons == overrides.constEnd())
        return;

    const Cluster::ClusterData cluster = preferredCluster();
    QList<QHostAddress> handled;
    for (const QHostAddress &address : *daemons) {
        if (handled.contains(address))
            continue;
        handled << address;

        BroadcastPacket packet;
        packet.groupId = cluster.uuid();
        packet.groupName = cluster.name();
        packet.ip = address;
        QVariantList services;
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it) {
            if (!it.value().contains(address))
                continue;
            ServiceInfo info;
            info.name = Qorm::nameFromService(it.key());
            services << info.toJSON(0);
        }
        packet.data = services;
        hostMonitor(address, createRandomUuid(), QString())->packetReceived(packet);
    }
}

QHostAddress ServiceMonitorInterface::overrideHost(Qorm::Service service)
{
    checkIsMonitoredService(service);
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    const auto it = m_overrides.constFind(service);
    if (it == m_overrides.constEnd() || it->isEmpty())
        return QHostAddress();
    return it->first();
}

void ServiceMonitorInterface::dumpOverrides() const
{
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (auto it = m_overrides.constBegin(); it != m_overrides.constEnd(); ++it) {
        qCInfo(lcServiceMonitor) << "Service:" << it.key();
        for (const QHostAddress &address : it.value())
            qCInfo(lcServiceMonitor).noquote() << " ip:" << address.toString();
    }
}

void ServiceMonitorInterface::setPreferredCluster(const Cluster::ClusterData &cluster, bool)
{
    {
        std::unique_lock<std::shared_mutex> lock(m_clusterLock);
        m_preferredCluster = cluster;
    }
    if (!cluster.isValid())
        return;
    std::unique_lock<std::shared_mutex> lock(m_hostLock);
    for (auto it = m_hostMonitors.begin(); it != m_hostMonitors.end();) {
        const Cluster::ClusterData hostCluster = (*it)->cluster();
        if (hostCluster != cluster) {
            qCInfo(lcServiceMonitor).noquote()
                << " - ignoring" << (*it)->host().toString() << "that is part of cluster" << hostCluster;
            it = m_hostMonitors.erase(it);
        } else {
            ++it;
        }
    }
}

Cluster::ClusterData ServiceMonitorInterface::preferredCluster() const
{
    std::shared_lock<std::shared_mutex> lock(m_clusterLock);
    return m_preferredCluster;
}

QList<Cluster::ClusterData> ServiceMonitorInterface::availableClusters() const
{
    std::shared_lock<std::shared_mutex> lock(m_clusterLock);
    return m_availableClusters;
}

bool ServiceMonitorInterface::addAvailableCluster(const Cluster::ClusterData &cluster)
{
    if (!cluster.isValid())
        return false;
    std::unique_lock<std::shared_mutex> lock(m_clusterLock);
    if (m_availableClusters.contains(cluster))
        return false;
    m_availableClusters.append(cluster);
    return cluster != m_preferredCluster;
}

void ServiceMonitorInterface::scheduleClustersChanged()
{
    QTimer::singleShot(0, this, &ServiceMonitorInterface::onClustersChanged);
}

void ServiceMonitorInterface::onClustersChanged()
{
    if (m_monitor)
        emit m_monitor->clustersChanged();
}

void ServiceMonitorInterface::addIgnoredHost(const QHostAddress &address)
{
    std::lock_guard<std::mutex> lock(m_ignoredLock);
    m_ignoredHosts.append(address);
}

bool ServiceMonitorInterface::isIgnoredHost(const QHostAddress &address) const
{
    std::lock_guard<std::mutex> lock(m_ignoredLock);
    return m_ignoredHosts.contains(address);
}

bool ServiceMonitorInterface::markIgnoredHostReported(const QHostAddress &address)
{
    std::lock_guard<std::mutex> lock(m_ignoredLock);
    if (m_reportedIgnoredHosts.contains(address))
        return false;
    m_reportedIgnoredHosts.append(address);
    return true;
}

// ---- lookups

QList<Qorm::ServerData> ServiceMonitorInterface::allHostsInCluster(
    const Cluster::ClusterData &cluster, bool qormOnly) const
{
    QList<Qorm::ServerData> result;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : m_hostMonitors) {
        if (qormOnly && !monitor->containsQormService())
            continue;
        if (cluster.isValid() && monitor->cluster() != cluster)
            continue;
        result << record(*monitor);
    }
    for (auto it = m_overrides.constBegin(); it != m_overrides.constEnd(); ++it) {
        if (qormOnly && !Qorm::isQormService(it.key()))
            continue;
        for (const QHostAddress &address : it.value())
            result << overrideRecord(address);
    }
    return result;
}

QList<Qorm::ServerData> ServiceMonitorInterface::hostsInCluster(
    const Cluster::ClusterData &cluster, Qorm::Service service)
{
    checkIsMonitoredService(service);
    QList<Qorm::ServerData> result;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    const auto overrides = m_overrides.constFind(service);
    if (overrides != m_overrides.constEnd()) {
        for (const QHostAddress &address : *overrides)
            result << overrideRecord(address);
        return result;
    }
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
        bool leader = false;
        if (!monitor->running(service, leader))
            continue;
        if (cluster.isValid() && monitor->cluster() != cluster)
            continue;
        if (leader)
            result.prepend(record(*monitor));
        else
            result.append(record(*monitor));
    }
    return result;
}

QList<Qorm::ServerData> ServiceMonitorInterface::hostsInClusterProvidingService(
    const Cluster::ClusterData &cluster, Qorm::Service service)
{
    checkIsMonitoredService(service);
    QList<Qorm::ServerData> result;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    const auto overrides = m_overrides.constFind(service);
    if (overrides != m_overrides.constEnd()) {
        for (const QHostAddress &address : *overrides)
            result << overrideRecord(address);
        return result;
    }
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
        if (!monitor->provides(service))
            continue;
        if (cluster.isValid() && monitor->cluster() != cluster)
            continue;
        result << record(*monitor);
    }
    return result;
}

bool ServiceMonitorInterface::haveService(Qorm::Service service)
{
    checkIsMonitoredService(service);
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    if (m_overrides.contains(service))
        return true;
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
        if (monitor->provides(service))
            return true;
    }
    return false;
}

QHostAddress ServiceMonitorInterface::hostExcludingOverride(Qorm::Service service)
{
    checkIsMonitoredService(service);
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
        if (monitor->running(service))
            return monitor->host();
    }
    return QHostAddress();
}

bool ServiceMonitorInterface::isConnected(const QHostAddress &address, Qorm::Service service)
{
    checkIsMonitoredService(service);
    {
        std::shared_lock<std::shared_mutex> lock(m_hostLock);
        for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
            if (hostsMatch(monitor->host(), address) && monitor->runningServices().contains(service))
                return monitor->isConnected();
        }
        // A host an override names for the kind is announced by the override itself, with no
        // run state, until its own announcement comes (none comes where nothing broadcasts):
        // it counts as connected while its monitor is, or no client would ever reach it.
        const auto overrides = m_overrides.constFind(service);
        if (overrides != m_overrides.constEnd() && overrides->contains(address)) {
            const QString name = Qorm::nameFromService(service);
            for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors)) {
                if (!hostsMatch(monitor->host(), address))
                    continue;
                for (const ServiceInfo &info : monitor->serviceInfo()) {
                    if (info.name == name && info.state == ServiceInfo::StateUnknown)
                        return monitor->isConnected();
                }
            }
        }
    }
    qCDebug(lcServiceMonitor).noquote() << "isConnected: - unknown host" << address.toString();
    return false;
}

QList<Qorm::Service> ServiceMonitorInterface::providedServices(const QUuid &id) const
{
    QList<Qorm::Service> result;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : m_hostMonitors) {
        if (monitor->id() == id)
            result << monitor->providedServices();
    }
    return result;
}

QList<Qorm::Service> ServiceMonitorInterface::runningServices(const QUuid &id) const
{
    QList<Qorm::Service> result;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : m_hostMonitors) {
        if (monitor->id() == id)
            result << monitor->runningServices();
    }
    return result;
}

QList<ServiceInfo> ServiceMonitorInterface::serviceInfo(const QUuid &id) const
{
    QList<ServiceInfo> result;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : m_hostMonitors) {
        if (monitor->id() == id)
            result << monitor->serviceInfo();
    }
    return result;
}

QHostAddress ServiceMonitorInterface::serverHost(const QUuid &id) const
{
    const HostMonitorPtr monitor = findHostMonitor([&id](const HostMonitor &m) { return m.id() == id; });
    return monitor ? monitor->host() : QHostAddress();
}

QString ServiceMonitorInterface::serverHostname(const QHostAddress &address) const
{
    const HostMonitorPtr monitor = findHostMonitor([&](const HostMonitor &m) { return hostsMatch(m.host(), address); });
    return monitor ? monitor->hostname() : QString();
}

QUuid ServiceMonitorInterface::serverID(const QHostAddress &address) const
{
    const HostMonitorPtr monitor = findHostMonitor([&](const HostMonitor &m) { return hostsMatch(m.host(), address); });
    return monitor ? monitor->id() : QUuid();
}

QUuid ServiceMonitorInterface::siteID(const QUuid &id) const
{
    const HostMonitorPtr monitor = findHostMonitor([&id](const HostMonitor &m) { return m.id() == id; });
    return monitor ? monitor->cluster().uuid() : QUuid();
}

int ServiceMonitorInterface::serviceCount(Qorm::Service service)
{
    checkIsMonitoredService(service);
    int count = 0;
    std::shared_lock<std::shared_mutex> lock(m_hostLock);
    for (const HostMonitorPtr &monitor : qAsConst(m_hostMonitors))
        count += monitor->serviceCount(service);
    return count;
}
