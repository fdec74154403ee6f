#include "util/network/Network.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using Network::InterfaceSnapshot;

namespace {

InterfaceSnapshot iface(const QString &name, bool up, const QVector<InterfaceSnapshot::Entry> &entries)
{
    InterfaceSnapshot result;
    result.name = name;
    result.humanReadableName = name;
    result.up = up;
    result.entries = entries;
    return result;
}

InterfaceSnapshot::Entry entry(const char *ip, const char *broadcast)
{
    return {QHostAddress(QString::fromLatin1(ip)), QHostAddress(),
        broadcast ? QHostAddress(QString::fromLatin1(broadcast)) : QHostAddress()};
}

QVector<InterfaceSnapshot> machine()
{
    InterfaceSnapshot lo = iface(QStringLiteral("lo"), true, {entry("127.0.0.1", nullptr), entry("::1", nullptr)});
    lo.loopback = true;
    return {lo,
        iface(QStringLiteral("eth0"), true,
            {entry("192.168.1.20", "192.168.1.255"), entry("fe80::1", nullptr), entry("fd00::2", nullptr)}),
        iface(QStringLiteral("docker0"), true, {entry("172.17.0.1", "172.17.255.255")}),
        iface(QStringLiteral("docker1"), false, {entry("172.18.0.1", "172.18.255.255")}),
        iface(QStringLiteral("Docker0"), true, {entry("172.19.0.1", "172.19.255.255")}),
        // A loopback address that claims a broadcast address is still left out.
        iface(QStringLiteral("odd"), true, {entry("127.0.0.1", "127.255.255.255")})};
}

QHostAddress ip(const char *text)
{
    return QHostAddress(QString::fromLatin1(text));
}

} // namespace

class TestAddresses : public QObject
{
    Q_OBJECT

private slots:
    void localIPsSkipDocker0AndLoopback()
    {
        QCOMPARE(Network::localIPs(machine()),
            (QList<QHostAddress> {ip("192.168.1.20"), ip("172.18.0.1"), ip("172.19.0.1")}));
        QVERIFY(Network::localIPs({}).isEmpty());
    }

    void isLocalIP_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("ipv4") << "192.168.1.20" << true;
        QTest::newRow("mapped ipv4") << "::ffff:192.168.1.20" << true;
        QTest::newRow("docker0 still counts") << "172.17.0.1" << true;
        QTest::newRow("down interface counts") << "172.18.0.1" << true;
        QTest::newRow("loopback") << "127.0.0.1" << false;
        QTest::newRow("local ipv6") << "fd00::2" << false;
        QTest::newRow("other") << "192.168.1.21" << false;
        QTest::newRow("null") << "" << false;
    }

    void isLocalIP()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(Network::isLocalIP(QHostAddress(address), machine()), local);
    }

    void isEqual_data()
    {
        // "any" stands for the any-address, an empty text for the null address.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("v4 v4") << "10.0.0.1"
                               << "10.0.0.1" << true;
        QTest::newRow("v4 v4 differ") << "10.0.0.1"
                                      << "10.0.0.2" << false;
        QTest::newRow("v6 v6") << "fd00::2"
                               << "fd00:0::2" << true;
        QTest::newRow("v6 v6 differ") << "fd00::2"
                                      << "fd00::3" << false;
        QTest::newRow("v4 mapped") << "10.0.0.1"
                                   << "::ffff:10.0.0.1" << true;
        QTest::newRow("v4 mapped differ") << "10.0.0.1"
                                          << "::ffff:10.0.0.2" << false;
        QTest::newRow("zero v4 plain v6") << "0.0.0.0"
                                          << "fd00::2" << true;
        QTest::newRow("any v4 zero") << "any"
                                     << "0.0.0.0" << true;
        QTest::newRow("any v4") << "any"
                                << "10.0.0.1" << false;
        QTest::newRow("any v6 leading zeros") << "any"
                                              << "::1" << true;
        QTest::newRow("any v6") << "any"
                                << "fd00::2" << false;
        QTest::newRow("any any") << "any"
                                 << "any" << true;
        QTest::newRow("null null") << ""
                                   << "" << true;
        QTest::newRow("null v4") << ""
                                 << "0.0.0.0" << false;
        QTest::newRow("null any") << ""
                                  << "any" << false;
    }

    void isEqual()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        const auto make = [](const QString &text) {
            return text == QLatin1String("any") ? QHostAddress(QHostAddress::Any) : QHostAddress(text);
        };
        QCOMPARE(Network::isEqual(make(a), make(b)), equal);
        QCOMPARE(Network::isEqual(make(b), make(a)), equal);
    }

    void liveAddressesFollowTheRules()
    {
        const QVector<InterfaceSnapshot> live = Network::interfaceSnapshots();
        const QList<QHostAddress> ips = Network::localIPs();
        QCOMPARE(ips, Network::localIPs(live));
        QCOMPARE(Network::firstLocalIP(), ips.isEmpty() ? QHostAddress() : ips.first());
        for (const QHostAddress &address : ips)
            QVERIFY(Network::isLocalIP(address));
        QVERIFY(!Network::isLocalIP(QHostAddress(QHostAddress::LocalHost)));
    }

    void lookupLiteralLeavesErrorAlone()
    {
        QString error = QStringLiteral("before");
        QCOMPARE(Network::lookupHost(QStringLiteral("192.168.1.20"), error), ip("192.168.1.20"));
        QCOMPARE(Network::lookupHost(QStringLiteral("fd00::2"), error), ip("fd00::2"));
        QCOMPARE(error, QStringLiteral("before"));
    }

    void lookupLocalhost()
    {
        QString error;
        const QHostAddress address = Network::lookupHost(QStringLiteral("localhost"), error);
        QVERIFY(address.isLoopback());
        QCOMPARE(error, QString());
    }

    void lookupFailureSetsError()
    {
        // An invalid host name fails in the resolver without asking any name server.
        QString error;
        const QHostAddress address = Network::lookupHost(QStringLiteral("bad..name"), error);
        QVERIFY(address.isNull());
        QVERIFY2(error.startsWith(QStringLiteral("dns lookup failed for host bad..name. ")), qPrintable(error));
    }

    void netstatRunsTheToolFromThePath()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile tool(dir.filePath(QStringLiteral("netstat")));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\necho \"args: $*\"\necho noise >&2\n");
        tool.close();
        QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + oldPath);
        const QByteArray output = Network::netstat({QStringLiteral("-rn"), QStringLiteral("two words")});
        qputenv("PATH", oldPath);
        QCOMPARE(output, QByteArray("args: -rn two words\n"));
    }

    void netstatMissingToolGivesNothing()
    {
        QTemporaryDir dir;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit());
        const QByteArray output = Network::netstat({});
        qputenv("PATH", oldPath);
        QCOMPARE(output, QByteArray());
    }

    void volumes()
    {
        const QFileInfo info(QStringLiteral("/tmp/../tmp/x"));
        QVERIFY(!Network::isRemoteDrive(info));
        QCOMPARE(Network::getDisplayName(info), info.absoluteFilePath());
    }
};

QTEST_GUILESS_MAIN(TestAddresses)
#include "tst_addresses.moc"
