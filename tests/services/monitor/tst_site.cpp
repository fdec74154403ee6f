/*
 * Runs ServiceMonitorSite against a local TLS test server and checks how the packet lists it
 * fetches turn into hosts, signals and warnings. A test sets a route, creates the provider with
 * makeSite() and calls reload(), which does the whole check in the calling thread, so the results
 * can be compared at once. Settings have to be written before makeSite(), because the constructor
 * already acts on the poll interval. Server and clock are shared by all tests, while init()
 * creates a new monitor for each of them.
 */
#include "FakeProvider.h"
#include "MessageCapture.h"
#include "MonitorTestUtil.h"
#include "TestHttpServer.h"

#include "services/cluster/Cluster.h"
#include "services/monitor/ServiceMonitorSite.h"
#include "util/settings/Settings.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace MonitorTest;
using TestHttp::Reply;

namespace {

const QUuid siteId("{5a5a5a5a-0000-4000-8000-00000000000a}");
const QUuid machineA("{aaaaaaaa-3333-4333-8333-333333333333}");
const QUuid machineB("{bbbbbbbb-3333-4333-8333-333333333333}");
// Contains siteId as text. The two have to be changed together, or the provider would ask for a
// path that has no route.
const QString packetsPath = QStringLiteral("/api/v2/5a5a5a5a-0000-4000-8000-00000000000a.daemon/services/packets");

void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

// Builds the body of a reply as a JSON array from the packets' own toJSON(), so the tests need no
// hand-written packet format. An empty list becomes "[]".
QByteArray packetsJson(const QList<BroadcastPacket> &packets)
{
    QVariantList list;
    for (const BroadcastPacket &packet : packets)
        list << packet.toJSON();
    return QJsonDocument::fromVariant(list).toJson(QJsonDocument::Compact);
}

} // namespace

class TestSiteProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pollingDisabled();
    void checkFeedsTheRegistry();
    void unchangedPacketsAreNoChange();
    void failedRequestKeepsHosts_data();
    void failedRequestKeepsHosts();
    void silentHostTimesOut();
    void remoteLeaderComesFirst();
    void checksDoNotOverlap();
    void destructorWaitsForRunningCheck();
    void debugLines();

private:
    ServiceMonitorSite *makeSite();

    QTemporaryDir m_home;
    TestHttp::Server m_server;
    // A pointer because it can be created only after the server has started TLS and has
    // certificates to offer.
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
    std::unique_ptr<ServiceMonitor> m_monitor;
    // Is not set back between tests, so a test may rely only on how far it advances the clock, not
    // on its absolute value.
    ManualClock m_clock;
};

void TestSiteProvider::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Points the configuration into the temporary directory before Settings is used, which keeps
    // the test run apart from the user's own configuration.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("site.conf")));
    Cluster::setConfigurationFolder(m_home.path() + QLatin1Char('/'));
    QVERIFY2(m_server.startTls(), qPrintable(m_server.errorString()));
    m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_server.certificates());
}

void TestSiteProvider::init()
{
    // The server outlives a single test. Routes or counted requests left from the one before would
    // falsify requestCount() and lastRequest().
    m_server.clearRoutes();
    m_server.clearRequests();
    setSetting("client/retry-connect", false);
    // The port is known only once the server is running, so it cannot be a fixed value.
    setSetting("client/gateway-port", m_server.port());
    // An interval of 0 turns polling off. Requests then come only from checks that a test starts
    // itself, which makes their number predictable.
    setSetting("site/poll-interval", 0);
    setSetting("site/timeout", 5);
    setSetting("site/debug", false);
    m_monitor = std::make_unique<ServiceMonitor>(
        [](ServiceMonitor *monitor) -> ServiceMonitorInterface * { return new FakeProvider(monitor); });
}

void TestSiteProvider::cleanup()
{
    // The monitor goes first, while the settings still have the values that the test ran with.
    m_monitor.reset();
    for (const char *path :
        {"client/retry-connect", "client/gateway-port", "site/poll-interval", "site/timeout", "site/debug"})
        setSetting(path, QVariant());
}

