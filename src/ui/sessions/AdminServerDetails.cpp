// Where the other services run: the service-details getters, the network mode and the overrides
// that a login fixes in the service monitor.

#include "ui/sessions/AdminServer.h"

#include "LibraryLogging.h"
#include "ui/sessions/AdminServerPrivate.h"

#include "services/admin/JSONClient.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/app/CommandLineParser.h"
#include "util/http/Credentials.h"
#include "util/http/SyncHttp.h"
#include "util/json/JSON.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QVariantMap>
#include <QtConcurrent>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Admin {

namespace {

std::atomic<quint16> daemonPortOverride {0};

quint16 daemonPort()
{
    const quint16 port = daemonPortOverride;
    return port ? port : Server::defaultDaemonPort;
}

bool optionSet(const QString &name)
{
    return CommandLineParser::instance()->isOptionSet(name);
}

// The option's address; null when it is not given or is no address.
QHostAddress optionAddress(const QString &name)
{
    return QHostAddress(CommandLineParser::instance()->value(name).toString());
}

QString kindName(Qorm::Service kind)
{
    return Qorm::nameFromService(kind);
}

// Fixes the kind's host when the address is one a service can be reached on; an answer that
// names no such address is ignored.
bool fixHost(Qorm::Service kind, const QHostAddress &address)
{
    if (!isUsableServiceAddress(address)) {
        qCWarning(lcLibrary) << "ignoring address" << address.toString() << "for" << kindName(kind);
        return false;
    }
    ServiceMonitor::instance()->setOverrideHost(kind, address);
    return true;
}

bool addHost(Qorm::Service kind, const QHostAddress &address)
{
    if (!isUsableServiceAddress(address)) {
        qCWarning(lcLibrary) << "ignoring address" << address.toString() << "for" << kindName(kind);
        return false;
    }
    ServiceMonitor::instance()->addOverrideHost(kind, address, true);
    return true;
}

// The kinds the daemon on the host runs, from its "/services"; empty when the request fails.
QList<Qorm::Service> daemonServices(const QHostAddress &host)
{
    SyncHttp http(host, daemonPort());
    http.setTimeout(10000);
    QByteArray body;
    if (!http.syncGet(QStringLiteral("/services"), body))
        return {};
    QList<Qorm::Service> kinds;
    const QVariantList entries
        = QJsonDocument::fromJson(body).toVariant().toMap().value(QStringLiteral("data")).toList();
    for (const QVariant &entry : entries) {
        const Qorm::Service kind = Qorm::serviceFromName(entry.toMap().value(QStringLiteral("name")).toString());
        if (kind != Qorm::NoService)
            kinds << kind;
    }
    return kinds;
}

} // namespace

void Server::setDaemonPortForTesting(quint16 port)
{
    daemonPortOverride = port;
}

// What fixing the services' hosts reads of the admin service's REST side and the daemon: read
// on any thread, applied in the GUI thread.
struct ServiceDetailsReads
{
    QHostAddress location;
    bool overridePath = false;
    QList<Qorm::Service> daemonKinds;
    QList<QPair<Qorm::Service, ServiceDetails>> details;
    QList<QPair<Qorm::Service, QList<ServiceDetails>>> lists;
    ServiceDetails broker;
    bool brokerFailed = true;
};

// The admin server's RPC answers of the same.
struct ServiceDetailsAnswers
{
    ServiceDetails automation;
    ServiceDetails scan;
    QList<ServiceDetails> ingest;
};

