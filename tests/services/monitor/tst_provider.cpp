/*
 * Drives the registry of hosts that a provider keeps, using a FakeProvider inside a real
 * ServiceMonitor. init builds a fresh pair for each test, and feed registers a host and gives it
 * an announcement, so tests need no network traffic. The checks then ask the provider for hosts,
 * clusters, overrides and monitored services. Work that is put off, such as the reload and the
 * clustersChanged signal, runs only when a test lets the event loop turn.
 */
#include "FakeProvider.h"
#include "MessageCapture.h"
#include "MonitorTestUtil.h"

#include "services/records/ServiceLeaderInfo.h"
#include "util/network/Network.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace MonitorTest;

namespace {

// machineA and clusterY also appear as plain text in expected log lines, as do the addresses
// below, so they have to be changed together with those.
const QUuid machineA("{aaaaaaaa-1111-4111-8111-111111111111}");
const QUuid machineB("{bbbbbbbb-1111-4111-8111-111111111111}");
const QUuid machineC("{cccccccc-1111-4111-8111-111111111111}");
const QUuid clusterX("{0000000a-0000-4000-8000-000000000001}");
const QUuid clusterY("{0000000b-0000-4000-8000-000000000002}");
const QString ipA = QStringLiteral("10.1.0.1");
const QString ipB = QStringLiteral("10.1.0.2");
const QString ipC = QStringLiteral("10.1.0.3");

QHostAddress address(const QString &text)
{
    return QHostAddress(text);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, so the hosts, overrides and
// clusters of one test are gone in the next.
class TestProviderBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyRegistry();
    void overridesAnswerAlone();
    void overrideLists();
    void overrideHost();
    void reidentifiedByAddress();
    void movedHostGetsNewAddress();
    void lookupByAddressAndKind();
    void timeOuts();
    void leadersComeFirst();
    void providingServiceIgnoresLeaders();
    void preferredCluster();
    void clusterFilter();
    void hostsMatch();
    void overrideMonitoredHosts();
    void overrideMonitoredHostsWithoutDaemon();
    void monitoredServices();
    void applyLeadersVisitsAll();
    void packets();
    void allHostsInCluster();
    void connectedState();
    void perMachineLookups();
    void availableClusters();
    void ignoredHosts();
    void dumpOverrides();
    void removedMonitorStaysUsable();

private:
    // The defaults stand for a host that announces neither a cluster nor a name.
    FakeProvider *feed(const QString &ip, const QUuid &id, const QVariantList &services, const QUuid &cluster = QUuid(),
        const QString &hostname = QString());

    // Declared before the monitor and so destroyed after it, because the provider works with a
    // function taken from this clock.
    ManualClock m_clock;
    std::unique_ptr<ServiceMonitor> m_monitor;
    // Points to the provider inside m_monitor and is not deleted here; it is valid only between
    // init and cleanup.
    FakeProvider *m_provider = nullptr;
};

void TestProviderBase::init()
{
    // The function passed in decides which provider the monitor gets, so none of the real ones is
    // started.
    m_monitor = std::make_unique<ServiceMonitor>(
        [](ServiceMonitor *monitor) -> ServiceMonitorInterface * { return new FakeProvider(monitor); });
    // The cast is valid because the function above creates nothing but a FakeProvider.
    m_provider = static_cast<FakeProvider *>(m_monitor->providers().first());
    // Set before a test registers its first host, so that the ages in timeOuts come from the
    // manual clock.
    m_provider->setClock(m_clock.function());
}

void TestProviderBase::cleanup()
{
    // The provider goes with its monitor, so the plain pointer is cleared right after.
    m_monitor.reset();
    m_provider = nullptr;
}

// Looks up the monitor for this address and id, or has it created, and announces the services with
// their leader flags. The cluster name is "c" for each host, and the log line expected in
// preferredCluster ends in it.
FakeProvider *TestProviderBase::feed(
    const QString &ip, const QUuid &id, const QVariantList &services, const QUuid &cluster, const QString &hostname)
{
    m_provider->hostMonitor(address(ip), id, hostname)
        ->packetWithLeaderReceived(packet(ip, id, services, cluster, QStringLiteral("c"), hostname));
    return m_provider;
}

// With no host known, the lookups have to answer with null, empty, 0 or false. isConnected also
// logs the address it does not know.
void TestProviderBase::emptyRegistry()
{
    MessageCapture capture;
    QVERIFY(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService).isEmpty());
    QVERIFY(m_provider->serverHost(machineA).isNull());
    QVERIFY(m_provider->serverID(address(ipA)).isNull());
    QVERIFY(m_provider->serverHostname(address(ipA)).isEmpty());
    QVERIFY(m_provider->siteID(machineA).isNull());
    QVERIFY(!m_provider->haveService(Qorm::AdminService));
    QVERIFY(m_provider->hostExcludingOverride(Qorm::AdminService).isNull());
    QCOMPARE(m_provider->serviceCount(Qorm::AdminService), 0);
    QVERIFY(!m_provider->isConnected(address(ipA), Qorm::AdminService));
    QVERIFY(capture.debugs().contains(QStringLiteral("isConnected: - unknown host 10.1.0.1")));
}