ServiceMonitorSite *TestSiteProvider::makeSite()
{
    auto *site = new ServiceMonitorSite(m_monitor.get(), namedSite(siteId, QStringLiteral("North")));
    // The clock is a member of the fixture and not local to a test, so it still exists when
    // cleanup() destroys the monitor.
    site->setClock(m_clock.function());
    return site;
}

void TestSiteProvider::pollingDisabled()
{
    // Has to exist before makeSite(), since the message comes from the constructor.
    MessageCapture capture;
    ServiceMonitorSite *site = makeSite();
    QCOMPARE(site->providerType(), QStringLiteral("site"));
    QCOMPARE(site->site().uuid(), siteId);
    QVERIFY(trimmed(capture.debugs()).contains(QStringLiteral("ServiceMonitorSite(North): polling is disabled")));
    QCOMPARE(m_server.requestCount(), 0);
}

void TestSiteProvider::checkFeedsTheRegistry()
{
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId, "North", "alpha"),
            packet("10.2.0.2", machineB, {service("search", 12304)}, siteId, "North", "beta")})));
    ServiceMonitorSite *site = makeSite();
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    site->reload();

    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().path, packetsPath);
    // Two new hosts in one reply cause one signal for the whole check, not one for each host.
    QCOMPARE(changed.count(), 1);
    QVERIFY(changed.first().first().toUuid().isNull());
    QCOMPARE(site->hostMonitors().size(), 2);
    // A default-constructed ClusterData does not filter: the host is found although its packet
    // names siteId as cluster.
    const QList<Qorm::ServerData> admin = site->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService);
    QCOMPARE(admin.size(), 1);
    QCOMPARE(admin.first().address, QHostAddress(QStringLiteral("10.2.0.1")));
    QCOMPARE(admin.first().hostName, QStringLiteral("alpha"));
    QCOMPARE(admin.first().siteUuid, siteId);
    // The site provider keeps no packets of its own.
    QVERIFY(site->packets().isEmpty());
}

void TestSiteProvider::unchangedPacketsAreNoChange()
{
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId)})));
    ServiceMonitorSite *site = makeSite();
    site->reload();
    // Created after the first reload, whose signal would otherwise be counted. The second reload
    // gets the same body and must stay silent.
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    site->reload();
    QCOMPARE(changed.count(), 0);
}

void TestSiteProvider::failedRequestKeepsHosts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("warns");
    QTest::newRow("server error") << 500 << true;
    // Status 0 is not sent by the server; it selects the branch in which the server refuses
    // connections.
    QTest::newRow("unreachable") << 0 << true;
    // An empty list with status 200 is a valid answer, so it gives no warning, but it must not
    // clear the registry either.
    QTest::newRow("no packets") << 200 << false;
}

void TestSiteProvider::failedRequestKeepsHosts()
{
    QFETCH(int, status);
    QFETCH(bool, warns);
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId)})));
    ServiceMonitorSite *site = makeSite();
    site->reload();
    QCOMPARE(site->hostMonitors().size(), 1);

    m_server.clearRoutes();
    if (status == 200)
        m_server.route("GET", packetsPath, Reply::json("[]"));
    else if (status)
        m_server.route("GET", packetsPath, Reply::text(status, "broken"));
    else
        QVERIFY(m_server.setRefusing(true));
    // Puts the host's last packet far into the past, so that it is not kept merely because it was
    // heard from a moment ago.
    m_clock.advance(3600);

    MessageCapture capture;
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    site->reload();
    // Comes before the other checks because a failing one leaves the function, and the shared
    // server would go on refusing connections in later tests.
    QVERIFY(m_server.setRefusing(false));
    QCOMPARE(site->hostMonitors().size(), 1);
    QCOMPARE(changed.count(), 0);
    const QStringList warnings = capture.warnings().filter(QStringLiteral("Failed to ask site for packets."));
    QCOMPARE(warnings.size(), warns ? 1 : 0);
    if (warns)
        QVERIFY(
            warnings.first().startsWith(QStringLiteral("ServiceMonitorSite(North): Failed to ask site for packets.")));
}

