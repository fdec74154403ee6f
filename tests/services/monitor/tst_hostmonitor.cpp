/*
 * Feeds hand-built announcements to a HostMonitor and checks what it reports afterwards: the
 * change flags in UpdateResult, the service and leader queries, the cluster and the logged text.
 * Each test builds its own monitor, so no state passes from one to the next. packetReceived keeps
 * the leader flags already known, packetWithLeaderReceived takes them from the entries, and
 * applyLeaders sets them from leader records between announcements. Where time matters, the
 * monitor gets the function of a ManualClock and the test steps the seconds itself instead of
 * waiting.
 */
#include "MessageCapture.h"
#include "MonitorTestUtil.h"

#include "services/monitor/HostMonitor.h"
#include "services/records/ServiceLeaderInfo.h"

#include <QtTest>

using namespace MonitorTest;

namespace {

// The monitors here are built with this id. otherMachine stands for the host that leads in its
// place, and is the new id in idAndAddressChanges.
const QUuid machine("{11111111-2222-4333-8444-555555555555}");
const QUuid otherMachine("{99999999-2222-4333-8444-555555555555}");
// Two different uuids, so that clusterChanges can tell a rename within one cluster from a move to
// another.
const QUuid clusterA("{aaaaaaaa-0000-4000-8000-000000000001}");
const QUuid clusterB("{bbbbbbbb-0000-4000-8000-000000000002}");
// Monitors and packets share this address. Some expected log lines below repeat it as plain text,
// so both have to be changed together.
const QString ip = QStringLiteral("10.0.0.5");

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself but fills the table for the slot of the same name.
class TestHostMonitor : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void firstAnnouncementWithoutServices();
    void announcementChanges_data();
    void announcementChanges();
    void serviceOrderChangeIsAChange();
    void leaderFlagSurvivesPlainAnnouncement();
    void leaderCarriedByPacket();
    void badElementsAreDropped();
    void unknownKindStays();
    void furtherNamesAreNotMatched();
    void countsAndStates();
    void leaderServices();
    void applyLeaders();
    void applyLeadersToOtherHost();
    void clusterChanges();
    void unreadableElementsEmptyTheList();
    void dataThatIsNoList();
    void noServiceKindFindsNothing();
    void disconnection();
    void qormServices();
    void idAndAddressChanges();
};

void TestHostMonitor::construction()
{
    // Nothing has been received yet, so only the constructor arguments may show, and the time of
    // the last packet stays null until there is one.
    HostMonitor monitor(QHostAddress(ip), machine, QStringLiteral("alpha"));
    QVERIFY(!monitor.isConnected());
    QCOMPARE(monitor.host(), QHostAddress(ip));
    QCOMPARE(monitor.id(), machine);
    QCOMPARE(monitor.hostname(), QStringLiteral("alpha"));
    QVERIFY(!monitor.cluster().isValid());
    QVERIFY(monitor.serviceInfo().isEmpty());
    QVERIFY(monitor.lastPacketReceivedAt().isNull());
}

// Connection and services are reported separately. The first packet connects the host, but its
// empty list equals the empty list the monitor began with, so servicesChanged stays false.
void TestHostMonitor::firstAnnouncementWithoutServices()
{
    ManualClock clock;
    HostMonitor monitor(QHostAddress(ip), machine, QString(), clock.function());
    const HostMonitor::UpdateResult result = monitor.packetReceived(packet(ip, machine, {}));
    QVERIFY(result.connectionChanged);
    QVERIFY(!result.servicesChanged);
    QVERIFY(monitor.isConnected());
    QCOMPARE(monitor.lastPacketReceivedAt(), clock.now());

    // A repeat seven seconds later is no change of connection, yet it must renew the receive time,
    // because the age of a host is counted from it.
    clock.advance(7);
    const HostMonitor::UpdateResult again = monitor.packetReceived(packet(ip, machine, {}));
    QVERIFY(!again.connectionChanged);
    QCOMPARE(monitor.lastPacketReceivedAt(), clock.now());
}

