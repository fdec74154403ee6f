/*
 * Checks a JSON service client for how it picks a host address, port and URL, and for how it turns
 * HTTP replies into values, errors, headers and log lines. Requests go to a TLS server inside the
 * test process, which records what it received; a fake monitor and a fake origin replace the two
 * process-wide sources that the client consults. These installed sources and the settings are
 * shared state, so they are set before each test function or data row and reset after it. A
 * typical test registers a route, calls the client, then compares the returned value, the error
 * state and the last recorded request.
 */
#include "MessageCapture.h"
#include "TestHttpServer.h"

#include "services/broadcast/BuildData.h"
#include "services/client/JSONClient.h"
#include "services/client/OriginSourceInterface.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/records/ServiceProperty.h"
#include "services/records/ServiceStatus.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestHttp::Reply;

namespace {

// A service monitor whose answers the test sets.
class FakeMonitor : public ServiceMonitorAccess
{
public:
    // Records the question as well as answering it: tests read hostCalls to see whether the client
    // asked the monitor again, and asked to see which service it wanted. The recording fields are
    // mutable because the interface makes this method const.
    Qorm::ServerData host(Qorm::Service service) const override
    {
        QMutexLocker lock(&mutex);
        ++hostCalls;
        asked = service;
        return server;
    }
    Cluster::ClusterData preferredCluster() const override
    {
        QMutexLocker lock(&mutex);
        return preferred;
    }
    int provider() const override { return providerCode; }

    // Held by host() and preferredCluster() while they touch the answers and the records. Tests
    // fill in the answers before the client makes its first call.
    mutable QMutex mutex;
    // As long as a test leaves this default-constructed, host() has no host to offer; consulHint
    // relies on that to get a null address.
    Qorm::ServerData server;
    Cluster::ClusterData preferred;
    // Selects which hint the client logs when it finds no address. The default leads to the
    // broadcast hint, ConsulProvider to the Consul one.
    int providerCode = UdpProvider;
    mutable int hostCalls = 0;
    mutable Qorm::Service asked = Qorm::NoService;
};

// Supplies a fixed origin text. Constructing it with an empty string stands for a source that is
// installed but has nothing to report, which differs from having no source installed.
class FakeOrigin : public OriginSourceInterface
{
public:
    explicit FakeOrigin(const QString &origin)
        : m_origin(origin)
    {
    }
    QString origin() const override { return m_origin; }

private:
    QString m_origin;
};

// A client with the stand-in's port, as derived clients fix theirs.
class Client : public Qorm::JSONClient
{
public:
    using Qorm::JSONClient::JSONClient;

    // Both members must change together: the flag makes port() return the number, even when the
    // gateway is in use. A client with the gateway on and setPort(4242) reports 4242, not the
    // gateway's port.
    void setPort(quint16 port)
    {
        m_portSet = true;
        m_port = port;
    }
    // A null id is turned into an empty string because QUuid would otherwise print it as a row of
    // zeros, and tests want to ask simply whether a site was set.
    QString site() const { return m_site.isNull() ? QString() : m_site.toString(QUuid::WithoutBraces); }
};

Settings::Key key(const char *path)
{
    return Settings::Key(path);
}

// Writes to the memory store under the same key the client reads, so an override can be replaced
// or dropped between tests without editing the configuration file.
void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(key(path), value, Settings::MemoryStore);
}

// An invalid override gives the key's default again.
void resetSettings()
{
    for (const char *path : {"client/retry-connect", "client/gateway-address", "client/gateway-port"})
        setSetting(path, QVariant());
}

// siteA plays the preferred cluster in the monitor tests and siteB the remote one, so a host on
// siteB is what triggers the switch to the gateway. The ids have to differ for that.
const QUuid siteA("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}");
const QUuid siteB("{0c6f5e1d-9a4e-4a8b-b1f2-3c4d5e6f7a02}");
const QUuid machine("{f0e1d2c3-b4a5-4968-8776-655443322110}");

} // namespace

// Qt Test runs the private slots as tests, except the four reserved names and those ending in
// _data, which supply rows for the slot of the same name. init() and cleanup() surround every row,
// not just every function, so a row starts with no routes, no recorded requests and a new fake
// monitor.
class TestServiceClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void retrySetting();
    void gatewaySwitchClearsQVariant();
    void directUrls_data();
    void directUrls();
    void gatewayUrls_data();
    void gatewayUrls();
    void ports();
    void gatewaySettings();

    void noMonitorMeansNoAddress();
    void consulHint();
    void hostOnPreferredCluster();
    void hostWithoutCluster();
    void hostOnAnotherSite();
    void fixedAddressIgnoresGatewaySwitch();

    void ping();
    void pingTimeout();
    void versions_data();
    void versions();
    void build();
    void echo();
    void serviceStatus_data();
    void serviceStatus();
    void statusLogging();
    void getID();
    void checkConnection();

    void identityHeaders();
    void originHeaderIsRemoved();
    void callerName_data();
    void callerName();
    void gatewayRequestForAnotherSite();
    void gatewayRequestWhenAsked();
    void destructorClearsError();

    void settingsPrefixes_data();
    void settingsPrefixes();
    void settingPaths_data();
    void settingPaths();
    void dotSegmentsAreRefused();
    void settingPathsThroughGateway();
    void settingWriteSendsJson();
    void settingReads_data();
    void settingReads();
    void settingWriteLogMasksSecrets_data();
    void settingWriteLogMasksSecrets();
    void describedSettingsListing_data();
    void describedSettingsListing();
    void storingDescribedSetting();

private:
    // Builds a client that talks straight to the test server, bypassing both the monitor and the
    // gateway.
    std::unique_ptr<Client> directClient(Qorm::Service service, const Credentials &credentials = Credentials());

    // Declared first and therefore destroyed last, so the directory with the configuration
    // outlives the server and the other members.
    QTemporaryDir m_home;
    TestHttp::Server m_server;
    // Held for the whole run because the clients connect over HTTPS to a server with its own
    // certificates. It is declared after m_server, so it is released before the server whose
    // certificates it was given.
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    // Replaced in init() but not installed there: a test that wants it must call install() itself,
    // and until then clients find no monitor at all.
    std::shared_ptr<FakeMonitor> m_monitor;
};

// The two configuration paths are redirected before the first setSetting() call, which comes in
// init(), so the run works with files in the temporary directory rather than the user's own. The
// server must be started before its certificates are handed on. If a check here fails, Qt Test
// runs none of the tests.
void TestServiceClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("client.conf")));
    QVERIFY2(m_server.startTls(), qPrintable(m_server.errorString()));
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_server.certificates());
}