namespace {

const QList<Qorm::Service> &daemonWanted()
{
    static const QList<Qorm::Service> kinds {Qorm::OrlService, Qorm::ScanService, Qorm::KebService,
        Qorm::AutomationService, Qorm::GatewayService, Qorm::SyncService, Qorm::PelorinService, Qorm::TransferService,
        Qorm::SsoService, Qorm::GPIService, Qorm::RenderMasterService};
    return kinds;
}

// Runs each read on a thread of its own and returns once all have ended: reads that wait on a
// late service wait side by side, so that the login waits for the slowest read, not for their sum.
// Each read makes its own client, whose outcome is its thread's.
void readAtOnce(const std::vector<std::function<void()>> &reads)
{
    std::vector<std::thread> threads;
    threads.reserve(reads.size());
    for (const std::function<void()> &read : reads)
        threads.emplace_back(read);
    for (std::thread &thread : threads)
        thread.join();
}

// Steps 3 and 4's requests: the daemon's list beside the broker's details, then the admin
// service's details of every kind the daemon does not run, all at once. The results keep the
// kinds' order.
void readServiceDetails(ServiceDetailsReads &reads, const Credentials &credentials)
{
    const bool daemon = reads.overridePath && !reads.location.isNull();
    std::vector<std::function<void()>> first {[&reads, &credentials] {
        const std::unique_ptr<JSONClient> client = Server::makeAdminClient(QHostAddress(), credentials);
        reads.broker = client->serviceDetails(Qorm::AmqpService);
        reads.brokerFailed = client->didError();
    }};
    if (daemon)
        first.emplace_back([&reads] { reads.daemonKinds = daemonServices(reads.location); });
    readAtOnce(first);
    if (!daemon)
        return;
    QList<Qorm::Service> wanted = daemonWanted();
    for (const Qorm::Service kind : qAsConst(reads.daemonKinds))
        wanted.removeAll(kind);
    const QList<Qorm::Service> listed {Qorm::IngestService, Qorm::ProxyWorkerService, Qorm::TranscodeService};
    for (const Qorm::Service kind : qAsConst(wanted))
        reads.details << qMakePair(kind, ServiceDetails());
    for (const Qorm::Service kind : listed)
        reads.lists << qMakePair(kind, QList<ServiceDetails>());
    std::vector<std::function<void()>> each;
    for (auto &entry : reads.details)
        each.emplace_back([&entry, &credentials] {
            entry.second = Server::makeAdminClient(QHostAddress(), credentials)->serviceDetails(entry.first);
        });
    for (auto &entry : reads.lists)
        each.emplace_back([&entry, &credentials] {
            entry.second = Server::makeAdminClient(QHostAddress(), credentials)->serviceDetailsList(entry.first);
        });
    readAtOnce(each);
}

} // namespace

ServiceDetailsReads Server::beginServiceDetails()
{
    ServiceDetailsReads reads;
    // 1. The qorm server, on which the central services run.
    if (optionSet(QStringLiteral("database"))) {
        qCDebug(lcLibrary) << "using command line option for qorm server";
        reads.location = optionAddress(QStringLiteral("database"));
    } else if (!m_d->overrideAddress.isNull()) {
        reads.location = m_d->overrideAddress;
        reads.overridePath = true;
        qCDebug(lcLibrary) << "using login override for qorm server";
    }
    if (!isUsableServiceAddress(reads.location))
        reads.location = QHostAddress();

    const QHostAddress location = reads.location;
    if (!location.isNull()) {
        // 2. The central services.
        qCDebug(lcLibrary) << "setting default location for services to:" << location.toString();
        QHostAddress api = location;
        if (optionSet(QStringLiteral("api"))) {
            const QHostAddress option = optionAddress(QStringLiteral("api"));
            if (isUsableServiceAddress(option))
                api = option;
            else
                qCWarning(lcLibrary) << "ignoring the api option: no address";
        }
        for (const Qorm::Service kind : {Qorm::AdminService, Qorm::MysqlService})
            fixHost(kind, location);
        for (const Qorm::Service kind : {Qorm::MetadataService, Qorm::SearchService})
            fixHost(kind, api);
        for (const Qorm::Service kind :
            {Qorm::AmqpService, Qorm::FilesHttpService, Qorm::FilesSmbService, Qorm::DaemonService})
            fixHost(kind, location);
    }
    return reads;
}

