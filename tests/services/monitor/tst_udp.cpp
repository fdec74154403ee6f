/*
 * Drives a ServiceMonitor that has one UDP provider and checks what the monitor then reports about
 * hosts, services and clusters. Most tests emit the listener's signals directly, so a packet
 * reaches the provider without a socket; the tests about ports and group filtering send real
 * datagrams over loopback and wait for the effect. The port comes from the settings written in
 * init(), and a test that needs another setting has to write it before makeProvider(), where the
 * provider is built. cleanup() takes the monitor down before it unsets those settings.
 */
#include "MessageCapture.h"
#include "MonitorTestUtil.h"

#include "services/monitor/ServiceMonitor.h"
#include "services/monitor/ServiceMonitorUdp.h"
#include "util/app/Build.h"
#include "util/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

using namespace MonitorTest;

namespace {

const QUuid machineA("{aaaaaaaa-5555-4555-8555-555555555555}");
const QUuid machineB("{bbbbbbbb-5555-4555-8555-555555555555}");
const QUuid clusterX("{0000000a-5555-4000-8000-000000000001}");
const QUuid clusterY("{0000000b-5555-4000-8000-000000000002}");

void setSetting(const char *path, const QVariant &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

// Binding to port 0 lets the system pick a free port. The probe socket closes on return, which
// releases the port for the provider. A result of 0 means that the bind failed; callers check for
// it with QVERIFY.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 0;
    return probe.localPort();
}

BroadcastPacket announcement(const QString &ip, const QUuid &id, const QVariantList &services,
    const QUuid &group = QUuid(), const QString &groupName = QString())
{
    BroadcastPacket result = packet(ip, id, services, group, groupName, QStringLiteral("host-") + ip);
    // The packet carries the release ID of the running build, so sender and receiver have the same
    // one.
    result.version = Build::releaseID();
    return result;
}

} // namespace

class TestUdpProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void basics();
    void ignoredHostsSetting_data();
    void ignoredHostsSetting();
    void ignoredHostIsNamedOnce();
    void hostLifecycle();
    void stopReportForUnknownHost();
    void clusters();
    void datagramsReachTheRegistry();
    void joiningTheGroupFiltersInTheListener();
    void newPortAfterRestart();
    void hostsMatch();

private:
    ServiceMonitorUdp *makeProvider();
    bool send(const BroadcastPacket &packet, quint16 port);

    // Lives as long as the test object, so the configuration paths set in initTestCase() stay
    // valid for all tests.
    QTemporaryDir m_home;
    quint16 m_port = 0;
    std::unique_ptr<ServiceMonitor> m_monitor;
    // Taken from m_monitor's provider list, so it must not be used once m_monitor has been reset.
    ServiceMonitorUdp *m_provider = nullptr;
};

void TestUdpProvider::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Both the configuration directory and the settings file lie in the temporary directory, so
    // the user's own configuration does not influence the results.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("udp.conf")));
}

void TestUdpProvider::init()
{
    // Each test gets a port of its own. The setting has to be in place before makeProvider(), or
    // the listener would not be on the port that send() is given.
    m_port = freeUdpPort();
    QVERIFY(m_port);
    setSetting("broadcast-port", m_port);
}

void TestUdpProvider::cleanup()
{
    // The monitor goes first, so no live provider sees the settings change. Unsetting them
    // afterwards keeps one test's ignore list from reaching the next test.
    m_monitor.reset();
    m_provider = nullptr;
    setSetting("broadcast-port", QVariant());
    setSetting("ignore-broadcasts-from", QVariant());
}

ServiceMonitorUdp *TestUdpProvider::makeProvider()
{
    m_monitor = std::make_unique<ServiceMonitor>(
        [](ServiceMonitor *monitor) -> ServiceMonitorInterface * { return new ServiceMonitorUdp(monitor); });
    // The cast is unchecked. It holds because the one factory passed above creates a
    // ServiceMonitorUdp; with another factory in front, first() would be a different type.
    m_provider = static_cast<ServiceMonitorUdp *>(m_monitor->providers().first());
    return m_provider;
}