// Once a kind has overrides, only these are returned: A announces admin but is left out. The
// overrides keep the order in which they were added, here C before B.
void TestProviderBase::overridesAnswerAlone()
{
    feed(ipA, machineA, {service("admin", 12104)}, clusterX);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipC), true);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipB), true);

    // The lookup for running services and the one for provided services have to follow the same
    // rule, so both results go through the same checks.
    for (const QList<Qorm::ServerData> &found : {m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService),
             m_provider->hostsInClusterProvidingService(Cluster::ClusterData(), Qorm::AdminService)}) {
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).address, address(ipC));
        QCOMPARE(found.at(1).address, address(ipB));
        // An override is known by its address alone, so it has no site or machine id and gets a
        // fixed text as host name.
        QVERIFY(found.at(0).siteUuid.isNull());
        QVERIFY(found.at(0).machineUuid.isNull());
        QCOMPARE(found.at(0).hostName, ServiceMonitorInterface::overrideHostname());
    }
    // This query passes over the overrides and finds the host that announced the service.
    QCOMPARE(m_provider->hostExcludingOverride(Qorm::AdminService), address(ipA));

    m_provider->setOverrideHost(Qorm::MetadataService, address(ipB));
    // No host announced metadata; the override alone makes the service available.
    QVERIFY(m_provider->haveService(Qorm::MetadataService));
}

void TestProviderBase::overrideLists()
{
    m_provider->addOverrideHost(Qorm::AdminService, address(ipA), false);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipB), false);
    // Replaces the list instead of adding to it: A and B were there, and only C is left.
    m_provider->setOverrideHost(Qorm::AdminService, address(ipC));
    QCOMPARE(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService).size(), 1);

    // The last argument decides about duplicates. With true the same address added twice stays one
    // entry; with false, as for scan below, it becomes two.
    m_provider->addOverrideHost(Qorm::SearchService, address(ipA), true);
    m_provider->addOverrideHost(Qorm::SearchService, address(ipA), true);
    QCOMPARE(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::SearchService).size(), 1);
    m_provider->addOverrideHost(Qorm::ScanService, address(ipA), false);
    m_provider->addOverrideHost(Qorm::ScanService, address(ipA), false);
    QCOMPARE(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService).size(), 2);
}

// Without an override the answer is null. With several it is the one added first, B here, although
// A has the lower address.
void TestProviderBase::overrideHost()
{
    QVERIFY(m_provider->overrideHost(Qorm::AdminService).isNull());
    m_provider->addOverrideHost(Qorm::AdminService, address(ipB), true);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipA), true);
    QCOMPARE(m_provider->overrideHost(Qorm::AdminService), address(ipB));
}

// A known address with another id is taken as the same host. No second monitor is made and the id
// is replaced, but the host name stays "alpha". The object is the same one, so pointers held
// elsewhere see the new id.
void TestProviderBase::reidentifiedByAddress()
{
    MessageCapture capture;
    const auto first = m_provider->hostMonitor(address(ipA), machineA, QStringLiteral("alpha"));
    const auto second = m_provider->hostMonitor(address(ipA), machineB, QStringLiteral("beta"));
    QCOMPARE(first.get(), second.get());
    QCOMPARE(m_provider->hostMonitors().size(), 1);
    QCOMPARE(first->id(), machineB);
    QCOMPARE(first->hostname(), QStringLiteral("alpha"));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("hostMonitor: same host 10.1.0.1 with different ids")});
}

