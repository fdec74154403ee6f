/*
 * Runs ServiceMonitor over fake providers and checks how it joins their answers, orders them and
 * passes calls on to them. Apart from withoutProvider(), the tests build the monitor with
 * makeMonitor(), feed hosts into a provider's registry through announce() and read the result back
 * from the monitor. The first provider in the list is the primary one, followed by one for each
 * remote site. setRemoteSites() only queues the rebuild of that list, so a test has to wait with
 * QTRY_COMPARE before it touches a site provider. The site factory and the providers' destruction
 * callback both write to m_events, which shows the order of creations, shutdowns and deletions.
 */
#include "FakeProvider.h"
#include "MessageCapture.h"
#include "MonitorTestUtil.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace MonitorTest;

namespace {

const QUuid machineA("{aaaaaaaa-2222-4222-8222-222222222222}");
const QUuid machineB("{bbbbbbbb-2222-4222-8222-222222222222}");
const QUuid clusterX("{0000000a-1111-4000-8000-000000000001}");
// The site ids also serve as cluster ids: runningOnRemoteSite() puts siteA and siteB into
// ClusterData and expects them to be compared with the uuid of the central site.
const QUuid siteA("{5a5a5a5a-0000-4000-8000-00000000000a}");
const QUuid siteB("{5b5b5b5b-0000-4000-8000-00000000000b}");
const QUuid siteC("{5c5c5c5c-0000-4000-8000-00000000000c}");

// Makes a host known to one provider by handing a packet to the host monitor for that address and
// id. The returned monitor is used unchecked, so hostMonitor() has to supply one for a host it has
// not seen before. Without a cluster argument the packet carries a null cluster id.
void announce(ServiceMonitorInterface *provider, const QString &ip, const QUuid &id, const QVariantList &services,
    const QUuid &cluster = QUuid())
{
    provider->hostMonitor(QHostAddress(ip), id, QString())
        ->packetWithLeaderReceived(packet(ip, id, services, cluster, QStringLiteral("c")));
}

} // namespace

// QTest calls init() and cleanup() around every test function and around every row of a
// data-driven one, so a test starts with no monitor and an empty event list.
class TestServiceMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void providerCodes_data();
    void providerCodes();
    void withoutProvider();
    void nobodyProvidesTheService();
    void overrideWinsOverDiscovery();
    void primaryBeforeSites();
    void siteIdFromPrimary();
    void joinedAnswers();
    void preferredClusterGoesToPrimaryOnly();
    void notify();
    void remoteSites();
    void sameSitesTwice();
    void runningOnRemoteSite();
    void monitoredServicesReachEveryProvider();
    void lookupDuringQueuedReloadDoesNotDeadlock();
    void reloadWithReceiverThatAsksAgain();
    void lifecycleOverAllProviders();
    void lookupsWhileProvidersUpdate();

private:
    ServiceMonitor *makeMonitor(const QString &type = QStringLiteral("udp"));
    // Valid only after makeMonitor(): the cast is unchecked and relies on the factory there
    // creating a FakeProvider, and first() needs a list that is not empty.
    FakeProvider *primary() const { return static_cast<FakeProvider *>(m_monitor->providers().first()); }

    std::unique_ptr<ServiceMonitor> m_monitor;
    QStringList m_events; // site provider creations and deletions
};

void TestServiceMonitor::init()
{
    m_events.clear();
}

void TestServiceMonitor::cleanup()
{
    // Must happen here and not be left to the fixture's destructor. Members are destroyed in
    // reverse order, so m_events would be gone before the monitor, while deleted site providers
    // still append to it.
    m_monitor.reset();
}