// Points the gateway port at the test server, so a client that switches to the gateway still ends
// up there. Tests about the gateway's default port must call resetSettings() first, or they would
// see the server's port instead of 8006. Retrying is turned off so that a failing reply is met by
// one request, which the request counts depend on.
void TestServiceClient::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    setSetting("client/retry-connect", false);
    setSetting("client/gateway-port", m_server.port());
    m_monitor = std::make_shared<FakeMonitor>();
    ServiceMonitorAccess::install(nullptr);
    OriginSourceInterface::install(nullptr);
}

// Qt Test calls this even when a check made the test function return early, so installed sources
// and overrides cannot leak into the next test.
void TestServiceClient::cleanup()
{
    ServiceMonitorAccess::install(nullptr);
    OriginSourceInterface::install(nullptr);
    resetSettings();
}

// Passing an address to the constructor keeps the client from asking the monitor, and the explicit
// port overrides the service's default. Both are needed: with the address alone, requests would go
// to the usual port of the service.
std::unique_ptr<Client> TestServiceClient::directClient(Qorm::Service service, const Credentials &credentials)
{
    auto client = std::make_unique<Client>(service, QHostAddress(m_server.host()), credentials);
    client->setPort(m_server.port());
    return client;
}

// A client built without a service still has usable defaults, but its port is 0 because there is
// no service to derive one from.
void TestServiceClient::defaults()
{
    MessageCapture capture;
    Qorm::JSONClient none;
    QVERIFY(!none.useGateway());
    QVERIFY(none.sendOrigin());
    QVERIFY(none.allowQVariant());
    QCOMPARE(none.pingUrl(), QStringLiteral("/ping"));
    QCOMPARE(none.versionUrl(), QStringLiteral("/version"));
    QCOMPARE(none.connectionMode(), Http::HTTPS);
    QCOMPARE(none.port(), quint16(0));
}

// Uses a new client for every check, so the result does not depend on whether the setting is read
// at construction or at the call. The last check shows that the default is true, which is why
// init() has to turn it off explicitly.
void TestServiceClient::retrySetting()
{
    setSetting("client/retry-connect", true);
    QVERIFY(Qorm::JSONClient(Qorm::MetadataService, Credentials()).isRetryEnabled());
    setSetting("client/retry-connect", false);
    QVERIFY(!Qorm::JSONClient(Qorm::MetadataService, Credentials()).isRetryEnabled());
    resetSettings();
    QVERIFY(Qorm::JSONClient(Qorm::MetadataService, Credentials()).isRetryEnabled());
}

// The switch is not symmetric: turning the gateway on clears allowQVariant, but turning it off
// does not bring the flag back. A caller that returns to direct access and wants QVariant data
// must set it again.
void TestServiceClient::gatewaySwitchClearsQVariant()
{
    Qorm::JSONClient client(Qorm::MetadataService, Credentials());
    client.setUseGateway(true);
    QVERIFY(client.useGateway());
    QVERIFY(!client.allowQVariant());
    client.setUseGateway(false);
    QVERIFY(!client.useGateway());
    QVERIFY(!client.allowQVariant());
    client.setAllowQVariant(true);
    QVERIFY(client.allowQVariant());
    client.setSendOrigin(false);
    QVERIFY(!client.sendOrigin());
}

// Without the gateway, some services get a prefix of their own and others none. The paths /ping,
// /version, /build, /help and /echo are exempt from the prefix, but only on an exact,
// case-sensitive match: for search, /ping stays as it is while /pings becomes /search/pings and
// /Echo becomes /search/Echo.
void TestServiceClient::directUrls_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warning");

    const QString none;
    QTest::newRow("metadata") << int(Qorm::MetadataService) << "/clips/12"
                              << "/clips/12" << none;
    QTest::newRow("daemon") << int(Qorm::DaemonService) << "/services"
                            << "/services" << none;
    QTest::newRow("keb") << int(Qorm::KebService) << "/x"
                         << "/x" << none;
    QTest::newRow("search") << int(Qorm::SearchService) << "/clips/12"
                            << "/search/clips/12" << none;
    QTest::newRow("ingestmaster") << int(Qorm::IngestMasterService) << "/x"
                                  << "/ingestmaster/x" << none;
    QTest::newRow("transcode") << int(Qorm::TranscodeService) << "/clips/12"
                               << "/ingest/clips/12" << none;
    QTest::newRow("storage") << int(Qorm::StorageService) << "/clips/12"
                             << "/v1/clips/12" << none;
    // A service with no known route is not an error for the caller: the path comes back unchanged
    // and the only sign is a warning.
    QTest::newRow("no route") << int(Qorm::GatewayService) << "/clips/12"
                              << "/clips/12"
                              << "Prefix not available for gateway";
    QTest::newRow("search ping") << int(Qorm::SearchService) << "/ping"
                                 << "/ping" << none;
    QTest::newRow("search pings") << int(Qorm::SearchService) << "/pings"
                                  << "/search/pings" << none;
    QTest::newRow("search version") << int(Qorm::SearchService) << "/version"
                                    << "/version" << none;
    QTest::newRow("search build") << int(Qorm::SearchService) << "/build"
                                  << "/build" << none;
    QTest::newRow("search help") << int(Qorm::SearchService) << "/help"
                                 << "/help" << none;
    QTest::newRow("search echo") << int(Qorm::SearchService) << "/echo"
                                 << "/echo" << none;
    QTest::newRow("search Echo") << int(Qorm::SearchService) << "/Echo"
                                 << "/search/Echo" << none;
    QTest::newRow("storage ping") << int(Qorm::StorageService) << "/ping"
                                  << "/ping" << none;
}

