/*
 * Runs IPMonitor on a made-up list of interfaces and checks which address entries it keeps and
 * which it signals as added or removed. FakeMachine hands the list out through a callback; a test
 * changes the list and has the monitor compare again, through check() or through the monitor's own
 * timer. The monitor reads the callback once when constructed, so the signals tested here stem
 * from later differences. The last test reads the real interfaces instead.
 */
#include "services/netmon/IPMonitor.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A null broadcast leaves that address unset in the entry, which is one of the cases the monitor
// has to filter out.
QNetworkAddressEntry entry(const char *ip, const char *broadcast, const char *netmask = "255.255.255.0")
{
    QNetworkAddressEntry result;
    result.setIp(QHostAddress(QString::fromLatin1(ip)));
    result.setNetmask(QHostAddress(QString::fromLatin1(netmask)));
    if (broadcast)
        result.setBroadcast(QHostAddress(QString::fromLatin1(broadcast)));
    return result;
}

// A machine whose interfaces the test changes between checks.
struct FakeMachine
{
    QList<IPMonitor::Interface> interfaces;
    int reads = 0;

    // The callback holds a pointer to this object, so the machine must outlive the monitor and
    // stay in place. The tests declare it first, which destroys it last.
    IPMonitor::Source source()
    {
        return [this] {
            ++reads;
            return interfaces;
        };
    }
};

// Runs a comparison at once instead of waiting for the timer. The slot is found by its name on a
// child object of the monitor, so renaming it makes invokeMethod() fail here at run time, not at
// compile time.
void check(IPMonitor &monitor)
{
    QObject *d = monitor.findChild<QObject *>();
    QVERIFY(d);
    QVERIFY(QMetaObject::invokeMethod(d, "checkIps"));
}

} // namespace

class TestIPMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initialEntriesFollowTheRules()
    {
        FakeMachine machine;
        // Two entries survive. lo goes, eth0 keeps just the address that has a broadcast, and
        // docker0 goes by its name. docker0a stays, so the name is compared as a whole and not as
        // a prefix.
        machine.interfaces = {
            {QStringLiteral("lo"), {entry("127.0.0.1", "127.255.255.255", "255.0.0.0")}},
            {QStringLiteral("eth0"),
                {entry("192.168.1.20", "192.168.1.255"), entry("fe80::1", nullptr, "ffff:ffff:ffff:ffff::"),
                    entry("10.0.0.1", nullptr)}},
            {QStringLiteral("docker0"), {entry("172.17.0.1", "172.17.255.255")}},
            {QStringLiteral("docker0a"), {entry("172.18.0.1", "172.18.255.255")}},
        };
        IPMonitor monitor(machine.source(), nullptr);
        QSignalSpy added(&monitor, &IPMonitor::networkEntryAdded);
        QCOMPARE(monitor.currentIps(),
            (QList<QNetworkAddressEntry> {
                entry("192.168.1.20", "192.168.1.255"), entry("172.18.0.1", "172.18.255.255")}));
        check(monitor);
        QCOMPARE(added.count(), 0);
    }

    void changesAreSignalledRemovalsFirst()
    {
        FakeMachine machine;
        machine.interfaces
            = {{QStringLiteral("eth0"), {entry("10.0.0.1", "10.0.0.255"), entry("10.0.1.1", "10.0.1.255")}}};
        IPMonitor monitor(machine.source(), nullptr);

        QStringList events;
        QList<QNetworkAddressEntry> seenDuringSignal;
        connect(&monitor, &IPMonitor::networkEntryRemoved, this, [&](const QNetworkAddressEntry &e) {
            events << QStringLiteral("-") + e.ip().toString();
            seenDuringSignal = monitor.currentIps();
        });
        connect(&monitor, &IPMonitor::networkEntryAdded, this,
            [&](const QNetworkAddressEntry &e) { events << QStringLiteral("+") + e.ip().toString(); });

        // One entry gone, one new, one changed in its broadcast address.
        machine.interfaces
            = {{QStringLiteral("eth0"), {entry("10.0.1.1", "10.0.1.127"), entry("10.0.2.1", "10.0.2.255")}}};
        check(monitor);
        QCOMPARE(events,
            (QStringList {QStringLiteral("-10.0.0.1"), QStringLiteral("-10.0.1.1"), QStringLiteral("+10.0.1.1"),
                QStringLiteral("+10.0.2.1")}));
        // The list read inside a removal handler is already the final one, so the monitor has to
        // replace its list before it emits the first signal.
        QCOMPARE(seenDuringSignal, monitor.currentIps());
        QCOMPARE(monitor.currentIps().size(), 2);
    }

    void removedAndAddedBackBetweenChecksIsSilent()
    {
        FakeMachine machine;
        machine.interfaces = {{QStringLiteral("eth0"), {entry("10.0.0.1", "10.0.0.255")}}};
        IPMonitor monitor(machine.source(), nullptr);
        QSignalSpy added(&monitor, &IPMonitor::networkEntryAdded);
        QSignalSpy removed(&monitor, &IPMonitor::networkEntryRemoved);
        // The empty list goes unnoticed, because what counts is the state at the next check.
        machine.interfaces.clear();
        machine.interfaces = {{QStringLiteral("eth0"), {entry("10.0.0.1", "10.0.0.255")}}};
        check(monitor);
        QCOMPARE(added.count(), 0);
        QCOMPARE(removed.count(), 0);
    }

    void timerDrivesTheChecks()
    {
        FakeMachine machine;
        IPMonitor monitor(machine.source(), nullptr);
        QCOMPARE(machine.reads, 1);
        QSignalSpy added(&monitor, &IPMonitor::networkEntryAdded);
        machine.interfaces = {{QStringLiteral("eth1"), {entry("10.0.0.9", "10.0.0.255")}}};
        // No check() here: the timer has to find the new entry, and QTRY_COMPARE runs the event
        // loop that the timer needs.
        monitor.setInterval(5);
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).value<QNetworkAddressEntry>().ip(), QHostAddress(QStringLiteral("10.0.0.9")));
    }

    void queuedDelivery()
    {
        // A queued connection copies its arguments into an event, for which Qt must know the type
        // by its name.
        QVERIFY(QMetaType::type("QNetworkAddressEntry") != QMetaType::UnknownType);
        FakeMachine machine;
        IPMonitor monitor(machine.source(), nullptr);
        QList<QNetworkAddressEntry> received;
        connect(
            &monitor, &IPMonitor::networkEntryAdded, this, [&](const QNetworkAddressEntry &e) { received << e; },
            Qt::QueuedConnection);
        machine.interfaces = {{QStringLiteral("eth1"), {entry("10.0.0.9", "10.0.0.255")}}};
        check(monitor);
        QTRY_COMPARE(received.size(), 1);
    }

    void systemMonitorMatchesTheRules()
    {
        IPMonitor monitor;
        // What is listed depends on the machine; an empty list passes as well.
        for (const QNetworkAddressEntry &e : monitor.currentIps()) {
            QVERIFY(!e.broadcast().isNull());
            QVERIFY(e.ip() != QHostAddress(QHostAddress::LocalHost));
        }
    }
};

QTEST_GUILESS_MAIN(TestIPMonitor)
#include "tst_ipmonitor.moc"
