#include "services/consul/NodeHealthData.h"
#include "services/consul/ServiceHealthData.h"

#include <QtTest>

using namespace Consul;

namespace {

QVariantMap check(const char *id, const char *status)
{
    QVariantMap map {{"Node", "node1"}, {"Status", status}, {"ServiceID", "admin-1"}};
    if (id)
        map.insert(QStringLiteral("CheckID"), id);
    return map;
}

QVariantMap healthEntry()
{
    return {{"Node", QVariantMap {{"ID", "node-id"}, {"Node", "node1"}, {"Address", "10.0.0.1"}}},
        {"Service", QVariantMap {{"ID", "admin-1"}, {"Service", "admin"}, {"Port", 12104}, {"Address", "10.0.0.1"}}},
        {"Checks",
            QVariantList {
                check("serfHealth", "passing"), check(nullptr, "passing"), check("service:admin-1", "critical")}}};
}

} // namespace

class TestHealthRecords : public QObject
{
    Q_OBJECT

private slots:
    void entryKeepsValidChecksInOrder()
    {
        ServiceHealthData health;
        QVERIFY(health.fromJSON(healthEntry()));
        QVERIFY(health.isValid());
        QCOMPARE(health.node().node(), QStringLiteral("node1"));
        QCOMPARE(health.service().port(), 12104);
        const QList<CheckData> checks = health.checks();
        QCOMPARE(checks.size(), 2);
        QCOMPARE(checks.at(0).checkID(), QStringLiteral("serfHealth"));
        QVERIFY(checks.at(0).statusOK());
        QCOMPARE(checks.at(1).checkID(), QStringLiteral("service:admin-1"));
        QVERIFY(!checks.at(1).statusOK());
    }

    void entryWithoutServiceIsInvalid()
    {
        QVariantMap json = healthEntry();
        json.remove(QStringLiteral("Service"));
        ServiceHealthData health;
        QVERIFY(health.fromJSON(json));
        QVERIFY(health.node().isValid());
        QVERIFY(!health.isValid());
    }

    void fromJSONClearsFirst()
    {
        ServiceHealthData health;
        QVERIFY(health.fromJSON(healthEntry()));
        QVERIFY(health.fromJSON(QVariantMap {{"Checks", "not a list"}}));
        QVERIFY(!health.node().isValid());
        QVERIFY(!health.service().isValid());
        QVERIFY(health.checks().isEmpty());
    }

    void setNodeKeepsNodeAtSameAddress()
    {
        ServiceHealthData health;
        QVERIFY(health.fromJSON(healthEntry()));
        NodeData other = health.node();
        other.setNode(QStringLiteral("renamed"));
        health.setNode(other);
        QCOMPARE(health.node().node(), QStringLiteral("node1"));
        other.setAddress(QHostAddress(QStringLiteral("10.0.0.9")));
        health.setNode(other);
        QCOMPARE(health.node().node(), QStringLiteral("renamed"));
    }

    void setServiceKeepsServiceWithSameId()
    {
        ServiceHealthData health;
        QVERIFY(health.fromJSON(healthEntry()));
        ServiceData2 other = health.service();
        other.setPort(1);
        health.setService(other);
        QCOMPARE(health.service().port(), 12104);
        other.setID(QStringLiteral("admin-2"));
        health.setService(other);
        QCOMPARE(health.service().port(), 1);
    }

    void nodeHealthStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("passing") << "passing" << true;
        QTest::newRow("upper") << "PASSING" << false;
        QTest::newRow("critical") << "critical" << false;
    }

    void nodeHealthStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, ok);
        NodeHealthData health;
        health.setStatus(status);
        QCOMPARE(health.statusOK(), ok);
    }

    void defaultNodeHealthWritesTenKeys()
    {
        const QVariantMap json = NodeHealthData().toJSON().toMap();
        QCOMPARE(json.size(), 10);
        for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
            if (it.key() == QLatin1String("ServiceTags"))
                QCOMPARE(it.value(), QVariant(QVariantMap()));
            else
                QCOMPARE(it.value(), QVariant(QString()));
        }
    }

    void nodeHealthRoundTrip()
    {
        const QVariantMap json {{"Node", "n"}, {"CheckID", "serfHealth"}, {"Name", "Serf"}, {"ServiceName", ""},
            {"Notes", ""}, {"Status", "passing"}, {"ServiceID", ""}, {"ServiceTags", QVariantMap {{"a", 1}}},
            {"Output", "Agent alive"}, {"ID", "x"}};
        NodeHealthData health;
        QVERIFY(health.fromJSON(json));
        QVERIFY(health.isValid());
        QCOMPARE(health.toJSON().toMap(), json);

        // A tag array, as replies carry it, reads as an empty map.
        QVERIFY(health.fromJSON(QVariantMap {{"ServiceTags", QVariantList {"t"}}}));
        QVERIFY(health.serviceTags().isEmpty());
        QVERIFY(!health.isValid());
    }

    void nodeHealthDebugForm()
    {
        NodeHealthData health;
        health.setName(QStringLiteral("hidden"));
        health.setStatus(QStringLiteral("passing"));
        QString text;
        QDebug(&text) << health;
        QVERIFY2(text.startsWith(QStringLiteral("NodeHealthData[ node: \"\" checkID: \"\"")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("status: \"passing\"")));
        QVERIFY(!text.contains(QStringLiteral("hidden")));
    }
};

QTEST_GUILESS_MAIN(TestHealthRecords)
#include "tst_healthrecords.moc"
