/*
 * Runs the Consul provider against a scripted agent and checks what it makes of the catalogue, the
 * health answers and the leader keys. A test registers nodes, services and checks with the agent,
 * or replaces a route with a fixed reply, and then takes one of two ways in. reload() does a full
 * check and updates the hosts and signals of the service monitor, while fetchPacketsAndLeaders()
 * returns the packets and leaves the hosts alone. The agent, monitor and provider are new for each
 * test function, and the provider must go first when they are torn down, because it was given the
 * monitor's pointer and the agent's address.
 */
#include "FakeProvider.h"
#include "MessageCapture.h"
#include "MonitorTestUtil.h"
#include "TestConsulAgent.h"

#include "services/cluster/Cluster.h"
#include "services/consul/JSONClient.h"
#include "services/monitor/ServiceMonitorConsul.h"
#include "util/app/Build.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace MonitorTest;
using TestHttp::Reply;

namespace {

const QString machineA = QStringLiteral("aaaaaaaa-4444-4444-8444-444444444444");
const QString machineB = QStringLiteral("bbbbbbbb-4444-4444-8444-444444444444");
const QString clusterX = QStringLiteral("0000000a-4444-4000-8000-000000000001");
const QString clusterY = QStringLiteral("0000000b-4444-4000-8000-000000000002");

void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

TestConsul::Service consulService(
    const QString &id, const QString &name, const QString &address, int port, const QVariantMap &meta = QVariantMap())
{
    TestConsul::Service result(id, name, address, port);
    result.meta = meta;
    return result;
}

// An index past the end gives an empty map, not a crash, so a missing service shows up as a failed
// comparison.
QVariantMap serviceData(const BroadcastPacket &packet, int index)
{
    return packet.data.toList().value(index).toMap();
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, so hosts, remembered ids and
// routes do not carry over from one to the next. The temporary home directory and the environment
// are shared by the whole run.
class TestConsulProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void basics();
    void servicesOfOneAddressShareAPacket();
    void nodeAddressWhenServiceHasNone();
    void madeUpMachineIdIsStable();
    void foreignClusterIsListedAndDropped();
    void noClusterAtAll();
    void versionAndBuild();
    void renamedServices();
    void nodeCheckDoesNotMakeItRunning();
    void skippedAndUnknownNames();
    void monitoredServicesFilter();
    void failedHealthRequestKeepsHosts();
    void catalogueFailures();
    void leaders();
    void leaderKeyWithoutSession();
    void noLeadersWhileRunningRemotely();
    void leaderKeyErrorDropsAllLeaders();
    void packetsAndLeaders();
    void signalsOnlyOnChange();
    void checksDoNotOverlap();
    void destructorWaitsForRunningCheck();

private:
    ServiceMonitorConsul *makeProvider();
    QUuid takeLeadership(const QString &service, const QString &machine, const QString &hostname);
    QList<QByteArray> requestPaths() const;

    QTemporaryDir m_home;
    std::unique_ptr<TestConsul::Agent> m_agent;
    std::unique_ptr<ServiceMonitor> m_monitor;
    // Owned by the fixture although it is a raw pointer: cleanup() deletes it. A test that deletes
    // it earlier must set it to null.
    ServiceMonitorConsul *m_provider = nullptr;
};

void TestConsulProvider::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=false"));
    QVERIFY(m_home.isValid());
    // Configuration goes to the temporary directory, and the variables removed below would
    // otherwise be inherited from the shell that starts the test.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    qunsetenv("CONSUL_HTTP_PORT");
    qunsetenv("CONSUL_HTTP_TOKEN");
    qunsetenv("VELMORANT_CLUSTER_UUID");
    qunsetenv("VELMORANT_CLUSTER_NAME");
    Settings::setConfFile(m_home.filePath(QStringLiteral("consul.conf")));
    Cluster::setConfigurationFolder(m_home.path() + QLatin1Char('/'));
}