ServiceMonitor *TestServiceMonitor::makeMonitor(const QString &type)
{
    // The type is captured by value, so the factory does not depend on the lifetime of the
    // argument.
    m_monitor = std::make_unique<ServiceMonitor>(
        [type](ServiceMonitor *monitor) -> ServiceMonitorInterface * { return new FakeProvider(monitor, type); });
    // Has to be installed before a test calls setRemoteSites(), as the rebuild gets its site
    // providers from this factory.
    m_monitor->setSiteProviderFactory([this](ServiceMonitor *monitor,
                                          const Qorm::SiteData &site) -> ServiceMonitorInterface * {
        auto *provider = new FakeProvider(monitor, QStringLiteral("site"));
        // The object name ties a provider to its site, both in the deletion event below and where
        // a test looks at objectName().
        provider->setObjectName(site.name());
        m_events << QStringLiteral("new ") + site.name();
        // Records how many shutdowns the provider had seen when it was deleted. "delete A after 1
        // shutdown" thus proves that the monitor shut the provider down before it destroyed it.
        provider->onDestroyed = [this](FakeProvider *gone) {
            m_events << QStringLiteral("delete %1 after %2 shutdown").arg(gone->objectName()).arg(int(gone->shutdowns));
        };
        return provider;
    });
    return m_monitor.get();
}

void TestServiceMonitor::providerCodes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("consul") << "consul" << 2;
    QTest::newRow("udp") << "udp" << 1;
    // A primary provider of type "site" has no code of its own. It gives 0, the same value that
    // withoutProvider() expects when there is no provider.
    QTest::newRow("site") << "site" << 0;
}

void TestServiceMonitor::providerCodes()
{
    QFETCH(QString, type);
    QFETCH(int, code);
    makeMonitor(type);
    QCOMPARE(m_monitor->provider(), code);
    QCOMPARE(m_monitor->supportsLeaderElection(), code == 2);
}

void TestServiceMonitor::withoutProvider()
{
    // The factory may return null. The monitor then has to answer lookups with empty values
    // instead of reaching for a primary provider.
    ServiceMonitor monitor([](ServiceMonitor *) -> ServiceMonitorInterface * { return nullptr; });
    QCOMPARE(monitor.provider(), 0);
    QVERIFY(!monitor.preferredCluster().isValid());
    QVERIFY(monitor.localIPs().isEmpty());
    QVERIFY(monitor.packets().isEmpty());
    QVERIFY(monitor.hostExcludingOverride(Qorm::AdminService).isNull());
    // With no provider the override has no effect: host() still gives a null address afterwards.
    monitor.setOverrideHost(Qorm::AdminService, QHostAddress(QStringLiteral("10.0.0.1")));
    QVERIFY(monitor.host(Qorm::AdminService).address.isNull());
    QVERIFY(!monitor.runningOnRemoteSite());
}

void TestServiceMonitor::nobodyProvidesTheService()
{
    makeMonitor();
    // A service that nobody announces is not an error. The caller gets an entry whose fields are
    // all empty, so testing the address for null is enough to detect it.
    const Qorm::ServerData found = m_monitor->host(Qorm::AdminService);
    QVERIFY(found.address.isNull());
    QVERIFY(found.machineUuid.isNull());
    QVERIFY(found.siteUuid.isNull());
    QVERIFY(found.hostName.isEmpty());
    QVERIFY(!m_monitor->haveRunningService(Qorm::AdminService));
}

void TestServiceMonitor::overrideWinsOverDiscovery()
{
    makeMonitor();
    announce(primary(), QStringLiteral("10.0.0.1"), machineA, {service("admin", 12104)});
    QCOMPARE(m_monitor->host(Qorm::AdminService).address, QHostAddress(QStringLiteral("10.0.0.1")));
    m_monitor->setOverrideHost(Qorm::AdminService, QHostAddress(QStringLiteral("10.9.9.9")));
    QCOMPARE(m_monitor->host(Qorm::AdminService).address, QHostAddress(QStringLiteral("10.9.9.9")));
    QCOMPARE(m_monitor->hostExcludingOverride(Qorm::AdminService), QHostAddress(QStringLiteral("10.0.0.1")));
    QVERIFY(m_monitor->haveRunningService(Qorm::AdminService));
}