void Server::applyServiceDetails(const ServiceDetailsReads &reads, const ServiceDetailsAnswers &answers)
{
    ServiceMonitor *monitor = ServiceMonitor::instance();
    const QHostAddress location = reads.location;

    if (reads.overridePath && !location.isNull()) {
        // 3. What the daemon there runs, then what the admin service says of the rest.
        for (const Qorm::Service kind : reads.daemonKinds) {
            if (!daemonWanted().contains(kind))
                continue;
            qCDebug(lcLibrary) << "using manual override configuration for" << kindName(kind) << "host:" << location;
            fixHost(kind, location);
        }
        for (const auto &entry : reads.details) {
            const ServiceDetails &details = entry.second;
            if (!details.isValid())
                continue;
            qCDebug(lcLibrary) << "using manual override configuration for" << kindName(entry.first)
                               << "host:" << details.address;
            if (fixHost(entry.first, details.address))
                addHost(Qorm::DaemonService, details.address);
        }
        for (const auto &entry : reads.lists) {
            for (const ServiceDetails &details : entry.second) {
                if (!details.isValid())
                    continue;
                qCDebug(lcLibrary) << "using manual override configuration for" << kindName(entry.first)
                                   << "host:" << details.address;
                if (addHost(entry.first, details.address))
                    addHost(Qorm::DaemonService, details.address);
            }
        }
        monitor->addOverrideMonitoredHosts();
    }

    // 4. The message bus: the broker the admin service names, and its login. Where the central
    // services were only taken to run on the qorm server, the broker's own host replaces that
    // guess; its port is the one it listens on (a private broker need not take 5672).
    if (!reads.brokerFailed) {
        const ServiceDetails &broker = reads.broker;
        SystemMessageHandler *bus = SystemMessageHandler::instance();
        // One reconnection for host, port and login together.
        bus->setConfiguring(true);
        if (!location.isNull()) {
            if (broker.isValid() && fixHost(Qorm::AmqpService, broker.address))
                qCDebug(lcLibrary) << "using the admin service's broker:" << broker.address.toString() << broker.port;
            QStringList hosts;
            for (const Qorm::ServerData &host : monitor->hosts(Qorm::AmqpService))
                hosts << host.address.toString();
            bus->setProviders(hosts);
        }
        if (broker.isValid() && broker.port != 0 && broker.port != bus->port())
            bus->setPort(broker.port);
        bus->setCredentials(Credentials(broker.username, broker.password));
        bus->setConfiguring(false);
    }

    // 5, 6. The automation and scan servers the admin server names.
    if (!answers.automation.address.isNull()) {
        qCDebug(lcLibrary) << "using manual configuration for automation server";
        fixHost(Qorm::AutomationService, answers.automation.address);
    }
    if (!answers.scan.address.isNull()) {
        qCDebug(lcLibrary) << "using manual configuration for scan server";
        fixHost(Qorm::ScanService, answers.scan.address);
    }

    // 7. The command line wins over the admin server's answers.
    const auto option = [](const char *name, const char *line, std::initializer_list<Qorm::Service> kinds) {
        const QString key = QString::fromLatin1(name);
        if (!optionSet(key))
            return;
        const QHostAddress address = optionAddress(key);
        if (!isUsableServiceAddress(address))
            return;
        qCDebug(lcLibrary).noquote() << line << address.toString();
        for (const Qorm::Service kind : kinds)
            ServiceMonitor::instance()->setOverrideHost(kind, address);
    };
    option("files", "using command line override for files server", {Qorm::FilesSmbService, Qorm::FilesHttpService});
    option("scan", "using command line override for scan server", {Qorm::ScanService});
    option("automation", "using command line override for automation server", {Qorm::AutomationService});
    option("pelorin", "using command line override for pelorin server", {Qorm::PelorinService});
    option("orl", "using command line override for orl server", {Qorm::OrlService});
    if (optionSet(QStringLiteral("ingest")))
        qCDebug(lcLibrary).noquote() << "using command line override for ingest server"
                                     << CommandLineParser::instance()->value(QStringLiteral("ingest")).toStringList();

    // 8. The first ingest server the admin server names.
    if (!answers.ingest.isEmpty() && !answers.ingest.constFirst().address.isNull()) {
        qCDebug(lcLibrary) << "using manual configuration for ingest server";
        fixHost(Qorm::IngestService, answers.ingest.constFirst().address);
    }

    // 9. Sessions waiting for hosts look again.
    if (!location.isNull())
        monitor->notifyServicesChanged();
}

