#include "ingest/servers/Server.h"
#include "ingest/servers/Servers.h"

#include "AdminServerScript.h"
#include "FakeBroker.h"
#include "IngestServerScript.h"
#include "TestConsulAgent.h"
#include "TestRpcServer.h"

#include "model/users/User.h"
#include "services/messages/SystemMessage.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/monitor/ServiceMonitor.h"
#include "ui/sessions/AdminServer.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QHostAddress localhost(QStringLiteral("127.0.0.1"));
// The service monitor's ingest hosts: the first passes its health check, the second fails it, so
// the monitor does not list it but knows its id.
const QHostAddress monitoredIngest(QStringLiteral("127.0.0.2"));
const QHostAddress silentIngest(QStringLiteral("127.0.0.3"));
// Only the admin server lists this one.
const QHostAddress listedIngest(QStringLiteral("127.0.0.4"));
const QHostAddress monitoredTovax(QStringLiteral("127.0.0.5"));
const QHostAddress listedTovax(QStringLiteral("127.0.0.6"));

const QUuid monitoredID(QStringLiteral("{a1a1a1a1-0000-4000-8000-000000000001}"));
const QUuid silentID(QStringLiteral("{a1a1a1a1-0000-4000-8000-000000000002}"));
const QUuid tovaxID(QStringLiteral("{a1a1a1a1-0000-4000-8000-000000000003}"));
// The broker host of the in-memory bus the process-wide handler runs over.
const QString busHost = QStringLiteral("10.9.0.1");

// Kept for the life of the process, as the process-wide handler that connects to it is.
FakeBroker &broker()
{
    static FakeBroker *instance = new FakeBroker;
    return *instance;
}

ServiceDetails at(const QHostAddress &address)
{
    ServiceDetails details;
    details.address = address;
    return details;
}

// Where the admin session finds its server: the RPC stand-in on 127.0.0.1.
class LocalAdmin : public ManagedServerDirectory
{
public:
    Qorm::ServerData host(Qorm::Service service) const override
    {
        return service == Qorm::AdminService ? Qorm::ServerData(QUuid(), machine, localhost, QString())
                                             : Qorm::ServerData();
    }
    QHostAddress serverHost(const QUuid &id) const override { return id == machine ? localhost : QHostAddress(); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override
    {
        return id == machine ? QList<Qorm::Service> {Qorm::AdminService} : QList<Qorm::Service>();
    }
    const QUuid machine = QUuid::createUuid();
};

struct Client
{
    QHostAddress host;
    QUuid id;
    int type;
    bool operator==(const Client &o) const { return host == o.host && id == o.id && type == o.type; }
};

QList<Client> clientsOf(const Ingest::Servers &registry)
{
    QList<Client> clients;
    for (const QSharedPointer<Ingest::JSONClient> &client : registry.JSONServers())
        clients << Client {client->address(), client->serverID(), int(client->serverType())};
    return clients;
}

QVariantMap capturing(const QUuid &server, const QVariantList &clipIDs, bool transcode = false)
{
    return {{QStringLiteral("server_id"), server.toString(QUuid::WithoutBraces)},
        {QStringLiteral("is_transcode_service"), transcode}, {QStringLiteral("clip_ids"), clipIDs}};
}

} // namespace

Q_DECLARE_METATYPE(Client)
QT_BEGIN_NAMESPACE
namespace QTest {
template<>
inline char *toString(const Client &client)
{
    return qstrdup(
        qPrintable(QStringLiteral("%1 %2 %3").arg(client.host.toString(), client.id.toString()).arg(client.type)));
}
} // namespace QTest
QT_END_NAMESPACE

class TestIngestServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void dynamicMode();
    void jsonServers();
    void manualMode();
    void monitoringAndShutdown();
    void capturingEntries_data();
    void capturingEntries();
    void silentServerExpires();
    void captureMessages();
    void messagesComeOverTheBus();
    // Last: the overrides it sets stay for the rest of the run.
    void overriddenIngestHost();