bool TestUdpProvider::send(const BroadcastPacket &packet, quint16 port)
{
    QUdpSocket socket;
    const QByteArray datagram = packet.toCompressedJSON();
    // True means that the whole datagram was handed to the system, not that it was received. Tests
    // therefore wait for the effect with QTRY_COMPARE.
    return socket.writeDatagram(datagram, QHostAddress::LocalHost, port) == datagram.size();
}

void TestUdpProvider::basics()
{
    makeProvider();
    QCOMPARE(m_provider->providerType(), QStringLiteral("udp"));
    QCOMPARE(m_monitor->provider(), 1);
    QVERIFY(!m_monitor->supportsLeaderElection());
    QCOMPARE(m_monitor->localIPs(), m_provider->listener().localIPs());
}

// The column "ignored" holds the addresses that must take effect and "logged" the exact message.
// An empty "logged" stands for no message at all.
void TestUdpProvider::ignoredHostsSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QStringList>("ignored");
    QTest::addColumn<QString>("logged");
    // The blank after the comma survives into the message, hence the two spaces in the expected
    // text, yet the address is still recognised.
    QTest::newRow("two with a blank") << QVariant(QStringLiteral("10.4.0.1, 10.4.0.2"))
                                      << QStringList {"10.4.0.1", "10.4.0.2"}
                                      << QStringLiteral("ignoring broadcasts from: 10.4.0.1,  10.4.0.2");
    // Parts that are no address, whether empty or a name, are left out of both the ignore list and
    // the message.
    QTest::newRow("address, empty part and name")
        << QVariant(QStringLiteral("10.4.0.1,,somehost")) << QStringList {"10.4.0.1"}
        << QStringLiteral("ignoring broadcasts from: 10.4.0.1");
    QTest::newRow("list") << QVariant(QStringList {"10.4.0.3", "nothing"}) << QStringList {"10.4.0.3"}
                          << QStringLiteral("ignoring broadcasts from: 10.4.0.3");
    // With no address left there is nothing to ignore, so the message is not written either.
    QTest::newRow("names only") << QVariant(QStringLiteral("alpha,beta")) << QStringList() << QString();
}

void TestUdpProvider::ignoredHostsSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(QStringList, ignored);
    QFETCH(QString, logged);
    setSetting("ignore-broadcasts-from", setting);
    // The message comes out while the provider is being built, so the capture has to exist before
    // makeProvider().
    MessageCapture capture;
    makeProvider();
    const QStringList infos = capture.texts(QtInfoMsg).filter(QStringLiteral("ignoring broadcasts from:"));
    QCOMPARE(infos, logged.isEmpty() ? QStringList() : QStringList {logged});

    // Random machine IDs make the three announcements three different hosts. In the first row two
    // of them are ignored, which leaves 3 - 2 = 1 host monitor; with names only, all 3 remain.
    for (const QString &ip : {QStringLiteral("10.4.0.1"), QStringLiteral("10.4.0.2"), QStringLiteral("10.4.0.3")}) {
        emit m_provider->listener().broadcastPacketReceived(
            announcement(ip, QUuid::createUuid(), {service("admin", 12104)}));
    }
    QCOMPARE(m_provider->hostMonitors().size(), 3 - ignored.size());
}

void TestUdpProvider::ignoredHostIsNamedOnce()
{
    setSetting("ignore-broadcasts-from", QStringLiteral("10.4.0.1"));
    makeProvider();
    // Three packets from one ignored address must give a single message. The filter below has
    // "broadcast" in the singular, unlike the message written at construction.
    MessageCapture capture;
    QSignalSpy added(m_monitor.get(), &ServiceMonitor::hostAdded);
    for (int i = 0; i < 3; ++i)
        emit m_provider->listener().broadcastPacketReceived(announcement("10.4.0.1", machineA, {service("admin", 1)}));
    QCOMPARE(capture.texts(QtInfoMsg).filter(QStringLiteral("ignoring broadcast from:")),
        QStringList {QStringLiteral("ignoring broadcast from: 10.4.0.1")});
    QCOMPARE(added.count(), 0);
    QVERIFY(m_provider->hostMonitors().isEmpty());
}

