#include "services/monitor/ServiceMonitorConsul.h"
#include "LibraryLogging.h"

#include "services/cluster/Cluster.h"
#include "services/consul/CheckData.h"
#include "services/consul/JSONClient.h"
#include "services/consul/KeyData.h"
#include "services/consul/NodeData.h"
#include "services/consul/ServiceData2.h"
#include "services/consul/ServiceHealthData.h"
#include "services/monitor/ServiceMonitor.h"
#include "services/records/ServiceLeaderInfo.h"
#include "util/app/Build.h"
#include "util/network/Network.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QProcessEnvironment>
#include <QtConcurrent>

namespace {

const Settings::Key &hostKey()
{
    static const Settings::Key key("consul/host");
    return key;
}

const Settings::Key &portKey()
{
    static const Settings::Key key("consul/port");
    return key;
}

const Settings::Key &debugKey()
{
    static const Settings::Key key("consul/debug");
    return key;
}

const Settings::Key &timeoutKey()
{
    static const Settings::Key key("consul/timeout");
    return key;
}

const Settings::Key &pollIntervalKey()
{
    static const Settings::Key key("consul/poll-interval");
    return key;
}

// Catalogue entries that are no services of the system.
const char *const skippedNames[]
    = {"consul", "elasticsearch", "filebeat", "kibana", "metricbeat", "web", "monitoring_api", "monitoring_watcher",
        "qos", "plix", "multisite", "storage_settings", "velmorant-telemetry", "mirror"};

bool isSkipped(const QString &name)
{
    for (const char *skipped : skippedNames) {
        if (name == QLatin1String(skipped))
            return true;
    }
    return false;
}

std::mutex processLock;
QString rememberedHost;
Cluster::ClusterData localCluster;

Cluster::ClusterData currentLocalCluster()
{
    std::lock_guard<std::mutex> lock(processLock);
    if (!localCluster.isValid())
        localCluster = Cluster::localCluster();
    return localCluster;
}

ServiceInfo::Type typeOf(Qorm::Service service)
{
    switch (service) {
    case Qorm::FilesHttpService:
    case Qorm::FilesSmbService:
    case Qorm::MysqlService:
    case Qorm::AmqpService:
        return ServiceInfo::TypeUnixService;
    default:
        return ServiceInfo::TypeMonitoredProcess;
    }
}

QString reportedName(const QString &name)
{
    if (name == QLatin1String("qz_mysql") || name == QLatin1String("qz-mysql"))
        return QStringLiteral("mysqld");
    if (name == QLatin1String("storage_api"))
        return QStringLiteral("storage");
    return name;
}

} // namespace

ServiceMonitorConsul::ServiceMonitorConsul(ServiceMonitor *monitor)
    : ServiceMonitorInterface(monitor)
    , LoggingObject(QStringLiteral("ServiceMonitorConsul"))
{
    m_port = consulPort();
    Settings *settings = Settings::instance();
    m_debug = settings->value(debugKey(), false).toBool();
    m_timeout = settings->value(timeoutKey(), 5).toInt();
    m_pollInterval = settings->value(pollIntervalKey(), 5).toInt();
    start();
}

ServiceMonitorConsul::~ServiceMonitorConsul()
{
    m_timer.stop();
    // A poll queued or running on the pool works on this object.
    m_gate.waitForIdle();
}

QString ServiceMonitorConsul::consulHost()
{
    std::lock_guard<std::mutex> lock(processLock);
    if (!rememberedHost.isEmpty())
        return rememberedHost;
    QString host = QProcessEnvironment::systemEnvironment().value(QStringLiteral("CONSUL_HTTP_ADDR"));
    if (host.isEmpty())
        host = Settings::instance()->value(hostKey(), QString()).toString();
    rememberedHost = host;
    return host;
}

int ServiceMonitorConsul::consulPort()
{
    const QString port = QProcessEnvironment::systemEnvironment().value(QStringLiteral("CONSUL_HTTP_PORT"));
    if (!port.isEmpty())
        return port.toInt();
    return Settings::instance()->value(portKey(), 8500).toInt();
}

QString ServiceMonitorConsul::providerType() const
{
    return QStringLiteral("consul");
}

void ServiceMonitorConsul::setPort(int port)
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    m_port = port;
}

void ServiceMonitorConsul::setRunningRemotelyToCentralSite(bool remotely)
{
    m_runningRemotely.store(remotely);
}

void ServiceMonitorConsul::start()
{
    if (m_pollInterval <= 0) {
        LoggingObject::debug(QStringLiteral("polling is disabled"));
        return;
    }
    m_timer.setInterval(m_pollInterval * 1000);
    connect(&m_timer, &QTimer::timeout, this, &ServiceMonitorConsul::onCheckTimeout, Qt::UniqueConnection);
    m_timer.start();
}

void ServiceMonitorConsul::shutdown()
{
    m_timer.stop();
}

void ServiceMonitorConsul::reload()
{
    m_gate.enter();
    checkConcurrentHook();
    m_gate.leave();
}

void ServiceMonitorConsul::setHost(const QHostAddress &address)
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    m_address = address;
    m_resolved = true;
    m_resolvedAt = now();
}