void TestServiceMonitor::primaryBeforeSites()
{
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    ServiceMonitorInterface *site = m_monitor->providers().at(1);
    announce(site, QStringLiteral("10.0.0.2"), machineB, {service("search", 12304)});
    QCOMPARE(m_monitor->host(Qorm::SearchService).address, QHostAddress(QStringLiteral("10.0.0.2")));
    announce(primary(), QStringLiteral("10.0.0.1"), machineA, {service("search", 12304)});
    QCOMPARE(m_monitor->host(Qorm::SearchService).address, QHostAddress(QStringLiteral("10.0.0.1")));
    // host() stops at the best answer, whereas hosts() joins the primary's host and the site's
    // host.
    QCOMPARE(m_monitor->hosts(Qorm::SearchService).size(), 2);
}

void TestServiceMonitor::siteIdFromPrimary()
{
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A")), namedSite(siteB, QStringLiteral("B"))});
    QTRY_COMPARE(m_monitor->providers().size(), 3);
    // The two site providers know nothing of machineA, so their empty answers must not hide the
    // primary's. The site id that comes back is the cluster id carried in the packet.
    announce(primary(), QStringLiteral("10.0.0.1"), machineA, {service("admin", 1)}, clusterX);
    QCOMPARE(m_monitor->siteID(machineA), clusterX);
    QCOMPARE(m_monitor->serverHost(machineA), QHostAddress(QStringLiteral("10.0.0.1")));
    QCOMPARE(m_monitor->serverID(QHostAddress(QStringLiteral("10.0.0.1"))), machineA);
}

void TestServiceMonitor::joinedAnswers()
{
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    ServiceMonitorInterface *site = m_monitor->providers().at(1);
    announce(primary(), QStringLiteral("10.0.0.1"), machineA, {service("scan", 1), service("admin", 2)});
    // The scan service on machineB is only starting. This separates the lookups that count any
    // announced service from those that want a running one.
    announce(site, QStringLiteral("10.0.0.2"), machineB, {service("scan", 1, "starting")});
    // Counts both scan services, the starting one included, while hostsInCluster() below returns
    // only the host where scan runs.
    QCOMPARE(m_monitor->serviceCount(Qorm::ScanService), 2);
    QVERIFY(m_monitor->haveService(Qorm::ScanService));
    QCOMPARE(m_monitor->hostsProvidingService(Qorm::ScanService).size(), 2);
    QCOMPARE(m_monitor->hostsInCluster(Cluster::ClusterData(), Qorm::ScanService).size(), 1);
    QCOMPARE(m_monitor->allHostsInCluster(Cluster::ClusterData()).size(), 2);
    QCOMPARE(m_monitor->qormHostsInCluster(Cluster::ClusterData()).size(), 2);
    // Comparing lists depends on the order, so scan has to come before admin, as in the
    // announcement.
    QCOMPARE(m_monitor->providedServices(machineA), (QList<Qorm::Service> {Qorm::ScanService, Qorm::AdminService}));
    // machineB has nothing running, yet serviceInfo() still holds its one starting service.
    QCOMPARE(m_monitor->runningServices(machineB), QList<Qorm::Service>());
    QCOMPARE(m_monitor->serviceInfo(machineB).size(), 1);
    QVERIFY(m_monitor->isConnected(QHostAddress(QStringLiteral("10.0.0.1")), Qorm::ScanService));
    QVERIFY(!m_monitor->hostInCluster(Cluster::ClusterData(), Qorm::AdminService).address.isNull());
}

