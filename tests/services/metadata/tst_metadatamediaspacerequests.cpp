#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/mediaspaces/MediaSpaceData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

const QUuid spaceUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString spaceUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");

Qorm::MediaSpaceData newSpace()
{
    Qorm::MediaSpaceData space;
    space.setMediaSpaceUUID(spaceUuid);
    space.setName(QStringLiteral("Edit bay"));
    space.setDescription(QStringLiteral("first floor"));
    return space;
}

// What a failed read gives: a record as freshly made.
bool isEmptySpace(const Qorm::MediaSpaceData &space)
{
    return space.id() == Qorm::MediaSpaceData().id() && space.mediaSpaceUUID().isNull() && space.name().isEmpty();
}

QStringList sortedDirtyFields(const Qorm::MediaSpaceData &space)
{
    QStringList fields = space.getDirtyFieldList();
    fields.sort();
    return fields;
}

} // namespace

// Media-space reads, create, update and delete against the stand-in.
class TestMetadataMediaSpaceRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void storedSpaceRoundTrip();
    void missingSpaces_data();
    void missingSpaces();
    void createRefused_data();
    void createRefused();
    void byNameTargets_data();
    void byNameTargets();
    void dotFolderNamesRefused_data();
    void dotFolderNamesRefused();
    void byNameReading_data();
    void byNameReading();
    void folders_data();
    void folders();

private:
    TestMetadataService m_service;
};

void TestMetadataMediaSpaceRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataMediaSpaceRequests::init()
{
    m_service.reset();
}

void TestMetadataMediaSpaceRequests::requestTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::addColumn<QString>("error"); // the last error; empty: none

    const QString invalidId = QStringLiteral("invalid media space id");
    QTest::newRow("all") << Call([](Client &c) { return c.getAllMediaSpaces(false).size(); })
                         << QStringList {"GET /mediaspaces"} << QString();
    QTest::newRow("all with users") << Call([](Client &c) { return c.getAllMediaSpaces(true).size(); })
                                    << QStringList {"GET /mediaspaces?users=true"} << QString();
    QTest::newRow("uuid") << Call([](Client &c) { return c.getMediaSpaceByUuid(spaceUuid, false, false).id(); })
                          << QStringList {"GET /mediaspaces?uuid=" + spaceUuidText} << QString();
    QTest::newRow("uuid, users") << Call([](Client &c) { return c.getMediaSpaceByUuid(spaceUuid, true, false).id(); })
                                 << QStringList {"GET /mediaspaces?uuid=" + spaceUuidText + "&users=true"} << QString();
    QTest::newRow("uuid, admin") << Call([](Client &c) { return c.getMediaSpaceByUuid(spaceUuid, false, true).id(); })
                                 << QStringList {"GET /mediaspaces?uuid=" + spaceUuidText + "&admin=true"} << QString();
    QTest::newRow("uuid, users and admin in that order")
        << Call([](Client &c) { return c.getMediaSpaceByUuid(spaceUuid, true, true).id(); })
        << QStringList {"GET /mediaspaces?uuid=" + spaceUuidText + "&users=true&admin=true"} << QString();
    QTest::newRow("admin uuid") << Call([](Client &c) { return c.getAdminMediaSpaceByUuid(spaceUuid).id(); })
                                << QStringList {"GET /mediaspaces?uuid=" + spaceUuidText + "&admin=true"} << QString();
    QTest::newRow("null uuid sends nothing, no error")
        << Call([](Client &c) { return c.getMediaSpaceByUuid(QUuid(), true, true).id(); }) << QStringList()
        << QString();
    QTest::newRow("id") << Call([](Client &c) { return c.getMediaSpaceByID(7, false).id(); })
                        << QStringList {"GET /mediaspaces/7"} << QString();
    QTest::newRow("id, admin") << Call([](Client &c) { return c.getMediaSpaceByID(7, true).id(); })
                               << QStringList {"GET /mediaspaces/7?admin=true"} << QString();
    QTest::newRow("admin id") << Call([](Client &c) { return c.getAdminMediaSpaceByID(7).id(); })
                              << QStringList {"GET /mediaspaces/7?admin=true"} << QString();
    QTest::newRow("id 0") << Call([](Client &c) { return c.getMediaSpaceByID(0, false).id(); }) << QStringList()
                          << invalidId;
    QTest::newRow("id 0, admin") << Call([](Client &c) { return c.getMediaSpaceByID(0, true).id(); }) << QStringList()
                                 << invalidId;
    QTest::newRow("negative id") << Call([](Client &c) { return c.getMediaSpaceByID(-3, false).id(); }) << QStringList()
                                 << invalidId;
    QTest::newRow("admin id 0") << Call([](Client &c) { return c.getAdminMediaSpaceByID(0).id(); }) << QStringList()
                                << invalidId;
    QTest::newRow("create") << Call([](Client &c) {
        Qorm::MediaSpaceData space = newSpace();
        return c.createMediaSpace(space);
    }) << QStringList {"POST /mediaspaces"}
                            << QString();
    QTest::newRow("update by its id") << Call([](Client &c) {
        Qorm::MediaSpaceData space = newSpace();
        space.setMediaSpaceID(5);
        return c.updateMediaSpace(space);
    }) << QStringList {"PUT /mediaspaces/5"}
                                      << QString();
    QTest::newRow("update of a new record sends nothing") << Call([](Client &c) {
        Qorm::MediaSpaceData space = newSpace();
        return c.updateMediaSpace(space);
    }) << QStringList() << QString("updateMediaSpace: invalid id -1");
    QTest::newRow("delete record") << Call([](Client &c) {
        Qorm::MediaSpaceData space = newSpace();
        space.setMediaSpaceID(5);
        return c.deleteMediaSpace(space, false);
    }) << QStringList {"DELETE /mediaspaces/5"}
                                   << QString();
    QTest::newRow("delete record from database") << Call([](Client &c) {
        Qorm::MediaSpaceData space = newSpace();
        space.setMediaSpaceID(5);
        return c.deleteMediaSpace(space, true);
    }) << QStringList {"DELETE /mediaspaces/5?from_database=true"}
                                                 << QString();
}