void Server::initialiseServiceDetails(const Credentials &credentials)
{
    if (!m_d)
        return;
    ServiceDetailsReads reads = beginServiceDetails();
    readServiceDetails(reads, credentials);
    ServiceDetailsAnswers answers;
    const auto asked = [](const char *warning, auto call) -> decltype(call()) {
        try {
            return call();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << warning << e.type() << e.reason();
        }
        return {};
    };
    answers.automation = asked("[getAutomationServerDetails] - caught exception:",
        [this] { return m_d->client.getAutomationServerDetails(); });
    answers.scan
        = asked("[getScanServerDetails] - caught exception:", [this] { return m_d->client.getScanServerDetails(); });
    answers.ingest = asked(
        "[getIngestServersDetails] - caught exception:", [this] { return m_d->client.getIngestServersDetails(); });
    applyServiceDetails(reads, answers);
}

void Server::startServiceDetails(const Credentials &credentials)
{
    if (!m_d) {
        QMetaObject::invokeMethod(this, &Server::serviceDetailsInitialised, Qt::QueuedConnection);
        return;
    }
    const quint64 epoch = m_d->connectionEpoch;
    auto reads = std::make_shared<ServiceDetailsReads>(beginServiceDetails());
    auto answers = std::make_shared<ServiceDetailsAnswers>();
    // The REST reads on a worker; then the admin server's answers, asked at once in the order the
    // blocking form asks them; once the last has come everything is applied here.
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, reads, answers, epoch] {
        watcher->deleteLater();
        const auto finish = [this, reads, answers] {
            if (m_d)
                applyServiceDetails(*reads, *answers);
            emit serviceDetailsInitialised();
        };
        if (!m_d || m_d->connectionEpoch != epoch)
            return finish();
        auto waiting = std::make_shared<int>(3);
        const auto answered = [waiting, finish] {
            if (--*waiting == 0)
                finish();
        };
        // Each answer into its place; a call that fails is warned of and leaves it empty.
        const auto into = [answers, answered](auto place, const char *warning) {
            return [answers, answered, place, warning](const auto &reply) {
                try {
                    (*answers).*place = reply.get();
                } catch (const QRPC::Exception &e) {
                    qCWarning(lcLibrary) << warning << e.type() << e.reason();
                }
                answered();
            };
        };
        m_d->client.getAutomationServerDetailsAsync(
            into(&ServiceDetailsAnswers::automation, "[getAutomationServerDetails] - caught exception:"));
        m_d->client.getScanServerDetailsAsync(
            into(&ServiceDetailsAnswers::scan, "[getScanServerDetails] - caught exception:"));
        m_d->client.getIngestServersDetailsAsync(
            into(&ServiceDetailsAnswers::ingest, "[getIngestServersDetails] - caught exception:"));
    });
    watcher->setFuture(QtConcurrent::run([reads, credentials] { readServiceDetails(*reads, credentials); }));
}

