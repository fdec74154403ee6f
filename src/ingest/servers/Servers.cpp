#include "ingest/servers/Servers.h"

#include "LibraryLogging.h"

#include "services/monitor/ServiceMonitor.h"
#include "util/core/CheckedConnect.h"

namespace Ingest {

namespace {

// The connected ingest hosts of the service monitor, in its order.
QList<Qorm::ServerData> connectedHosts()
{
    ServiceMonitor *monitor = ServiceMonitor::instance();
    QList<Qorm::ServerData> connected;
    for (const Qorm::ServerData &host : monitor->hosts(Qorm::IngestService)) {
        if (!host.address.isNull() && monitor->isConnected(host.address, Qorm::IngestService))
            connected.append(host);
    }
    return connected;
}

} // namespace

Servers *Servers::instance()
{
    static Servers *servers = new Servers;
    return servers;
}

Servers::Servers(QObject *parent)
    : QObject(parent)
{
    checked_connect(
        ServiceMonitor::instance(), SIGNAL(servicesChanged(const QUuid &)), this, SLOT(onServicesChanged()));
    checked_connect(ServiceMonitor::instance(), SIGNAL(hostsChanged()), this, SLOT(onServicesChanged()));
}

Servers::~Servers() = default;

void Servers::setMonitoringEnabled(bool enabled)
{
    qCDebug(lcLibrary) << "Ingest::Servers::setMonitoringEnabled:" << enabled;
}

void Servers::shutdown() { }

Server *Servers::fromID(const QUuid &) const
{
    return nullptr;
}

Servers::ClientList Servers::JSONServers() const
{
    if (m_maker)
        return m_maker();
    ClientList clients;
    ServiceMonitor *monitor = ServiceMonitor::instance();
    for (const Qorm::ServerData &host : connectedHosts()) {
        clients.append(QSharedPointer<JSONClient>::create(host.address, monitor->serverID(host.address), IngestServer));
    }
    return clients;
}

void Servers::setClientMaker(const ClientMaker &maker)
{
    m_maker = maker;
    emit serversChanged();
}

void Servers::onServicesChanged()
{
    QList<QHostAddress> hosts;
    for (const Qorm::ServerData &host : connectedHosts())
        hosts.append(host.address);
    if (hosts == m_hosts)
        return;
    m_hosts = hosts;
    emit serversChanged();
}

} // namespace Ingest