void TestServiceMonitor::preferredClusterGoesToPrimaryOnly()
{
    MessageCapture capture;
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    // Only the primary provider may take over the preferred cluster. The site provider's own value
    // has to stay invalid.
    m_monitor->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("main")), true);
    QCOMPARE(m_monitor->preferredCluster().uuid(), clusterX);
    QVERIFY(!m_monitor->providers().at(1)->preferredCluster().isValid());
    QVERIFY(capture.texts(QtInfoMsg).contains(
        QStringLiteral("setPreferredCluster: Cluster: 0000000a-1111-4000-8000-000000000001 main")));
}

void TestServiceMonitor::notify()
{
    makeMonitor();
    QSignalSpy spy(m_monitor.get(), &ServiceMonitor::servicesChanged);
    m_monitor->notifyServicesChanged();
    QCOMPARE(spy.count(), 1);
    // The null id in the signal means that the change is not tied to a particular host or site.
    QVERIFY(spy.first().first().toUuid().isNull());
}

void TestServiceMonitor::remoteSites()
{
    MessageCapture capture;
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A")), namedSite(siteB, QStringLiteral("B"))});
    QCOMPARE(m_monitor->providers().size(), 1); // rebuilt later, in the monitor's thread
    QTRY_COMPARE(m_monitor->providers().size(), 3);
    QCOMPARE(m_events, (QStringList {QStringLiteral("new A"), QStringLiteral("new B")}));
    auto *providerB = static_cast<FakeProvider *>(m_monitor->providers().at(2));
    // The rebuild itself starts a new site provider; start() is not called on the monitor in this
    // test.
    QCOMPARE(int(providerB->starts), 1);
    // Leaves a host in B's registry, so that its presence after the next change of sites shows
    // that B was kept and not created anew.
    announce(providerB, QStringLiteral("10.0.0.2"), machineB, {service("search", 1)});

    m_events.clear();
    // B is in both lists, A only in the old one and C only in the new one. So A goes, C comes, and
    // B moves from index 2 to index 1 as the same object.
    m_monitor->setRemoteSites({namedSite(siteB, QStringLiteral("B")), namedSite(siteC, QStringLiteral("C"))});
    // Waits for the events and not for the number of providers: that is 3 both before and after
    // this change, so such a wait would end before the rebuild.
    QTRY_COMPARE(m_events.size(), 2);
    // The new provider is created before the old one is deleted, and A is shut down exactly once
    // on the way.
    QCOMPARE(m_events, (QStringList {QStringLiteral("new C"), QStringLiteral("delete A after 1 shutdown")}));
    const QList<ServiceMonitorInterface *> providers = m_monitor->providers();
    QCOMPARE(providers.size(), 3);
    QCOMPARE(providers.at(1), providerB);
    QCOMPARE(providerB->hostMonitors().size(), 1); // its registry stays
    QCOMPARE(providers.at(2)->objectName(), QStringLiteral("C"));
    // The rebuild reaches kept and new providers as well as the primary. Only a lower bound is
    // checked, as the primary and B have been through two rebuilds and C through one.
    for (ServiceMonitorInterface *provider : providers)
        QVERIFY(static_cast<FakeProvider *>(provider)->remoteCalls >= 1);
    QVERIFY(capture.debugs().contains(QStringLiteral("ServiceMonitor: monitor for A no longer required")));
    QVERIFY(capture.debugs().contains(QStringLiteral("ServiceMonitor: monitor for C is required")));
    QCOMPARE(m_monitor->remoteSites().size(), 2);
}

void TestServiceMonitor::sameSitesTwice()
{
    makeMonitor();
    const QList<Qorm::SiteData> sites {namedSite(siteA, QStringLiteral("A"))};
    m_monitor->setRemoteSites(sites);
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    // The provider count is already 2, so it cannot tell when the second rebuild is done. The call
    // counter can, because a rebuild raises it by one.
    const int calls = primary()->remoteCalls;
    m_monitor->setRemoteSites(sites);
    QTRY_COMPARE(primary()->remoteCalls, calls + 1); // reloaded
    // The same site again must neither create a second provider nor delete the first, which would
    // both show up as further events.
    QCOMPARE(m_events, QStringList {QStringLiteral("new A")});
    QCOMPARE(m_monitor->providers().size(), 2);
}

