// The main window's message handler: which messages it takes, and the default value of a field
// for a capture from the records of the last "set:field:value" message, as a table of sources,
// fields and values; the handler's place on the bus.
#include "app/mainwindow/ZurediMessageHandler.h"
#include "services/messages/SystemMessageHandler.h"
#include "util/json/JSON.h"

#include <QtTest>

namespace {

QVariantMap record(const QVariant &source, const QVariant &field, const QVariant &value)
{
    return {{"source", source}, {"field", field}, {"value", value}};
}

} // namespace

class TestMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void handleMessage_data();
    void handleMessage();
    void defaultValue_data();
    void defaultValue();
    void laterMessageReplacesTheRecords();
    void gangedEntryGetsEachCapturesValue();
    void sourcesStayAfterDeselection();
    void installedOnTheBus();

private:
    void feed(ZurediMessageHandler &handler);
};

void TestMessageHandler::initTestCase()
{
    // Handlers below install on no bus unless a test gives one.
}

void TestMessageHandler::handleMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("handled");

    const QVariant list = QVariantList {record("Cam A", "shot", "wide")};
    QTest::newRow("a list") << "set:field:value" << list << true;
    QTest::newRow("an empty list") << "set:field:value" << QVariant(QVariantList()) << true;
    QTest::newRow("name in another case") << "Set:Field:Value" << list << false;
    QTest::newRow("another message") << "set:field:values" << list << false;
    QTest::newRow("a map") << "set:field:value" << QVariant(record("Cam A", "shot", "wide")) << false;
    QTest::newRow("a text") << "set:field:value" << QVariant("Cam A") << false;
    QTest::newRow("nothing") << "set:field:value" << QVariant() << false;
}

void TestMessageHandler::handleMessage()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, handled);
    ZurediMessageHandler handler(nullptr);
    const QVariantList earlier {record("Cam B", "mood", "calm")};
    QVERIFY(handler.handleMessage("set:field:value", earlier));
    QCOMPARE(handler.handleMessage(name, value), handled);
    QCOMPARE(handler.fieldValues(), handled ? value.toList() : earlier);
}

void TestMessageHandler::feed(ZurediMessageHandler &handler)
{
    // As the bus delivers a JSON array: a list of maps, some of them not records.
    const QVariant value = JSON::JSONToVariant(QByteArrayLiteral(R"([
        {"source": "Cam A", "field": "shot", "value": "wide"},
        {"source": "Cam A", "field": "shot", "value": "close"},
        {"source": "Cam B", "field": "shot", "value": "aerial"},
        {"source": "Cam A", "field": "rating", "value": 4},
        "not a record",
        7,
        {"field": "mood", "value": "no source"},
        {"source": "Cam A", "value": "no field"},
        {"source": 12, "field": "lens", "value": "50mm"},
        {"source": "Cam A", "field": "tags", "value": ["a", "b"]}
    ])"));
    QVERIFY(handler.handleMessage("set:field:value", value));
    handler.setCaptureSources(1, {"Cam A"});
    handler.setCaptureSources(2, {"Cam B", "Cam C"});
    handler.setCaptureSources(3, {"12", ""});
}

void TestMessageHandler::defaultValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("capture");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("first of two records wins") << "shot" << 1 << QVariant("wide");
    QTest::newRow("a capture's other source") << "shot" << 2 << QVariant("aerial");
    QTest::newRow("a number") << "rating" << 1 << QVariant(4);
    QTest::newRow("a list") << "tags" << 1 << QVariant(QVariantList {"a", "b"});
    QTest::newRow("another capture's field") << "rating" << 2 << QVariant();
    QTest::newRow("field in another case") << "Shot" << 1 << QVariant();
    QTest::newRow("capture never selected") << "shot" << 9 << QVariant();
    QTest::newRow("a source given as a number") << "lens" << 3 << QVariant("50mm");
    QTest::newRow("records without source or field") << "mood" << 3 << QVariant();
    QTest::newRow("no field name") << "" << 1 << QVariant();
}

void TestMessageHandler::defaultValue()
{
    QFETCH(QString, field);
    QFETCH(int, capture);
    QFETCH(QVariant, expected);
    ZurediMessageHandler handler(nullptr);
    QVERIFY(!handler.defaultValue("shot", 1).isValid());
    feed(handler);
    QCOMPARE(handler.defaultValue(field, capture), expected);
}

void TestMessageHandler::laterMessageReplacesTheRecords()
{
    ZurediMessageHandler handler(nullptr);
    feed(handler);
    QVERIFY(handler.handleMessage("set:field:value", QVariantList {record("Cam A", "mood", "calm")}));
    QVERIFY(!handler.defaultValue("shot", 1).isValid());
    QCOMPARE(handler.defaultValue("mood", 1), QVariant("calm"));
    // A message that is no list leaves them in force.
    QVERIFY(!handler.handleMessage("set:field:value", QVariant("x")));
    QCOMPARE(handler.defaultValue("mood", 1), QVariant("calm"));
}

void TestMessageHandler::gangedEntryGetsEachCapturesValue()
{
    ZurediMessageHandler handler(nullptr);
    feed(handler);
    // One entry over captures 1 and 2: each capture's record comes from its own source.
    QCOMPARE(handler.defaultValue("shot", 1), QVariant("wide"));
    QCOMPARE(handler.defaultValue("shot", 2), QVariant("aerial"));
}

void TestMessageHandler::sourcesStayAfterDeselection()
{
    ZurediMessageHandler handler(nullptr);
    feed(handler);
    // A new selection of capture 2 replaces its sources; capture 1, not selected now, keeps its.
    handler.setCaptureSources(2, {"Cam A"});
    QCOMPARE(handler.defaultValue("shot", 2), QVariant("wide"));
    QCOMPARE(handler.captureSources(1), QStringList {"Cam A"});
}

void TestMessageHandler::installedOnTheBus()
{
    SystemMessageHandler *bus = SystemMessageHandler::instance();
    {
        ZurediMessageHandler handler(bus);
        handler.setCaptureSources(1, {"Cam A"});
        bus->handleMessage(SystemMessageHandler::messageFromJSON(R"({"key": "set:field:value",
            "origin": "elsewhere", "value": [{"source": "Cam A", "field": "shot", "value": "wide"}]})"));
        QCOMPARE(handler.defaultValue("shot", 1), QVariant("wide"));
    }
    // Gone from the bus with the handler: a later message reaches nothing.
    bus->handleMessage(
        SystemMessageHandler::messageFromJSON(R"({"key": "set:field:value", "origin": "elsewhere", "value": []})"));
}

QTEST_GUILESS_MAIN(TestMessageHandler)
#include "tst_messagehandler.moc"