void TestConsulProvider::init()
{
    // Set before makeProvider() creates the provider. The tests ask for their checks themselves.
    setSetting("consul/poll-interval", 0);
    setSetting("consul/timeout", 5);
    m_agent = std::make_unique<TestConsul::Agent>();
    QVERIFY(m_agent->start());
    m_agent->addNode(QStringLiteral("node-a"), QStringLiteral("10.3.0.1"));
    m_agent->addNode(QStringLiteral("node-b"), QStringLiteral("10.3.0.2"));
    // The monitor's own provider is a fake. The Consul provider under test is created separately
    // by makeProvider() and works on the same monitor, so the changes seen there come from the
    // checks a test asks for.
    m_monitor = std::make_unique<ServiceMonitor>(
        [](ServiceMonitor *monitor) -> ServiceMonitorInterface * { return new FakeProvider(monitor); });
    m_provider = makeProvider();
}

void TestConsulProvider::cleanup()
{
    // The provider goes before the monitor and the agent it works with. Deleting null does
    // nothing, which covers a test that has already destroyed the provider.
    delete m_provider;
    m_provider = nullptr;
    m_monitor.reset();
    m_agent.reset();
    for (const char *path : {"consul/poll-interval", "consul/timeout", "consul/debug"})
        setSetting(path, QVariant());
}

// The caller owns the result. Host and port come from the running agent, so the agent must have
// been started before.
ServiceMonitorConsul *TestConsulProvider::makeProvider()
{
    auto *provider = new ServiceMonitorConsul(m_monitor.get());
    provider->setHost(m_agent->address());
    provider->setPort(m_agent->port());
    return provider;
}

// Makes a machine the leader of a service the way the provider expects to find it: a key such as
// "service/scan/leader", held by a session, whose value names the machine and host. Writing the
// key without the session is not enough, as leaderKeyWithoutSession() shows.
QUuid TestConsulProvider::takeLeadership(const QString &service, const QString &machine, const QString &hostname)
{
    Consul::JSONClient client(m_agent->address(), m_agent->port());
    const QUuid session = client.createSession(QStringLiteral("test"), 60, 0);
    client.acquireKeyInSession(session, QStringLiteral("service/%1/leader").arg(service),
        QVariantMap {{QStringLiteral("machine_id"), machine}, {QStringLiteral("hostname"), hostname}});
    return session;
}

// Paths come without their query, which the server records separately, so a request with a "stale"
// parameter still matches "/v1/catalog/services" exactly.
QList<QByteArray> TestConsulProvider::requestPaths() const
{
    QList<QByteArray> paths;
    for (const TestHttp::Request &request : m_agent->server().requests())
        paths << request.path.toUtf8();
    return paths;
}

void TestConsulProvider::basics()
{
    QCOMPARE(m_provider->providerType(), QStringLiteral("consul"));
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    // The last argument ties the check to the service id "admin-1", not to the service name
    // "admin".
    m_agent->setCheck(
        QStringLiteral("node-a"), QStringLiteral("admin-check"), QStringLiteral("passing"), QStringLiteral("admin-1"));
    m_provider->reload();
    // Reads ask for stale answers.
    QVERIFY(m_agent->server().lastRequest().query.contains(QStringLiteral("stale")));
    QCOMPARE(m_monitor->host(Qorm::AdminService).address, QHostAddress()); // not the primary
    // The check has finished when reload() returns, so the host can be read at once. It is asked
    // of the Consul provider, since the monitor's answer above does not come from it.
    QCOMPARE(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService).first().address,
        QHostAddress(QStringLiteral("10.3.0.1")));
    QCOMPARE(m_provider->packets().size(), 1);
}