void TestMetadataMediaSpaceRequests::requestTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);
    // Reads get an object (lists of all spaces a list), creates an id.
    m_service.server().route("*", "/*", Reply::json("1"));
    m_service.server().route("GET", "/*", Reply::json("{}"));
    m_service.server().route("GET", "/mediaspaces", [](const TestHttp::Request &request) {
        return Reply::json(request.query.isEmpty() || request.query == "users=true" ? "[]" : "{}");
    });
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    QCOMPARE(client.getError(), error);
}

void TestMetadataMediaSpaceRequests::storedSpaceRoundTrip()
{
    Client client(m_service.port());
    m_service.put(QStringLiteral("mediaspaces"), 3, {{"name", "Other"}, {"uuid", QUuid::createUuid().toString()}});
    Qorm::MediaSpaceData space = newSpace();
    QVERIFY(client.createMediaSpace(space));
    QCOMPARE(space.mediaSpaceID(), 4);
    QVERIFY(space.getDirtyFieldList().isEmpty());
    QCOMPARE(m_service.record(QStringLiteral("mediaspaces"), 4).value("name").toString(), QString("Edit bay"));

    for (const Qorm::MediaSpaceData &read : {client.getMediaSpaceByID(4, false), client.getAdminMediaSpaceByID(4),
             client.getMediaSpaceByUuid(spaceUuid, true, true), client.getAdminMediaSpaceByUuid(spaceUuid)}) {
        QCOMPARE(read.id(), 4);
        QCOMPARE(read.mediaSpaceUUID(), spaceUuid);
        QCOMPARE(read.description(), QString("first floor"));
        QVERIFY(read.getDirtyFieldList().isEmpty());
    }
    const QList<Qorm::MediaSpaceData> all = client.getAllMediaSpaces(true);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).name(), QString("Other"));
    QCOMPARE(all.at(1).name(), QString("Edit bay"));

    space.setDescription(QStringLiteral("second floor"));
    QVERIFY(client.updateMediaSpace(space));
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QVERIFY(sent.contains("description"));
    QVERIFY(!sent.contains("name"));
    QVERIFY(space.getDirtyFieldList().isEmpty());
    QCOMPARE(client.getMediaSpaceByID(4, false).description(), QString("second floor"));

    QVERIFY(client.deleteMediaSpace(space, true));
    QCOMPARE(m_service.count(QStringLiteral("mediaspaces")), 1);
    QVERIFY(isEmptySpace(client.getMediaSpaceByUuid(spaceUuid, false, false)));
    QVERIFY(client.didError());
}