namespace {

// One cached getter: the cache when filled, else the admin server's answer, else in dynamic
// mode the monitor's host of the kind.
template<typename Call>
ServiceDetails cachedDetails(Server *server, ServiceDetails &cache, Qorm::Service kind, const char *warning, Call call)
{
    if (cache.isValid())
        return cache;
    ServiceDetails details;
    if (server->connected()) {
        try {
            details = call();
            if (details.address.isNull() && server->networkMode() == 2)
                details.address = ServiceMonitor::instance()->host(kind).address;
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << warning << e.type() << e.reason();
            details = ServiceDetails();
        }
    }
    cache = details;
    return details;
}

// cachedDetails() without waiting: done runs from the event loop. d is the session's own m_d,
// read again when the answer comes, since a shut-down session has none; an answer for an
// earlier connection is dropped. ownHost: in dynamic mode a still null address becomes the
// admin server's own host.
void fetchCachedDetails(Server *server, Server::ServerImpl *const &d, ServiceDetails Server::ServerImpl::*cache,
    Qorm::Service kind, void (iadmin::AdminServer::*ask)(const QRPC::Done<ServiceDetails> &), const char *warning,
    bool ownHost, const std::function<void(const ServiceDetails &)> &done)
{
    const auto later = [server, done](const ServiceDetails &details) {
        QMetaObject::invokeMethod(
            server, [done, details] { done(details); }, Qt::QueuedConnection);
    };
    if (!d)
        return later({});
    if ((d->*cache).isValid())
        return later(d->*cache);
    if (!server->connected()) {
        d->*cache = {};
        return later({});
    }
    const quint64 epoch = d->connectionEpoch;
    (d->client.*ask)(
        [server, &d, cache, kind, warning, ownHost, done, epoch](const QRPC::Reply<ServiceDetails> &reply) {
            if (!d || d->connectionEpoch != epoch)
                return done({});
            ServiceDetails details;
            try {
                details = reply.get();
            } catch (const QRPC::Exception &e) {
                qCWarning(lcLibrary) << warning << e.type() << e.reason();
                d->*cache = {};
                return done({});
            }
            if (!details.address.isNull()) {
                d->*cache = details;
                return done(details);
            }
            server->fetchNetworkMode([server, &d, cache, kind, ownHost, done, details](int mode) mutable {
                if (mode == 2)
                    details.address = ServiceMonitor::instance()->host(kind).address;
                if (d) {
                    d->*cache = details;
                    if (ownHost && server->connected() && details.address.isNull() && mode == 2) {
                        details.address = server->host();
                        d->*cache = details;
                    }
                }
                done(details);
            });
        });
}

} // namespace

ServiceDetails Server::databaseServerDetails()
{
    if (!m_d)
        return {};
    if (m_d->databaseServer.isValid())
        return m_d->databaseServer;
    ServiceDetails details = cachedDetails(this, m_d->databaseServer, Qorm::MysqlService,
        "[getDatabaseServerDetails] - caught exception:", [this] { return m_d->client.getDatabaseServerDetails(); });
    if (connected() && details.address.isNull() && networkMode() == 2) {
        details.address = host();
        m_d->databaseServer = details;
    }
    return details;
}

void Server::fetchDatabaseServerDetails(const std::function<void(const ServiceDetails &)> &done)
{
    // As databaseServerDetails(): in dynamic mode the monitor's host of the kind, else the admin
    // server's own host.
    fetchCachedDetails(this, m_d, &ServerImpl::databaseServer, Qorm::MysqlService,
        &iadmin::AdminServer::getDatabaseServerDetailsAsync, "[getDatabaseServerDetails] - caught exception:", true,
        done);
}

void Server::fetchFileServerDetails(const std::function<void(const ServiceDetails &)> &done)
{
    fetchCachedDetails(this, m_d, &ServerImpl::fileServer, Qorm::FilesHttpService,
        &iadmin::AdminServer::getFileServerDetailsAsync, "[getFileServerDetails] - caught exception:", false, done);
}

ServiceDetails Server::fileServerDetails()
{
    if (!m_d)
        return {};
    return cachedDetails(this, m_d->fileServer, Qorm::FilesHttpService,
        "[getFileServerDetails] - caught exception:", [this] { return m_d->client.getFileServerDetails(); });
}