void TestConsulProvider::servicesOfOneAddressShareAPacket()
{
    m_agent->addService(QStringLiteral("node-a"),
        consulService("search-1", "search", "10.3.0.9", 12304,
            {{"machine_id", machineB}, {"hostname", "search-host"}, {"build_id", "7"}}));
    m_agent->addService(QStringLiteral("node-a"),
        consulService("admin-1", "admin", "10.3.0.9", 12104,
            {{"machine_id", machineA}, {"hostname", "admin-host"}, {"cluster_id", clusterX}, {"cluster_name", "main"},
                {"build_id", "42"}}));
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    QCOMPARE(packets.size(), 1);
    const BroadcastPacket &first = packets.first();
    QCOMPARE(first.ip, QHostAddress(QStringLiteral("10.3.0.9")));
    // One packet has room for one machine id, host name and build. They come from admin, the first
    // entry of the packet, although search was registered earlier: machineB, "search-host" and
    // build 7 do not appear.
    QCOMPARE(first.id, QUuid(machineA));
    QCOMPARE(first.hostname, QStringLiteral("admin-host"));
    QCOMPARE(first.groupId, QUuid(clusterX));
    QCOMPARE(first.groupName, QStringLiteral("main"));
    QCOMPARE(first.buildId, QStringLiteral("42"));
    QCOMPARE(first.data.toList().size(), 2);
    QCOMPARE(serviceData(first, 0).value("name").toString(), QStringLiteral("admin"));
    QCOMPARE(serviceData(first, 1).value("name").toString(), QStringLiteral("search"));
    QCOMPARE(serviceData(first, 1).value("port").toInt(), 12304);
}

void TestConsulProvider::nodeAddressWhenServiceHasNone()
{
    m_agent->addService(
        QStringLiteral("node-b"), consulService("admin-1", "admin", QString(), 12104, {{"hostname", "ignored"}}));
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    QCOMPARE(packets.size(), 1);
    QCOMPARE(packets.first().ip, QHostAddress(QStringLiteral("10.3.0.2")));
    QCOMPARE(packets.first().hostname, QStringLiteral("node-b"));
}

void TestConsulProvider::madeUpMachineIdIsStable()
{
    // Without "machine_id" the provider makes up an id. It has to be the same in the next fetch,
    // or one host would look like a new machine at each check.
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    const QUuid first = m_provider->fetchPacketsAndLeaders().first().id;
    QVERIFY(!first.isNull());
    QCOMPARE(m_provider->fetchPacketsAndLeaders().first().id, first);

    MessageCapture capture;
    // Text that is no UUID parses to a null id. It counts as missing, apart from the warning, and
    // the made-up id stays in use.
    m_agent->addService(
        QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104, {{"machine_id", "not a uuid"}}));
    QCOMPARE(m_provider->fetchPacketsAndLeaders().first().id, first);
    QVERIFY(capture.warnings().contains(QStringLiteral("Found null machine id in consul service metadata admin")));

    // A real id replaces the made-up one and is then remembered: when the metadata disappears
    // again below, the provider keeps machineA and does not fall back to the earlier id.
    m_agent->addService(
        QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104, {{"machine_id", machineA}}));
    QCOMPARE(m_provider->fetchPacketsAndLeaders().first().id, QUuid(machineA));
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    QCOMPARE(m_provider->fetchPacketsAndLeaders().first().id, QUuid(machineA));
}

void TestConsulProvider::foreignClusterIsListedAndDropped()
{
    MessageCapture capture;
    QSignalSpy clusters(m_monitor.get(), &ServiceMonitor::clustersChanged);
    m_agent->addService(QStringLiteral("node-a"),
        consulService("admin-1", "admin", "10.3.0.1", 12104, {{"cluster_id", clusterX}, {"cluster_name", "x"}}));
    m_agent->addService(QStringLiteral("node-b"),
        consulService("admin-2", "admin", "10.3.0.2", 12104, {{"cluster_id", clusterY}, {"cluster_name", "y"}}));
    // With x preferred, the host of cluster y is left out of the host monitors, but y still
    // appears among the available clusters: one host, two clusters.
    m_provider->setPreferredCluster(Cluster::ClusterData(QUuid(clusterX), QStringLiteral("x")), false);
    m_provider->reload();
    // The second check finds the same clusters, so neither the message nor the signal may come
    // again.
    m_provider->reload();

    QCOMPARE(m_provider->hostMonitors().size(), 1);
    QCOMPARE(m_provider->hostMonitors().first()->host(), QHostAddress(QStringLiteral("10.3.0.1")));
    QCOMPARE(m_provider->availableClusters().size(), 2);
    // Just y is reported as discovered, since x is the preferred cluster.
    const QStringList discovered = trimmed(capture.debugs()).filter(QStringLiteral("new cluster discovered:"));
    QCOMPARE(discovered.size(), 1);
    QVERIFY(discovered.first().contains(clusterY));
    // The signal need not have arrived when reload() returns, so the event loop gets time to
    // deliver it.
    QTRY_COMPARE(clusters.count(), 1);
}