void ServiceMonitorConsul::onCheckTimeout()
{
    m_gate.enter();
    QtConcurrent::run([this] {
        checkConcurrentHook();
        m_gate.leave();
    });
}

QHostAddress ServiceMonitorConsul::agentAddress() const
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    return m_address;
}

int ServiceMonitorConsul::agentPort() const
{
    std::lock_guard<std::mutex> lock(m_agentLock);
    return m_port;
}

bool ServiceMonitorConsul::resolveAgent()
{
    const QDateTime current = now();
    {
        std::lock_guard<std::mutex> lock(m_agentLock);
        if (m_resolved && m_resolvedAt.isValid() && m_resolvedAt.msecsTo(current) <= m_reresolveMs)
            return true;
    }
    const QString host = consulHost();
    QString error;
    const QHostAddress address = Network::lookupHost(host, error);
    std::lock_guard<std::mutex> lock(m_agentLock);
    if (address.isNull()) {
        qCWarning(lcLibrary).noquote() << "Failed to resolve consul host:" << host << error;
        m_resolved = false;
        m_address = QHostAddress();
        return false;
    }
    m_resolved = true;
    m_address = address;
    m_resolvedAt = current;
    return true;
}

void ServiceMonitorConsul::prepare(Consul::JSONClient &client) const
{
    client.setTimeout(m_timeout);
    client.setConsistencyMode(Consul::Stale);
}

void ServiceMonitorConsul::checkConcurrentHook()
{
    if (!m_gate.tryBegin())
        return;
    if (m_debug)
        LoggingObject::info(QStringLiteral("onCheckTimeout"));
    if (!resolveAgent()) {
        m_gate.end();
        return;
    }

    QList<BroadcastPacket> packets;
    QList<ServiceLeaderInfo> leaders;
    {
        Consul::JSONClient client(agentAddress(), agentPort());
        prepare(client);
        packets = fetchPackets(client);
        leaders = fetchLeaders(client);
    }
    if (packets.isEmpty()) {
        m_gate.end();
        return;
    }

    bool changed = false;
    for (const BroadcastPacket &packet : qAsConst(packets)) {
        if (m_debug)
            qCDebug(lcLibrary) << "BroadcastPacket" << packet;
        const HostMonitor::UpdateResult result
            = hostMonitor(packet.ip, packet.id, packet.hostname)->packetReceived(packet);
        if (result.servicesChanged || result.connectionChanged)
            changed = true;
    }
    if (checkForMonitorsThatHaveTimedOut(2 * m_pollInterval))
        changed = true;
    if (applyLeaders(leaders))
        changed = true;
    storePackets(packets);
    if (changed && serviceMonitor())
        emit serviceMonitor()->servicesChanged(QUuid());
    m_gate.end();
}

QUuid ServiceMonitorConsul::machineIdFor(const QHostAddress &address, const QUuid &announced)
{
    std::lock_guard<std::mutex> lock(m_cacheLock);
    if (announced.isNull()) {
        for (const auto &entry : qAsConst(m_machineIds)) {
            if (entry.first == address)
                return entry.second;
        }
        // A stable made-up id for a host whose services name none.
        const QUuid made = createRandomUuid();
        m_machineIds.append(qMakePair(address, made));
        return made;
    }
    bool known = false;
    for (auto &entry : m_machineIds) {
        if (entry.first == address) {
            entry.second = announced;
            known = true;
        }
    }
    if (!known)
        m_machineIds.append(qMakePair(address, announced));
    return announced;
}