void TestMetadataMediaSpaceRequests::missingSpaces_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call"); // true when the result is empty
    QTest::newRow("by id") << Call([](Client &c) { return isEmptySpace(c.getMediaSpaceByID(9, false)); });
    QTest::newRow("by id as admin") << Call([](Client &c) { return isEmptySpace(c.getAdminMediaSpaceByID(9)); });
    QTest::newRow("by uuid") << Call(
        [](Client &c) { return isEmptySpace(c.getMediaSpaceByUuid(spaceUuid, true, false)); });
    QTest::newRow("by uuid as admin") << Call(
        [](Client &c) { return isEmptySpace(c.getAdminMediaSpaceByUuid(spaceUuid)); });
    QTest::newRow("all") << Call([](Client &c) { return c.getAllMediaSpaces(false).isEmpty(); });
}

// A failed read gives the empty record or list, with the verb's failure as the last error.
void TestMetadataMediaSpaceRequests::missingSpaces()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    m_service.server().route("GET", "/mediaspaces*", Reply::json(R"({"error":"gone"})", 404));
    Client client(m_service.port());
    m_service.put(QStringLiteral("mediaspaces"), 9, {{"name", "Shadowed"}, {"uuid", spaceUuidText}});
    QVERIFY(call(client).toBool());
    QCOMPARE(m_service.server().requests().size(), 1);
    QVERIFY(client.didError());
    QCOMPARE(client.getHttpStatusCode(), 404);
}

void TestMetadataMediaSpaceRequests::createRefused_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("error"); // a part of the last error
    QTest::newRow("reply 0") << TestMetadata::oddReply(TestMetadata::OddReply::BareZero)
                             << QString("Invalid id in reply");
    QTest::newRow("reply not a number") << TestMetadata::oddReply(TestMetadata::OddReply::Text)
                                        << QString("Invalid id in reply");
    QTest::newRow("negative id") << Reply::json("-4") << QString("Invalid id in reply");
    QTest::newRow("failed POST") << Reply::json(R"({"error":"no"})", 500) << QString("500");
}

// Only an id above 0 is stored; otherwise the record keeps its id and its marks.
void TestMetadataMediaSpaceRequests::createRefused()
{
    QFETCH(Reply, reply);
    QFETCH(QString, error);
    m_service.server().route("POST", "/mediaspaces", reply);
    Client client(m_service.port());
    Qorm::MediaSpaceData space = newSpace();
    space.setMediaSpaceID(2);
    const QStringList marked = sortedDirtyFields(space);
    QVERIFY(!marked.isEmpty());
    QVERIFY(!client.createMediaSpace(space));
    QCOMPARE(space.mediaSpaceID(), 2);
    QCOMPARE(sortedDirtyFields(space), marked);
    QVERIFY(client.getError().contains(error));
}