private:
    // The monitor's view of the agent, waited for.
    void reloadMonitor();
    void setNetworkMode(int mode);

    QTemporaryDir m_home;
    TestConsul::Agent m_agent;
    TestRpc::Server m_adminRpc;
    std::unique_ptr<TestRpc::AdminServerScript> m_admin;
    TestRpc::Server m_ingestRpc;
    std::unique_ptr<TestRpc::IngestServerScript> m_ingest;
    LocalAdmin m_directory;
    QDateTime m_now;
    QList<QList<int>> m_handedOver;
};

void TestIngestServers::initTestCase()
{
    // Before anything makes the process-wide handler, so that it runs over the in-memory bus.
    SystemMessageHandlerEnvironment bus;
    bus.transportFactory = broker().factory();
    SystemMessageHandler::setInstanceEnvironment(bus);
    SystemMessageHandler::instance()->setProvider(busHost);
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("CONSUL_HTTP_ADDR");
    qunsetenv("CONSUL_HTTP_PORT");
    Settings::setConfFile(m_home.filePath(QStringLiteral("servers.conf")));

    QVERIFY(m_agent.start());
    m_agent.addNode(QStringLiteral("ingest-a"), monitoredIngest.toString());
    m_agent.addNode(QStringLiteral("ingest-b"), silentIngest.toString());
    m_agent.addNode(QStringLiteral("tovax-a"), monitoredTovax.toString());
    const auto addService
        = [this](const char *node, const char *id, const char *name, const QUuid &machine, const char *status) {
              TestConsul::Service service(QString::fromLatin1(id), QString::fromLatin1(name));
              service.meta = {{QStringLiteral("machine_id"), machine.toString(QUuid::WithoutBraces)}};
              QVERIFY(m_agent.addService(QString::fromLatin1(node), service));
              QVERIFY(m_agent.setCheck(QString::fromLatin1(node), QString::fromLatin1(id) + QStringLiteral("-check"),
                  QString::fromLatin1(status), QString::fromLatin1(id)));
          };
    addService("ingest-a", "ingest-1", "ingest", monitoredID, "passing");
    addService("ingest-b", "ingest-2", "ingest", silentID, "critical");
    addService("tovax-a", "tovax-1", "tovax", tovaxID, "passing");
    Settings::instance()->setValue(Settings::Key("consul/host"), m_agent.address().toString());
    Settings::instance()->setValue(Settings::Key("consul/port"), m_agent.port());
    Settings::instance()->setValue(Settings::Key("consul/poll-interval"), 0);
    ServiceMonitor::instance()->setMonitoredServices({Qorm::IngestService, Qorm::TovaxService});
    QCOMPARE(ServiceMonitor::instance()->provider(), int(ServiceMonitor::ConsulProvider));

    // Every proxy's RPC port: the ingest stand-in, which listens on 127.0.0.1 only.
    QVERIFY(m_ingestRpc.start());
    m_ingest = std::make_unique<TestRpc::IngestServerScript>(m_ingestRpc);
    m_ingest->addUser(QStringLiteral("anna"), QStringLiteral("secret"));
    Settings::addDefaultValue(Settings::Key("region-framerate"), QStringLiteral("25/1"));
    Settings::instance()->setValue(Settings::Key("ingest-qrpc-port"), m_ingestRpc.port());
    User::current().setUserName(QStringLiteral("anna"));
    User::current().setPassword(QStringLiteral("secret"));
    ManagedServer::setProbeInterval(50);

    QVERIFY(m_adminRpc.start());
    m_admin = std::make_unique<TestRpc::AdminServerScript>(m_adminRpc);
    Admin::Server::setPortForTesting(m_adminRpc.port());
    Admin::Server::setRetryIntervalForTesting(50);
    ManagedServerDirectory::install(&m_directory);
    QTRY_VERIFY(Admin::Server::instance()->connectionReady());
}

