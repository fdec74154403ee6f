/*
 * Turns each announcement packet into a new service list for one host and reports what differs
 * from the list before. Both packet methods go through update, which works on a copied snapshot
 * and takes the write lock only to store the result. Leader flags arrive in the packet or through
 * applyLeaders, which edits the stored list in place. Service queries search a copy of the list.
 * Updates must come one at a time, because a leader change between snapshot and store would be
 * overwritten.
 */
#include "services/monitor/HostMonitor.h"
#include "LibraryLogging.h"

#include "services/broadcast/BroadcastPacket.h"
#include "services/records/ServiceLeaderInfo.h"
#include "util/json/JSON.h"

#include <QDebug>
#include <QSet>
#include <QTime>

#include <utility>

namespace {

// The flag counts only when hasLeader is set too; an entry without leader information is treated
// as not leading.
bool leads(const ServiceInfo &info)
{
    return info.hasLeader && info.leader;
}

// Compares by position, so different entries that merely swap places count as a change.
bool sameServices(const QList<ServiceInfo> &a, const QList<ServiceInfo> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

} // namespace

HostMonitor::HostMonitor(const QHostAddress &address, const QUuid &id, const QString &hostname, Clock clock)
    : m_address(address)
    , m_id(id)
    , m_hostname(hostname)
    , m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

bool HostMonitor::isConnected() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_connected;
}

QHostAddress HostMonitor::host() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_address;
}

QString HostMonitor::hostname() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_hostname;
}

QUuid HostMonitor::id() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_id;
}

void HostMonitor::setID(const QUuid &id)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_id = id;
}

void HostMonitor::setHost(const QHostAddress &address)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_address = address;
}

Cluster::ClusterData HostMonitor::cluster() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_cluster;
}

// Copies under the shared lock. Don't call it with m_lock already held, since std::shared_mutex
// isn't recursive.
QList<ServiceInfo> HostMonitor::services() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_services;
}

// Gives one item per entry, in list order and with duplicates kept, so update sees a second
// instance of a service as a change.
QList<Qorm::Service> HostMonitor::kinds(const QList<ServiceInfo> &services)
{
    QList<Qorm::Service> result;
    for (const ServiceInfo &info : services)
        result << Qorm::serviceFromName(info.name);
    return result;
}

QList<Qorm::Service> HostMonitor::running(const QList<ServiceInfo> &services)
{
    QList<Qorm::Service> result;
    for (const ServiceInfo &info : services) {
        if (info.state == ServiceInfo::StateRunning)
            result << Qorm::serviceFromName(info.name);
    }
    return result;
}

QList<Qorm::Service> HostMonitor::leaders(const QList<ServiceInfo> &services)
{
    QList<Qorm::Service> result;
    for (const ServiceInfo &info : services) {
        if (info.state == ServiceInfo::StateRunning && leads(info))
            result << Qorm::serviceFromName(info.name);
    }
    return result;
}

QList<Qorm::Service> HostMonitor::providedServices() const
{
    return kinds(services());
}

QList<Qorm::Service> HostMonitor::runningServices() const
{
    return running(services());
}

QList<Qorm::Service> HostMonitor::leaderServices() const
{
    return leaders(services());
}

QList<ServiceInfo> HostMonitor::serviceInfo() const
{
    return services();
}

bool HostMonitor::running(Qorm::Service service) const
{
    bool leader = false;
    return running(service, leader);
}

bool HostMonitor::running(Qorm::Service service, bool &leader) const
{
    const QString name = Qorm::nameFromService(service);
    for (const ServiceInfo &info : services()) {
        // The first running entry of that name decides the leader flag, even if others follow.
        if (info.name == name && info.state == ServiceInfo::StateRunning) {
            leader = leads(info);
            return true;
        }
    }
    return false;
}

bool HostMonitor::provides(Qorm::Service service) const
{
    const QString name = Qorm::nameFromService(service);
    for (const ServiceInfo &info : services()) {
        if (info.name == name)
            return true;
    }
    return false;
}

int HostMonitor::serviceCount(Qorm::Service service) const
{
    const QString name = Qorm::nameFromService(service);
    int count = 0;
    for (const ServiceInfo &info : services()) {
        if (info.name == name && (info.state == ServiceInfo::StateRunning || info.state == ServiceInfo::StateStarting))
            ++count;
    }
    return count;
}

bool HostMonitor::containsQormService() const
{
    for (Qorm::Service service : providedServices()) {
        if (Qorm::isQormService(service))
            return true;
    }
    return false;
}

QDateTime HostMonitor::lastPacketReceivedAt() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_lastPacket;
}

