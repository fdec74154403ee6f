#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/assets/PlaceholderData.h"
#include "records/assets/SharedResourceData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

Qorm::SharedResourceData newResource()
{
    Qorm::SharedResourceData resource;
    resource.setName(QStringLiteral("Station ident"));
    resource.setResourceType(QStringLiteral("logo"));
    resource.setFileName(QStringLiteral("ident.png"));
    return resource;
}

} // namespace

// Placeholder clips and shared resources against the stand-in.
class TestMetadataSharedResourceRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void lookupValueStaysOneItem_data();
    void lookupValueStaysOneItem();
    void placeholderIds_data();
    void placeholderIds();
    void createNeedsStoredId_data();
    void createNeedsStoredId();
    void storedResourceRoundTrip();
    void readReplies_data();
    void readReplies();
    void bytesUpdateKeepsIdOnOddReply();
    void labels();

private:
    TestMetadataService m_service;
};

void TestMetadataSharedResourceRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataSharedResourceRequests::init()
{
    m_service.reset();
}

void TestMetadataSharedResourceRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("placeholder") << Call([](Client &c) { return c.createPlaceholderClip(Qorm::PlaceholderData()); })
                                 << QStringList {"POST /clips/placeholders"};
    QTest::newRow("placeholder json") << Call([](Client &c) { return c.createPlaceholderClip_JSON(QVariantMap()); })
                                      << QStringList {"POST /clips/placeholders"};
    QTest::newRow("create") << Call([](Client &c) {
        Qorm::SharedResourceData resource = newResource();
        return c.createSharedResource(resource);
    }) << QStringList {"POST /shared_resources"};
    QTest::newRow("create from bytes") << Call([](Client &c) {
        Qorm::SharedResourceData resource;
        return c.createSharedResource(resource, "bytes");
    }) << QStringList {"POST /shared_resources/data"};
    QTest::newRow("by name") << Call([](Client &c) { return c.getSharedResourceByName("Logo").size(); })
                             << QStringList {"GET /shared_resources?name=Logo"};
    QTest::newRow("by type") << Call([](Client &c) { return c.getSharedResourceByType("logo").size(); })
                             << QStringList {"GET /shared_resources?type=logo"};
    QTest::newRow("selector by-name") << Call([](Client &c) {
        return c.getSharedResourceByTypeOrName("by-name", "x").size();
    }) << QStringList {"GET /shared_resources?name=x"};
    QTest::newRow("selector in capitals sends nothing")
        << Call([](Client &c) { return c.getSharedResourceByTypeOrName("BY-NAME", "x").size(); }) << QStringList();
    QTest::newRow("unknown selector sends nothing")
        << Call([](Client &c) { return c.getSharedResourceByTypeOrName("by-size", "x").size(); }) << QStringList();
    QTest::newRow("read") << Call([](Client &c) { return c.getSharedResource(4).databaseID(); })
                          << QStringList {"GET /shared_resources/4"};
    QTest::newRow("read id 0 sends nothing")
        << Call([](Client &c) { return c.getSharedResource(0).databaseID(); }) << QStringList();
    QTest::newRow("read id -1 sends nothing")
        << Call([](Client &c) { return c.getSharedResource(-1).databaseID(); }) << QStringList();
    QTest::newRow("update") << Call([](Client &c) {
        Qorm::SharedResourceData resource = newResource();
        resource.setDatabaseID(4);
        return c.updateSharedResource(resource);
    }) << QStringList {"PUT /shared_resources/4"};
    QTest::newRow("update bytes") << Call([](Client &c) {
        Qorm::SharedResourceData resource;
        resource.setDatabaseID(4);
        return c.updateSharedResource(resource, "bytes");
    }) << QStringList {"PUT /shared_resources/4/data"};
    QTest::newRow("delete record") << Call([](Client &c) {
        Qorm::SharedResourceData resource;
        resource.setDatabaseID(4);
        return c.deleteSharedResource(resource);
    }) << QStringList {"DELETE /shared_resources/4"};
    QTest::newRow("delete id") << Call([](Client &c) { return c.deleteSharedResource(4); })
                               << QStringList {"DELETE /shared_resources/4"};
}

void TestMetadataSharedResourceRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    m_service.server().route("*", "/*", Reply::json(R"({"id":1})"));
    // A placeholder's create answers the new clip's id.
    m_service.server().route("POST", "/clips/placeholders", Reply::json("7"));
    Client client(m_service.port());
    MessageCapture capture;
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    // Only a selector other than the two is warned of, and it is named.
    const bool selectorRow = QByteArray(QTest::currentDataTag()).contains("selector");
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), selectorRow && sent.isEmpty() ? 1 : 0);
    if (!warnings.isEmpty())
        QVERIFY(warnings.first().startsWith("JSONClient::getSharedResourceByTypeOrName unrecognised 'by' value:"));
    QVERIFY(!client.didError());
}

void TestMetadataSharedResourceRequests::lookupValueStaysOneItem_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("value");
    for (const char *selector : {"by-name", "by-type"}) {
        QTest::addRow("%s ampersand", selector) << selector << "Logo & ident";
        QTest::addRow("%s hash", selector) << selector << "Logo #2";
        QTest::addRow("%s equals", selector) << selector << "a=b";
        QTest::addRow("%s plus and percent", selector) << selector << "50% + more";
        QTest::addRow("%s non-ascii", selector) << selector << QString::fromUtf8("Bühne");
    }
}

void TestMetadataSharedResourceRequests::lookupValueStaysOneItem()
{
    QFETCH(QString, selector);
    QFETCH(QString, value);
    const QString key = selector == QLatin1String("by-name") ? QStringLiteral("name") : QStringLiteral("type");
    m_service.put(QStringLiteral("shared_resources"), 1, {{key, value}});
    m_service.put(QStringLiteral("shared_resources"), 2, {{key, value + "x"}});
    Client client(m_service.port());
    const QList<Qorm::SharedResourceData> found = client.getSharedResourceByTypeOrName(selector, value);
    const QUrlQuery query = m_service.server().lastRequest().queryItems();
    QCOMPARE(query.queryItems().size(), 1);
    QCOMPARE(query.queryItemValue(key, QUrl::FullyDecoded), value);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().databaseID(), 1);
}

void TestMetadataSharedResourceRequests::placeholderIds_data()
{
    QTest::addColumn<bool>("recordForm");
    QTest::addColumn<Reply>("reply"); // status 0: the stand-in answers
    QTest::addColumn<int>("id");
    Reply standInAnswers;
    standInAnswers.status = 0;
    for (const bool recordForm : {true, false}) {
        const char *form = recordForm ? "record" : "json";
        QTest::addRow("%s: stored", form) << recordForm << standInAnswers << 1;
        QTest::addRow("%s: reply not a number", form) << recordForm << Reply::json(R"("x")") << 0;
        QTest::addRow("%s: POST fails", form) << recordForm << Reply::json("", 500) << -1;
    }
}

void TestMetadataSharedResourceRequests::placeholderIds()
{
    QFETCH(bool, recordForm);
    QFETCH(Reply, reply);
    QFETCH(int, id);
    if (reply.status != 0)
        m_service.server().route("POST", "/clips/placeholders", reply);
    Client client(m_service.port());
    const Media::Timecode start(10, 0, 0, 0, Media::FrameRate(25, 1, false));
    const Qorm::PlaceholderData placeholder(QStringLiteral("Interview"), start, start);
    const QVariantMap json {{"clipname", "Interview"}};
    QCOMPARE(recordForm ? client.createPlaceholderClip(placeholder) : client.createPlaceholderClip_JSON(json), id);
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(sent, recordForm ? placeholder.toJSON(0).toMap() : json);
    QCOMPARE(sent.value("clipname").toString(), QString("Interview"));
}