void TestIngestServers::init()
{
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {at(silentIngest), at(listedIngest)});
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::TovaxIngestServers, {});
    m_now = QDateTime(QDate(2026, 12, 30), QTime(10, 0));
    m_handedOver.clear();
}

void TestIngestServers::cleanup() { }

void TestIngestServers::cleanupTestCase()
{
    ManagedServerDirectory::install(nullptr);
}

void TestIngestServers::reloadMonitor()
{
    ServiceMonitor::instance()->reload();
    QTRY_VERIFY(ServiceMonitor::instance()->isConnected(monitoredIngest, Qorm::IngestService));
}

void TestIngestServers::setNetworkMode(int mode)
{
    Admin::Server *admin = Admin::Server::instance();
    if (mode == 1) {
        admin->setLocalManualMode(true);
    } else {
        m_admin->setNetworkMode(QStringLiteral("dynamic"));
        int known = -1;
        admin->fetchNetworkMode([&known](int answered) { known = answered; });
        QTRY_COMPARE(known, 2);
    }
    QCOMPARE(admin->knownNetworkMode(), mode);
}

// Dynamic mode: the monitor's connected ingest hosts get proxies with the monitor's ids, and the
// first such change asks the admin server for its own list too.
void TestIngestServers::dynamicMode()
{
    setNetworkMode(2);
    Ingest::Servers registry;
    QSignalSpy changed(&registry, &Ingest::Servers::serversChanged);
    QSignalSpy refreshed(&registry, &Ingest::Servers::refreshed);
    reloadMonitor();
    emit ServiceMonitor::instance()->servicesChanged(QUuid());
    QTRY_COMPARE(refreshed.count(), 1);

    QList<QHostAddress> hosts;
    for (Ingest::Server *server : registry.servers())
        hosts << server->host();
    QCOMPARE(hosts, (QList<QHostAddress> {monitoredIngest, silentIngest, listedIngest}));
    QCOMPARE(registry.fromHost(monitoredIngest)->id(), monitoredID);
    // The admin session puts the monitor's id of each address in the password field.
    QCOMPARE(registry.fromHost(silentIngest)->id(), silentID);
    QCOMPARE(registry.fromID(monitoredID), registry.fromHost(monitoredIngest));
    QCOMPARE(registry.fromID(QUuid()), nullptr);
    QVERIFY(registry.fromHost(listedIngest)->id().isNull());
    QCOMPARE(registry.fromHost(QHostAddress(QStringLiteral("127.0.0.9"))), nullptr);
    // Three proxies and the changed host set.
    QCOMPARE(changed.count(), 4);

    // The same connected set again: no refresh, no new proxy.
    emit ServiceMonitor::instance()->servicesChanged(QUuid());
    registry.refresh();
    QTRY_COMPARE(refreshed.count(), 2);
    QCOMPARE(registry.servers().size(), 3);
    QCOMPARE(changed.count(), 4);

    // An address that has a proxy, reported again: none added.
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {at(monitoredIngest), at(listedIngest)});
    registry.refresh();
    QTRY_COMPARE(refreshed.count(), 3);
    QCOMPARE(registry.servers().size(), 3);
    QCOMPARE(registry.fromHost(monitoredIngest)->id(), monitoredID);
    // The host set shrank (the silent host is no longer listed), its proxy stays.
    QCOMPARE(changed.count(), 5);
    QVERIFY(registry.fromHost(silentIngest));
}