void TestConsulProvider::noClusterAtAll()
{
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    QVERIFY(packets.first().groupId.isNull());
    QVERIFY(m_provider->availableClusters().isEmpty());
    // A host that names no cluster is accepted while no cluster is preferred. Once one is, the
    // same host is dropped, because a null group id does not match it.
    m_provider->setPreferredCluster(Cluster::ClusterData(QUuid(clusterX), QStringLiteral("x")), false);
    QVERIFY(m_provider->fetchPacketsAndLeaders().isEmpty());
}

void TestConsulProvider::versionAndBuild()
{
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    m_agent->addService(QStringLiteral("node-b"),
        consulService("admin-2", "admin", "10.3.0.2", 12104, {{"release_id", "3.2.1"}, {"build_id", "x"}}));
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    QCOMPARE(packets.size(), 2);
    // A service without "release_id" and "build_id" is taken to have the version and build of the
    // running program.
    QCOMPARE(packets.at(0).version, Build::releaseID());
    QCOMPARE(packets.at(0).buildId, Build::buildID());
    QCOMPARE(packets.at(1).version, Version::fromString(QStringLiteral("3.2.1")));
    // The build id "x" is not a number and becomes "0", whereas "42" in
    // servicesOfOneAddressShareAPacket() is kept as it is.
    QCOMPARE(packets.at(1).buildId, QStringLiteral("0"));
}

void TestConsulProvider::renamedServices()
{
    // Both spellings must end up as "mysqld" with the type "unixservice". The router shares the
    // prefix "qz_mysql" but keeps its name and type, so the renaming has to compare whole names.
    m_agent->addService(QStringLiteral("node-a"), consulService("db-1", "qz_mysql", "10.3.0.1", 3306));
    m_agent->addService(QStringLiteral("node-b"), consulService("db-2", "qz-mysql", "10.3.0.2", 3306));
    m_agent->addService(QStringLiteral("node-b"), consulService("st-1", "storage_api", "10.3.0.2", 8083));
    m_agent->addService(QStringLiteral("node-b"), consulService("r-1", "qz_mysql_router", "10.3.0.2", 6446));
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    // Catalogue order: "qz-mysql" (node b) sorts before "qz_mysql" (node a).
    QCOMPARE(packets.size(), 2);
    QCOMPARE(packets.at(0).ip, QHostAddress(QStringLiteral("10.3.0.2")));
    QCOMPARE(serviceData(packets.at(1), 0).value("name").toString(), QStringLiteral("mysqld"));
    QCOMPARE(serviceData(packets.at(1), 0).value("type").toString(), QStringLiteral("unixservice"));
    QStringList names;
    QStringList types;
    for (const QVariant &entry : packets.at(0).data.toList()) {
        names << entry.toMap().value("name").toString();
        types << entry.toMap().value("type").toString();
    }
    // The order is that of the names in the catalogue, before renaming: "qz-mysql",
    // "qz_mysql_router", "storage_api".
    QCOMPARE(names, (QStringList {"mysqld", "qz_mysql_router", "storage"}));
    QCOMPARE(types, (QStringList {"unixservice", "monitored_process", "monitored_process"}));
}