// Capturing starts after the client is built, so the comparison covers just what makeUrl() logs.
// Rows with no expected warning demand complete silence.
void TestServiceClient::directUrls()
{
    QFETCH(int, service);
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(QString, warning);
    Qorm::JSONClient client {Qorm::Service(service), Credentials()};
    MessageCapture capture;
    QCOMPARE(client.makeUrl(path), url);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// A gateway URL is /api/, a version, then the route name with the site before it and the machine
// after it, joined by dots, and last the path. Null ids drop out together with their dot. With
// only a machine, /version becomes /api/v2/metadata.<machine>/version. Unlike direct access, /ping
// and /version are prefixed here too, as the gateway could not tell otherwise which service is
// meant.
void TestServiceClient::gatewayUrls_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QUuid>("site");
    QTest::addColumn<QUuid>("machineId");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warning");

    const QString none;
    const QString a = siteA.toString(QUuid::WithoutBraces);
    const QString m = machine.toString(QUuid::WithoutBraces);
    QTest::newRow("daemon ping") << int(Qorm::DaemonService) << QUuid() << QUuid() << "/ping"
                                 << "/api/v2/daemon/ping" << none;
    QTest::newRow("metadata site") << int(Qorm::MetadataService) << siteA << QUuid() << "/clips"
                                   << "/api/v2/" + a + ".metadata/clips" << none;
    QTest::newRow("metadata site machine") << int(Qorm::MetadataService) << siteA << machine << "/clips"
                                           << "/api/v2/" + a + ".metadata." + m + "/clips" << none;
    QTest::newRow("metadata machine") << int(Qorm::MetadataService) << QUuid() << machine << "/version"
                                      << "/api/v2/metadata." + m + "/version" << none;
    // Storage is the route in this table with version v1 instead of v2, so the version belongs to
    // the route and is not a constant of the gateway.
    QTest::newRow("storage site machine") << int(Qorm::StorageService) << siteA << machine << "/x"
                                          << "/api/v1/" + a + ".storage." + m + "/x" << none;
    // The name in the route need not match the service's enumerator, so it must be looked up and
    // not built from the name.
    QTest::newRow("orl site machine") << int(Qorm::OrlService) << siteA << machine << "/x"
                                      << "/api/v2/" + a + ".velmorant." + m + "/x" << none;
    QTest::newRow("watchfolder") << int(Qorm::WatchFolderService) << QUuid() << QUuid() << "/x"
                                 << "/api/v2/watchfolder/x" << none;
    QTest::newRow("transcode") << int(Qorm::TranscodeService) << QUuid() << QUuid() << "/x"
                               << "/api/v2/transcode/x" << none;
    // With no gateway route the prefix is empty, yet the joining goes on: a slash, nothing, then
    // /x gives //x. With a site, the dot after the site also remains, giving /<site>./x in the
    // next row. The warning names the service.
    QTest::newRow("no route") << int(Qorm::KebService) << QUuid() << QUuid() << "/x"
                              << "//x"
                              << "Gateway prefix not available for keb";
    QTest::newRow("no route with site") << int(Qorm::IngestMasterService) << siteA << QUuid() << "/x"
                                        << "/" + a + "./x"
                                        << "Gateway prefix not available for ingestmaster";
}

void TestServiceClient::gatewayUrls()
{
    QFETCH(int, service);
    QFETCH(QUuid, site);
    QFETCH(QUuid, machineId);
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(QString, warning);
    Qorm::JSONClient client {Qorm::Service(service), Credentials()};
    client.setUseGateway(true);
    client.setSite(site);
    client.setMachine(machineId);
    MessageCapture capture;
    QCOMPARE(client.makeUrl(path), url);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// Fixes the order in which port() decides: an explicit port first, then the gateway's port, then a
// port set for testing, then the default for the service. A service without a default reports 0.
void TestServiceClient::ports()
{
    QCOMPARE(Qorm::JSONClient(Qorm::MetadataService, Credentials()).port(),
        Qorm::defaultPort(Qorm::MetadataService, Http::HTTPS, Qorm::RESTAccess));
    QCOMPARE(Qorm::JSONClient(Qorm::AdminService, Credentials()).port(), quint16(12104));
    QCOMPARE(Qorm::JSONClient(Qorm::IngestService, Credentials()).port(), quint16(12114));
    QCOMPARE(Qorm::JSONClient(Qorm::SsoService, Credentials()).port(), quint16(0));

    // Needed because init() has set the gateway port to the test server's; the checks below expect
    // the default, 8006.
    resetSettings();
    Client gateway(Qorm::AdminService, Credentials());
    gateway.setUseGateway(true);
    QCOMPARE(gateway.port(), quint16(8006));
    gateway.setPort(4242);
    QCOMPARE(gateway.port(), quint16(4242));

    // A test's stand-in port replaces the kind's default only: the gateway and an explicit port
    // still win, other kinds keep theirs, and 0 brings the default back.
    Qorm::JSONClient::setServicePortForTesting(Qorm::AdminService, 40104);
    // The override is static and applies to clients created later anywhere in the process. A
    // failing QCOMPARE returns at once, so the guard is what restores the default for later tests
    // in that case; on success it merely repeats the explicit reset below.
    const auto restore = qScopeGuard([] { Qorm::JSONClient::setServicePortForTesting(Qorm::AdminService, 0); });
    QCOMPARE(Qorm::JSONClient(Qorm::AdminService, Credentials()).port(), quint16(40104));
    QCOMPARE(Qorm::JSONClient(Qorm::MetadataService, Credentials()).port(),
        Qorm::defaultPort(Qorm::MetadataService, Http::HTTPS, Qorm::RESTAccess));
    Client fixed(Qorm::AdminService, Credentials());
    fixed.setPort(4243);
    QCOMPARE(fixed.port(), quint16(4243));
    Client viaGateway(Qorm::AdminService, Credentials());
    viaGateway.setUseGateway(true);
    QCOMPARE(viaGateway.port(), quint16(8006));
    Qorm::JSONClient::setServicePortForTesting(Qorm::AdminService, 0);
    QCOMPARE(Qorm::JSONClient(Qorm::AdminService, Credentials()).port(),
        Qorm::defaultPort(Qorm::AdminService, Http::HTTPS, Qorm::RESTAccess));
}

// Both values are checked when read, and an unusable one falls back to its default instead of
// reaching the network code.
void TestServiceClient::gatewaySettings()
{
    resetSettings();
    QCOMPARE(Qorm::JSONClient::gatewayAddress(), QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(Qorm::JSONClient::gatewayPort(), quint16(8006));
    setSetting("client/gateway-address", "10.1.2.3");
    setSetting("client/gateway-port", 9000);
    QCOMPARE(Qorm::JSONClient::gatewayAddress(), QHostAddress(QStringLiteral("10.1.2.3")));
    QCOMPARE(Qorm::JSONClient::gatewayPort(), quint16(9000));
    setSetting("client/gateway-address", "nowhere");
    // 70000 does not fit into 16 bits. Plain narrowing would give 70000 - 65536 = 4464, a port
    // that looks valid, so the expected 8006 proves that the range is checked first.
    setSetting("client/gateway-port", 70000);
    QCOMPARE(Qorm::JSONClient::gatewayAddress(), QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(Qorm::JSONClient::gatewayPort(), quint16(8006));
}

// With no monitor installed, address() returns a null address and logs two warnings in this order:
// what is missing, then what to look at. Failing to find an address does not make the client fall
// back to the gateway.
void TestServiceClient::noMonitorMeansNoAddress()
{
    Qorm::JSONClient client(Qorm::MetadataService, Credentials());
    MessageCapture capture;
    QVERIFY(client.address().isNull());
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("JSONClient: no address for QORM Metadata"),
            QStringLiteral("Check that the service is running and daemon is broadcasting")}));
    QVERIFY(!client.useGateway());
}

// The first warning is the same as without a monitor apart from the service name; the second
// depends on the provider. The test also makes sure that the monitor was asked about the client's
// own service.
void TestServiceClient::consulHint()
{
    m_monitor->providerCode = ServiceMonitorAccess::ConsulProvider;
    ServiceMonitorAccess::install(m_monitor);
    Qorm::JSONClient client(Qorm::ScanService, Credentials());
    MessageCapture capture;
    QVERIFY(client.address().isNull());
    QCOMPARE(m_monitor->asked, Qorm::ScanService);
    QCOMPARE(capture.warnings(),
        (QStringList {QStringLiteral("JSONClient: no address for QORM Scan"),
            QStringLiteral("Check that the service is running, registered with Consul, and Consul is available")}));
}

