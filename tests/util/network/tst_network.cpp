#include "util/network/Network.h"

#include <QtTest>

using Network::InterfaceSnapshot;

static InterfaceSnapshot makeInterface(
    const QString &name, bool up, bool loopback, const QVector<InterfaceSnapshot::Entry> &entries)
{
    InterfaceSnapshot iface;
    iface.name = name;
    iface.humanReadableName = name;
    iface.hardwareAddress = QStringLiteral("02:00:00:00:00:01");
    iface.up = up;
    iface.loopback = loopback;
    iface.entries = entries;
    return iface;
}

static InterfaceSnapshot::Entry entry(const char *ip, const char *mask, const char *broadcast)
{
    return {QHostAddress(QString::fromLatin1(ip)), QHostAddress(QString::fromLatin1(mask)),
        broadcast ? QHostAddress(QString::fromLatin1(broadcast)) : QHostAddress()};
}

class TestNetwork : public QObject
{
    Q_OBJECT

private slots:
    void infoListsUpNonLoopbackEntries()
    {
        const QVector<InterfaceSnapshot> interfaces = {
            makeInterface(QStringLiteral("lo"), true, true, {entry("127.0.0.1", "255.0.0.0", nullptr)}),
            makeInterface(QStringLiteral("eth0"), true, false,
                {entry("10.1.2.3", "255.255.255.0", "10.1.2.255"), entry("fe80::1", "ffff:ffff:ffff:ffff::", nullptr)}),
            makeInterface(QStringLiteral("eth1"), false, false, {entry("10.9.9.9", "255.255.255.0", "10.9.9.255")}),
        };
        QCOMPARE(Network::networkInfo(interfaces),
            QStringLiteral("eth0 : 02:00:00:00:00:01 : 10.1.2.3 / 255.255.255.0 : broadcast - 10.1.2.255\n"
                           "eth0 : 02:00:00:00:00:01 : fe80::1 / ffff:ffff:ffff:ffff::\n"));
    }

    void infoIsEmptyWithoutInterfaces() { QCOMPARE(Network::networkInfo({}), QString()); }

    void warnings_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("broadcast");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wide network") << "192.168.1.20"
                                      << "192.168.255.255"
                                      << "\nUnexpected broadcast IP for 192.168.1.20\n"
                                         " Expected: '192.168.1.255'\n"
                                         " Actual:   '192.168.255.255'\n";
        QTest::newRow("normal /24") << "10.1.2.3"
                                    << "10.1.2.255" << QString();
        QTest::newRow("text prefix passes") << "10.1.2.3"
                                            << "10.1.25.255" << QString();
        QTest::newRow("not ending in 255") << "10.1.2.3"
                                           << "10.1.2.127"
                                           << "\nUnexpected broadcast IP for 10.1.2.3\n"
                                              " Expected: '10.1.2.255'\n"
                                              " Actual:   '10.1.2.127'\n";
    }

    void warnings()
    {
        QFETCH(QString, ip);
        QFETCH(QString, broadcast);
        QFETCH(QString, expected);
        InterfaceSnapshot iface = makeInterface(QStringLiteral("eth0"), true, false, {});
        iface.entries.append(
            {QHostAddress(ip), QHostAddress(QStringLiteral("255.255.255.0")), QHostAddress(broadcast)});
        QCOMPARE(Network::networkWarnings({iface}), expected);
    }

    void warningsSkipDownAndLoopbackInterfaces()
    {
        const QVector<InterfaceSnapshot> interfaces = {
            makeInterface(QStringLiteral("lo"), true, true, {entry("127.0.0.1", "255.0.0.0", "127.255.0.1")}),
            makeInterface(QStringLiteral("eth1"), false, false, {entry("10.1.2.3", "255.255.0.0", "10.1.255.1")}),
        };
        QCOMPARE(Network::networkWarnings(interfaces), QString());
    }

    void systemSnapshotIsConsistent()
    {
        // The live report uses the same rules as the snapshot form.
        QCOMPARE(Network::networkInfo(), Network::networkInfo(Network::interfaceSnapshots()));
    }
};

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