// The REST clients: the monitor's connected ingest hosts, then the proxies it does not know, then
// the Tovax servers, the admin server's or else the monitor's.
void TestIngestServers::jsonServers()
{
    setNetworkMode(2);
    Ingest::Servers registry;
    QSignalSpy refreshed(&registry, &Ingest::Servers::refreshed);
    reloadMonitor();
    emit ServiceMonitor::instance()->servicesChanged(QUuid());
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(registry.servers().size(), 3);

    // The silent host is not among the monitor's hosts: its proxy gives the client.
    QCOMPARE(clientsOf(registry),
        (QList<Client> {{monitoredIngest, monitoredID, Ingest::IngestServer},
            {silentIngest, silentID, Ingest::IngestServer}, {listedIngest, QUuid(), Ingest::IngestServer},
            {monitoredTovax, tovaxID, Ingest::TovaxServer}}));

    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::TovaxIngestServers, {at(listedTovax)});
    registry.refresh();
    QTRY_COMPARE(refreshed.count(), 2);
    QCOMPARE(clientsOf(registry),
        (QList<Client> {{monitoredIngest, monitoredID, Ingest::IngestServer},
            {silentIngest, silentID, Ingest::IngestServer}, {listedIngest, QUuid(), Ingest::IngestServer},
            {listedTovax, QUuid(), Ingest::TovaxServer}}));

    // A maker given by a test replaces all three steps until it is taken away.
    registry.setClientMaker([] {
        return Ingest::Servers::ClientList {
            QSharedPointer<Ingest::JSONClient>::create(localhost, QUuid(), Ingest::IngestServer)};
    });
    QCOMPARE(clientsOf(registry), (QList<Client> {{localhost, QUuid(), Ingest::IngestServer}}));
    registry.setClientMaker(nullptr);
    QCOMPARE(clientsOf(registry).size(), 4);
}

// Manual mode: the monitor's changes add nothing; the admin server's list does, on refresh.
void TestIngestServers::manualMode()
{
    setNetworkMode(1);
    Ingest::Servers registry;
    QSignalSpy changed(&registry, &Ingest::Servers::serversChanged);
    QSignalSpy refreshed(&registry, &Ingest::Servers::refreshed);
    reloadMonitor();
    emit ServiceMonitor::instance()->servicesChanged(QUuid());
    QVERIFY(registry.servers().isEmpty());
    QCOMPARE(changed.count(), 0);

    registry.refresh();
    QTRY_COMPARE(refreshed.count(), 1);
    QList<QHostAddress> hosts;
    for (Ingest::Server *server : registry.servers())
        hosts << server->host();
    QCOMPARE(hosts, (QList<QHostAddress> {silentIngest, listedIngest}));
    QCOMPARE(changed.count(), 3);
    emit ServiceMonitor::instance()->servicesChanged(QUuid());
    QCOMPARE(registry.servers().size(), 2);
    Admin::Server::instance()->setLocalManualMode(false);
}

// Switching monitoring on refreshes and starts every proxy; a proxy's connection is announced as
// a change of the servers; shut-down ends them all and announces nothing.
void TestIngestServers::monitoringAndShutdown()
{
    setNetworkMode(1);
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {at(localhost)});
    Ingest::Servers registry;
    QSignalSpy changed(&registry, &Ingest::Servers::serversChanged);
    QSignalSpy refreshed(&registry, &Ingest::Servers::refreshed);
    registry.setMonitoringEnabled(true);
    registry.setMonitoringEnabled(true);
    QVERIFY(registry.monitoringEnabled());
    QTRY_COMPARE(refreshed.count(), 1);
    QCOMPARE(registry.servers().size(), 1);
    Ingest::Server *server = registry.servers().first();
    QTRY_VERIFY(server->connected());
    // Added, the host set, then the connection.
    QTRY_VERIFY(changed.count() >= 3);

    QSignalSpy jobs(&registry, &Ingest::Servers::recordingJobsChanged);
    emit server->recordingJobsChanged();
    QCOMPARE(jobs.count(), 1);

    const int before = changed.count();
    registry.shutdown();
    QVERIFY(registry.servers().isEmpty());
    QVERIFY(!registry.monitoringEnabled());
    QCOMPARE(changed.count(), before);
    QCOMPARE(registry.fromHost(localhost), nullptr);

    // A later refresh makes new proxies.
    registry.refresh();
    QTRY_COMPARE(refreshed.count(), 2);
    QCOMPARE(registry.servers().size(), 1);
    Admin::Server::instance()->setLocalManualMode(false);
}