// Host and preferred cluster share a site, so the client connects directly and its state stays
// untouched: no gateway, no site, QVariant still allowed, nothing logged.
void TestServiceClient::hostOnPreferredCluster()
{
    m_monitor->server = Qorm::ServerData(siteA, machine, QHostAddress(QStringLiteral("10.0.0.4")), "host");
    m_monitor->preferred = Cluster::ClusterData(siteA, QStringLiteral("a"));
    ServiceMonitorAccess::install(m_monitor);
    Client client(Qorm::MetadataService, Credentials());
    MessageCapture capture;
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("10.0.0.4")));
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("10.0.0.4")));
    // Two calls to address() mean two questions to the monitor. A directly reached host is not
    // remembered, so a client follows the service when its host changes.
    QCOMPARE(m_monitor->hostCalls, 2);
    QVERIFY(!client.useGateway());
    QVERIFY(client.allowQVariant());
    QVERIFY(client.site().isEmpty());
    QCOMPARE(client.port(), quint16(12154));
    QVERIFY(capture.all().isEmpty());
}

// A host with a null cluster id does not count as being on another site, although the id differs
// from the preferred one. Comparing the ids alone would send such a host through the gateway.
void TestServiceClient::hostWithoutCluster()
{
    m_monitor->server = Qorm::ServerData(QUuid(), QUuid(), QHostAddress(QStringLiteral("10.0.0.5")), "override");
    m_monitor->preferred = Cluster::ClusterData(siteA, QStringLiteral("a"));
    ServiceMonitorAccess::install(m_monitor);
    Client client(Qorm::AdminService, Credentials());
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("10.0.0.5")));
    QVERIFY(!client.useGateway());
}

// Here address() is more than a getter. On finding the host at another site it turns the gateway
// on, stores that site, clears allowQVariant and returns the gateway's address. The port and the
// URL depend on this, so they are right only if read after address().
void TestServiceClient::hostOnAnotherSite()
{
    m_monitor->server = Qorm::ServerData(siteB, machine, QHostAddress(QStringLiteral("10.0.0.6")), "far");
    m_monitor->preferred = Cluster::ClusterData(siteA, QStringLiteral("a"));
    ServiceMonitorAccess::install(m_monitor);
    resetSettings();
    Client client(Qorm::MetadataService, Credentials());

    MessageCapture capture;
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(capture.debugs(),
        QStringList {QStringLiteral("Service is on another site. reconfiguring to use local gateway.")});
    QVERIFY(client.useGateway());
    QVERIFY(!client.allowQVariant());
    QCOMPARE(client.site(), siteB.toString(QUuid::WithoutBraces));
    QCOMPARE(client.port(), quint16(8006));
    QCOMPARE(client.makeUrl("/clips"), "/api/v2/" + siteB.toString(QUuid::WithoutBraces) + ".metadata/clips");

    // From now on the monitor is not asked again.
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("127.0.0.1")));
    QCOMPARE(m_monitor->hostCalls, 1);

    // Until the caller switches the gateway off.
    client.setUseGateway(false);
    client.address();
    QCOMPARE(m_monitor->hostCalls, 2);
}

// An address given to the constructor beats both the monitor and the gateway's address. The switch
// still affects the rest: the port becomes the gateway's and the URL gets the gateway prefix, so
// the fixed address must belong to something that understands such paths.
void TestServiceClient::fixedAddressIgnoresGatewaySwitch()
{
    ServiceMonitorAccess::install(m_monitor);
    resetSettings();
    Client client(Qorm::SearchService, QHostAddress(QStringLiteral("10.9.9.9")), Credentials());
    client.setUseGateway(true);
    QCOMPARE(client.address(), QHostAddress(QStringLiteral("10.9.9.9")));
    QCOMPARE(m_monitor->hostCalls, 0);
    QCOMPARE(client.port(), quint16(8006));
    QCOMPARE(client.makeUrl("/q"), QStringLiteral("/api/v2/search/q"));
}

// Covers three outcomes that a caller must tell apart. A good reply gives the server's time in
// UTC, milliseconds included. A reply without server_time gives an invalid time but no error, and
// a 503 gives an invalid time with didError() set. An invalid time alone therefore does not prove
// that the request failed.
void TestServiceClient::ping()
{
    auto client = directClient(Qorm::SearchService);
    m_server.route("GET", "/ping", Reply::json(R"({"server_time":"2023-03-06T10:11:12.345Z"})"));
    const QDateTime time = client->ping(0);
    QVERIFY(!client->didError());
    QCOMPARE(time, QDateTime(QDate(2023, 3, 6), QTime(10, 11, 12, 345), Qt::UTC));
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/ping"));
    QCOMPARE(m_server.lastRequest().method, QByteArray("GET"));

    m_server.route("GET", "/ping", Reply::json(R"({"status":"ok"})"));
    QVERIFY(!client->ping(0).isValid());
    QVERIFY(!client->didError());

    m_server.route("GET", "/ping", Reply::text(503, "down"));
    QVERIFY(!client->ping(0).isValid());
    QVERIFY(client->didError());
    QCOMPARE(client->getHttpStatusCode(), 503);
}

// The argument of ping() applies to that one call. The client's own timeout of 30 must be back in
// place afterwards, both for a real value and for 0, or a quick ping would shorten all later
// requests.
void TestServiceClient::pingTimeout()
{
    auto client = directClient(Qorm::MetadataService);
    m_server.route("GET", "/ping", Reply::json(R"({"server_time":"2023-03-06T10:11:12Z"})"));
    client->setTimeout(30);
    QVERIFY(client->ping(5).isValid());
    QCOMPARE(client->timeout(), 30);
    QVERIFY(client->ping(0).isValid());
    QCOMPARE(client->timeout(), 30);
}

void TestServiceClient::versions_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("valid");

    QTest::newRow("three") << QByteArray("[5,0,10]") << 200 << "5.0.10" << true;
    QTest::newRow("five") << QByteArray("[1,2,3,4,5]") << 200 << "1.2.3.4" << true;
    QTest::newRow("two") << QByteArray("[2023,1]") << 200 << "2023.1.0" << true;
    QTest::newRow("texts") << QByteArray(R"(["7","1"])") << 200 << "7.1.0" << true;
    QTest::newRow("map") << QByteArray(R"({"version":"5.0"})") << 200 << "" << false;
    QTest::newRow("number") << QByteArray("5") << 200 << "" << false;
    QTest::newRow("not json") << QByteArray("five") << 200 << "" << false;
    QTest::newRow("empty list") << QByteArray("[]") << 200 << "" << false;
    // The body would parse as 1.2.0, so this row shows that the status is looked at first and the
    // content of a failed reply is not used.
    QTest::newRow("failure") << QByteArray("[1,2]") << 404 << "" << false;
}

