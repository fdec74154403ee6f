#include "services/consul/CheckData.h"
#include "services/consul/CheckDefinitionData.h"

#include <QtTest>

using Consul::CheckData;
using Consul::CheckDefinitionData;

class TestCheckRecords : public QObject
{
    Q_OBJECT

private slots:
    void checkWithoutIdIsReadButInvalid()
    {
        CheckData check;
        check.setCheckID(QStringLiteral("old"));
        QVERIFY(check.fromJSON(QVariantMap {{"Node", "n1"}, {"Status", "passing"}}));
        QVERIFY(!check.isValid());
        QCOMPARE(check.node(), QStringLiteral("n1"));
        QCOMPARE(check.checkID(), QString());
    }

    void checkReadsEveryKey()
    {
        const QVariantMap json {{"Node", "node1"}, {"CheckID", "service:web"}, {"Name", "Web check"},
            {"ServiceName", "web"}, {"Notes", "n"}, {"Status", "critical"}, {"ServiceID", "web-1"},
            {"ServiceTags", QVariantList {"a", "b"}}, {"Output", "HTTP GET: 500"}, {"Ignored", 1}};
        CheckData check;
        QVERIFY(check.fromJSON(json));
        QVERIFY(check.isValid());
        QCOMPARE(check.serviceID(), QStringLiteral("web-1"));
        QCOMPARE(check.serviceTags(), (QVariantList {"a", "b"}));
        QCOMPARE(check.output(), QStringLiteral("HTTP GET: 500"));
        QVariantMap expected = json;
        expected.remove(QStringLiteral("Ignored"));
        QCOMPARE(check.toJSON().toMap(), expected);
    }

    void nonMapReadsAsEmpty()
    {
        CheckData check;
        check.setStatus(QStringLiteral("passing"));
        QVERIFY(check.fromJSON(QVariant(QStringLiteral("text"))));
        QCOMPARE(check.status(), QString());
    }

    void statusOK_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("passing") << "passing" << true;
        QTest::newRow("capital") << "Passing" << false;
        QTest::newRow("warning") << "warning" << false;
        QTest::newRow("critical") << "critical" << false;
        QTest::newRow("empty") << "" << false;
    }

    void statusOK()
    {
        QFETCH(QString, status);
        QFETCH(bool, ok);
        CheckData check;
        check.setStatus(status);
        QCOMPARE(check.statusOK(), ok);
    }

    void emptyCheckWritesNineKeys()
    {
        const QVariantMap json = CheckData().toJSON().toMap();
        QCOMPARE(json.size(), 9);
        QCOMPARE(json.value("CheckID"), QVariant(QString()));
        QCOMPARE(json.value("ServiceTags"), QVariant(QVariantList()));
    }

    void clearResets()
    {
        CheckData check;
        check.setCheckID(QStringLiteral("x"));
        check.setServiceTags({1});
        check.clear();
        QCOMPARE(check.toJSON(), CheckData().toJSON());
    }

    void emptyDefinitionWritesTheTwoFlags()
    {
        const QVariantMap json = CheckDefinitionData().toJSON().toMap();
        QCOMPARE(json, (QVariantMap {{"GRPCUseTLS", false}, {"TLSSkipVerify", false}}));
        QCOMPARE(CheckDefinitionData().outputMaxSize(), -1);
    }

    void outputMaxSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("written");
        QTest::newRow("unset") << -1 << false;
        QTest::newRow("zero") << 0 << false;
        QTest::newRow("4096") << 4096 << true;
    }

    void outputMaxSize()
    {
        QFETCH(int, size);
        QFETCH(bool, written);
        CheckDefinitionData definition;
        definition.setOutputMaxSize(size);
        const QVariantMap json = definition.toJSON().toMap();
        QCOMPARE(json.contains("OutputMaxSize"), written);
        if (written)
            QCOMPARE(json.value("OutputMaxSize"), QVariant(size));
    }

    void httpCheck()
    {
        CheckDefinitionData definition;
        definition.setName(QStringLiteral("dropped by clear"));
        definition.setTCP(QStringLiteral("127.0.0.1:22"));
        definition.setHttpCheck(QStringLiteral("https://127.0.0.1:12124/ping"), 5, 10);
        const QVariantMap expected {{"DeregisterCriticalServiceAfter", "5m"}, {"GRPCUseTLS", false},
            {"HTTP", "https://127.0.0.1:12124/ping"}, {"Interval", "10s"}, {"Method", "GET"}, {"TLSSkipVerify", true},
            {"Timeout", "5s"}};
        QCOMPARE(definition.toJSON().toMap(), expected);
        QVERIFY(definition.isValid());
    }

    void validity_data()
    {
        QTest::addColumn<QString>("http");
        QTest::addColumn<QString>("tcp");
        QTest::addColumn<bool>("valid");
        QTest::newRow("neither") << ""
                                 << "" << true;
        QTest::newRow("http") << "http://h/"
                              << "" << true;
        QTest::newRow("tcp") << ""
                             << "h:1" << true;
        QTest::newRow("both") << "http://h/"
                              << "h:1" << false;
    }

    void validity()
    {
        QFETCH(QString, http);
        QFETCH(QString, tcp);
        QFETCH(bool, valid);
        CheckDefinitionData definition;
        definition.setHTTP(http);
        definition.setTCP(tcp);
        QCOMPARE(definition.isValid(), valid);
    }

    void definitionRoundTrip()
    {
        const QVariantMap full {{"Status", "passing"}, {"AliasNode", "an"}, {"Interval", "10s"}, {"HTTP", "http://h/"},
            {"Name", "check"}, {"GRPC", "h:9"}, {"OutputMaxSize", 512}, {"Notes", "notes"},
            {"Args", QStringList {"/bin/true", "-x"}}, {"ServiceID", "svc"}, {"GRPCUseTLS", true}, {"Method", "HEAD"},
            {"TLSSkipVerify", true}, {"Header", QVariantMap {{"X-A", QVariantList {"1"}}}},
            {"DeregisterCriticalServiceAfter", "1m"}, {"DockerContainerID", "abc"}, {"TCP", "h:1"}, {"Timeout", "3s"},
            {"TTL", "30s"}, {"AliasService", "as"}, {"ID", "id1"}};
        CheckDefinitionData definition;
        QVERIFY(definition.fromJSON(full));
        QCOMPARE(definition.toJSON().toMap(), full);

        // Empty texts and a non-positive size drop out; the flags always come back.
        QVERIFY(definition.fromJSON(QVariantMap {{"Name", ""}, {"OutputMaxSize", 0}, {"ID", "x"}}));
        QCOMPARE(
            definition.toJSON().toMap(), (QVariantMap {{"ID", "x"}, {"GRPCUseTLS", false}, {"TLSSkipVerify", false}}));
        QVERIFY(definition.fromJSON(QVariantMap()));
        QCOMPARE(definition.outputMaxSize(), -1);
    }
};

QTEST_GUILESS_MAIN(TestCheckRecords)
#include "tst_checkrecords.moc"