ServiceDetails Server::scanServerDetails()
{
    if (!m_d)
        return {};
    return cachedDetails(this, m_d->scanServer, Qorm::ScanService,
        "[getScanServerDetails] - caught exception:", [this] { return m_d->client.getScanServerDetails(); });
}

ServiceDetails Server::automationServerDetails()
{
    if (!m_d)
        return {};
    return cachedDetails(this, m_d->automationServer, Qorm::AutomationService,
        "[getAutomationServerDetails] - caught exception:", [this] {
            return m_d->client.getAutomationServerDetails();
        });
}

ServiceDetails Server::devicecontrolServerDetails()
{
    if (!m_d)
        return {};
    // Caught like its siblings: its callers call it outside their own exception handling.
    return cachedDetails(this, m_d->devicecontrolServer, Qorm::DeviceControlService,
        "[getDevicecontrolServerDetails] - caught exception:", [this] {
            return m_d->client.getDevicecontrolServerDetails();
        });
}

void Server::fetchDevicecontrolServerDetails(const std::function<void(const ServiceDetails &)> &done)
{
    fetchCachedDetails(this, m_d, &ServerImpl::devicecontrolServer, Qorm::DeviceControlService,
        &iadmin::AdminServer::getDevicecontrolServerDetailsAsync,
        "[getDevicecontrolServerDetails] - caught exception:", false, done);
}

ServiceDetails Server::pelorinServerDetails()
{
    if (!m_d)
        return {};
    return cachedDetails(this, m_d->pelorinServer, Qorm::PelorinService,
        "[getPelorinServerDetails] - caught exception:", [this] { return m_d->client.getPelorinServerDetails(); });
}

ServiceDetails Server::velmorantMasterServerDetails()
{
    if (!m_d)
        return {};
    return cachedDetails(
        this, m_d->masterServer, Qorm::OrlService, "[getVelmorantMasterServerDetails] - caught exception:", [this] {
            return m_d->client.getVelmorantMasterServerDetails();
        });
}

ServiceDetails Server::kebMasterServerDetails()
{
    if (!m_d)
        return {};
    ServiceDetails details;
    if (connected()) {
        try {
            details = m_d->client.getKebMasterServerDetails();
            if (details.address.isNull() && networkMode() == 2)
                details.address = ServiceMonitor::instance()->host(Qorm::KebService).address;
        } catch (const QRPC::Exception &e) {
            qCDebug(lcLibrary) << e.type() << e.reason();
            details = ServiceDetails();
        }
    }
    m_d->kebMasterServer = details;
    return details;
}

ServiceDetails Server::velmorantProxyServerDetails() const
{
    ServiceDetails details;
    details.address = host();
    return details;
}

ServiceDetails Server::kebProxyServerDetails() const
{
    return velmorantProxyServerDetails();
}

namespace {

// The command line's extra addresses, in dynamic mode the service monitor's hosts for an empty
// list, and the server id of each address in its password field, which the consumers read.
QList<ServiceDetails> completedIngestList(
    QList<ServiceDetails> list, const QString &option, Qorm::Service kind, int networkMode)
{
    if (optionSet(option)) {
        for (const QString &text : CommandLineParser::instance()->value(option).toStringList()) {
            ServiceDetails details;
            details.address = QHostAddress(text);
            list << details;
        }
    }
    if (list.isEmpty() && networkMode == 2) {
        for (const Qorm::ServerData &host : ServiceMonitor::instance()->hosts(kind)) {
            ServiceDetails details;
            details.address = host.address;
            list << details;
        }
    }
    for (ServiceDetails &details : list)
        details.password = ServiceMonitor::instance()->serverID(details.address).toString();
    return list;
}

template<typename Call>
QList<ServiceDetails> ingestList(Server *server, const QString &option, Qorm::Service kind, const char *tag, Call call)
{
    QList<ServiceDetails> list;
    if (server->connected()) {
        try {
            list = completedIngestList(call(), option, kind, server->networkMode());
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary).noquote()
                << QStringLiteral("[%1] - caught exception:").arg(QLatin1String(tag)) << e.type() << e.reason();
            list.clear();
        }
    }
    qCDebug(lcLibrary).noquote() << QStringLiteral("%1:").arg(QLatin1String(tag)) << list.size();
    return list;
}