void HostMonitor::setDisconnected()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // Later timeouts stop here, so each loss is logged once. The service list stays as it was, and
    // update compares the next packet with it.
    if (!m_connected)
        return;
    qCDebug(lcLibrary).noquote() << "ServiceMonitor: timeout for" << m_address.toString() << "at"
                                 << QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    m_connected = false;
}

HostMonitor::UpdateResult HostMonitor::packetReceived(const BroadcastPacket &packet)
{
    return update(packet, false);
}

HostMonitor::UpdateResult HostMonitor::packetWithLeaderReceived(const BroadcastPacket &packet)
{
    return update(packet, true);
}

HostMonitor::UpdateResult HostMonitor::update(const BroadcastPacket &packet, bool packetCarriesLeaders)
{
    const QDateTime now = m_clock();
    const QList<ServiceInfo> before = services();
    const QList<Qorm::Service> providedBefore = kinds(before);
    const QList<Qorm::Service> runningBefore = running(before);
    const QList<Qorm::Service> leadersBefore = leaders(before);

    // Leaders come from the leader records here, so an announcement must not clear them.
    QSet<QString> leaderNames;
    // Names are gathered from entries in any state, so a leader that isn't running keeps its flag
    // as well.
    if (!packetCarriesLeaders) {
        for (const ServiceInfo &info : before) {
            if (leads(info))
                leaderNames.insert(info.name);
        }
    }

    QList<ServiceInfo> after;
    // Data that isn't a list gives no elements; the host then ends up with an empty service list
    // but still counts as seen.
    const QVariantList elements = packet.data.toList();
    for (const QVariant &element : elements) {
        ServiceInfo info;
        if (!info.fromJSON(element)) {
            qCWarning(lcLibrary) << "packetReceived: failed to parse services map";
            continue;
        }
        if (info.name.isEmpty() || info.name == QLatin1String("unknown")) {
            qCWarning(lcLibrary).noquote() << "ServiceMonitor::unknown service:" << JSON::prettyPrint(element)
                                           << "\nfrom" << packet.ip.toString() << "in group" << packet.groupName;
            continue;
        }
        // Works by name: if the host led a service and now announces it twice, both entries get
        // the flag.
        if (leaderNames.contains(info.name)) {
            info.hasLeader = true;
            info.leader = true;
        }
        after << info;
    }

    const Cluster::ClusterData cluster(packet.groupId, packet.groupName);
    UpdateResult result;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_lastPacket = now;
        if (cluster != m_cluster)
            m_cluster = cluster;
        m_services = after;
        // A name that maps to NoService is only logged; the entry stays in the list.
        for (const ServiceInfo &info : qAsConst(m_services)) {
            if (Qorm::serviceFromName(info.name) == Qorm::NoService)
                qCWarning(lcLibrary).noquote() << "ServiceMonitor::unknown service:" << info.name;
        }
        if (!m_connected) {
            m_connected = true;
            result.connectionChanged = true;
        }
    }

    // The comparisons use local copies, so the lock is already released. An entry going from
    // starting to running leaves the kinds equal but lengthens the running list, say from one item
    // to two, and so reports a change. A host that returns after a timeout with an unchanged list
    // reports only connectionChanged.
    result.servicesChanged = kinds(after) != providedBefore || running(after) != runningBefore
        || !sameServices(after, before) || (packetCarriesLeaders && leaders(after) != leadersBefore);
    return result;
}

// Entries whose service has no record keep their flags. Records are matched against m_id, so a new
// ID has to be set before its leaders are applied.
bool HostMonitor::applyLeaders(const QList<ServiceLeaderInfo> &leaders)
{
    QStringList names;
    for (const ServiceLeaderInfo &leader : leaders)
        names << Qorm::nameFromService(leader.service);

    bool changed = false;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (ServiceInfo &info : m_services) {
        if (!names.contains(info.name))
            continue;
        const Qorm::Service service = Qorm::serviceFromName(info.name);
        for (const ServiceLeaderInfo &leader : leaders) {
            if (leader.service != service)
                continue;
            const bool hostLeads = leader.machineId == m_id;
            // Entries that are already right are left alone and don't count as changed. With
            // several records for one service, the last one decides.
            if (hostLeads == leads(info))
                continue;
            info.hasLeader = true;
            info.leader = hostLeads;
            changed = true;
            if (hostLeads)
                qCDebug(lcLibrary).noquote() << "host" << m_hostname << "is now the leader for" << info.name;
            else
                qCDebug(lcLibrary).noquote()
                    << "host" << m_hostname << "is not the leader for" << info.name << "leader is" << leader.hostName;
        }
    }
    return changed;
}