void TestMetadataSharedResourceRequests::createNeedsStoredId_data()
{
    QTest::addColumn<bool>("bytesForm");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    for (const bool bytesForm : {false, true}) {
        const char *form = bytesForm ? "bytes" : "record";
        QTest::addRow("%s: stored record", form) << bytesForm << Reply::json(R"({"id":5,"name":"n"})") << true << 5;
        QTest::addRow("%s: reply is no resource", form) << bytesForm << Reply::json("true") << false << -1;
        QTest::addRow("%s: object without id", form) << bytesForm << Reply::json(R"({"name":"n"})") << false << -1;
        QTest::addRow("%s: id 0", form) << bytesForm << Reply::json(R"({"id":0})") << false << -1;
        QTest::addRow("%s: error object", form)
            << bytesForm << Reply::json(R"({"error":{"message":"no"}})") << false << -1;
        QTest::addRow("%s: not JSON", form) << bytesForm << Reply::json("<html>") << false << -1;
        QTest::addRow("%s: POST fails, record unchanged", form)
            << bytesForm << Reply::json(R"({"id":5})", 500) << false << -1;
    }
}

void TestMetadataSharedResourceRequests::createNeedsStoredId()
{
    QFETCH(bool, bytesForm);
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(int, id);
    m_service.server().route("POST", bytesForm ? "/shared_resources/data" : "/shared_resources", reply);
    Client client(m_service.port());
    Qorm::SharedResourceData resource = newResource();
    QCOMPARE(
        bytesForm ? client.createSharedResource(resource, "bytes") : client.createSharedResource(resource), result);
    QCOMPARE(resource.databaseID(), id);
    QCOMPARE(client.didError(), !result);
    // A reply that is not the stored resource leaves the caller's record as it was.
    if (!result)
        QCOMPARE(resource.name(), newResource().name());
}

void TestMetadataSharedResourceRequests::storedResourceRoundTrip()
{
    Client client(m_service.port());
    Qorm::SharedResourceData resource = newResource();
    resource.clearDirty();
    QVERIFY(client.createSharedResource(resource));
    QCOMPARE(resource.databaseID(), 1);
    QVERIFY(!resource.uuid().isNull());
    // Every member of the stored record is marked as read, the id excepted.
    QList<int> marked = resource.dirty().values();
    std::sort(marked.begin(), marked.end());
    QCOMPARE(marked,
        QList<int>(
            {Qorm::SharedResourceDataUuid, Qorm::SharedResourceDataFileName, Qorm::SharedResourceDataResourceType,
                Qorm::SharedResourceDataFileSize, Qorm::SharedResourceDataName, Qorm::SharedResourceDataThumbnailID}));
    QCOMPARE(m_service.record("shared_resources", 1).value("name").toString(), QString("Station ident"));

    const QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a00") + " binary";
    Qorm::SharedResourceData fromBytes;
    QVERIFY(client.createSharedResource(fromBytes, bytes));
    QCOMPARE(fromBytes.databaseID(), 2);
    QCOMPARE(m_service.server().lastRequest().body, bytes);
    QCOMPARE(m_service.sharedResourceBytes(2), bytes);
    QCOMPARE(fromBytes.fileSize(), 16ULL);

    const Qorm::SharedResourceData read = client.getSharedResource(1);
    QCOMPARE(read.name(), QString("Station ident"));
    QCOMPARE(read.uuid(), resource.uuid());
    QVERIFY(read.dirty().isEmpty());
    QCOMPARE(client.getSharedResourceByName("Station ident").size(), 1);
    QCOMPARE(client.getSharedResourceByType("logo").size(), 1);
    QVERIFY(client.getSharedResourceByType("Station ident").isEmpty());

    resource.clearDirty();
    resource.setName(QStringLiteral("Late ident"));
    QVERIFY(client.updateSharedResource(resource));
    QCOMPARE(
        MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("name").toString(), QString("Late ident"));
    QVERIFY(!MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().contains("type"));
    QVERIFY(resource.dirty().isEmpty());
    QCOMPARE(client.getSharedResource(1).name(), QString("Late ident"));

    resource.setName(QStringLiteral("unsent"));
    QVERIFY(client.updateSharedResource(resource, "new bytes"));
    QCOMPARE(m_service.sharedResourceBytes(1), QByteArray("new bytes"));
    QCOMPARE(resource.fileSize(), 9ULL);
    QCOMPARE(resource.name(), QString("Late ident"));
    QVERIFY(resource.dirty().isEmpty());

    QVERIFY(client.deleteSharedResource(resource));
    QVERIFY(client.deleteSharedResource(2));
    QCOMPARE(m_service.count("shared_resources"), 0);
    QVERIFY(!client.deleteSharedResource(2));
    QCOMPARE(client.getSharedResource(1).databaseID(), -1);
    QVERIFY(client.didError());
}