void TestServiceClient::versions()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, version);
    QFETCH(bool, valid);
    auto client = directClient(Qorm::ScanService);
    m_server.route("GET", "/version", Reply::json(body, status));
    MessageCapture capture;
    const Version read = client->version();
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/version"));
    QCOMPARE(read.isValid(), valid);
    if (valid) {
        QCOMPARE(read.toString(Version::All), version);
    } else {
        // An invalid version carries -1 rather than 0, which keeps it apart from a genuine 0.0.
        QCOMPARE(read.major, -1);
        QCOMPARE(read.minor, -1);
    }
    // Only the HTTP status decides about the error here. A body that cannot be read as a version
    // still counts as a successful request, so callers have to check isValid() as well.
    QCOMPARE(client->didError(), status != 200);
}

// The version in this reply is dotted text, unlike the list sent for /version, and still has to
// compare equal to Version(2023, 1, 2). After a failure the fields of the result stay at their
// empty defaults.
void TestServiceClient::build()
{
    auto client = directClient(Qorm::AutomationService);
    m_server.route("GET", "/build",
        Reply::json(R"({"built":"2023-03-01T08:00:00Z","revision":"abc","type":"release","version":"2023.1.2"})"));
    const BuildData data = client->build();
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/build"));
    QCOMPARE(data.built, QDateTime(QDate(2023, 3, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(data.revision, QStringLiteral("abc"));
    QCOMPARE(data.type, QStringLiteral("release"));
    QCOMPARE(data.version, Version(2023, 1, 2));

    m_server.route("GET", "/build", Reply::text(500));
    const BuildData failed = client->build();
    QVERIFY(client->didError());
    QVERIFY(!failed.built.isValid() && failed.revision.isEmpty() && !failed.version.isValid());
}

// The result is a map, so a valid JSON reply of another kind, such as a list, comes back as an
// empty map without an error. didError() is what separates that from a failed request.
void TestServiceClient::echo()
{
    auto client = directClient(Qorm::AdminService);
    m_server.route("GET", "/echo", Reply::json(R"({"a":1,"b":"two"})"));
    QCOMPARE(client->echo(), (QVariantMap {{"a", 1}, {"b", "two"}}));
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/echo"));

    m_server.route("GET", "/echo", Reply::json("[1,2]"));
    QVERIFY(client->echo().isEmpty());
    QVERIFY(!client->didError());

    m_server.route("GET", "/echo", Reply::text(404));
    QVERIFY(client->echo().isEmpty());
    QVERIFY(client->didError());
}

// The status path carries the service's name for some services and not for others, such as admin.
// The reply may be a list or a single map, which is treated as a list of one.
void TestServiceClient::serviceStatus_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");

    // Mixes usable and unusable entries: the number 42 and the empty map are dropped, while the
    // entry with just a name is kept. One bad entry must not cost the caller the others.
    const QByteArray list = R"([{"name":"one","address":"10.0.0.1","warnings":"w"},42,{"name":"two"},{}])";
    QTest::newRow("metadata list") << int(Qorm::MetadataService) << "/metadata/service/status" << list
                                   << QStringList {"one", "two"};
    QTest::newRow("daemon map") << int(Qorm::DaemonService) << "/daemon/service/status"
                                << QByteArray(R"({"name":"daemon","address":"10.0.0.2"})") << QStringList {"daemon"};
    QTest::newRow("watchfolder") << int(Qorm::WatchFolderService) << "/watchfolder/service/status"
                                 << QByteArray(R"([{"name":"wf"}])") << QStringList {"wf"};
    QTest::newRow("search") << int(Qorm::SearchService) << "/search/service/status" << QByteArray(R"([{"name":"s"}])")
                            << QStringList {"s"};
    QTest::newRow("admin") << int(Qorm::AdminService) << "/service/status" << QByteArray(R"({"name":"a"})")
                           << QStringList {"a"};
    QTest::newRow("not json") << int(Qorm::AdminService) << "/service/status" << QByteArray("nonsense")
                              << QStringList();
}

void TestServiceClient::serviceStatus()
{
    QFETCH(int, service);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    auto client = directClient(Qorm::Service(service));
    m_server.route("GET", path, Reply::json(body));
    MessageCapture capture;
    const QList<ServiceStatus> statuses = client->serviceStatus();
    QCOMPARE(m_server.lastRequest().path, path);
    QStringList read;
    for (const ServiceStatus &status : statuses)
        read << status.name;
    QCOMPARE(read, names);
    // Only the list row uses the metadata service, so these details belong to its body. The
    // indexes are in range because the comparison of names above has already returned if an entry
    // was missing.
    if (service == Qorm::MetadataService) {
        QCOMPARE(statuses.at(0).address, QHostAddress(QStringLiteral("10.0.0.1")));
        // The reply holds the warnings as plain text, and reading turns it into a list with one
        // element.
        QCOMPARE(statuses.at(0).warnings, QStringList {"w"});
        // The second entry has a name but no address: it is listed, yet it does not count as
        // valid, so callers should test entries before using them.
        QVERIFY(!statuses.at(1).isValid());
    }

    m_server.route("GET", path, Reply::text(500));
    QVERIFY(client->serviceStatus().isEmpty());
    QVERIFY(client->didError());
}

// The log line shows the path that was requested, service name included. Logging has to be enabled
// on the client first.
void TestServiceClient::statusLogging()
{
    auto client = directClient(Qorm::DaemonService);
    m_server.route("GET", "/daemon/service/status", Reply::json("[]"));
    client->enabledLogging(true);
    MessageCapture capture;
    QVERIFY(client->serviceStatus().isEmpty());
    QVERIFY(capture.debugs().contains(QStringLiteral("status: /daemon/service/status")));
}

// Text that is not a plain number gives 0, so 0 cannot be told apart from a failure to read an id.
void TestServiceClient::getID()
{
    QCOMPARE(Qorm::JSONClient::getID("42"), 42);
    QCOMPARE(Qorm::JSONClient::getID("\"x\""), 0);
}

void TestServiceClient::checkConnection()
{
    {
        // Has neither an address nor a monitor. The check must fail without sending anything,
        // which the request count of 0 confirms. The inner block ends this client and its capture
        // before the real connection is tested.
        Qorm::JSONClient unresolved(Qorm::MetadataService, Credentials());
        MessageCapture capture;
        QVERIFY(!unresolved.checkConnection(1));
        QCOMPARE(m_server.requestCount(), 0);
    }
    auto client = directClient(Qorm::MetadataService);
    m_server.route("GET", "/ping", Reply::json(R"({"server_time":"2023-03-06T10:11:12Z"})"));
    QVERIFY(client->checkConnection(0));
    m_server.route("GET", "/ping", Reply::text(500));
    QVERIFY(!client->checkConnection(0));
    // One request per check: the failing reply is not retried, because init() has switched that
    // off.
    QCOMPARE(m_server.requestCount(), 2);
}

// The origin source is installed before the client is created and sends. User name and password
// also travel as basic authentication, that is the word Basic and the base64 form of
// name:password.
void TestServiceClient::identityHeaders()
{
    OriginSourceInterface::install(std::make_shared<FakeOrigin>(QStringLiteral("origin-1")));
    QCOMPARE(OriginSourceInterface::currentOrigin(), QStringLiteral("origin-1"));
    auto client = directClient(Qorm::MetadataService, Credentials(QStringLiteral("ann"), QStringLiteral("pw")));
    m_server.route("GET", "/echo", Reply::json("{}"));
    client->echo();
    const TestHttp::Request request = m_server.lastRequest();
    QCOMPARE(request.header("X-Qorm-User"), QByteArray("ann"));
    QCOMPARE(request.header("X-Qorm-Origin"), QByteArray("origin-1"));
    QVERIFY(request.hasHeader("X-Qorm-Service"));
    QCOMPARE(request.header("Authorization"), QByteArray("Basic ") + QByteArray("ann:pw").toBase64());

    // No user name: no user header from this client.
    auto anonymous = directClient(Qorm::MetadataService);
    anonymous->echo();
    QVERIFY(!m_server.lastRequest().hasHeader("X-Qorm-User"));
}

// A header set for one request must not linger on the next. Leaving it unset is not enough when
// the request or connection is reused, so the test goes from with to without and back on the same
// client.
void TestServiceClient::originHeaderIsRemoved()
{
    OriginSourceInterface::install(std::make_shared<FakeOrigin>(QStringLiteral("origin-2")));
    auto client = directClient(Qorm::MetadataService);
    m_server.route("GET", "/echo", Reply::json("{}"));
    client->echo();
    QCOMPARE(m_server.lastRequest().header("X-Qorm-Origin"), QByteArray("origin-2"));

    // The same pooled connection, without the origin.
    client->setSendOrigin(false);
    client->echo();
    QVERIFY(!m_server.lastRequest().hasHeader("X-Qorm-Origin"));

    client->setSendOrigin(true);
    client->echo();
    QCOMPARE(m_server.lastRequest().header("X-Qorm-Origin"), QByteArray("origin-2"));

    // An empty origin removes it as well.
    OriginSourceInterface::install(std::make_shared<FakeOrigin>(QString()));
    client->echo();
    QVERIFY(!m_server.lastRequest().hasHeader("X-Qorm-Origin"));
    OriginSourceInterface::install(nullptr);
    QVERIFY(OriginSourceInterface::currentOrigin().isEmpty());
}

// The caller's name is derived from the application's name: it is lowercased, and "qorm" and
// "server" are taken out whatever their case. QormMetadataServer thus becomes metadata.
// QORMSERVERx becomes x, which shows that "server" need not stand at the end.
void TestServiceClient::callerName_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QByteArray>("caller");
    QTest::newRow("zuredi") << "Zuredi" << QByteArray("zuredi");
    QTest::newRow("server") << "QormMetadataServer" << QByteArray("metadata");
    QTest::newRow("upper") << "QORMSERVERx" << QByteArray("x");
}

void TestServiceClient::callerName()
{
    QFETCH(QString, application);
    QFETCH(QByteArray, caller);
    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(application);
    auto client = directClient(Qorm::MetadataService);
    // Restored before the request is made and before any check can return early. The header still
    // shows the changed name, so the client takes the name when it is constructed; changing it
    // later does not affect an existing client.
    QCoreApplication::setApplicationName(previous);

    m_server.route("GET", "/echo", Reply::json("{}"));
    client->echo();
    const TestHttp::Request request = m_server.lastRequest();
    QCOMPARE(request.hasHeader("X-Qorm-Service"), !caller.isEmpty());
    QCOMPARE(request.header("X-Qorm-Service"), caller);
}

void TestServiceClient::gatewayRequestForAnotherSite()
{
    // The service's host is on another site: the request goes to the local gateway (here
    // the stand-in) with the site's route.
    m_monitor->server = Qorm::ServerData(siteB, machine, QHostAddress(QStringLiteral("10.255.0.1")), "far");
    m_monitor->preferred = Cluster::ClusterData(siteA, QStringLiteral("home"));
    ServiceMonitorAccess::install(m_monitor);
    const QString route = "/api/v2/" + siteB.toString(QUuid::WithoutBraces) + ".metadata";
    m_server.route("GET", route + "/ping", Reply::json(R"({"server_time":"2023-03-06T10:11:12Z"})"));
    m_server.route("GET", route + "/version", Reply::json("[2023,1,4]"));

    // A plain client without a preset port, so that the port comes from the gateway setting, which
    // init() has pointed at the test server.
    Qorm::JSONClient client(Qorm::MetadataService, Credentials());
    QVERIFY(client.ping(0).isValid());
    // The first request already has the site's route, which requires the address to be resolved
    // before the URL is built. In the other order this ping would go to the gateway with a direct
    // path.
    QCOMPARE(m_server.lastRequest().path, route + "/ping");
    QCOMPARE(client.version(), Version(2023, 1, 4, -1));
    QCOMPARE(m_server.lastRequest().path, route + "/version");
    // Both requests together cost one question to the monitor, since the client stays on the
    // gateway after the first.
    QCOMPARE(m_monitor->hostCalls, 1);
}

// No monitor is installed here. Asking for the gateway explicitly is enough, as its address and
// port come from the settings.
void TestServiceClient::gatewayRequestWhenAsked()
{
    m_server.route("GET", "/api/v2/daemon/ping", Reply::json(R"({"server_time":"2023-03-06T10:11:12Z"})"));
    Qorm::JSONClient client(Qorm::DaemonService, Credentials());
    client.setUseGateway(true);
    QVERIFY(client.checkConnection(0));
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/v2/daemon/ping"));
}

// The error state is shared between clients, not kept in each one: destroying one client clears
// what another reports. Callers must read didError() before any other client goes out of scope.
void TestServiceClient::destructorClearsError()
{
    auto client = directClient(Qorm::MetadataService);
    m_server.route("GET", "/echo", Reply::text(500));
    client->echo();
    QVERIFY(client->didError());
    auto other = directClient(Qorm::SearchService);
    // Fails once more after the second client exists, so that its destruction is the only event
    // between the two checks of didError().
    client->echo();
    QVERIFY(client->didError());
    other.reset();
    QVERIFY(!client->didError());
}

// This prefix comes on top of whatever makeUrl() adds. It is empty for ingest and scan, whose
// names would otherwise appear twice in the path, and it need not equal the service's name, as /qc
// shows.
void TestServiceClient::settingsPrefixes_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("daemon") << int(Qorm::DaemonService) << "/daemon";
    QTest::newRow("admin") << int(Qorm::AdminService) << "/admin";
    QTest::newRow("metadata") << int(Qorm::MetadataService) << "/metadata";
    QTest::newRow("morvat") << int(Qorm::MorvatService) << "/qc";
    QTest::newRow("ingest") << int(Qorm::IngestService) << "";
    QTest::newRow("scan") << int(Qorm::ScanService) << "";
}

