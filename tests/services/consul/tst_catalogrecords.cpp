#include "services/consul/KeyData.h"
#include "services/consul/NodeData.h"
#include "services/consul/ServiceData.h"
#include "services/consul/ServiceData2.h"

#include <QtTest>

using namespace Consul;

class TestCatalogRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultServiceWritesOnlyTagOverride()
    {
        QCOMPARE(ServiceData().toJSON().toMap(), (QVariantMap {{"ServiceEnableTagOverride", false}}));
        QCOMPARE(ServiceData().servicePort(), -1);
        QVERIFY(!ServiceData().isValid());
    }

    void portZero()
    {
        ServiceData service;
        service.setServicePort(0);
        QCOMPARE(service.toJSON().toMap().value("ServicePort"), QVariant(0));
        ServiceData2 service2;
        service2.setPort(0);
        QVERIFY(!service2.toJSON().toMap().contains("Port"));
        service2.setPort(1);
        QCOMPARE(service2.toJSON().toMap().value("Port"), QVariant(1));
    }

    void serviceRoundTrip()
    {
        const QVariantMap json {{"Node", "node1"}, {"Datacenter", "dc1"}, {"CreateIndex", 7},
            {"ServiceMeta", QVariantMap {{"hostname", "h1"}}}, {"ServiceName", "admin"},
            {"TaggedAddresses", QVariantMap {{"lan", "10.0.0.1"}}}, {"ServiceConnect", QVariantMap {{"Native", false}}},
            {"ServiceProxy", QVariantMap {{"Mode", ""}}}, {"ModifyIndex", 0},
            {"ServiceTaggedAddresses", QVariantMap {{"lan_ipv4", QVariantMap {{"Port", 1}}}}}, {"ServicePort", 12104},
            {"ServiceID", "admin-1"}, {"ServiceAddress", "10.0.0.2"}, {"Address", "10.0.0.1"},
            {"ServiceKind", "typical"}, {"ServiceTags", QVariantList {"t1"}}, {"NodeMeta", QVariantMap {{"a", "b"}}},
            {"ServiceEnableTagOverride", true}};
        ServiceData service;
        QVERIFY(service.fromJSON(json));
        QVERIFY(service.isValid());
        QCOMPARE(service.serviceAddress(), QHostAddress(QStringLiteral("10.0.0.2")));
        QCOMPARE(service.servicePort(), 12104);
        QCOMPARE(service.toJSON().toMap(), json);
    }

    void serviceFromJSONClearsFirst()
    {
        ServiceData service;
        service.setServiceID(QStringLiteral("id"));
        service.setServicePort(80);
        service.setServiceEnableTagOverride(true);
        QVERIFY(service.fromJSON(QVariantMap {{"Node", "n"}}));
        QCOMPARE(service.node(), QStringLiteral("n"));
        QCOMPARE(service.serviceID(), QString());
        QCOMPARE(service.servicePort(), -1);
        QCOMPARE(service.serviceEnableTagOverride(), false);
    }

    void badNumberAndAddress()
    {
        ServiceData service;
        QVERIFY(service.fromJSON(QVariantMap {{"ServicePort", "eighty"}, {"ServiceAddress", "not an address"}}));
        QCOMPARE(service.servicePort(), 0);
        QVERIFY(service.serviceAddress().isNull());
    }

    void defaultNodeWritesSixKeys()
    {
        const QVariantMap expected {{"Node", QString()}, {"Datacenter", QString()}, {"TaggedAddresses", QVariantMap()},
            {"Meta", QVariantMap()}, {"Address", QString()}, {"ID", QString()}};
        QCOMPARE(NodeData().toJSON().toMap(), expected);
    }

    void nodeRoundTripAndClear()
    {
        const QVariantMap json {{"Node", "node1"}, {"Datacenter", "dc1"},
            {"TaggedAddresses", QVariantMap {{"lan", "10.0.0.1"}}}, {"Meta", QVariantMap {{"k", "v"}}},
            {"Address", "10.0.0.1"}, {"ID", "4c1a-..."}};
        NodeData node;
        QVERIFY(node.fromJSON(json));
        QVERIFY(node.isValid());
        QCOMPARE(node.toJSON().toMap(), json);
        QVERIFY(node.fromJSON(QVariantMap {{"Node", "other"}}));
        QCOMPARE(node.node(), QStringLiteral("other"));
        QVERIFY(node.address().isNull());
        QVERIFY(node.meta().isEmpty());
        QVERIFY(!node.isValid());
    }

    void nodeDebugForm()
    {
        NodeData node;
        node.setNode(QStringLiteral("n1"));
        node.setID(QStringLiteral("id1"));
        node.setAddress(QHostAddress(QStringLiteral("10.0.0.1")));
        QString text;
        QDebug(&text) << node;
        QVERIFY2(text.startsWith(QStringLiteral("NodeData[ node: \"n1\" address: \"10.0.0.1\" id: \"id1\"")),
            qPrintable(text));
        QVERIFY2(text.trimmed().endsWith(QStringLiteral("]")), qPrintable(text));
    }

    void service2RoundTrip()
    {
        const QVariantMap json {{"ID", "web-1"}, {"Service", "web"}, {"Tags", QVariantList {"x"}},
            {"Address", "10.0.0.3"}, {"TaggedAddresses", QVariantMap {{"lan", "10.0.0.3"}}},
            {"Meta", QVariantMap {{"machine_id", "m"}}}, {"Port", 8080}, {"Weights", QVariantMap {{"Passing", 1}}}};
        ServiceData2 service;
        QVERIFY(service.fromJSON(json));
        QCOMPARE(service.name(), QStringLiteral("web"));
        QCOMPARE(service.toJSON().toMap(), json);
        QVERIFY(service.fromJSON(QVariantMap()));
        QCOMPARE(service.port(), -1);
        QCOMPARE(service.toJSON().toMap(), QVariantMap());
    }

    void keyValue_data()
    {
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("absent") << QVariant() << QVariant();
        QTest::newRow("json null") << QVariant::fromValue(nullptr) << QVariant();
        QTest::newRow("object") << QVariant(QString::fromLatin1(QByteArray(R"({"leader":"10.0.0.1"})").toBase64()))
                                << QVariant(QVariantMap {{"leader", "10.0.0.1"}});
        QTest::newRow("number") << QVariant(QString::fromLatin1(QByteArray("42").toBase64())) << QVariant(42);
    }

    void keyValue()
    {
        QFETCH(QVariant, raw);
        QFETCH(QVariant, expected);
        QVariantMap json {{"Key", "service/admin/leader"}};
        if (raw.isValid() || raw.userType() == QMetaType::Nullptr)
            json.insert(QStringLiteral("Value"), raw);
        KeyData key;
        key.setValue(QStringLiteral("old"));
        QVERIFY(key.fromJSON(json));
        QVERIFY(key.isValid());
        if (!expected.isValid())
            QVERIFY(!key.value().isValid());
        else
            QCOMPARE(key.value(), expected);
    }

    void keySessionIsClearedWhenAbsent()
    {
        KeyData key;
        key.setSession(QUuid::createUuid());
        QVERIFY(key.fromJSON(QVariantMap {{"Key", "k"}}));
        QVERIFY(key.session().isNull());
        QVERIFY(key.fromJSON(QVariantMap {{"Key", "k"}, {"Session", "adf4238a-882b-9ddc-4a9d-5b6758e4159e"}}));
        QCOMPARE(key.session(), QUuid(QStringLiteral("{adf4238a-882b-9ddc-4a9d-5b6758e4159e}")));
        QVERIFY(key.fromJSON(QVariantMap {{"Key", "k"}, {"Session", "garbage"}}));
        QVERIFY(key.session().isNull());
    }

    void keyWritesBase64Json()
    {
        KeyData key;
        QCOMPARE(key.toJSON().toMap(), QVariantMap());
        key.setKey(QStringLiteral("a/b"));
        key.setSession(QUuid(QStringLiteral("{adf4238a-882b-9ddc-4a9d-5b6758e4159e}")));
        key.setValue(QVariantMap {{"x", 1}});
        const QVariantMap json = key.toJSON().toMap();
        QCOMPARE(json.value("Key"), QVariant("a/b"));
        QCOMPARE(json.value("Session"), QVariant("adf4238a-882b-9ddc-4a9d-5b6758e4159e"));
        QCOMPARE(json.value("Value"), QVariant(QString::fromLatin1(QByteArray(R"({"x":1})").toBase64())));

        KeyData back;
        QVERIFY(back.fromJSON(json));
        QCOMPARE(back.key(), key.key());
        QCOMPARE(back.session(), key.session());
        QCOMPARE(back.value().toMap(), key.value().toMap());
    }
};

QTEST_GUILESS_MAIN(TestCatalogRecords)
#include "tst_catalogrecords.moc"