// What reaches the asset register: the clips of every entry at most 10 whole seconds old on the
// registry's clock, sorted, duplicates kept.
void TestIngestServers::capturingEntries_data()
{
    QTest::addColumn<int>("firstAgeSeconds");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("both fresh") << 0 << QList<int> {3, 5, 5, 9};
    QTest::newRow("ten seconds old") << 10 << QList<int> {3, 5, 5, 9};
    QTest::newRow("ten and a half") << -10500 << QList<int> {3, 5, 5, 9};
    QTest::newRow("eleven seconds old") << 11 << QList<int> {3, 5};
}

void TestIngestServers::capturingEntries()
{
    QFETCH(int, firstAgeSeconds);
    QFETCH(QList<int>, expected);
    Ingest::Servers registry;
    registry.setClock([this] { return m_now; });
    registry.setCapturingFilesSink([this](const QList<int> &ids) { m_handedOver << ids; });
    SystemMessageHandler *bus = SystemMessageHandler::instance();

    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(first, {9, 5})));
    // A negative age is in milliseconds.
    m_now = firstAgeSeconds >= 0 ? m_now.addSecs(firstAgeSeconds) : m_now.addMSecs(-firstAgeSeconds);
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(second, {5, 3})));
    QTRY_VERIFY(!m_handedOver.isEmpty());
    QTRY_COMPARE(m_handedOver.last(), expected);
}

// A server that falls silent: its clips stop counting when its entry expires, without another
// message.
void TestIngestServers::silentServerExpires()
{
    Ingest::Servers registry;
    registry.setClock([this] { return m_now; });
    registry.setCapturingFilesSink([this](const QList<int> &ids) { m_handedOver << ids; });
    const QUuid server = QUuid::createUuid();
    SystemMessageHandler::instance()->handleMessage(
        SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(server, {4})));
    QTRY_COMPARE(m_handedOver, (QList<QList<int>> {{4}}));

    auto *expiry = registry.findChild<QTimer *>(QStringLiteral("capturingExpiry"));
    QVERIFY(expiry);
    QVERIFY(expiry->isActive());
    QCOMPARE(expiry->interval(), 11000);

    // Early: the entry still counts and the timer waits for the rest.
    m_now = m_now.addMSecs(10999);
    expiry->start(0);
    QTRY_COMPARE(expiry->interval(), 1);
    QCOMPARE(m_handedOver.size(), 1);
    m_now = m_now.addMSecs(1);
    expiry->start(0);
    QTRY_COMPARE(m_handedOver, (QList<QList<int>> {{4}, {}}));
    QTRY_VERIFY(!expiry->isActive());
}