void TestServiceClient::settingsPrefixes()
{
    QFETCH(int, service);
    QFETCH(QString, prefix);
    QCOMPARE(Qorm::settingAPIServicePrefix(Qorm::Service(service)), prefix);
}

// Reads default an empty group to "general"; writes and deletes send it as it is. Group and
// key are one path segment each, whatever they hold.
void TestServiceClient::settingPaths_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("path");
    const int ingest = Qorm::IngestService;
    QTest::newRow("ingest read") << ingest << QByteArray("GET") << "general"
                                 << "channels"
                                 << "/ingest/settings/general/channels";
    QTest::newRow("ingest read, empty group") << ingest << QByteArray("GET") << ""
                                              << "channels"
                                              << "/ingest/settings/general/channels";
    // The empty group leaves two slashes in a row. Putting "general" there, as a read does, would
    // make a write change a setting in a group that the caller did not name.
    QTest::newRow("ingest write, empty group") << ingest << QByteArray("PUT") << ""
                                               << "channels"
                                               << "/ingest/settings//channels";
    QTest::newRow("ingest delete, empty group") << ingest << QByteArray("DELETE") << ""
                                                << "channels"
                                                << "/ingest/settings//channels";
    QTest::newRow("daemon") << int(Qorm::DaemonService) << QByteArray("GET") << "general"
                            << "channels"
                            << "/daemon/settings/general/channels";
    QTest::newRow("metadata") << int(Qorm::MetadataService) << QByteArray("PUT") << "general"
                              << "channels"
                              << "/metadata/settings/general/channels";
    QTest::newRow("scan") << int(Qorm::ScanService) << QByteArray("GET") << "proxy_settings"
                          << "editing-proxy-enable"
                          << "/scan/settings/proxy_settings/editing-proxy-enable";
    // Characters with a meaning in a URL must be encoded or they would change the target: the
    // slash would add a segment, and ?x=1#f would be cut off as query and fragment. Encoded, a/b
    // is a%2Fb and k?x=1#f is k%3Fx%3D1%23f.
    QTest::newRow("slash and query in segments") << int(Qorm::AdminService) << QByteArray("PUT") << "a/b"
                                                 << "k?x=1#f"
                                                 << "/admin/settings/a%2Fb/k%3Fx%3D1%23f";
    // The percent sign has to be encoded as well, as %25, or the name could not be recovered by
    // decoding.
    QTest::newRow("percent and space") << int(Qorm::AdminService) << QByteArray("DELETE") << "50%"
                                       << "a b"
                                       << "/admin/settings/50%25/a%20b";
    // A dot within a name is harmless and stays as it is; just names consisting of dots alone are
    // refused, as a later test shows.
    QTest::newRow("dots inside a key") << int(Qorm::AdminService) << QByteArray("GET") << "g"
                                       << "a.b"
                                       << "/admin/settings/g/a.b";
}