// Each row gives the second announcement and whether it counts as a change against the first one,
// which is admin on 12104 followed by metadata on 12154.
void TestHostMonitor::announcementChanges_data()
{
    QTest::addColumn<QVariantList>("next");
    QTest::addColumn<bool>("changed");

    const QVariantMap admin = service("admin", 12104);
    QTest::newRow("identical") << QVariantList {admin, service("metadata", 12154)} << false;
    QTest::newRow("port") << QVariantList {service("admin", 12105), service("metadata", 12154)} << true;
    QTest::newRow("state") << QVariantList {service("admin", 12104, "stopped"), service("metadata", 12154)} << true;
    QTest::newRow("type") << QVariantList {service("admin", 12104, "running", "subprocess"), service("metadata", 12154)}
                          << true;
    // A copy of admin with one more key, so the row differs from the first announcement in the
    // logging entry alone, and that is not counted as a change.
    QVariantMap logging = admin;
    logging.insert(QStringLiteral("logging"), true);
    QTest::newRow("logging flag") << QVariantList {logging, service("metadata", 12154)} << false;
    // One and three entries against two. The shorter list is a change although the entry it keeps
    // is the same as before.
    QTest::newRow("one less") << QVariantList {admin} << true;
    QTest::newRow("one more") << QVariantList {admin, service("metadata", 12154), service("search", 12304)} << true;
}

void TestHostMonitor::announcementChanges()
{
    QFETCH(QVariantList, next);
    QFETCH(bool, changed);
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    // The table rows are written against these two entries in this order, so a change here changes
    // what the rows mean.
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104), service("metadata", 12154)}));
    const HostMonitor::UpdateResult result = monitor.packetReceived(packet(ip, machine, next));
    QCOMPARE(result.servicesChanged, changed);
    // The first packet has already connected the host, so no row may report a new connection.
    QVERIFY(!result.connectionChanged);
}

// The same two entries in swapped order count as a change, and providedServices then follows the
// new order.
void TestHostMonitor::serviceOrderChangeIsAChange()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104), service("metadata", 12154)}));
    QVERIFY(monitor.packetReceived(packet(ip, machine, {service("metadata", 12154), service("admin", 12104)}))
                .servicesChanged);
    QCOMPARE(monitor.providedServices(), (QList<Qorm::Service> {Qorm::MetadataService, Qorm::AdminService}));
}

// A plain announcement says nothing about leaders, so packetReceived has to keep the flag that
// applyLeaders set. Otherwise the next regular announcement would drop the leader and report a
// change.
void TestHostMonitor::leaderFlagSurvivesPlainAnnouncement()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    const QVariantList services {service("admin", 12104), service("scan", 12134)};
    monitor.packetReceived(packet(ip, machine, services));
    QVERIFY(monitor.applyLeaders({ServiceLeaderInfo(Qorm::AdminService, machine, QStringLiteral("alpha"))}));

    const HostMonitor::UpdateResult result = monitor.packetReceived(packet(ip, machine, services));
    QVERIFY(!result.servicesChanged);
    // Starts as false, so the true checked afterwards can only have been written by running(),
    // which returns the flag through its second argument.
    bool leader = false;
    QVERIFY(monitor.running(Qorm::AdminService, leader));
    QVERIFY(leader);
    QCOMPARE(monitor.leaderServices(), QList<Qorm::Service> {Qorm::AdminService});

    // An announcement that carries its own flags clears the one set by the leader records.
    const HostMonitor::UpdateResult carried = monitor.packetWithLeaderReceived(packet(ip, machine, services));
    // The services are the same as before, but here a missing flag means not leading. Admin goes
    // from leader to non-leader, and that alone makes the change.
    QVERIFY(carried.servicesChanged);
    QVERIFY(monitor.leaderServices().isEmpty());
}

// The flag in the entry is enough to make the host a leader; no leader record is applied in this
// test.
void TestHostMonitor::leaderCarriedByPacket()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetWithLeaderReceived(packet(ip, machine, {leading(service("admin", 12104))}));
    QCOMPARE(monitor.leaderServices(), QList<Qorm::Service> {Qorm::AdminService});

    // A stopped entry's flag is no leader change.
    monitor.packetWithLeaderReceived(packet(ip, machine, {leading(service("scan", 12134, "stopped"))}));
    // Only the flag differs from the packet before, true there and false here. Name, port and
    // state are equal, so a change could come from nothing else.
    const HostMonitor::UpdateResult result
        = monitor.packetWithLeaderReceived(packet(ip, machine, {leading(service("scan", 12134, "stopped"), false)}));
    QVERIFY(!result.servicesChanged);
}

