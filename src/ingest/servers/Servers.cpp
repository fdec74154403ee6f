/*
 * Keeps a proxy for every ingest server address it learns of, from the admin server's details or,
 * in dynamic mode, from the service monitor. Monitoring and shutdown are passed on to the proxies,
 * and their connection and recording job signals are re-emitted as the registry's own. System
 * messages about clips being captured are kept per sender, merged into one sorted list and handed
 * to the sink or the asset register; a timer repeats the merge when an entry gets too old.
 * Asynchronous answers carry an epoch, so that late ones are dropped.
 */
#include "ingest/servers/Servers.h"

#include "LibraryLogging.h"

#include "ingest/servers/Server.h"
#include "ingest/servers/ServersImpl.h"
#include "model/assets/AssetRegister.h"
#include "records/ingestserver/ServerCapturingClips.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/monitor/ServiceMonitor.h"
#include "ui/sessions/AdminServer.h"
#include "util/core/CheckedConnect.h"

#include <QPointer>

#include <algorithm>

namespace Ingest {

Servers *Servers::instance()
{
    // Created on first use and not deleted at exit, so the proxies end through shutdown(), not
    // through a static destructor.
    static Servers *servers = new Servers;
    return servers;
}

Servers::Servers(QObject *parent)
    : QObject(parent)
    , m_impl(new ServersImpl(this))
{
}

Servers::~Servers()
{
    // Deleted here although it is a child object: left to QObject's destructor, its own shutdown
    // would run after the Servers part of the owner is gone.
    delete m_impl;
}

void Servers::setMonitoringEnabled(bool enabled)
{
    qCDebug(lcLibrary) << "Ingest::Servers::setMonitoringEnabled:" << enabled;
    m_impl->setMonitoringEnabled(enabled);
}

bool Servers::monitoringEnabled() const
{
    return m_impl->monitoringEnabled;
}

void Servers::shutdown()
{
    m_impl->shutdown();
}

QList<Server *> Servers::servers() const
{
    return m_impl->servers;
}

Server *Servers::fromHost(const QHostAddress &address) const
{
    return m_impl->fromHost(address);
}

Server *Servers::fromID(const QUuid &id) const
{
    // A proxy can be registered with a null id, when its details hold no valid one; without this
    // test a null lookup could return that proxy.
    if (id.isNull())
        return nullptr;
    for (Server *server : m_impl->servers) {
        if (server->id() == id)
            return server;
    }
    return nullptr;
}

Servers::ClientList Servers::JSONServers() const
{
    return m_impl->JSONServers();
}

void Servers::setClientMaker(const ClientMaker &maker)
{
    m_impl->maker = maker;
    emit serversChanged();
}

void Servers::setClock(const Clock &clock)
{
    // Entries already stored keep the time stamps of the former clock, and their age is then
    // measured with the new one.
    m_impl->clock = clock;
}

void Servers::setCapturingFilesSink(const CapturingFilesSink &sink)
{
    // A new sink is not called at once: it hears nothing until the merged list differs from the
    // one last delivered.
    m_impl->sink = sink;
}

void Servers::refresh()
{
    m_impl->refresh();
}

Servers::ServersImpl::ServersImpl(Servers *owner)
    : QObject(owner)
    , owner(owner)
{
    expiry.setParent(this);
    expiry.setSingleShot(true);
    // A coarse timer may fire some percent early, while the entry it was set for still counts.
    expiry.setTimerType(Qt::PreciseTimer);
    expiry.setObjectName(QStringLiteral("capturingExpiry"));
    checked_connect(&expiry, SIGNAL(timeout()), this, SLOT(onCapturingFilesChanged()));
    SystemMessageHandler::instance()->installMessageHandler(this);
    installed = true;
    // Followed in every mode, but acted on only in dynamic mode (onServicesChanged): asking the
    // admin server for the mode here would wait on it.
    checked_connect(ServiceMonitor::instance(), SIGNAL(servicesChanged(const QUuid &)), this,
        SLOT(onServicesChanged(const QUuid &)));
}

Servers::ServersImpl::~ServersImpl()
{
    shutdown();
    if (installed)
        SystemMessageHandler::instance()->uninstallMessageHandler(this);
}

QDateTime Servers::ServersImpl::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

Server *Servers::ServersImpl::fromHost(const QHostAddress &address) const
{
    for (Server *server : servers) {
        if (server->host() == address)
            return server;
    }
    return nullptr;
}

void Servers::ServersImpl::addHost(const QHostAddress &address, const QUuid &serverID)
{
    // The address is the registry's key. A known host keeps its proxy and the id it was made with,
    // so the same details can be applied repeatedly.
    if (address.isNull() || fromHost(address))
        return;
    qCDebug(lcLibrary) << "addHost" << address.toString();
    addServer(new Server(address, serverID));
}

void Servers::ServersImpl::addServer(Server *server)
{
    qCDebug(lcLibrary) << "IngestServers::addServer" << server;
    // The proxy has no parent; the list owns it until shutdown(). Signals it emits during this
    // call are not forwarded yet, which the serversChanged below makes up for.
    server->setMonitoringEnabled(monitoringEnabled);
    servers.append(server);
    checked_connect(server, SIGNAL(connectionChanged(bool)), owner, SIGNAL(serversChanged()));
    checked_connect(server, SIGNAL(recordingJobsChanged()), owner, SIGNAL(recordingJobsChanged()));
    emit owner->serversChanged();
}

void Servers::ServersImpl::refresh()
{
    // With refreshes 4 and 5 both under way, the answer to 4 finds the epoch at 5 and is dropped,
    // so refreshed() is not emitted for it.
    const quint64 epoch = ++refreshEpoch;
    QPointer<ServersImpl> self(this);
    Admin::Server::instance()->fetchIngestServersDetails(
        [self, epoch](const QList<ServiceDetails> &ingest, const QList<ServiceDetails> &tovax) {
            // A later refresh, or the registry's end, makes this answer stale.
            if (!self || self->refreshEpoch != epoch)
                return;
            self->applyDetails(ingest, tovax);
        });
}

// Only adds proxies: a host missing from the new details keeps its proxy until shutdown().
void Servers::ServersImpl::applyDetails(const QList<ServiceDetails> &ingest, const QList<ServiceDetails> &tovax)
{
    QSet<QHostAddress> hosts;
    for (const ServiceDetails &details : ingest) {
        // For ingest servers the password field carries the server's id; text that is no UUID
        // gives a null id.
        addHost(details.address, QUuid::fromString(details.password));
        hosts.insert(details.address);
    }
    // Stored before the signal below, so that a slot calling JSONServers() gets the new list.
    tovaxDetails = tovax;
    for (const ServiceDetails &details : tovax)
        hosts.insert(details.address);
    // addHost() has announced new proxies already; this also covers hosts that went away and the
    // tovax hosts, which get no proxy.
    if (hosts != knownHosts) {
        knownHosts = hosts;
        emit owner->serversChanged();
    }
    emit owner->refreshed();
}

void Servers::ServersImpl::onServicesChanged(const QUuid &)
{
    if (Admin::Server::instance()->knownNetworkMode() != 2)
        return;
    ServiceMonitor *monitor = ServiceMonitor::instance();
    QSet<QHostAddress> hosts;
    for (const QHostAddress &address : Qorm::addressesInServerList(monitor->hosts(Qorm::IngestService))) {
        // Leaving out unconnected hosts makes a drop and a return both change the set: from {A, B}
        // to {A} and back gives two refreshes, though B's proxy exists throughout.
        if (!monitor->isConnected(address, Qorm::IngestService))
            continue;
        addHost(address, monitor->serverID(address));
        hosts.insert(address);
    }
    if (hosts != monitoredHosts) {
        monitoredHosts = hosts;
        refresh();
    }
}

void Servers::ServersImpl::setMonitoringEnabled(bool enabled)
{
    if (monitoringEnabled == enabled)
        return;
    // Set before refresh(), because addServer() gives this value to the proxies that the answer
    // creates.
    monitoringEnabled = enabled;
    if (enabled)
        refresh();
    for (Server *server : servers)
        server->setMonitoringEnabled(enabled);
}

void Servers::ServersImpl::shutdown()
{
    monitoringEnabled = false;
    // An answer still on its way would make proxies after the end.
    ++refreshEpoch;
    // The list is emptied first, so slots reached while the proxies shut down find none of them
    // here. Pointers handed out earlier by servers(), fromHost() or fromID() dangle after the
    // deletion; a second call finds nothing to end.
    const QList<Server *> ending = servers;
    servers.clear();
    for (Server *server : ending)
        server->shutdown();
    qDeleteAll(ending);
}

Servers::ClientList Servers::ServersImpl::JSONServers() const
{
    if (maker)
        return maker();
    ClientList clients;
    ServiceMonitor *monitor = ServiceMonitor::instance();
    const QList<Qorm::ServerData> ingestHosts = monitor->hosts(Qorm::IngestService);
    for (const Qorm::ServerData &host : ingestHosts) {
        if (!host.address.isNull() && monitor->isConnected(host.address, Qorm::IngestService))
            clients.append(QSharedPointer<JSONClient>::create(host.address, host.machineUuid, IngestServer));
    }
    for (Server *server : servers) {
        // Adds proxies the monitor does not list. A host it lists but is not connected to gets no
        // client from either loop.
        if (!Qorm::addressInServerList(ingestHosts, server->host()))
            clients.append(QSharedPointer<JSONClient>::create(server->host(), server->id(), IngestServer));
    }
    QList<QHostAddress> tovax;
    for (const ServiceDetails &details : tovaxDetails)
        tovax.append(details.address);
    if (tovax.isEmpty())
        tovax = Qorm::addressesInServerList(monitor->hosts(Qorm::TovaxService));
    for (const QHostAddress &address : tovax)
        clients.append(QSharedPointer<JSONClient>::create(address, monitor->serverID(address), TovaxServer));
    return clients;
}

bool Servers::ServersImpl::handleMessage(const QString &key, const QVariant &value)
{
    if (key.startsWith(QLatin1String("ingest:capture:clips"))) {
        ServerCapturingClips clips;
        if (clips.fromJSON(value)) {
            storeCapturingClips(clips.serverId, clips.isTranscodeService, clips.clipIDs());
            // Run from the event loop, after the handler has returned. The message counts as
            // handled even when its value cannot be read.
            QTimer::singleShot(0, this, SLOT(onCapturingFilesChanged()));
        }
        return true;
    }
    if (key.startsWith(QLatin1String("captures:changed"))) {
        qCDebug(lcLibrary) << "IngestServers::handleMessage:" << key << value;
        QTimer::singleShot(0, owner, SIGNAL(recordingJobsChanged()));
        return true;
    }
    return false;
}

void Servers::ServersImpl::storeCapturingClips(
    const QUuid &serverID, bool isTranscodeService, const QList<int> &clipIDs)
{
    // One entry per server and service kind, replaced as a whole: an empty list clears its clips,
    // and an unchanged one still renews its age.
    for (CapturingEntry &entry : capturingEntries) {
        if (entry.serverID == serverID && entry.isTranscodeService == isTranscodeService) {
            entry.clipIDs = clipIDs;
            entry.updated = now();
            return;
        }
    }
    capturingEntries.append(CapturingEntry {now(), serverID, isTranscodeService, clipIDs});
}

void Servers::ServersImpl::onCapturingFilesChanged()
{
    // With no receiver the merged list is not remembered as delivered, so a later run can still
    // hand it over.
    if (!sink && !Qorm::AssetRegister::instance())
        return;
    const QDateTime current = now();
    QList<int> files;
    qint64 untilExpiry = -1;
    for (const CapturingEntry &entry : capturingEntries) {
        // Whole seconds, fractions cut off: if the limit were 10, an entry 10.4 seconds old would
        // have age 10, still count, and have 600 ms left.
        const qint64 age = entry.updated.secsTo(current);
        if (age > capturingMaxAgeSeconds)
            continue;
        files += entry.clipIDs;
        // Stale once a whole second past the last counted one.
        const qint64 left = std::max<qint64>(0, current.msecsTo(entry.updated.addSecs(capturingMaxAgeSeconds + 1)));
        if (untilExpiry < 0 || left < untilExpiry)
            untilExpiry = left;
    }
    // The cap matters when the clock was set back: an entry stamped an hour ahead would otherwise
    // delay the next check by more than an hour.
    if (untilExpiry >= 0)
        expiry.start(int(std::min<qint64>(untilExpiry, (capturingMaxAgeSeconds + 1) * 1000)));
    else
        expiry.stop();
    // Sorting makes the comparison independent of the order of the entries. A clip reported by two
    // entries stays in the list twice.
    std::sort(files.begin(), files.end());
    if (files == capturingFiles)
        return;
    capturingFiles = files;
    if (sink)
        sink(files);
    else
        Qorm::AssetRegister::instance()->setCapturingFiles(files);
}

} // namespace Ingest
