#include "services/monitor/ServiceMonitorUdp.h"

#include "services/monitor/MonitorLogging.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QStringList>

namespace {

const Settings::Key &ignoreKey()
{
    static const Settings::Key key("ignore-broadcasts-from");
    return key;
}

// The period of the listener's host time-out tick.
const int listenerTimeoutMs = 10000;

} // namespace

ServiceMonitorUdp::ServiceMonitorUdp(ServiceMonitor *monitor)
    : ServiceMonitorInterface(monitor)
{
    connect(
        &m_listener, &BroadcastListener::broadcastPacketReceived, this, &ServiceMonitorUdp::onBroadcastPacketReceived);
    connect(&m_listener, &BroadcastListener::broadcastingStopped, this, &ServiceMonitorUdp::onBroadcastingStopped);
    m_listener.setTimeout(listenerTimeoutMs);
    m_listener.setEnabled(true);
    readIgnoredHosts();
}

ServiceMonitorUdp::~ServiceMonitorUdp()
{
    m_listener.disconnect(this);
}

void ServiceMonitorUdp::readIgnoredHosts()
{
    const QVariant value = Settings::instance()->value(ignoreKey());
    if (!value.isValid() || value.isNull())
        return;
    const QStringList parts = value.userType() == QMetaType::QString
        ? value.toString().split(QLatin1Char(','), Qt::KeepEmptyParts)
        : value.toStringList();
    QStringList kept;
    for (const QString &part : parts) {
        const QHostAddress address(part.trimmed());
        if (address.isNull())
            continue;
        addIgnoredHost(address);
        kept << part;
    }
    if (!kept.isEmpty())
        qCInfo(lcServiceMonitorUdp).noquote() << "ignoring broadcasts from:" << kept.join(QStringLiteral(", "));
}

QString ServiceMonitorUdp::providerType() const
{
    return QStringLiteral("udp");
}

void ServiceMonitorUdp::setPort(int port)
{
    m_listener.setPort(quint16(port));
}

QList<QHostAddress> ServiceMonitorUdp::localIPs() const
{
    return m_listener.localIPs();
}

void ServiceMonitorUdp::setIgnoreLocalServices(bool ignore)
{
    m_listener.setIgnoreLocalIPs(ignore);
}

void ServiceMonitorUdp::setPreferredCluster(const Cluster::ClusterData &cluster, bool joinGroup)
{
    if (joinGroup)
        m_listener.setListeningBroadcastGroup(cluster.uuid(), cluster.name());
    else
        m_listener.setListeningBroadcastGroup(QUuid(), QString());
    ServiceMonitorInterface::setPreferredCluster(cluster, joinGroup);
}

void ServiceMonitorUdp::start()
{
    m_listener.setEnabled(true);
}

void ServiceMonitorUdp::shutdown()
{
    m_listener.setEnabled(false);
}

bool ServiceMonitorUdp::hostsMatch(const QHostAddress &first, const QHostAddress &second) const
{
    if (first == second)
        return true;
    return second == QHostAddress(QHostAddress::LocalHost) && m_listener.isLocalIP(first);
}

void ServiceMonitorUdp::onBroadcastPacketReceived(const BroadcastPacket &broadcastPacket)
{
    const BroadcastPacket &packet = broadcastPacket;
    if (isIgnoredHost(packet.ip)) {
        if (markIgnoredHostReported(packet.ip))
            qCInfo(lcServiceMonitorUdp).noquote() << "ignoring broadcast from:" << packet.ip.toString();
        return;
    }

    const Cluster::ClusterData cluster(packet.groupId, packet.groupName);
    if (addAvailableCluster(cluster)) {
        qCInfo(lcServiceMonitorUdp) << "new cluster discovered:" << cluster;
        scheduleClustersChanged();
    }
    const Cluster::ClusterData preferred = preferredCluster();
    if (preferred.isValid() && cluster != preferred)
        return;

    const HostMonitorPtr monitor = hostMonitor(packet.ip, packet.id, packet.hostname);
    const HostMonitor::UpdateResult result = monitor->packetWithLeaderReceived(packet);
    ServiceMonitor *owner = serviceMonitor();
    if (!owner)
        return;
    if (result.connectionChanged) {
        emit owner->hostAdded(monitor->id(), monitor->runningServices());
        emit owner->hostsChanged();
    }
    if (result.servicesChanged && monitor->isConnected())
        emit owner->servicesChanged(monitor->id());
}

void ServiceMonitorUdp::onBroadcastingStopped(const QHostAddress &hostIp, const QUuid &hostId)
{
    qCDebug(lcServiceMonitorUdp) << "onBroadcastingStopped:" << hostIp;
    if (!haveHostMonitor(hostId))
        return;
    const HostMonitorPtr monitor = hostMonitor(hostIp, hostId, QString());
    monitor->setDisconnected();
    ServiceMonitor *owner = serviceMonitor();
    if (!owner)
        return;
    emit owner->hostRemoved(monitor->id(), monitor->runningServices());
    emit owner->hostsChanged();
}