// The reverse of the test above: a known id turns up at a new address. The host moves, so the old
// address finds nothing any more and the machine is listed once, not twice.
void TestProviderBase::movedHostGetsNewAddress()
{
    MessageCapture capture;
    feed(ipA, machineA, {service("admin", 12104)}, QUuid(), QStringLiteral("alpha"));
    feed(ipB, machineA, {service("admin", 12104)}, QUuid(), QStringLiteral("alpha"));
    QCOMPARE(m_provider->hostMonitors().size(), 1);
    QCOMPARE(m_provider->serverHost(machineA), address(ipB));
    QCOMPARE(m_provider->serverID(address(ipB)), machineA);
    QVERIFY(m_provider->serverID(address(ipA)).isNull());
    const QList<Qorm::ServerData> found = m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().address, address(ipB));
    QVERIFY(capture.all().contains(
        QStringLiteral("hostMonitor: host aaaaaaaa-1111-4111-8111-111111111111 moved from 10.1.0.1 to 10.1.0.2")));

    // The same address again is no move.
    capture.clear();
    feed(ipB, machineA, {service("admin", 12104)});
    QVERIFY(capture.all().filter(QStringLiteral("moved")).isEmpty());
}

void TestProviderBase::lookupByAddressAndKind()
{
    feed(ipA, machineA, {service("admin", 12104, "stopped")});
    feed(ipB, machineB, {service("search", 12304)});
    // An entry of that kind is enough for this lookup, even a stopped one. Below, A is not found
    // for search, although another host provides it.
    QCOMPARE(m_provider->hostMonitor(address(ipA), Qorm::AdminService)->id(), machineA);
    QVERIFY(!m_provider->hostMonitor(address(ipA), Qorm::SearchService));
    QVERIFY(m_provider->haveHostMonitor(machineB));
    QVERIFY(!m_provider->haveHostMonitor(machineC));
}

// The limit itself is still allowed. A announces at 0, B at 1, and the clock stands at 11 for the
// first check with limit 10, so A is over it and B is not.
void TestProviderBase::timeOuts()
{
    MessageCapture capture;
    feed(ipA, machineA, {service("admin", 12104)});
    m_clock.advance(1);
    feed(ipB, machineB, {service("admin", 12104)});
    m_provider->hostMonitor(address(ipC), machineC, QString()); // never announced
    m_clock.advance(10);

    // A is 11 s old, B exactly 10 s: A and C go.
    QVERIFY(m_provider->checkForMonitorsThatHaveTimedOut(10));
    const auto left = m_provider->hostMonitors();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first()->id(), machineB);
    QVERIFY(capture.all().contains(QStringLiteral(" - server timed out: 10.1.0.1 removing monitor")));
    QVERIFY(capture.all().contains(QStringLiteral(" - server timed out: 10.1.0.3 removing monitor")));

    // The result tells whether a monitor was removed. The time has not moved since the last call,
    // so nothing is left to remove.
    QVERIFY(!m_provider->checkForMonitorsThatHaveTimedOut(10));
    // B is now 11 seconds old and over the limit too.
    m_clock.advance(1);
    QVERIFY(m_provider->checkForMonitorsThatHaveTimedOut(10));
    QVERIFY(m_provider->hostMonitors().isEmpty());
}

// The hosts are registered as A, B, C, and the order checked is what results if each leader found
// is put at the front: A, then B A, then C B A. Of several leaders the one registered last
// therefore comes first.
void TestProviderBase::leadersComeFirst()
{
    feed(ipA, machineA, {service("scan", 1)});
    feed(ipB, machineB, {leading(service("scan", 1))});
    feed(ipC, machineC, {leading(service("scan", 1))});
    const QList<Qorm::ServerData> found = m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService);
    QCOMPARE(Qorm::addressesInServerList(found), (QList<QHostAddress> {address(ipC), address(ipB), address(ipA)}));
}