void TestMetadataMediaSpaceRequests::byNameTargets_data()
{
    using Call = std::function<QVariant(Client &)>;
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent
    QTest::addColumn<QStringList>("labels"); // logged with logging on

    const QStringList label {"API:getMediaSpaceByName Edit"};
    const auto byName = [](bool users, bool counts, bool database, bool admin) {
        return Call([=](Client &c) { return c.getMediaSpaceByName("Edit", users, counts, database, admin).id(); });
    };
    QTest::newRow("no switch") << byName(false, false, false, false)
                               << QStringList {"GET /mediaspaces?name=Edit&online=true&database=false"} << label;
    QTest::newRow("from the database") << byName(false, false, true, false)
                                       << QStringList {"GET /mediaspaces?name=Edit&online=true"} << label;
    QTest::newRow("every switch") << byName(true, true, true, true)
                                  << QStringList {"GET /mediaspaces?name=Edit&online=true&users=true&items_count=true"
                                                  "&admin=true"}
                                  << label;
    QTest::newRow("users and counts")
        << byName(true, true, false, false)
        << QStringList {"GET /mediaspaces?name=Edit&online=true&users=true&items_count=true"
                        "&database=false"}
        << label;
    QTest::newRow("admin, not from the database")
        << byName(false, false, false, true)
        << QStringList {"GET /mediaspaces?name=Edit&online=true&database=false&admin=true"} << label;
    QTest::newRow("admin form") << Call([](Client &c) { return c.getAdminMediaSpaceByName("Edit").id(); })
                                << QStringList {"GET /mediaspaces?name=Edit&online=true&database=false&admin=true"}
                                << label;
    QTest::newRow("find with users") << Call([](Client &c) { return c.findMediaSpace("Edit", true).id(); })
                                     << QStringList {"GET /mediaspaces?name=Edit&online=true&users=true&database=false"}
                                     << label;
    QTest::newRow("find") << Call([](Client &c) { return c.findMediaSpace("Edit", false).id(); })
                          << QStringList {"GET /mediaspaces?name=Edit&online=true&database=false"} << label;
    QTest::newRow("name stays one value")
        << Call([](Client &c) { return c.getMediaSpaceByName("a b&online=false#c=d", true, false, true, false).id(); })
        << QStringList {"GET /mediaspaces?name=a%20b%26online%3Dfalse%23c%3Dd&online=true&users=true"}
        << QStringList {"API:getMediaSpaceByName a b&online=false#c=d"};
    QTest::newRow("non-ASCII name") << Call([](Client &c) { return c.findMediaSpace("Schnitt ä", false).id(); })
                                    << QStringList {"GET /mediaspaces?name=Schnitt%20%C3%A4&online=true&database=false"}
                                    << QStringList {"API:getMediaSpaceByName Schnitt ä"};
    QTest::newRow("empty name sends nothing, still logs")
        << Call([](Client &c) { return c.getMediaSpaceByName(QString(), true, true, true, true).id(); })
        << QStringList() << QStringList {"API:getMediaSpaceByName "};
    QTest::newRow("folder") << Call([](Client &c) {
        c.createMediaSpaceFolder(4, "Day 1");
        return true;
    }) << QStringList {"PUT /mediaspaces/4/folders/Day%201"}
                            << QStringList();
    QTest::newRow("folder with a slash stays one segment") << Call([](Client &c) {
        c.createMediaSpaceFolder(4, "a/b#c?d");
        return true;
    }) << QStringList {"PUT /mediaspaces/4/folders/a%2Fb%23c%3Fd"}
                                                           << QStringList();
    const auto folders = [](bool counts, bool database, bool cache, bool statistics) {
        return Call([=](Client &c) {
            QByteArray reply;
            return c.getMediaSpaceFolders(4, counts, database, cache, statistics, reply);
        });
    };
    QTest::newRow("folders") << folders(false, false, false, false)
                             << QStringList {"GET /mediaspaces/4/folders?items_count=false&database=false"}
                             << QStringList();
    QTest::newRow("folders counted, from the database")
        << folders(true, true, false, false)
        << QStringList {"GET /mediaspaces/4/folders?items_count=true&database=true"} << QStringList();
    QTest::newRow("folders statistics without cache")
        << folders(false, true, false, true)
        << QStringList {"GET /mediaspaces/4/folders?items_count=false&database=true"} << QStringList();
    QTest::newRow("folders from the cache")
        << folders(true, false, true, false)
        << QStringList {"GET /mediaspaces/4/folders?items_count=true&database=false&use_cache=true"} << QStringList();
    QTest::newRow("folders with cache statistics")
        << folders(false, false, true, true)
        << QStringList {"GET /mediaspaces/4/folders?items_count=false&database=false&use_cache=true"
                        "&produce_cache_stats=true"}
        << QStringList();
}