// One list from an asynchronous reply, as ingestList makes it.
QList<ServiceDetails> ingestListFromReply(const QRPC::Reply<QList<ServiceDetails>> &reply, const QString &option,
    Qorm::Service kind, const char *tag, int networkMode)
{
    QList<ServiceDetails> list;
    try {
        list = completedIngestList(reply.get(), option, kind, networkMode);
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("[%1] - caught exception:").arg(QLatin1String(tag)) << e.type()
                                       << e.reason();
        list.clear();
    }
    qCDebug(lcLibrary).noquote() << QStringLiteral("%1:").arg(QLatin1String(tag)) << list.size();
    return list;
}

} // namespace

QList<ServiceDetails> Server::ingestServersDetails()
{
    if (!m_d)
        return {};
    return ingestList(this, QStringLiteral("ingest"), Qorm::IngestService, "getIngestServersDetails",
        [this] { return m_d->client.getIngestServersDetails(); });
}

QList<ServiceDetails> Server::tovaxIngestServersDetails()
{
    if (!m_d)
        return {};
    return ingestList(this, QStringLiteral("tovax"), Qorm::TovaxService, "getTovaxIngestServersDetails",
        [this] { return m_d->client.getTovaxIngestServersDetails(); });
}

void Server::fetchIngestServersDetails(
    const std::function<void(const QList<ServiceDetails> &ingest, const QList<ServiceDetails> &tovax)> &done)
{
    if (!m_d || !connected()) {
        QMetaObject::invokeMethod(
            this, [done] { done({}, {}); }, Qt::QueuedConnection);
        return;
    }
    const quint64 epoch = m_d->connectionEpoch;
    // The mode as last answered: asking for it here would wait on the server.
    m_d->client.getIngestServersDetailsAsync([this, done, epoch](const QRPC::Reply<QList<ServiceDetails>> &reply) {
        if (!m_d || m_d->connectionEpoch != epoch || !connected())
            return done({}, {});
        const QList<ServiceDetails> ingest = ingestListFromReply(
            reply, QStringLiteral("ingest"), Qorm::IngestService, "getIngestServersDetails", knownNetworkMode());
        m_d->client.getTovaxIngestServersDetailsAsync(
            [this, done, epoch, ingest](const QRPC::Reply<QList<ServiceDetails>> &reply) {
                if (!m_d || m_d->connectionEpoch != epoch)
                    return done({}, {});
                done(ingest,
                    ingestListFromReply(reply, QStringLiteral("tovax"), Qorm::TovaxService,
                        "getTovaxIngestServersDetails", knownNetworkMode()));
            });
    });
}

int Server::networkMode()
{
    if (!m_d)
        return 0;
    if (m_d->networkMode != 0)
        return m_d->networkMode;
    if (m_d->localManualMode)
        return 0;
    if (connected()) {
        try {
            m_d->networkMode = m_d->client.getNetworkMode() == QLatin1String("manual") ? 1 : 2;
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[getNetworkMode] - caught exception:" << e.type() << e.reason();
        }
    }
    return m_d->networkMode;
}

void Server::setLocalManualMode(bool manual)
{
    if (!m_d)
        return;
    m_d->localManualMode = manual;
    m_d->networkMode = 1;
}

bool Server::localManualMode() const
{
    return m_d && m_d->localManualMode;
}

void Server::setOverrideAddress(const QHostAddress &address)
{
    if (!m_d)
        return;
    setHost(address);
    m_d->overrideAddress = address;
}

QHostAddress Server::overrideAddress() const
{
    return m_d ? m_d->overrideAddress : QHostAddress();
}

} // namespace Admin