void TestConsulProvider::nodeCheckDoesNotMakeItRunning()
{
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    m_agent->addService(QStringLiteral("node-a"), consulService("search-1", "search", "10.3.0.1", 12304));
    m_agent->setCheck(QStringLiteral("node-a"), QStringLiteral("search-check"), QStringLiteral("critical"),
        QStringLiteral("search-1"));
    // Copied, not bound to a reference: first() points into a temporary list that is gone after
    // this statement.
    const BroadcastPacket packet = m_provider->fetchPacketsAndLeaders().first();
    // The admin service has no check of its own and search has a critical one. Both count as
    // stopped; a service needs a passing check of its own to be running.
    QCOMPARE(serviceData(packet, 0).value("state").toString(), QStringLiteral("stopped"));
    QCOMPARE(serviceData(packet, 1).value("state").toString(), QStringLiteral("stopped"));

    m_agent->setCheck(QStringLiteral("node-a"), QStringLiteral("search-check"), QStringLiteral("passing"),
        QStringLiteral("search-1"));
    QCOMPARE(serviceData(m_provider->fetchPacketsAndLeaders().first(), 1).value("state").toString(),
        QStringLiteral("running"));
}

void TestConsulProvider::skippedAndUnknownNames()
{
    for (const char *name : {"consul", "web", "kibana", "frobnicator"})
        m_agent->addService(QStringLiteral("node-a"), consulService(name, name, "10.3.0.1", 1));
    m_agent->addService(QStringLiteral("node-b"), consulService("admin-1", "admin", "10.3.0.2", 12104));
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    QCOMPARE(packets.size(), 1);
    QCOMPARE(packets.first().ip, QHostAddress(QStringLiteral("10.3.0.2")));
    // Only the catalogue and the one relevant service's health were asked for.
    int healthRequests = 0;
    // A health request is made per service name, so counting these paths tells how many names got
    // past the filter.
    for (const QByteArray &path : requestPaths())
        healthRequests += path.startsWith("/v1/health/service/") ? 1 : 0;
    QCOMPARE(healthRequests, 1);
}

void TestConsulProvider::monitoredServicesFilter()
{
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    m_agent->addService(QStringLiteral("node-b"), consulService("search-1", "search", "10.3.0.2", 12304));
    // The filter works on service types. The host with just the admin service yields no packet at
    // all, not an empty one.
    m_provider->setMonitoredServices({Qorm::SearchService});
    const QList<BroadcastPacket> packets = m_provider->fetchPacketsAndLeaders();
    QCOMPARE(packets.size(), 1);
    QCOMPARE(serviceData(packets.first(), 0).value("name").toString(), QStringLiteral("search"));
}

void TestConsulProvider::failedHealthRequestKeepsHosts()
{
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    m_agent->addService(QStringLiteral("node-b"), consulService("search-1", "search", "10.3.0.2", 12304));
    m_provider->reload();
    QCOMPARE(m_provider->hostMonitors().size(), 2);

    // Replaced after the first check, so that two hosts are already known when the request for
    // search starts to fail.
    m_agent->server().route("GET", "/v1/health/service/search", Reply::text(500, "down"));
    MessageCapture capture;
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    // The admin service really is gone, and a check that used its partial results would change the
    // hosts. The failed request for search makes the provider discard the whole round, so both
    // hosts stay and no signal is sent.
    m_agent->removeService(QStringLiteral("node-a"), QStringLiteral("admin-1"));
    m_provider->reload();
    QCOMPARE(m_provider->hostMonitors().size(), 2);
    QCOMPARE(changed.count(), 0);
    // filter() looks for a part of the text, so the warning may go on with details of the error.
    QVERIFY(!trimmed(capture.warnings())
                 .filter(QStringLiteral("ServiceMonitorConsul: Failed to ask consul for service health."))
                 .isEmpty());
}

void TestConsulProvider::catalogueFailures()
{
    MessageCapture capture;
    // A successful answer without services and a failed request both give an empty list, but with
    // different warnings. The capture collects both, so the second check has to look for its own
    // text.
    m_agent->server().route("GET", "/v1/catalog/services", Reply::json("{}"));
    QVERIFY(m_provider->fetchPacketsAndLeaders().isEmpty());
    QVERIFY(trimmed(capture.warnings()).contains(QStringLiteral("ServiceMonitorConsul: consul returned no services")));

    m_agent->server().route("GET", "/v1/catalog/services", Reply::text(500, "broken"));
    QVERIFY(m_provider->fetchPacketsAndLeaders().isEmpty());
    QVERIFY(!trimmed(capture.warnings())
                 .filter(QStringLiteral("ServiceMonitorConsul: Failed to ask consul for service names."))
                 .isEmpty());
}