// The lookup for provided services follows other rules: A is listed although its scan is stopped,
// and B gains nothing from being the leader, so the order stays that of registration. The usual
// lookup leaves A out.
void TestProviderBase::providingServiceIgnoresLeaders()
{
    feed(ipA, machineA, {service("scan", 1, "stopped")});
    feed(ipB, machineB, {leading(service("scan", 1))});
    const QList<Qorm::ServerData> found
        = m_provider->hostsInClusterProvidingService(Cluster::ClusterData(), Qorm::ScanService);
    QCOMPARE(Qorm::addressesInServerList(found), (QList<QHostAddress> {address(ipA), address(ipB)}));
    QCOMPARE(Qorm::addressesInServerList(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService)),
        QList<QHostAddress> {address(ipB)});
}

void TestProviderBase::preferredCluster()
{
    MessageCapture capture;
    feed(ipA, machineA, {service("admin", 1)}, clusterX);
    feed(ipB, machineB, {service("admin", 1)}, clusterY);
    feed(ipC, machineC, {service("admin", 1)});

    // An invalid cluster is no restriction, so the three hosts stay.
    m_provider->setPreferredCluster(Cluster::ClusterData(), true);
    QCOMPARE(m_provider->hostMonitors().size(), 3);

    // Hosts are matched by uuid and not by name: A announced this cluster as "c" and stays.
    m_provider->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("other name")), false);
    QCOMPARE(m_provider->preferredCluster().name(), QStringLiteral("other name"));
    const auto left = m_provider->hostMonitors();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first()->id(), machineA);
    const QString expected = QStringLiteral(
        " - ignoring 10.1.0.2 that is part of cluster Cluster: 0000000b-0000-4000-8000-000000000002 c");
    QVERIFY2(capture.all().contains(expected), qPrintable(capture.all().join(QLatin1Char('|'))));
    // B belongs to the other cluster and C announced none. Both are removed, and each is logged
    // once.
    QCOMPARE(capture.all().filter(QStringLiteral(" - ignoring")).size(), 2);
}

void TestProviderBase::clusterFilter()
{
    feed(ipA, machineA, {service("admin", 1)}, clusterX);
    feed(ipB, machineB, {service("admin", 1)}, clusterY);
    // Carries no name, so only the uuid can select the host. The invalid cluster used further down
    // selects both hosts.
    const Cluster::ClusterData y(clusterY, QString());
    QCOMPARE(Qorm::addressesInServerList(m_provider->hostsInCluster(y, Qorm::AdminService)),
        QList<QHostAddress> {address(ipB)});
    QCOMPARE(Qorm::addressesInServerList(m_provider->hostsInClusterProvidingService(y, Qorm::AdminService)),
        QList<QHostAddress> {address(ipB)});
    QCOMPARE(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService).size(), 2);
    const Qorm::ServerData record = m_provider->hostsInCluster(y, Qorm::AdminService).first();
    // Unlike the record of an override, that of an announced host carries the ids of its cluster
    // and machine.
    QCOMPARE(record.siteUuid, clusterY);
    QCOMPARE(record.machineUuid, machineB);
}

// The order of the arguments matters: a local address matches loopback given as the second one,
// but not the other way round. The known address therefore goes first and the one asked for
// second.
void TestProviderBase::hostsMatch()
{
    const QList<QHostAddress> local = Network::localIPs();
    // The outcome depends on the network of the machine that runs the test, so without a usable
    // address it is skipped and does not fail.
    if (local.isEmpty())
        QSKIP("this machine has no broadcast-capable address");
    const QHostAddress loopback(QHostAddress::LocalHost);
    QVERIFY(m_provider->hostsMatch(local.first(), loopback));
    QVERIFY(!m_provider->hostsMatch(loopback, local.first()));
    QVERIFY(m_provider->hostsMatch(address(ipA), address(ipA)));
    QVERIFY(!m_provider->hostsMatch(address(ipA), address(ipB)));

    // Asking for 127.0.0.1 finds the monitor of this machine.
    feed(local.first().toString(), machineA, {service("admin", 1)}, QUuid(), QStringLiteral("me"));
    QCOMPARE(m_provider->serverID(loopback), machineA);
    QCOMPARE(m_provider->serverHostname(loopback), QStringLiteral("me"));
}