void TestServiceMonitor::runningOnRemoteSite()
{
    makeMonitor();
    QVERIFY(!m_monitor->runningOnRemoteSite());
    m_monitor->setCentralSite(namedSite(siteA, QStringLiteral("central")));
    QCOMPARE(m_monitor->centralSite().name(), QStringLiteral("central"));
    QVERIFY(!m_monitor->runningOnRemoteSite()); // no preferred cluster yet
    // The answer is true only if there is both a central site and a preferred cluster and their
    // ids differ. With siteA as central site, cluster siteA gives false and siteB below gives
    // true.
    m_monitor->setPreferredCluster(Cluster::ClusterData(siteA, QStringLiteral("central")), false);
    QVERIFY(!m_monitor->runningOnRemoteSite());
    m_monitor->setPreferredCluster(Cluster::ClusterData(siteB, QStringLiteral("remote")), false);
    QVERIFY(m_monitor->runningOnRemoteSite());

    // The rebuild hands the result on to the providers, including the one it has just created.
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("central"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    QVERIFY(primary()->runningRemotely);
    QVERIFY(static_cast<FakeProvider *>(m_monitor->providers().at(1))->runningRemotely);
}

void TestServiceMonitor::monitoredServicesReachEveryProvider()
{
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    m_monitor->setMonitoredServices({Qorm::AdminService});
    for (ServiceMonitorInterface *provider : m_monitor->providers()) {
        QList<Qorm::Service> list;
        QVERIFY(provider->monitoredServices(list));
        QCOMPARE(list, QList<Qorm::Service> {Qorm::AdminService});
    }
}

void TestServiceMonitor::lookupDuringQueuedReloadDoesNotDeadlock()
{
    MessageCapture capture;
    makeMonitor();
    // Restricts the monitored services to admin, so that the lookup of the search service below is
    // one that asks for a reload.
    m_monitor->setMonitoredServices({Qorm::AdminService});
    // A reload that signals, and a receiver that asks the monitor again.
    primary()->onReload = [this] { emit m_monitor->servicesChanged(QUuid()); };
    int answered = 0;
    connect(m_monitor.get(), &ServiceMonitor::servicesChanged, this, [this, &answered] {
        // Runs inside the reload that sent the signal. If the monitor held a lock during the
        // reload that host() needs too, the test would hang here.
        m_monitor->host(Qorm::SearchService);
        ++answered;
    });
    m_monitor->host(Qorm::SearchService); // not monitored: asks for a reload
    QTRY_COMPARE(answered, 1);
    QCOMPARE(int(primary()->reloads), 1);
}

void TestServiceMonitor::reloadWithReceiverThatAsksAgain()
{
    makeMonitor();
    // A provider whose reload checks at once and signals, as the polling providers do.
    primary()->onReload = [this] { emit m_monitor->servicesChanged(QUuid()); };
    int answered = 0;
    connect(m_monitor.get(), &ServiceMonitor::servicesChanged, this, [this, &answered] {
        m_monitor->hosts(Qorm::AmqpService);
        ++answered;
    });
    // Unlike the queued reload in the test before, this one runs within the call, so the receiver
    // has already answered when reload() returns and no waiting is needed.
    m_monitor->reload();
    QCOMPARE(answered, 1);
}

void TestServiceMonitor::lifecycleOverAllProviders()
{
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    m_monitor->start();
    m_monitor->reload();
    m_monitor->shutdown();
    for (ServiceMonitorInterface *provider : m_monitor->providers()) {
        auto *fake = static_cast<FakeProvider *>(provider);
        // Only a lower bound, since a site provider has already been started by the rebuild that
        // created it.
        QVERIFY(int(fake->starts) >= 1);
        QCOMPARE(int(fake->reloads), 1);
        QCOMPARE(int(fake->shutdowns), 1);
    }
    // Destroyed by hand, so that the deletion event can be checked before cleanup(). The
    // destructor shuts the site provider down once more after the explicit shutdown(), hence the
    // 2, and a provider has to cope with being shut down twice.
    m_monitor.reset();
    QCOMPARE(m_events.last(), QStringLiteral("delete A after 2 shutdown"));
}

// Meant for the ThreadSanitizer build as much as for this one: lookups on several threads
// while the providers' registries change under them.
void TestServiceMonitor::lookupsWhileProvidersUpdate()
{
    makeMonitor();
    m_monitor->setRemoteSites({namedSite(siteA, QStringLiteral("A"))});
    QTRY_COMPARE(m_monitor->providers().size(), 2);
    ServiceMonitorInterface *first = primary();
    ServiceMonitorInterface *site = m_monitor->providers().at(1);
    // Both providers share this clock, which moves only when the writing thread advances it, so
    // timeouts do not depend on how fast the machine is.
    ManualClock clock;
    first->setClock(clock.function());
    site->setClock(clock.function());

    std::atomic<bool> stop {false};
    std::atomic<int> lookups {0};
    QList<QThread *> threads;
    // Three readers repeat the lookups until the writer has finished its rounds and sets the stop
    // flag.
    for (int i = 0; i < 3; ++i) {
        threads << QThread::create([&] {
            while (!stop.load()) {
                m_monitor->host(Qorm::AdminService);
                m_monitor->hosts(Qorm::ScanService);
                m_monitor->serverID(QHostAddress(QStringLiteral("10.0.0.1")));
                m_monitor->isConnected(QHostAddress(QStringLiteral("10.0.0.2")), Qorm::AdminService);
                m_monitor->qormHostsInCluster(Cluster::ClusterData());
                m_monitor->availableClusters();
                m_monitor->serviceCount(Qorm::AdminService);
                ++lookups;
            }
        });
    }
    threads << QThread::create([&] {
        for (int round = 0; round < 300; ++round) {
            for (ServiceMonitorInterface *provider : {first, site}) {
                for (int host = 1; host <= 4; ++host) {
                    const QString ip = QStringLiteral("10.0.0.%1").arg(host + (round % 3));
                    const QUuid id
                        = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-00000000000%1}").arg(host));
                    // The admin service is stopped in even rounds and running in odd ones, and
                    // every fifth round has no cluster, so lookups meet hosts that change state
                    // and cluster.
                    announce(provider, ip, id,
                        {service("admin", 12104, round % 2 ? "running" : "stopped"), leading(service("scan", 1))},
                        round % 5 ? clusterX : QUuid());
                }
                provider->applyLeaders({});
                // The periods 7, 11 and 13 have no common factor, so these calls meet in varying
                // combinations. All three coincide only in round 0, as the next time would be
                // round 1001.
                if (round % 7 == 0)
                    provider->checkForMonitorsThatHaveTimedOut(1);
                if (round % 11 == 0)
                    provider->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("c")), false);
                if (round % 13 == 0)
                    provider->addOverrideHost(Qorm::AmqpService, QHostAddress(QStringLiteral("10.9.0.1")), true);
            }
            clock.advance(1);
        }
        stop.store(true);
    });
    for (QThread *thread : threads)
        thread->start();
    // QVERIFY leaves the function if a thread has not ended within 60 seconds, so the threads are
    // deleted only after all of them have finished.
    for (QThread *thread : threads)
        QVERIFY(thread->wait(60000));
    qDeleteAll(threads);
    // Makes sure that the readers completed at least one pass; otherwise the test would pass
    // without any lookup having run beside the updates.
    QVERIFY(lookups.load() > 0);
}

// Supplies a main() with a QCoreApplication, whose event loop the queued rebuilds need. The moc
// file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestServiceMonitor)
#include "tst_servicemonitor.moc"
