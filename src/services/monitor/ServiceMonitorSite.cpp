#include "services/monitor/ServiceMonitorSite.h"
#include "LibraryLogging.h"

#include "services/cluster/Cluster.h"
#include "services/daemon/JSONClient.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/settings/Settings.h"

#include <QDebug>
#include <QtConcurrent>

namespace {

const Settings::Key &debugKey()
{
    static const Settings::Key key("site/debug");
    return key;
}

const Settings::Key &timeoutKey()
{
    static const Settings::Key key("site/timeout");
    return key;
}

const Settings::Key &pollIntervalKey()
{
    static const Settings::Key key("site/poll-interval");
    return key;
}

} // namespace

ServiceMonitorSite::ServiceMonitorSite(ServiceMonitor *monitor, const Qorm::SiteData &site)
    : ServiceMonitorInterface(monitor)
    , LoggingObject(QStringLiteral("ServiceMonitorSite(%1)").arg(site.name()))
    , m_site(site)
{
    Settings *settings = Settings::instance();
    m_debug = settings->value(debugKey(), false).toBool();
    m_timeout = settings->value(timeoutKey(), 10).toInt();
    m_pollInterval = settings->value(pollIntervalKey(), 10).toInt();
    start();
}

ServiceMonitorSite::~ServiceMonitorSite()
{
    m_timer.stop();
    // A poll queued or running on the pool works on this object.
    m_gate.waitForIdle();
}

QString ServiceMonitorSite::providerType() const
{
    return QStringLiteral("site");
}

void ServiceMonitorSite::start()
{
    if (m_pollInterval <= 0) {
        LoggingObject::debug(QStringLiteral("polling is disabled"));
        return;
    }
    m_timer.setInterval(m_pollInterval * 1000);
    connect(&m_timer, &QTimer::timeout, this, &ServiceMonitorSite::onCheckTimeout, Qt::UniqueConnection);
    m_timer.start();
}

void ServiceMonitorSite::shutdown()
{
    m_timer.stop();
}

void ServiceMonitorSite::reload()
{
    m_gate.enter();
    checkConcurrentHook();
    m_gate.leave();
}

void ServiceMonitorSite::onCheckTimeout()
{
    m_gate.enter();
    QtConcurrent::run([this] {
        checkConcurrentHook();
        m_gate.leave();
    });
}

QList<BroadcastPacket> ServiceMonitorSite::fetchPackets()
{
    Daemon::JSONClient client(Cluster::credentials(), QHostAddress(QHostAddress::LocalHost));
    client.setUseGateway(true);
    client.setSite(m_site.uuid());
    client.setTimeout(m_timeout);
    const QList<BroadcastPacket> packets = client.getServicePackets();
    if (client.didError()) {
        LoggingObject::warning(QStringLiteral("Failed to ask site for packets. ") + client.getError());
        return QList<BroadcastPacket>();
    }
    return packets;
}

void ServiceMonitorSite::checkConcurrentHook()
{
    if (!m_gate.tryBegin())
        return;
    if (m_debug)
        LoggingObject::info(QStringLiteral("onCheckTimeout"));

    const QList<BroadcastPacket> packets = fetchPackets();
    if (packets.isEmpty()) {
        m_gate.end();
        return;
    }

    bool changed = false;
    for (const BroadcastPacket &packet : packets) {
        if (m_debug)
            qCDebug(lcLibrary) << "BroadcastPacket" << packet;
        const HostMonitor::UpdateResult result
            = hostMonitor(packet.ip, packet.id, packet.hostname)->packetWithLeaderReceived(packet);
        if (result.servicesChanged || result.connectionChanged)
            changed = true;
    }
    if (checkForMonitorsThatHaveTimedOut(2 * m_pollInterval))
        changed = true;
    if (changed && serviceMonitor())
        emit serviceMonitor()->servicesChanged(QUuid());
    m_gate.end();
}