QList<BroadcastPacket> ServiceMonitorConsul::fetchPackets(Consul::JSONClient &client)
{
    const QStringList names = client.services();
    if (client.didError()) {
        LoggingObject::warning(QStringLiteral("Failed to ask consul for service names. ") + client.getError());
        return QList<BroadcastPacket>();
    }
    if (names.isEmpty()) {
        LoggingObject::warning(QStringLiteral("consul returned no services"));
        return QList<BroadcastPacket>();
    }

    const Cluster::ClusterData local = currentLocalCluster();
    QList<Qorm::Service> monitored;
    const bool haveMonitored = monitoredServices(monitored);

    QList<BroadcastPacket> result;
    for (const QString &name : names) {
        if (isSkipped(name))
            continue;
        const Qorm::Service service = Qorm::serviceFromName(name);
        if (service == Qorm::NoService)
            continue;
        if (haveMonitored && !monitored.contains(service))
            continue;

        const QList<Consul::ServiceHealthData> health = client.serviceHealth(name);
        if (client.didError()) {
            LoggingObject::warning(QStringLiteral("Failed to ask consul for service health. ") + client.getError());
            return QList<BroadcastPacket>();
        }

        for (const Consul::ServiceHealthData &entry : health) {
            const Consul::ServiceData2 instance = entry.service();
            const Consul::NodeData node = entry.node();
            const QVariantMap meta = instance.meta();

            BroadcastPacket packet;
            packet.ip = instance.address();
            if (packet.ip.isNull()) {
                packet.ip = node.address();
                packet.hostname = node.node();
            } else {
                packet.hostname = meta.contains(QStringLiteral("hostname"))
                    ? meta.value(QStringLiteral("hostname")).toString()
                    : node.node();
            }
            if (packet.ip.isNull()) {
                qCWarning(lcLibrary).noquote() << "Found null ip in consul service metadata" << name;
                continue;
            }

            QUuid machineId;
            if (meta.contains(QStringLiteral("machine_id"))) {
                machineId = QUuid(meta.value(QStringLiteral("machine_id")).toString());
                if (machineId.isNull())
                    qCWarning(lcLibrary).noquote() << "Found null machine id in consul service metadata" << name;
            }
            packet.id = machineIdFor(packet.ip, machineId);

            if (isIgnoredHost(packet.ip)) {
                if (markIgnoredHostReported(packet.ip))
                    LoggingObject::debug(
                        QStringLiteral("ServiceMomitorConsul - ignoring broadcast from ") + packet.ip.toString());
                continue;
            }

            QUuid clusterId = local.uuid();
            QString clusterName = local.name();
            if (meta.contains(QStringLiteral("cluster_id")))
                clusterId = QUuid(meta.value(QStringLiteral("cluster_id")).toString());
            if (meta.contains(QStringLiteral("cluster_name")))
                clusterName = meta.value(QStringLiteral("cluster_name")).toString();
            packet.groupId = clusterId;
            packet.groupName = clusterName;
            const Cluster::ClusterData cluster(clusterId, clusterName);
            if (addAvailableCluster(cluster)) {
                LoggingObject::debug() << "new cluster discovered:" << cluster;
                scheduleClustersChanged();
            }
            const Cluster::ClusterData preferred = preferredCluster();
            if (preferred.isValid() && cluster != preferred)
                continue;

            packet.version = Build::releaseID();
            packet.buildId = Build::buildID();
            if (meta.contains(QStringLiteral("build_id")))
                packet.buildId = QString::number(meta.value(QStringLiteral("build_id")).toInt());
            if (meta.contains(QStringLiteral("release_id")))
                packet.version = Version::fromString(meta.value(QStringLiteral("release_id")).toString());

            bool running = false;
            for (const Consul::CheckData &check : entry.checks()) {
                if (check.serviceID() == instance.id() && !check.serviceID().isEmpty() && check.statusOK())
                    running = true;
            }
            const ServiceInfo info(reportedName(name), quint16(qMax(0, instance.port())),
                running ? ServiceInfo::StateRunning : ServiceInfo::StateStopped, typeOf(service));
            const QVariant json = info.toJSON(0);

            bool merged = false;
            for (BroadcastPacket &existing : result) {
                if (existing.ip == packet.ip) {
                    QVariantList data = existing.data.toList();
                    data << json;
                    existing.data = data;
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                packet.data = QVariantList {json};
                result << packet;
            }
        }
    }
    return result;
}

QList<ServiceLeaderInfo> ServiceMonitorConsul::fetchLeaders(Consul::JSONClient &client) const
{
    QList<ServiceLeaderInfo> leaders;
    if (m_runningRemotely.load())
        return leaders;

    QList<Qorm::Service> kinds = Qorm::leaderStandbyServices();
    QList<Qorm::Service> monitored;
    if (monitoredServices(monitored)) {
        QList<Qorm::Service> kept;
        for (Qorm::Service service : qAsConst(kinds)) {
            if (monitored.contains(service))
                kept << service;
        }
        kinds = kept;
    }

    for (Qorm::Service service : qAsConst(kinds)) {
        if (service == Qorm::OrlService)
            continue;
        const Consul::KeyData key
            = client.getKey(QStringLiteral("service/%1/leader").arg(Qorm::nameFromService(service)));
        if (client.didError()) {
            if (client.getHttpStatusCode() == 404)
                continue;
            return QList<ServiceLeaderInfo>();
        }
        if (!key.isValid() || key.session().isNull())
            continue;
        const QVariantMap value = key.value().toMap();
        if (!value.contains(QStringLiteral("machine_id")))
            continue;
        leaders << ServiceLeaderInfo(service, QUuid(value.value(QStringLiteral("machine_id")).toString()),
            value.value(QStringLiteral("hostname")).toString());
    }
    return leaders;
}

QList<BroadcastPacket> ServiceMonitorConsul::fetchPacketsAndLeaders()
{
    Consul::JSONClient client(agentAddress(), agentPort());
    prepare(client);
    QList<BroadcastPacket> packets = fetchPackets(client);
    const QList<ServiceLeaderInfo> leaders = fetchLeaders(client);
    for (BroadcastPacket &packet : packets) {
        QVariantList data;
        for (const QVariant &element : packet.data.toList()) {
            ServiceInfo info;
            info.fromJSON(element);
            const Qorm::Service service = Qorm::serviceFromName(info.name);
            for (const ServiceLeaderInfo &leader : leaders) {
                if (leader.service == service && leader.machineId == packet.id) {
                    info.hasLeader = true;
                    info.leader = true;
                }
            }
            data << info.toJSON(0);
        }
        packet.data = data;
    }
    return packets;
}