// The overrides for the daemon service say which hosts get a monitor, and the other overrides say
// which further kinds each of them provides. No host announces anything until near the end of the
// test.
void TestProviderBase::overrideMonitoredHosts()
{
    MessageCapture capture;
    m_provider->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("main")), false);
    // A is added twice, and false keeps the duplicate. The three entries must still give two
    // monitors, without the warning about one host with different ids.
    for (const QString &ip : {ipA, ipB, ipA})
        m_provider->addOverrideHost(Qorm::DaemonService, address(ip), false);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipA), true);
    m_provider->addOverrideHost(Qorm::MetadataService, address(ipB), true);

    m_provider->addOverrideMonitoredHosts();
    auto monitors = m_provider->hostMonitors();
    QCOMPARE(monitors.size(), 2);
    QCOMPARE(monitors.at(0)->host(), address(ipA));
    QCOMPARE(monitors.at(0)->providedServices(), (QList<Qorm::Service> {Qorm::DaemonService, Qorm::AdminService}));
    QCOMPARE(monitors.at(1)->providedServices(), (QList<Qorm::Service> {Qorm::DaemonService, Qorm::MetadataService}));
    // Nothing announced a cluster, so the monitor takes the preferred one set at the start.
    QCOMPARE(monitors.at(0)->cluster().uuid(), clusterX);
    QVERIFY(capture.warnings().filter(QStringLiteral("same host")).isEmpty());
    // Connected for the kinds their overrides name, though nothing announced them running; not
    // for a kind another host is named for, nor once the monitor is disconnected.
    QVERIFY(m_provider->isConnected(address(ipA), Qorm::AdminService));
    QVERIFY(m_provider->isConnected(address(ipB), Qorm::MetadataService));
    QVERIFY(!m_provider->isConnected(address(ipA), Qorm::MetadataService));
    QVERIFY(!m_provider->isConnected(address(ipC), Qorm::AdminService));

    const QUuid firstId = monitors.at(0)->id();
    // A second call brings new ids for the same addresses, so the hosts go the way shown in
    // reidentifiedByAddress: the count stays at 2, the ids change and each host gives one warning.
    m_provider->addOverrideMonitoredHosts();
    monitors = m_provider->hostMonitors();
    QCOMPARE(monitors.size(), 2);
    QVERIFY(monitors.at(0)->id() != firstId);
    QCOMPARE(capture.warnings().filter(QStringLiteral("hostMonitor: same host")).size(), 2);
    // The list holds pointers to the registered monitors, so the provider sees this change at
    // once.
    monitors.at(0)->setDisconnected();
    QVERIFY(!m_provider->isConnected(address(ipA), Qorm::AdminService));
    // An announcement of its own rules again: a stopped service is not connected.
    feed(ipB, monitors.at(1)->id(), {service("metadata", 1, "stopped")});
    QVERIFY(!m_provider->isConnected(address(ipB), Qorm::MetadataService));
}

// An override for another kind does not create a monitor; only one for the daemon service does
// that.
void TestProviderBase::overrideMonitoredHostsWithoutDaemon()
{
    m_provider->addOverrideHost(Qorm::AdminService, address(ipA), true);
    m_provider->addOverrideMonitoredHosts();
    QVERIFY(m_provider->hostMonitors().isEmpty());
    QVERIFY(!m_provider->haveService(Qorm::DaemonService));
}

// As long as no list is set, nothing is restricted: monitoredServices returns false and asking for
// a service has no effect. With a list, asking for a kind that is missing from it adds the kind,
// warns and requests a reload.
void TestProviderBase::monitoredServices()
{
    MessageCapture capture;
    QList<Qorm::Service> list;
    QVERIFY(!m_provider->monitoredServices(list));
    m_provider->checkIsMonitoredService(Qorm::AdminService);
    // Lets a queued reload run if there was one; without this the count of 0 below would prove
    // nothing.
    QCoreApplication::processEvents();
    QCOMPARE(int(m_provider->reloads), 0);

    m_provider->setMonitoredServices({Qorm::SearchService});
    QVERIFY(capture.debugs().filter(QStringLiteral("Monitored services:")).size() == 1);
    // Two lookups for admin cause one warning and one reload, because the first has already added
    // it to the list.
    m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService);
    m_provider->haveService(Qorm::AdminService);
    // The reload is queued: it must not run inside the caller's locks.
    QCOMPARE(int(m_provider->reloads), 0);
    // Turns the event loop until the count is reached, which is what lets the queued reload run.
    QTRY_COMPARE(int(m_provider->reloads), 1);
    QVERIFY(m_provider->monitoredServices(list));
    QCOMPARE(list, (QList<Qorm::Service> {Qorm::SearchService, Qorm::AdminService}));
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Service admin is not a required service")});

    // An empty list lifts the restriction, and the list passed in is emptied as well.
    m_provider->setMonitoredServices({});
    QVERIFY(!m_provider->monitoredServices(list));
    QVERIFY(list.isEmpty());
}