// Takes one host through new, unchanged, changed, stopped and seen again. The spies are not
// cleared in between, so each expected count builds on the step before.
void TestUdpProvider::hostLifecycle()
{
    makeProvider();
    QSignalSpy added(m_monitor.get(), &ServiceMonitor::hostAdded);
    QSignalSpy removed(m_monitor.get(), &ServiceMonitor::hostRemoved);
    QSignalSpy hosts(m_monitor.get(), &ServiceMonitor::hostsChanged);
    QSignalSpy services(m_monitor.get(), &ServiceMonitor::servicesChanged);
    BroadcastListener &listener = m_provider->listener();

    const BroadcastPacket first
        = announcement("10.4.0.1", machineA, {service("admin", 12104), service("scan", 12134, "stopped")});
    emit listener.broadcastPacketReceived(first);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().at(0).toUuid(), machineA);
    // The stopped scan service is left out; hostAdded lists just the running one.
    QCOMPARE(added.first().at(1).value<Qorm::ServiceList>(), Qorm::ServiceList {Qorm::AdminService});
    QCOMPARE(hosts.count(), 1);
    QCOMPARE(services.count(), 1); // its services are news too

    // A repeated identical packet is no news, so none of the three counts moves.
    emit listener.broadcastPacketReceived(first);
    QCOMPARE(added.count(), 1);
    QCOMPARE(hosts.count(), 1);
    QCOMPARE(services.count(), 1);

    // Same host, but scan is no longer stopped. This raises servicesChanged alone: hostsChanged is
    // still 1 here, as its count of 2 after the stop report shows.
    emit listener.broadcastPacketReceived(
        announcement("10.4.0.1", machineA, {service("admin", 12104), service("scan", 12134)}));
    QCOMPARE(services.count(), 2);
    QCOMPARE(services.last().first().toUuid(), machineA);

    emit listener.broadcastingStopped(QHostAddress(QStringLiteral("10.4.0.1")), machineA);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(0).toUuid(), machineA);
    // Both services are listed now, because the second announcement had brought scan up before the
    // host stopped.
    QCOMPARE(
        removed.first().at(1).value<Qorm::ServiceList>(), (Qorm::ServiceList {Qorm::AdminService, Qorm::ScanService}));
    QCOMPARE(hosts.count(), 2);
    QVERIFY(!m_monitor->isConnected(QHostAddress(QStringLiteral("10.4.0.1")), Qorm::AdminService));
    QCOMPARE(m_provider->hostMonitors().size(), 1); // stays, disconnected

    // A changed service of a disconnected host is no news until it is seen again.
    emit listener.broadcastPacketReceived(first);
    // The host counts as added again (1 to 2) and hostsChanged goes from 2 to 3, although its
    // entry in hostMonitors() had stayed.
    QCOMPARE(added.count(), 2);
    QCOMPARE(hosts.count(), 3);
    QVERIFY(m_monitor->isConnected(QHostAddress(QStringLiteral("10.4.0.1")), Qorm::AdminService));
}

void TestUdpProvider::stopReportForUnknownHost()
{
    makeProvider();
    QSignalSpy removed(m_monitor.get(), &ServiceMonitor::hostRemoved);
    // The host was never announced, so its stop report must neither signal a removal nor create an
    // entry.
    emit m_provider->listener().broadcastingStopped(QHostAddress(QStringLiteral("10.4.0.9")), machineB);
    QCOMPARE(removed.count(), 0);
    QVERIFY(m_provider->hostMonitors().isEmpty());
}

void TestUdpProvider::clusters()
{
    makeProvider();
    MessageCapture capture;
    QSignalSpy changed(m_monitor.get(), &ServiceMonitor::clustersChanged);
    // With false as the second argument, packets of other groups still get through the listener.
    // The provider then notes their cluster but creates no host monitor for them.
    m_monitor->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("x")), false);
    BroadcastListener &listener = m_provider->listener();
    emit listener.broadcastPacketReceived(announcement("10.4.0.1", machineA, {service("admin", 1)}, clusterX, "x"));
    emit listener.broadcastPacketReceived(announcement("10.4.0.2", machineB, {service("admin", 1)}, clusterY, "y"));
    // Repeated so that the check below shows cluster y being reported once. The preferred cluster
    // x is not reported as new.
    emit listener.broadcastPacketReceived(announcement("10.4.0.2", machineB, {service("admin", 1)}, clusterY, "y"));

    QCOMPARE(m_monitor->availableClusters().size(), 2);
    QCOMPARE(m_provider->hostMonitors().size(), 1);
    const QStringList discovered = capture.texts(QtInfoMsg).filter(QStringLiteral("new cluster discovered:"));
    QCOMPARE(discovered,
        QStringList {QStringLiteral("new cluster discovered: Cluster: 0000000b-5555-4000-8000-000000000002 y")});
    QTRY_COMPARE(changed.count(), 1);
}