void TestConsulProvider::leaders()
{
    m_agent->addService(
        QStringLiteral("node-a"), consulService("scan-1", "scan", "10.3.0.1", 12134, {{"machine_id", machineA}}));
    m_agent->addService(
        QStringLiteral("node-b"), consulService("scan-2", "scan", "10.3.0.2", 12134, {{"machine_id", machineB}}));
    for (const char *node : {"node-a", "node-b"}) {
        // Comparing with a QByteArray compares the characters; two plain char pointers would be
        // compared by address.
        const QString id = node == QByteArray("node-a") ? QStringLiteral("scan-1") : QStringLiteral("scan-2");
        m_agent->setCheck(QString::fromLatin1(node), id + QStringLiteral("-check"), QStringLiteral("passing"), id);
    }
    takeLeadership(QStringLiteral("scan"), machineB, QStringLiteral("b-host"));

    m_provider->reload();
    const QList<Qorm::ServerData> found = m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService);
    QCOMPARE(found.size(), 2);
    // The leader is listed first: machineB comes before machineA, although node-a was registered
    // first.
    QCOMPARE(found.first().machineUuid, QUuid(machineB));
    // The key of "orl" is never read.
    QVERIFY(!requestPaths().contains("/v1/kv/service/orl/leader"));
    QVERIFY(requestPaths().contains("/v1/kv/service/scan/leader"));

    // The flag stays with the next announcement, which carries none.
    m_provider->reload();
    QCOMPARE(
        m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService).first().machineUuid, QUuid(machineB));
}

void TestConsulProvider::leaderKeyWithoutSession()
{
    Consul::JSONClient client(m_agent->address(), m_agent->port());
    Consul::JSONClient writer(m_agent->address(), m_agent->port());
    // Written without a session, the key names a machine but nobody holds it, so it does not count
    // as leadership.
    QVERIFY(writer.putKey(QStringLiteral("service/scan/leader"),
        QVariantMap {{QStringLiteral("machine_id"), machineA}, {QStringLiteral("hostname"), QStringLiteral("a")}}));
    QVERIFY(m_provider->fetchLeaders(client).isEmpty());

    takeLeadership(QStringLiteral("admin"), machineA, QStringLiteral("a"));
    // The scan key still exists at this point. The result has one entry because only the admin key
    // is held by a session.
    const QList<ServiceLeaderInfo> leaders = m_provider->fetchLeaders(client);
    QCOMPARE(leaders.size(), 1);
    QCOMPARE(leaders.first().service, Qorm::AdminService);
    QCOMPARE(leaders.first().machineId, QUuid(machineA));
    QCOMPARE(leaders.first().hostName, QStringLiteral("a"));
}

void TestConsulProvider::noLeadersWhileRunningRemotely()
{
    takeLeadership(QStringLiteral("admin"), machineA, QStringLiteral("a"));
    m_provider->setRunningRemotelyToCentralSite(true);
    Consul::JSONClient client(m_agent->address(), m_agent->port());
    // takeLeadership() has sent requests of its own; without clearing them the count below could
    // not be zero. The provider must return before it contacts the agent, even though a leader
    // exists.
    m_agent->server().clearRequests();
    QVERIFY(m_provider->fetchLeaders(client).isEmpty());
    QCOMPARE(m_agent->server().requestCount(), 0);
}