void TestServiceClient::settingPaths()
{
    QFETCH(int, service);
    QFETCH(QByteArray, method);
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, path);
    auto client = directClient(Qorm::Service(service));
    // Answers any method and path, so a wrongly built path shows up in the comparison below
    // instead of as a failed request.
    m_server.route("*", "*", Reply::json("1"));
    bool ok = true;
    if (method == "GET")
        client->getServiceSetting(group, key, QVariant());
    else if (method == "PUT")
        ok = client->updateServiceSetting(group, key, 1);
    else
        ok = client->deleteServiceSetting(group, key);
    QVERIFY(ok);
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().method, method);
    QCOMPARE(m_server.lastRequest().path, path);
    // An empty query proves that a question mark in the key was sent as part of the path.
    QCOMPARE(m_server.lastRequest().query, QString());
}

// The URL layer resolves dot segments even when encoded ("/admin/settings/%2E%2E/%2E" is sent as
// "/admin/"), so such names are refused before any request.
void TestServiceClient::dotSegmentsAreRefused()
{
    auto client = directClient(Qorm::AdminService);
    m_server.route("*", "*", Reply::json("1"));
    MessageCapture capture;
    QVERIFY(!client->updateServiceSetting(QStringLiteral(".."), QStringLiteral("."), 1));
    QVERIFY(!client->deleteServiceSetting(QStringLiteral("general"), QStringLiteral("..")));
    // A refused read hands back the caller's default, just as a failed one does, while refused
    // writes and deletes return false. Each of the three calls logs its own warning.
    QCOMPARE(client->getServiceSetting(QStringLiteral("."), QStringLiteral("k"), 7), QVariant(7));
    QCOMPARE(m_server.requestCount(), 0);
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("JSONClient: no setting is named")), 3);
}

void TestServiceClient::settingPathsThroughGateway()
{
    m_server.route("*", "*", Reply::json("[]"));
    Qorm::JSONClient daemon(Qorm::DaemonService, Credentials());
    daemon.setUseGateway(true);
    daemon.getServiceSetting(QString(), QStringLiteral("channels"), QVariant());
    // The name appears twice on purpose: once as the gateway's route and once as the prefix of the
    // settings path. For ingest, whose settings prefix is empty, it appears once.
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/v2/daemon/daemon/settings/general/channels"));
    Qorm::JSONClient ingest(Qorm::IngestService, Credentials());
    ingest.setUseGateway(true);
    ingest.getServiceSettings();
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/v2/ingest/settings"));
    QVERIFY(ingest.updateServiceSetting(QStringLiteral("a/b"), QStringLiteral("k"), true));
    // The encoded slash must survive the addition of the gateway prefix without being decoded or
    // encoded again, which would give a%252Fb.
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/api/v2/ingest/settings/a%2Fb/k"));
}

// The value itself is the whole body, here a JSON list, with no object around it. A successful
// reply with an empty body counts as success; an error status makes the call return false and
// stays readable through getHttpStatusCode().
void TestServiceClient::settingWriteSendsJson()
{
    auto client = directClient(Qorm::AdminService);
    m_server.route("PUT", "*", Reply::json(""));
    QVERIFY(client->updateServiceSetting(
        QStringLiteral("general"), QStringLiteral("list"), QVariantList {1, QStringLiteral("two")}));
    QCOMPARE(m_server.lastRequest().body, QByteArray(R"([1,"two"])"));
    QCOMPARE(m_server.lastRequest().header("Content-Type"), QByteArray("application/json"));

    m_server.route("PUT", "*", Reply::text(500, "broken"));
    QVERIFY(!client->updateServiceSetting(QStringLiteral("general"), QStringLiteral("list"), 1));
    QVERIFY(client->didError());
    m_server.route("DELETE", "*", Reply::text(404, "no such setting"));
    QVERIFY(!client->deleteServiceSetting(QStringLiteral("general"), QStringLiteral("list")));
    QCOMPARE(client->getHttpStatusCode(), 404);
}