void TestMetadataSharedResourceRequests::readReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("ids"); // of the lookup
    QTest::addColumn<int>("id"); // of the read by id
    QTest::addColumn<bool>("failed"); // the read by id, which asks for one record

    QTest::newRow("three, the second no object")
        << Reply::json(R"([{"id":3,"name":"a"}, 7, {"id":9}])") << QList<int> {3, -1, 9} << -1 << true;
    QTest::newRow("one object, a list of one") << Reply::json(R"({"id":3,"name":"a"})") << QList<int> {3} << 3 << false;
    QTest::newRow("empty array") << Reply::json("[]") << QList<int>() << -1 << true;
    QTest::newRow("not JSON") << Reply::json("<html>") << QList<int>() << -1 << true;
    QTest::newRow("failed") << Reply::json(R"([{"id":3}])", 500) << QList<int>() << -1 << true;
}

void TestMetadataSharedResourceRequests::readReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, ids);
    QFETCH(int, id);
    QFETCH(bool, failed);
    m_service.server().route("GET", "/shared_resources*", reply);
    Client client(m_service.port());
    QList<int> got;
    for (const Qorm::SharedResourceData &resource : client.getSharedResourceByName("a")) {
        QVERIFY(resource.dirty().isEmpty());
        got.append(resource.databaseID());
    }
    QCOMPARE(got, ids);
    const Qorm::SharedResourceData read = client.getSharedResource(3);
    QCOMPARE(read.databaseID(), id);
    QVERIFY(read.dirty().isEmpty());
    QCOMPARE(client.didError(), failed);
}

void TestMetadataSharedResourceRequests::bytesUpdateKeepsIdOnOddReply()
{
    m_service.server().route("PUT", "/shared_resources/*", Reply::json("true"));
    Client client(m_service.port());
    Qorm::SharedResourceData resource = newResource();
    resource.setDatabaseID(6);
    QVERIFY(client.updateSharedResource(resource, "bytes"));
    QCOMPARE(resource.databaseID(), 6);
    QCOMPARE(resource.name(), QString("Station ident"));
    QVERIFY(resource.dirty().isEmpty());
}

void TestMetadataSharedResourceRequests::labels()
{
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    Qorm::SharedResourceData resource;
    resource.setDatabaseID(3);
    {
        MessageCapture capture;
        client.getSharedResourceByName("Logo");
        client.updateSharedResource(resource);
        client.deleteSharedResource(3);
        QVERIFY(MetadataTest::labels(capture.debugs()).isEmpty());
    }
    client.enabledLogging(true);
    MessageCapture capture;
    client.getSharedResourceByName("Logo");
    client.updateSharedResource(resource);
    client.updateSharedResource(resource, "x");
    client.deleteSharedResource(3);
    client.createSharedResource(resource);
    client.getSharedResource(3);
    QCOMPARE(MetadataTest::labels(capture.debugs()),
        QStringList({"API::getSharedResourceByTypeOrName by-name Logo",
            "API::updateSharedResource:", "API::updateSharedResource:", "API::deleteSharedResource:"}));
}

QTEST_GUILESS_MAIN(TestMetadataSharedResourceRequests)
#include "tst_metadatasharedresourcerequests.moc"