void TestConsulProvider::leaderKeyErrorDropsAllLeaders()
{
    takeLeadership(QStringLiteral("admin"), machineA, QStringLiteral("a"));
    takeLeadership(QStringLiteral("scan"), machineA, QStringLiteral("a"));
    Consul::JSONClient client(m_agent->address(), m_agent->port());
    QCOMPARE(m_provider->fetchLeaders(client).size(), 2);
    // Both leaders were found a moment ago. Now the scan key alone fails, and the admin leader is
    // dropped with it: the provider gives no partial list of leaders.
    m_agent->server().route("GET", "/v1/kv/service/scan/leader*", Reply::text(500, "broken"));
    QVERIFY(m_provider->fetchLeaders(client).isEmpty());
}

void TestConsulProvider::packetsAndLeaders()
{
    m_agent->addService(
        QStringLiteral("node-a"), consulService("scan-1", "scan", "10.3.0.1", 12134, {{"machine_id", machineA}}));
    m_agent->addService(
        QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104, {{"machine_id", machineA}}));
    takeLeadership(QStringLiteral("scan"), machineA, QStringLiteral("a"));
    const BroadcastPacket packet = m_provider->fetchPacketsAndLeaders().first();
    // Admin comes first in the packet although scan was registered first. A service without a
    // leader has no "leader" entry at all, which differs from an entry that is false.
    QVERIFY(!serviceData(packet, 0).contains("leader")); // admin
    QCOMPARE(serviceData(packet, 1).value("leader").toBool(), true); // scan
    // The registry is not touched.
    QVERIFY(m_provider->hostMonitors().isEmpty());
}

void TestConsulProvider::signalsOnlyOnChange()
{
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    // The spy counts from the first check on: 1 when the host appears, still 1 when nothing has
    // changed, and 2 when the passing check turns the service from stopped to running.
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    m_provider->reload();
    QCOMPARE(changed.count(), 1);
    m_provider->reload();
    QCOMPARE(changed.count(), 1);
    m_agent->setCheck(
        QStringLiteral("node-a"), QStringLiteral("admin-check"), QStringLiteral("passing"), QStringLiteral("admin-1"));
    m_provider->reload();
    QCOMPARE(changed.count(), 2);
}

void TestConsulProvider::checksDoNotOverlap()
{
    // The delay of 300 ms holds the first check open long enough for the second call to fall into
    // it. The fixed reply still lists admin, so the check goes on to that service's health.
    m_agent->server().route("GET", "/v1/catalog/services*", Reply::json(R"({"admin":[]})").withDelay(300));
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    QThread *other = QThread::create([this] { m_provider->reload(); });
    other->start();
    // Waits until the other thread's request has reached the agent. Without this, the call below
    // might start first and become the running check itself.
    QTRY_VERIFY(requestPaths().contains("/v1/catalog/services"));
    m_provider->reload(); // a check is running: returns at once
    // The thread uses m_provider, so it has to end before cleanup() deletes the provider.
    QVERIFY(other->wait(10000));
    delete other;
    // One catalogue request for two calls: the second reload() was dropped, not queued for later.
    QCOMPARE(requestPaths().count("/v1/catalog/services"), 1);
    QCOMPARE(m_provider->hostMonitors().size(), 1);
}

void TestConsulProvider::destructorWaitsForRunningCheck()
{
    m_agent->server().route("GET", "/v1/catalog/services*", Reply::json(R"({"admin":[]})").withDelay(300));
    m_agent->addService(QStringLiteral("node-a"), consulService("admin-1", "admin", "10.3.0.1", 12104));
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::servicesChanged);
    // Called by name, so the method must be known to Qt's meta-object system. The call comes back
    // while the check is still running, which leaves the slow reply pending when the provider is
    // deleted.
    QVERIFY(QMetaObject::invokeMethod(m_provider, "onCheckTimeout"));
    QTRY_VERIFY(requestPaths().contains("/v1/catalog/services"));
    delete m_provider;
    // Keeps cleanup() from deleting the provider a second time.
    m_provider = nullptr;
    // Compared without waiting: the signal must have been sent before the destructor returned, so
    // the running check was completed and not abandoned.
    QCOMPARE(changed.count(), 1);
}

// Creates an application object without a GUI, which the QTRY macros need to process events.
QTEST_GUILESS_MAIN(TestConsulProvider)
#include "tst_consul.moc"
