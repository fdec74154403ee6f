#include "util/network/ServerInfo.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

using Util::NetworkInterface;
using Util::ServerInfo;

namespace {

NetworkInterface interface(const char *address, quint16 mask = 0)
{
    NetworkInterface result(address ? QHostAddress(QString::fromLatin1(address)) : QHostAddress());
    result.setMask(mask);
    return result;
}

ServerInfo server(const QList<NetworkInterface> &interfaces)
{
    ServerInfo info;
    info.setServerName(QStringLiteral("fs1"));
    info.setNetbiosName(QStringLiteral("FS1"));
    info.setMasterServerName(QStringLiteral("master"));
    info.setInterfaces(interfaces);
    return info;
}

} // namespace

class TestServerInfo : public QObject
{
    Q_OBJECT

private slots:
    void nullAddressGivesNoInterface()
    {
        const ServerInfo info {QHostAddress()};
        QVERIFY(info.interfaces().isEmpty());
        QVERIFY(info.addresses().isEmpty());
        QVERIFY(info.address().isNull());
        const ServerInfo one {QHostAddress(QStringLiteral("10.0.0.5"))};
        QCOMPARE(one.addresses(), QList<QHostAddress> {QHostAddress(QStringLiteral("10.0.0.5"))});
    }

    void interfaceWithNullAddressIsKept()
    {
        const ServerInfo info {NetworkInterface()};
        QCOMPARE(info.interfaces().size(), 1);
        QCOMPARE(info.addresses(), QList<QHostAddress> {QHostAddress()});
        QVERIFY(info.address().isNull());
        QCOMPARE(info.toJSON().toMap().value("interfaces").toList(), QVariantList());
    }

    void firstNonNullAddress()
    {
        const ServerInfo info = server({interface(nullptr), interface("10.0.0.5"), interface("10.0.0.6")});
        QCOMPARE(info.address(), QHostAddress(QStringLiteral("10.0.0.5")));
        // The order still looks at the first (null) address.
        QVERIFY(info < server({interface("10.0.0.1")}));
    }

    void orderByAddressText_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("less");
        QTest::newRow("text order") << "10.0.0.10"
                                    << "10.0.0.9" << true;
        QTest::newRow("reverse") << "10.0.0.9"
                                 << "10.0.0.10" << false;
        QTest::newRow("none first") << ""
                                    << "10.0.0.1" << true;
        QTest::newRow("same") << "10.0.0.1"
                              << "10.0.0.1" << false;
    }

    void orderByAddressText()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, less);
        const auto make = [](const QString &address) {
            return address.isEmpty() ? ServerInfo() : ServerInfo(QHostAddress(address));
        };
        QCOMPARE(make(left) < make(right), less);
    }

    void equality()
    {
        const ServerInfo a = server({interface("10.0.0.1", 24)});
        QVERIFY(a == server({interface("10.0.0.1", 24)}));
        QVERIFY(a != server({interface("10.0.0.1", 16)}));
        QVERIFY(a != server({interface("10.0.0.1", 24), interface("10.0.0.2", 24)}));
        ServerInfo renamed = a;
        renamed.setNetbiosName(QStringLiteral("OTHER"));
        QVERIFY(a != renamed);
    }

    void json()
    {
        const ServerInfo info = server({interface("10.0.0.1", 24), interface(nullptr, 8), interface("fd00::2", 64)});
        const QVariantMap map = info.toJSON().toMap();
        QCOMPARE(map.value("serverName"), QVariant("fs1"));
        QCOMPARE(map.value("netbiosName"), QVariant("FS1"));
        QCOMPARE(map.value("masterServerName"), QVariant("master"));
        const QVariantList interfaces = map.value("interfaces").toList();
        QCOMPARE(interfaces.size(), 2);
        QCOMPARE(interfaces.at(0).toMap(), (QVariantMap {{"address", "10.0.0.1"}, {"mask", 24}}));
        QCOMPARE(interfaces.at(1).toMap(), (QVariantMap {{"address", "fd00::2"}, {"mask", 64}}));

        ServerInfo back;
        QVERIFY(back.fromJSON(map));
        QCOMPARE(back, server({interface("10.0.0.1", 24), interface("fd00::2", 64)}));
    }

    void jsonDropsMalformedAndCutsMask()
    {
        const QVariantMap map {{"interfaces",
            QVariantList {QVariantMap {{"address", "bogus"}, {"mask", 8}}, QVariantMap {{"mask", 8}},
                QVariantMap {{"address", "10.0.0.7"}, {"mask", 65536}}, QVariantMap {{"address", "10.0.0.8"}}}}};
        ServerInfo info;
        QVERIFY(info.fromJSON(map));
        QCOMPARE(info.interfaces(), (QList<NetworkInterface> {interface("10.0.0.7", 0), interface("10.0.0.8", 0)}));
        QCOMPARE(info.serverName(), QString());
    }

    void readingTwiceDoesNotDoubleInterfaces()
    {
        const QVariantMap map = server({interface("10.0.0.1", 24)}).toJSON().toMap();
        ServerInfo info = server({interface("10.9.9.9", 8)});
        QVERIFY(info.fromJSON(map));
        QVERIFY(info.fromJSON(map));
        QCOMPARE(info.interfaces(), QList<NetworkInterface> {interface("10.0.0.1", 24)});
    }

    void streamRoundTrip()
    {
        const ServerInfo info = server({interface("10.0.0.1", 24), interface(nullptr, 3), interface("fd00::2", 64)});
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << info;
        }
        ServerInfo back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back, info);
    }

    void truncatedStreamEmptiesInterfaces()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << server({interface("10.0.0.1", 24), interface("10.0.0.2", 24)});
        }
        bytes.chop(3);
        ServerInfo back;
        QDataStream in(bytes);
        in >> back;
        QVERIFY(in.status() != QDataStream::Ok);
        QCOMPARE(back.serverName(), QStringLiteral("fs1"));
        QVERIFY(back.interfaces().isEmpty());
    }

    void hugeCountStopsAtTheEnd()
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QString() << QString() << QString() << qint32(0x7fffffff) << interface("10.0.0.1");
        }
        ServerInfo back;
        QDataStream in(bytes);
        in >> back;
        QVERIFY(back.interfaces().isEmpty());
    }

    void metaTypes()
    {
        QVERIFY(QMetaType::type("Util::ServerInfo") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("Util::NetworkInterface") != QMetaType::UnknownType);
        const ServerInfo info = server({interface("10.0.0.1", 24)});
        const QVariant value = QVariant::fromValue(info);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << value;
        }
        QVariant back;
        QDataStream in(bytes);
        in >> back;
        QCOMPARE(back.value<ServerInfo>(), info);
    }

    void debugForms()
    {
        QString text;
        QDebug(&text) << server({interface("10.0.0.1", 65535)});
        QCOMPARE(text.simplified(),
            QStringLiteral(
                R"(ServerInfo: name: "fs1" netbios: "FS1" [Master: "master" ] interfaces: "10.0.0.1" 65535)"));
        text.clear();
        QDebug(&text) << interface("10.0.0.2", 40000);
        QCOMPARE(text.simplified(), QStringLiteral(R"(Interface: mask: 40000 address: "10.0.0.2")"));
    }
};

QTEST_GUILESS_MAIN(TestServerInfo)
#include "tst_serverinfo.moc"