void TestUdpProvider::datagramsReachTheRegistry()
{
    makeProvider();
    QSignalSpy added(m_monitor.get(), &ServiceMonitor::hostAdded);
    QVERIFY(send(announcement("10.4.0.1", machineA, {leading(service("scan", 12134))}), m_port));
    QTRY_COMPARE(added.count(), 1);
    const Qorm::ServerData host = m_monitor->host(Qorm::ScanService);
    // The address is the one inside the packet, not the sender's: the datagram itself came from
    // loopback.
    QCOMPARE(host.address, QHostAddress(QStringLiteral("10.4.0.1")));
    QCOMPARE(host.machineUuid, machineA);
    QCOMPARE(host.hostName, QStringLiteral("host-10.4.0.1"));
}

void TestUdpProvider::joiningTheGroupFiltersInTheListener()
{
    makeProvider();
    QSignalSpy added(m_monitor.get(), &ServiceMonitor::hostAdded);
    m_monitor->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("x")), true);
    // The other group's datagram goes out first, so it has normally been dealt with by the time
    // the wait for the second one ends. In the opposite order the cluster count below would prove
    // little.
    QVERIFY(send(announcement("10.4.0.2", machineB, {service("admin", 1)}, clusterY, "y"), m_port));
    QVERIFY(send(announcement("10.4.0.1", machineA, {service("admin", 1)}, clusterX, "x"), m_port));
    QTRY_COMPARE(added.count(), 1);
    // The listener dropped the other group's packet: its cluster was never seen.
    QCOMPARE(m_monitor->availableClusters().size(), 1);

    // Without joining the group, the same packet passes the listener. Cluster y becomes known,
    // which makes two.
    m_monitor->setPreferredCluster(Cluster::ClusterData(clusterX, QStringLiteral("x")), false);
    QVERIFY(send(announcement("10.4.0.2", machineB, {service("admin", 1)}, clusterY, "y"), m_port));
    QTRY_COMPARE(m_monitor->availableClusters().size(), 2);
    QCOMPARE(m_provider->hostMonitors().size(), 1); // still dropped by the provider
}

void TestUdpProvider::newPortAfterRestart()
{
    makeProvider();
    QSignalSpy added(m_monitor.get(), &ServiceMonitor::hostAdded);
    const quint16 newPort = freeUdpPort();
    // The test means nothing unless the two ports differ.
    QVERIFY(newPort && newPort != m_port);
    // On a running monitor this does not move the listener. The new port takes effect with
    // shutdown() followed by start().
    m_monitor->setPort(newPort);
    QVERIFY(send(announcement("10.4.0.1", machineA, {service("admin", 1)}), m_port));
    QTRY_COMPARE(added.count(), 1); // still on the old port

    m_monitor->shutdown();
    m_monitor->start();
    QVERIFY(send(announcement("10.4.0.2", machineB, {service("admin", 1)}), newPort));
    QTRY_COMPARE(added.count(), 2);
}

void TestUdpProvider::hostsMatch()
{
    makeProvider();
    const QList<QHostAddress> local = m_provider->listener().localIPs();
    // first() must not be called on an empty list, so a machine without a suitable address skips
    // the test.
    if (local.isEmpty())
        QSKIP("this machine has no broadcast-capable address");
    const QHostAddress loopback(QHostAddress::LocalHost);
    // The match is not symmetric: a local address as first argument matches loopback as second,
    // but not the other way round.
    QVERIFY(m_provider->hostsMatch(local.first(), loopback));
    QVERIFY(!m_provider->hostsMatch(loopback, local.first()));
    QVERIFY(m_provider->hostsMatch(loopback, loopback));
}

QTEST_GUILESS_MAIN(TestUdpProvider)
#include "tst_udp.moc"