// Four elements go in and one comes out: the empty name, the name "unknown" and the plain string
// are dropped. The good entry stands last, so the test also shows that bad elements do not end the
// reading of the list.
void TestHostMonitor::badElementsAreDropped()
{
    MessageCapture capture;
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    BroadcastPacket announced = packet(ip, machine,
        {service("", 1), service("unknown", 2), QStringLiteral("not a map"), service("admin", 12104)}, clusterA,
        QStringLiteral("main"));
    monitor.packetReceived(announced);
    QCOMPARE(monitor.serviceInfo().size(), 1);
    QCOMPARE(monitor.serviceInfo().first().name, QStringLiteral("admin"));

    const QStringList warnings = capture.warnings();
    // The two warnings belong to the empty name and to "unknown". The plain string is no map and
    // so has no name to report; it gets the parse warning checked below.
    QCOMPARE(warnings.filter(QStringLiteral("ServiceMonitor::unknown service:")).size(), 2);
    // The warning for a dropped name also tells where the packet came from, which is why this
    // packet is given a cluster name.
    QVERIFY(warnings.filter(QStringLiteral("ServiceMonitor::unknown service:"))
                .first()
                .contains(QStringLiteral("\nfrom 10.0.0.5 in group main")));
    QVERIFY(warnings.contains(QStringLiteral("packetReceived: failed to parse services map")));
}

// A name that stands for no known kind is kept, unlike the name "unknown" in the test above. It
// shows up as NoService, so users of providedServices have to expect that value.
void TestHostMonitor::unknownKindStays()
{
    MessageCapture capture;
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine, {service("frobnicator", 1), service("admin", 12104)}));
    QCOMPARE(monitor.serviceInfo().size(), 2);
    QCOMPARE(monitor.providedServices(), (QList<Qorm::Service> {Qorm::NoService, Qorm::AdminService}));
    // contains() on a string list compares whole entries, so this warning must end right after the
    // name.
    QVERIFY(capture.warnings().contains(QStringLiteral("ServiceMonitor::unknown service: frobnicator")));
}

// The name qz_mysql is turned into MysqlService when the entries are listed by kind, but a query
// that starts from the kind does not find the entry. Both lists therefore name MysqlService while
// running, provides and serviceCount deny it.
void TestHostMonitor::furtherNamesAreNotMatched()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine, {service("qz_mysql", 3306, "running", "unixservice")}));
    QCOMPARE(monitor.providedServices(), QList<Qorm::Service> {Qorm::MysqlService});
    QCOMPARE(monitor.runningServices(), QList<Qorm::Service> {Qorm::MysqlService});
    QVERIFY(!monitor.running(Qorm::MysqlService));
    QVERIFY(!monitor.provides(Qorm::MysqlService));
    QCOMPARE(monitor.serviceCount(Qorm::MysqlService), 0);
}

void TestHostMonitor::countsAndStates()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine,
        {service("scan", 1, "starting"), service("scan", 2, "running"), service("scan", 3, "stopped"),
            service("scan", 4, "stopping"), service("scan", 5, "crashed"), service("scan", 6, "disabled"),
            service("search", 7, "starting")}));
    // Of the six scan entries only "starting" and "running" count, so the result is 2. Stopped,
    // stopping, crashed and disabled ones are left out.
    QCOMPARE(monitor.serviceCount(Qorm::ScanService), 2);
    // The search entry is only starting: that is enough to be counted and provided, but not to be
    // running.
    QCOMPARE(monitor.serviceCount(Qorm::SearchService), 1);
    QVERIFY(monitor.running(Qorm::ScanService));
    QVERIFY(!monitor.running(Qorm::SearchService));
    QVERIFY(monitor.provides(Qorm::SearchService));
    QVERIFY(!monitor.provides(Qorm::AdminService));
    QCOMPARE(monitor.runningServices(), QList<Qorm::Service> {Qorm::ScanService});

    // Set to true on purpose, as a call that wrote false without a match would go unnoticed if the
    // variable were false already.
    bool leader = true;
    QVERIFY(!monitor.running(Qorm::AdminService, leader));
    QVERIFY(leader); // untouched without a match
}