// For A the record changes nothing, as it was not leading; for B it does. The result is true if at
// least one host changed, so each host has to be visited whatever the others answer.
void TestProviderBase::applyLeadersVisitsAll()
{
    feed(ipA, machineA, {service("admin", 1)});
    feed(ipB, machineB, {service("admin", 1)});
    QVERIFY(m_provider->applyLeaders({ServiceLeaderInfo(Qorm::AdminService, machineB, QStringLiteral("b"))}));
    // The effect shows in the order: B now leads and is listed ahead of A, which was registered
    // first.
    QCOMPARE(Qorm::addressesInServerList(m_provider->hostsInCluster(Cluster::ClusterData(), Qorm::AdminService)),
        (QList<QHostAddress> {address(ipB), address(ipA)}));
    QVERIFY(!m_provider->applyLeaders({ServiceLeaderInfo(Qorm::AdminService, machineB, QStringLiteral("b"))}));
}

void TestProviderBase::packets()
{
    QVERIFY(m_provider->packets().isEmpty());
    const QList<BroadcastPacket> stored {packet(ipA, machineA, {}), packet(ipB, machineB, {})};
    m_provider->storePackets(stored);
    QCOMPARE(m_provider->packets(), stored);
    // The monitor has to hand out what its provider stored, so the same list is asked for through
    // both.
    QCOMPARE(m_monitor->packets(), stored);
}

void TestProviderBase::allHostsInCluster()
{
    feed(ipA, machineA, {service("admin", 1)}, clusterX);
    feed(ipB, machineB, {service("amqp", 5672)}, clusterY);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipC), true);
    m_provider->addOverrideHost(Qorm::AmqpService, address(ipC), true);

    // Announced hosts come first, followed by one record for each override, so C appears twice: A,
    // B, C for admin and C for amqp make 4.
    QCOMPARE(m_provider->allHostsInCluster(Cluster::ClusterData(), false).size(), 4);
    // With true only Qorm services count. That drops B, which has just amqp, and the amqp override
    // of C.
    const QList<Qorm::ServerData> qorm = m_provider->allHostsInCluster(Cluster::ClusterData(), true);
    QCOMPARE(Qorm::addressesInServerList(qorm), (QList<QHostAddress> {address(ipA), address(ipC)}));
    // The cluster selects among the announced hosts only. Overrides belong to no cluster and stay,
    // so B is followed by both records of C.
    const QList<Qorm::ServerData> inY = m_provider->allHostsInCluster(Cluster::ClusterData(clusterY, QString()), false);
    QCOMPARE(Qorm::addressesInServerList(inY), (QList<QHostAddress> {address(ipB), address(ipC), address(ipC)}));
}

// Connected means that the host is connected and that the service runs on it. Scan fails the
// second condition, and admin fails the first after the disconnect.
void TestProviderBase::connectedState()
{
    feed(ipA, machineA, {service("admin", 1), service("scan", 2, "stopped")});
    QVERIFY(m_provider->isConnected(address(ipA), Qorm::AdminService));
    QVERIFY(!m_provider->isConnected(address(ipA), Qorm::ScanService));
    m_provider->hostMonitors().first()->setDisconnected();
    QVERIFY(!m_provider->isConnected(address(ipA), Qorm::AdminService));
}