void TestSiteProvider::silentHostTimesOut()
{
    // The time limit is twice the interval, here 60 seconds. It has to be set before makeSite().
    setSetting("site/poll-interval", 30);
    const BroadcastPacket a = packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId);
    const BroadcastPacket b = packet("10.2.0.2", machineB, {service("search", 12304)}, siteId);
    m_server.route("GET", packetsPath, Reply::json(packetsJson({a, b})));
    ServiceMonitorSite *site = makeSite();
    site->shutdown(); // checks are driven by hand here
    site->reload();
    // From now on only b is in the reply. The host of a falls silent, while that of b is refreshed
    // by each check.
    m_server.route("GET", packetsPath, Reply::json(packetsJson({b})));

    m_clock.advance(60);
    site->reload();
    QCOMPARE(site->hostMonitors().size(), 2); // exactly twice the interval: stays

    // Now 61 seconds have passed since the last packet of a, which is more than 60, so the next
    // check removes it. The host of b was refreshed one second ago and stays.
    m_clock.advance(1);
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    site->reload();
    QCOMPARE(site->hostMonitors().size(), 1);
    QCOMPARE(site->hostMonitors().first()->id(), machineB);
    QCOMPARE(changed.count(), 1);
}

void TestSiteProvider::remoteLeaderComesFirst()
{
    // The leader is second in the reply and has the higher address, so finding it first shows that
    // leadership decides the order.
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("scan", 12134)}, siteId),
            packet("10.2.0.2", machineB, {leading(service("scan", 12134))}, siteId)})));
    ServiceMonitorSite *site = makeSite();
    site->reload();
    const QList<Qorm::ServerData> found = site->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService);
    QCOMPARE(Qorm::addressesInServerList(found),
        (QList<QHostAddress> {QHostAddress(QStringLiteral("10.2.0.2")), QHostAddress(QStringLiteral("10.2.0.1"))}));
}

void TestSiteProvider::checksDoNotOverlap()
{
    // The delay of 300 ms keeps the first check open long enough for the second call to fall into
    // it.
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId)})).withDelay(300));
    ServiceMonitorSite *site = makeSite();
    QThread *other = QThread::create([site] { site->reload(); });
    other->start();
    // Once the server has seen the request, the check in the other thread is certain to be under
    // way.
    QTRY_COMPARE(m_server.requestCount(), 1);
    site->reload(); // finds a check running and returns at once
    QVERIFY(other->wait(10000));
    delete other;
    // Still one request: the second reload() neither sent its own nor queued one for later.
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(site->hostMonitors().size(), 1);
}

void TestSiteProvider::destructorWaitsForRunningCheck()
{
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId)})).withDelay(300));
    ServiceMonitorSite *site = makeSite();
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    // Calls the slot by name, which starts the check in the background as a timeout would. The
    // result is verified because a name that does not exist makes invokeMethod() return false.
    QVERIFY(QMetaObject::invokeMethod(site, "onCheckTimeout"));
    QTRY_COMPARE(m_server.requestCount(), 1);
    delete site; // the check on the pool still works on it
    // The spy is called directly in the thread that sends the signal, so no event loop is needed.
    // A count of 1 right after the delete means that the destructor let the check finish and
    // report its change.
    QCOMPARE(changed.count(), 1);
}

void TestSiteProvider::debugLines()
{
    setSetting("site/debug", true);
    m_server.route("GET", packetsPath,
        Reply::json(packetsJson({packet("10.2.0.1", machineA, {service("admin", 12104)}, siteId)})));
    MessageCapture capture;
    ServiceMonitorSite *site = makeSite();
    site->reload();
    // The provider's own trace lines are logged at info level, the received packets at debug
    // level.
    QVERIFY(trimmed(capture.texts(QtInfoMsg)).contains(QStringLiteral("ServiceMonitorSite(North): onCheckTimeout")));
    // One packet was received, so exactly one line may start with its dump.
    QCOMPARE(capture.debugs().filter(QRegularExpression(QStringLiteral("^BroadcastPacket"))).size(), 1);
}

QTEST_GUILESS_MAIN(TestSiteProvider)
#include "tst_site.moc"