void TestHostMonitor::leaderServices()
{
    // The four entries differ in what matters: admin runs and leads, scan leads but is stopped,
    // sync carries an explicit false and pmr has no flag. Only the first may be listed.
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetWithLeaderReceived(packet(ip, machine,
        {leading(service("admin", 1)), leading(service("scan", 2, "stopped")), leading(service("sync", 3), false),
            service("pmr", 4)}));
    QCOMPARE(monitor.leaderServices(), QList<Qorm::Service> {Qorm::AdminService});
}

void TestHostMonitor::applyLeaders()
{
    MessageCapture capture;
    HostMonitor monitor(QHostAddress(ip), machine, QStringLiteral("alpha"));
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104), service("scan", 12134)}));

    const ServiceLeaderInfo us(Qorm::AdminService, machine, QStringLiteral("alpha"));
    // The result tells whether a flag changed, so the same record gives true the first time and
    // false when it is applied again.
    QVERIFY(monitor.applyLeaders({us}));
    QVERIFY(capture.debugs().contains(QStringLiteral("host alpha is now the leader for admin")));
    QVERIFY(!monitor.applyLeaders({us}));
    // A record for a service this host does not have changes nothing. Neither does an empty list,
    // which in particular does not take the leadership away.
    QVERIFY(!monitor.applyLeaders({ServiceLeaderInfo(Qorm::SyncService, machine, QStringLiteral("alpha"))}));
    QVERIFY(!monitor.applyLeaders({}));

    capture.clear();
    // Admin is still flagged from the first record, so naming another machine for it is a change,
    // and the log line names both hosts.
    QVERIFY(monitor.applyLeaders({ServiceLeaderInfo(Qorm::AdminService, otherMachine, QStringLiteral("beta"))}));
    QVERIFY(capture.debugs().contains(QStringLiteral("host alpha is not the leader for admin leader is beta")));
    bool leader = true;
    QVERIFY(monitor.running(Qorm::AdminService, leader));
    QVERIFY(!leader);
}

void TestHostMonitor::applyLeadersToOtherHost()
{
    // A host that was never flagged and is named as not leading gets an explicit "no".
    HostMonitor monitor(QHostAddress(ip), machine, QStringLiteral("alpha"));
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104)}));
    // The host did not lead before and does not lead now, so this is no change, unlike in
    // applyLeaders where the flag went from true to false.
    QVERIFY(!monitor.applyLeaders({ServiceLeaderInfo(Qorm::AdminService, otherMachine, QStringLiteral("beta"))}));
    QVERIFY(!monitor.serviceInfo().first().hasLeader);
}

// Clusters are told apart by uuid alone. With the same uuid a new name is ignored and "first"
// stays; with a new uuid both uuid and name are replaced. Neither case sets a flag in the result,
// so a caller that needs to know has to compare cluster() itself.
void TestHostMonitor::clusterChanges()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    const QVariantList services {service("admin", 12104)};
    monitor.packetReceived(packet(ip, machine, services, clusterA, QStringLiteral("first")));
    QCOMPARE(monitor.cluster().uuid(), clusterA);

    const HostMonitor::UpdateResult renamed
        = monitor.packetReceived(packet(ip, machine, services, clusterA, QStringLiteral("renamed")));
    QVERIFY(!renamed.servicesChanged && !renamed.connectionChanged);
    QCOMPARE(monitor.cluster().name(), QStringLiteral("first"));

    const HostMonitor::UpdateResult moved
        = monitor.packetReceived(packet(ip, machine, services, clusterB, QStringLiteral("second")));
    QVERIFY(!moved.servicesChanged && !moved.connectionChanged);
    QCOMPARE(monitor.cluster().uuid(), clusterB);
    QCOMPARE(monitor.cluster().name(), QStringLiteral("second"));
}