void TestProviderBase::perMachineLookups()
{
    feed(ipA, machineA, {service("admin", 1), service("scan", 2, "stopped")}, clusterX, QStringLiteral("alpha"));
    feed(ipB, machineB, {service("scan", 2, "starting")}, clusterY, QStringLiteral("beta"));
    // The list of provided services takes entries in any state, so the stopped scan is in it; the
    // list of running ones below leaves it out.
    QCOMPARE(m_provider->providedServices(machineA), (QList<Qorm::Service> {Qorm::AdminService, Qorm::ScanService}));
    QCOMPARE(m_provider->runningServices(machineA), QList<Qorm::Service> {Qorm::AdminService});
    QCOMPARE(m_provider->serviceInfo(machineA).size(), 2);
    QCOMPARE(m_provider->serverHost(machineB), address(ipB));
    QCOMPARE(m_provider->serverHostname(address(ipB)), QStringLiteral("beta"));
    QCOMPARE(m_provider->serverID(address(ipA)), machineA);
    QCOMPARE(m_provider->siteID(machineB), clusterY);
    // Scan is stopped on A and starting on B. Only the starting one counts, which gives 1.
    QCOMPARE(m_provider->serviceCount(Qorm::ScanService), 1);
    // An unknown machine gives an empty list.
    QVERIFY(m_provider->providedServices(machineC).isEmpty());
}

void TestProviderBase::availableClusters()
{
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::clustersChanged);
    const Cluster::ClusterData x(clusterX, QStringLiteral("x"));
    // The result tells whether the cluster is news. The same uuid under another name is not, and
    // the first name stays; an invalid cluster is not taken at all.
    QVERIFY(m_provider->addAvailableCluster(x));
    QVERIFY(!m_provider->addAvailableCluster(Cluster::ClusterData(clusterX, QStringLiteral("renamed"))));
    QVERIFY(!m_provider->addAvailableCluster(Cluster::ClusterData()));
    m_provider->setPreferredCluster(Cluster::ClusterData(clusterY, QStringLiteral("y")), false);
    // The preferred cluster itself is listed but is no news.
    QVERIFY(!m_provider->addAvailableCluster(Cluster::ClusterData(clusterY, QStringLiteral("y"))));
    // X, entered once although it was added twice, and Y.
    QCOMPARE(m_provider->availableClusters().size(), 2);
    QCOMPARE(m_provider->availableClusters().first().name(), QStringLiteral("x"));

    // The signal is queued and not sent inside the call, so the count is still 0 here and reaches
    // 1 once the event loop runs.
    m_provider->scheduleClustersChanged();
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
}

void TestProviderBase::ignoredHosts()
{
    m_provider->addIgnoredHost(address(ipA));
    QVERIFY(m_provider->isIgnoredHost(address(ipA)));
    QVERIFY(!m_provider->isIgnoredHost(address(ipB)));
    // True only for the first call with an address, so a caller can report an ignored host once
    // and stay quiet afterwards.
    QVERIFY(m_provider->markIgnoredHostReported(address(ipA)));
    QVERIFY(!m_provider->markIgnoredHostReported(address(ipA)));
}

// The output is grouped by service, with admin ahead of metadata although metadata was added
// first. Within a service the addresses keep the order in which they were added.
void TestProviderBase::dumpOverrides()
{
    MessageCapture capture;
    m_provider->addOverrideHost(Qorm::MetadataService, address(ipB), true);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipA), true);
    m_provider->addOverrideHost(Qorm::AdminService, address(ipC), true);
    m_provider->dumpOverrides();
    // Compares the complete list of info messages, so an additional line would fail the test as
    // well.
    QCOMPARE(capture.texts(QtInfoMsg),
        (QStringList {QStringLiteral("Service: \"admin\""), QStringLiteral(" ip: 10.1.0.1"),
            QStringLiteral(" ip: 10.1.0.3"), QStringLiteral("Service: \"metadata\""),
            QStringLiteral(" ip: 10.1.0.2")}));
}

void TestProviderBase::removedMonitorStaysUsable()
{
    // Keeps a reference of its own, so removing the monitor from the registry does not destroy it.
    const auto monitor = m_provider->hostMonitor(address(ipA), machineA, QString());
    m_provider->removeMonitor(monitor);
    QVERIFY(m_provider->hostMonitors().isEmpty());
    // A provider that still holds it may finish its update.
    QVERIFY(monitor->packetReceived(packet(ipA, machineA, {service("admin", 1)})).connectionChanged);
}

QTEST_GUILESS_MAIN(TestProviderBase)
#include "tst_provider.moc"