// The default is returned for null, an empty body, unreadable JSON and any failed request. 0 and
// false are real values and must come through, so the client may not decide by whether the value
// is true.
void TestServiceClient::settingReads_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("expected");
    const QVariant fallback(QStringLiteral("default"));
    QTest::newRow("number") << QByteArray("12") << 200 << QVariant(12);
    QTest::newRow("zero is a value") << QByteArray("0") << 200 << QVariant(0);
    QTest::newRow("false is a value") << QByteArray("false") << 200 << QVariant(false);
    QTest::newRow("null") << QByteArray("null") << 200 << fallback;
    QTest::newRow("empty body") << QByteArray("") << 200 << fallback;
    QTest::newRow("no JSON") << QByteArray("{oops") << 200 << fallback;
    QTest::newRow("error with a body") << QByteArray(R"({"value":5})") << 500 << fallback;
    QTest::newRow("map") << QByteArray(R"({"a":1})") << 200 << QVariant(QVariantMap {{QStringLiteral("a"), 1}});
}

void TestServiceClient::settingReads()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QVariant, expected);
    auto client = directClient(Qorm::MetadataService);
    m_server.route("GET", "/metadata/settings/general/key", Reply::json(body, status));
    MessageCapture capture;
    const QVariant value
        = client->getServiceSetting(QStringLiteral("general"), QStringLiteral("key"), QStringLiteral("default"));
    // Compared in two forms because the JSON number may arrive in another numeric type than the
    // expected one. A map has no text form and a plain value has no map form, so for every row one
    // of the two comparisons does the work.
    QCOMPARE(value.toString(), expected.toString());
    QCOMPARE(value.toMap(), expected.toMap());
    // Unreadable JSON with status 200 yields the default without an error, so a caller cannot
    // learn from didError() that the default was used.
    QCOMPARE(client->didError(), status != 200);
}

// Masking goes by the name of a key, both for the setting's own key and for keys inside a map
// value. In the last row "account" is not masked as a whole: token becomes ****** while user stays
// readable. The map is logged as compact JSON, with its keys in the sorted order of QVariantMap.
void TestServiceClient::settingWriteLogMasksSecrets_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "channels" << QVariant(4) << "updateServiceSetting: general channels 4";
    QTest::newRow("secret key") << "db-password" << QVariant(QStringLiteral("hunter2"))
                                << "updateServiceSetting: general db-password ******";
    QTest::newRow("secret inside a map") << "account"
                                         << QVariant(QVariantMap {{QStringLiteral("user"), QStringLiteral("u")},
                                                {QStringLiteral("token"), QStringLiteral("hunter2")}})
                                         << R"(updateServiceSetting: general account {"token":"******","user":"u"})";
}

void TestServiceClient::settingWriteLogMasksSecrets()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, line);
    auto client = directClient(Qorm::AdminService);
    client->enabledLogging(true);
    m_server.route("PUT", "*", Reply::json(""));
    MessageCapture capture;
    QVERIFY(client->updateServiceSetting(QStringLiteral("general"), key, value));
    QVERIFY2(capture.debugs().contains(line), qPrintable(capture.debugs().join(QLatin1Char('\n'))));
    // Goes through all captured lines, as finding the masked line would not rule out a second line
    // with the plain value. Lines that do not begin with updateServiceSetting are left out of this
    // check.
    for (const QString &message : capture.debugs()) {
        if (message.startsWith(QLatin1String("updateServiceSetting")))
            QVERIFY2(!message.contains(QLatin1String("hunter2")), qPrintable(message));
    }
}

// A single map is read as a list of one, and an entry without a service is still accepted. Null,
// unreadable JSON and a failed request all give an empty list, the last even though its body holds
// a usable entry.
void TestServiceClient::describedSettingsListing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("list") << QByteArray(R"([{"key":"a","service":"admin"},{"key":"b"}])") << 200
                          << QStringList {QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("single map") << QByteArray(R"({"key":"only"})") << 200 << QStringList {QStringLiteral("only")};
    QTest::newRow("null") << QByteArray("null") << 200 << QStringList();
    QTest::newRow("empty list") << QByteArray("[]") << 200 << QStringList();
    QTest::newRow("no JSON") << QByteArray("<html>") << 200 << QStringList();
    QTest::newRow("failed") << QByteArray(R"([{"key":"a"}])") << 503 << QStringList();
}

void TestServiceClient::describedSettingsListing()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QStringList, keys);
    auto client = directClient(Qorm::AdminService);
    m_server.route("GET", "/admin/settings", Reply::json(body, status));
    MessageCapture capture;
    QStringList read;
    for (const Qorm::ServiceProperty &property : client->getServiceSettings())
        read << property.key();
    QCOMPARE(read, keys);
    QCOMPARE(m_server.lastRequest().path, QStringLiteral("/admin/settings"));
}

// A described setting is sent as one object to the service's settings path; key and service travel
// in the body, not in the URL. The service goes out by name, "daemon", not as a number.
void TestServiceClient::storingDescribedSetting()
{
    auto client = directClient(Qorm::DaemonService);
    m_server.route("PUT", "/daemon/settings", Reply::json(R"({"stored":true})"));
    const Qorm::ServiceProperty property(
        Qorm::DaemonService, QStringLiteral("Port"), QStringLiteral("port"), QVariant::Int, 80, QVariant());
    QByteArray reply;
    QVERIFY(client->updateServiceSetting(property, reply));
    QCOMPARE(reply, QByteArray(R"({"stored":true})"));
    const QVariantMap sent = QJsonDocument::fromJson(m_server.lastRequest().body).toVariant().toMap();
    QCOMPARE(sent.value(QStringLiteral("key")).toString(), QStringLiteral("port"));
    QCOMPARE(sent.value(QStringLiteral("service")).toString(), QStringLiteral("daemon"));
    // Two checks are needed, since value() on a missing key also returns a null variant. The point
    // is that an unset value is sent explicitly as null instead of being left out.
    QVERIFY(sent.contains(QStringLiteral("value")) && sent.value(QStringLiteral("value")).isNull());
    QVERIFY(sent.contains(QStringLiteral("address")) && sent.value(QStringLiteral("address")).isNull());

    m_server.route("PUT", "/daemon/settings", Reply::text(500));
    // The parameter for the reply can be omitted when the caller needs just success or failure.
    QVERIFY(!client->updateServiceSetting(property));
}

// Creates a QCoreApplication without any GUI, which the network code and the application name
// need. The moc output is included below because the class with Q_OBJECT is defined in a source
// file, not in a header.
QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_jsonclient.moc"