// Neither 42 nor a string is a map, so nothing can be read and the list ends up empty; losing
// admin is the change. The packet still counts as a sign of life, so the receive time moves on by
// the three seconds.
void TestHostMonitor::unreadableElementsEmptyTheList()
{
    MessageCapture capture;
    ManualClock clock;
    HostMonitor monitor(QHostAddress(ip), machine, QString(), clock.function());
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104)}));
    clock.advance(3);
    const HostMonitor::UpdateResult result = monitor.packetReceived(packet(ip, machine, {42, QStringLiteral("x")}));
    QVERIFY(result.servicesChanged);
    QVERIFY(monitor.serviceInfo().isEmpty());
    QCOMPARE(monitor.lastPacketReceivedAt(), clock.now());
}

void TestHostMonitor::dataThatIsNoList()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104)}));
    BroadcastPacket announced = packet(ip, machine, {});
    // Replaced by hand with an invalid QVariant to get a packet without a list. It is treated like
    // an empty list, so the old admin entry goes.
    announced.data = QVariant();
    QVERIFY(monitor.packetReceived(announced).servicesChanged);
    QVERIFY(monitor.serviceInfo().isEmpty());
}

void TestHostMonitor::noServiceKindFindsNothing()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine, {service("admin", 12104)}));
    // One ignoreMessage covers one message and fails the test if that message does not come. It is
    // repeated before each query because each has to give the warning itself.
    QTest::ignoreMessage(QtWarningMsg, "no name for Service 0");
    QVERIFY(!monitor.running(Qorm::NoService));
    QTest::ignoreMessage(QtWarningMsg, "no name for Service 0");
    QVERIFY(!monitor.provides(Qorm::NoService));
    QTest::ignoreMessage(QtWarningMsg, "no name for Service 0");
    QCOMPARE(monitor.serviceCount(Qorm::NoService), 0);
}

void TestHostMonitor::disconnection()
{
    MessageCapture capture;
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    // A host that never announced itself is not connected, so there is nothing to end and nothing
    // to log.
    monitor.setDisconnected();
    QVERIFY(capture.debugs().isEmpty());

    monitor.packetReceived(packet(ip, machine, {service("admin", 12104)}, clusterA));
    monitor.setDisconnected();
    // The second call finds the host disconnected already, so the two calls together log a single
    // timeout.
    monitor.setDisconnected();
    QCOMPARE(capture.debugs().filter(QStringLiteral("ServiceMonitor: timeout for 10.0.0.5 at ")).size(), 1);
    QVERIFY(!monitor.isConnected());
    // What was announced stays.
    QCOMPARE(monitor.runningServices(), QList<Qorm::Service> {Qorm::AdminService});
    QCOMPARE(monitor.cluster().uuid(), clusterA);

    // The packet is compared with the list kept during the break. The services are equal, so only
    // the connection counts as changed, and code that watches servicesChanged alone would miss the
    // return.
    const HostMonitor::UpdateResult back = monitor.packetReceived(packet(ip, machine, {service("admin", 12104)}));
    QVERIFY(back.connectionChanged);
    QVERIFY(!back.servicesChanged);
}

// Neither amqp nor mysqld makes a host a Qorm host. Admin does even when stopped, so the answer
// depends on the kind of service and not on its state.
void TestHostMonitor::qormServices()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.packetReceived(packet(ip, machine, {service("amqp", 5672), service("mysqld", 3306)}));
    QVERIFY(!monitor.containsQormService());
    monitor.packetReceived(packet(ip, machine, {service("amqp", 5672), service("admin", 12104, "stopped")}));
    QVERIFY(monitor.containsQormService());
}

// Both values can change during a monitor's life: the provider tests have a host take a new id at
// its old address, and a new address under its old id.
void TestHostMonitor::idAndAddressChanges()
{
    HostMonitor monitor(QHostAddress(ip), machine, QString());
    monitor.setID(otherMachine);
    QCOMPARE(monitor.id(), otherMachine);
    monitor.setHost(QHostAddress(QStringLiteral("10.0.0.6")));
    QCOMPARE(monitor.host(), QHostAddress(QStringLiteral("10.0.0.6")));
}

QTEST_GUILESS_MAIN(TestHostMonitor)
#include "tst_hostmonitor.moc"