// The other messages: a transcode service's clips apart from its server's, a payload without a
// server id, "captures:changed" by prefix, and names the registry leaves alone.
void TestIngestServers::captureMessages()
{
    Ingest::Servers registry;
    registry.setClock([this] { return m_now; });
    registry.setCapturingFilesSink([this](const QList<int> &ids) { m_handedOver << ids; });
    QSignalSpy jobs(&registry, &Ingest::Servers::recordingJobsChanged);
    SystemMessageHandler *bus = SystemMessageHandler::instance();
    const QUuid server = QUuid::createUuid();

    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(server, {2})));
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(server, {7}, true)));
    QTRY_VERIFY(!m_handedOver.isEmpty());
    QTRY_COMPARE(m_handedOver.last(), (QList<int> {2, 7}));
    // The same pair again replaces its clips.
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(server, {1})));
    QTRY_COMPARE(m_handedOver.last(), (QList<int> {1, 7}));

    const int handed = m_handedOver.size();
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"),
        QVariantMap {{QStringLiteral("server_id"), QStringLiteral("not a uuid")},
            {QStringLiteral("clip_ids"), QVariantList {99}}}));
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), QStringLiteral("text")));
    bus->handleMessage(SystemMessage(QStringLiteral("captures:changed:job"), QVariant()));
    QTRY_COMPARE(jobs.count(), 1);
    bus->handleMessage(SystemMessage(QStringLiteral("ingest:capture"), capturing(server, {55})));
    bus->handleMessage(SystemMessage(QStringLiteral("Captures:changed"), QVariant()));
    // Queued after the ones above: once it has run, theirs have too.
    bus->handleMessage(SystemMessage(QStringLiteral("captures:changed"), QVariant()));
    QTRY_COMPARE(jobs.count(), 2);
    QCOMPARE(m_handedOver.size(), handed);
}

// The same messages as another client of the bus publishes them: through the broker, to the
// process-wide handler, which hands them to the registry.
void TestIngestServers::messagesComeOverTheBus()
{
    Ingest::Servers registry;
    registry.setClock([this] { return m_now; });
    registry.setCapturingFilesSink([this](const QList<int> &ids) { m_handedOver << ids; });
    QSignalSpy jobs(&registry, &Ingest::Servers::recordingJobsChanged);
    QTRY_VERIFY(SystemMessageHandler::instance()->isConnected());

    SystemMessageHandlerEnvironment environment;
    environment.transportFactory = broker().factory();
    SystemMessageHandler server(QStringLiteral("qorm_system_messages"), environment);
    server.setProvider(busHost);
    QTRY_VERIFY(server.isConnected());
    const QUuid id = QUuid::createUuid();
    server.postMessage(SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(id, {31, 30})));
    QTRY_COMPARE(m_handedOver.value(m_handedOver.size() - 1), (QList<int> {30, 31}));
    server.postMessage(SystemMessage(QStringLiteral("captures:changed"), QVariant()));
    QTRY_COMPARE(jobs.count(), 1);
    // Its own origin: what the process itself posted does not come back to it.
    const int handed = m_handedOver.size();
    SystemMessageHandler::instance()->postMessage(
        SystemMessage(QStringLiteral("ingest:capture:clips"), capturing(id, {77})));
    server.postMessage(SystemMessage(QStringLiteral("captures:changed"), QVariant()));
    QTRY_COMPARE(jobs.count(), 2);
    QCOMPARE(m_handedOver.size(), handed);
}

// Hosts fixed by overrides, as the admin session sets them in manual mode: the ingest host is
// connected though nothing broadcasts for it, and its client carries no id of the synthesised
// announcement, so the captures it lists are matched by asking it.
void TestIngestServers::overriddenIngestHost()
{
    setNetworkMode(1);
    m_admin->setServiceDetailsList(TestRpc::AdminServerScript::IngestServers, {});
    ServiceMonitor *monitor = ServiceMonitor::instance();
    monitor->addOverrideHost(Qorm::DaemonService, listedIngest, true);
    monitor->setOverrideHost(Qorm::IngestService, listedIngest);
    monitor->setOverrideHost(Qorm::TovaxService, listedTovax);
    monitor->addOverrideMonitoredHosts();
    QVERIFY(monitor->isConnected(listedIngest, Qorm::IngestService));
    QVERIFY(!monitor->serverID(listedIngest).isNull());

    Ingest::Servers registry;
    QCOMPARE(clientsOf(registry),
        (QList<Client> {{listedIngest, QUuid(), Ingest::IngestServer}, {listedTovax, QUuid(), Ingest::TovaxServer}}));
    Admin::Server::instance()->setLocalManualMode(false);
}

QTEST_GUILESS_MAIN(TestIngestServers)
#include "tst_ingestservers.moc"