void TestMetadataMediaSpaceRequests::byNameTargets()
{
    using Call = std::function<QVariant(Client &)>;
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, labels);
    m_service.server().route("*", "/*", Reply::json("{}"));
    Client client(m_service.port());
    QCOMPARE(MetadataTest::loggedLabels([&] { call(client); }), QStringList());
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    client.enabledLogging(true);
    QCOMPARE(MetadataTest::loggedLabels([&] { call(client); }), labels);
    QVERIFY(!client.didError());
}

void TestMetadataMediaSpaceRequests::dotFolderNamesRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
}

// A folder named "." or ".." would address the media space or its folder list.
void TestMetadataMediaSpaceRequests::dotFolderNamesRefused()
{
    QFETCH(QString, folder);
    m_service.server().route("*", "/*", Reply::json("{}"));
    Client client(m_service.port());
    MessageCapture capture;
    client.createMediaSpaceFolder(4, folder);
    QVERIFY(m_service.server().requests().isEmpty());
    QCOMPARE(client.getError(), QStringLiteral("invalid folder name '%1'").arg(folder));
    QCOMPARE(capture.warnings().size(), 1);
}

void TestMetadataMediaSpaceRequests::byNameReading_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("error");
    QTest::newRow("stored space, clean") << Reply() << 6 << "first floor" << false;
    QTest::newRow("missing") << Reply::json(R"({"error":"none"})", 404) << -1 << QString() << true;
    QTest::newRow("no object") << TestMetadata::oddReply(TestMetadata::OddReply::Text) << -1 << QString() << true;
}

// The space is found by its whole name; a failed lookup (a reply that is no space among them)
// gives the empty space, and no "Invalid reply".
void TestMetadataMediaSpaceRequests::byNameReading()
{
    QFETCH(Reply, reply);
    QFETCH(int, id);
    QFETCH(QString, description);
    QFETCH(bool, error);
    m_service.addLookupKey(QStringLiteral("mediaspaces"), QStringLiteral("name"));
    m_service.put(QStringLiteral("mediaspaces"), 5, {{"name", "Edit"}, {"description", "wrong"}});
    m_service.put(QStringLiteral("mediaspaces"), 6, {{"name", "Edit & Grade #1"}, {"description", "first floor"}});
    if (!reply.body.isEmpty())
        m_service.server().route("GET", "/mediaspaces", reply);
    Client client(m_service.port());
    const Qorm::MediaSpaceData space = client.getMediaSpaceByName("Edit & Grade #1", false, false, false, false);
    QCOMPARE(space.id(), id);
    QCOMPARE(space.description(), description);
    QVERIFY(!space.isDirty());
    QCOMPARE(client.didError(), error);
    QVERIFY(!client.getError().contains("Invalid reply"));
}

void TestMetadataMediaSpaceRequests::folders_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("listed") << 200;
    QTest::newRow("failed") << 500;
}

// The folder list passes through unread, also the body of a failed reply; the folder create
// reports only through the last error.
void TestMetadataMediaSpaceRequests::folders()
{
    QFETCH(int, status);
    const QByteArray body = R"({"folders":["a","b"]})";
    m_service.server().route("GET", "/mediaspaces/4/folders", Reply::json(body, status));
    m_service.server().route("PUT", "/mediaspaces/4/folders/*", Reply::json("{}", status));
    Client client(m_service.port());
    QByteArray reply;
    QCOMPARE(client.getMediaSpaceFolders(4, true, false, false, false, reply), status == 200);
    QCOMPARE(reply, body);
    QCOMPARE(client.didError(), status != 200);
    client.createMediaSpaceFolder(4, "Day 1");
    QVERIFY(m_service.server().lastRequest().body.isEmpty());
    QCOMPARE(client.didError(), status != 200);
}

QTEST_GUILESS_MAIN(TestMetadataMediaSpaceRequests)
#include "tst_metadatamediaspacerequests.moc"
