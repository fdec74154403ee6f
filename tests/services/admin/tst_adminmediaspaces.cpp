#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QtTest>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// Holds a space, &, = and +, each of which would change the meaning of a query if sent as it is.
// The encoded form below is the same name with %20, %26, %3D and %2B; change both together.
const QString oddName = QStringLiteral("Ne ws&x=y+z");
const QString oddEncoded = QStringLiteral("Ne%20ws%26x%3Dy%2Bz");
// The same uuid as newsText, which is the form without braces that appears in request paths and
// replies. The two must stay in step.
const QUuid newsUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));
const QString newsText = QStringLiteral("1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15");
const QUuid sportUuid(QStringLiteral("{2e5dab3f-6c80-4f72-9b4e-30ad1c7f8b26}"));
// Serves both as the Accept header expected from the client and as the content type of routed
// data-stream replies.
const QByteArray qvariant(Util::QVariantContentType);

// The password in the credentials is a marker: lists() expects it to reach the caller, and
// listsKeepOnlyValidSpaces() expects it to be absent from the log.
QVariantMap space(int id, const QString &name, const QUuid &uuid)
{
    return {{"mediaspace_id", id}, {"uuid", uuid.toString(QUuid::WithoutBraces)}, {"name", name}, {"mount_type", "smb"},
        {"project_type", "unmanaged"},
        {"credentials", QVariantMap {{"smb_user", "u"}, {"smb_pass", "smb-secret"}, {"smb_share", name}}}};
}

// Keeps the order of the list, so comparing the names checks the order of the spaces as well.
QStringList namesOf(const QList<Qorm::MediaSpaceData> &spaces)
{
    QStringList names;
    for (const Qorm::MediaSpaceData &entry : spaces)
        names.append(entry.name());
    return names;
}

// A template because user and group policies are lists of different types; an entry needs only
// getName() and getAccessLevel(). A user seeded with true shows as "grace:2", one seeded with
// false as "ada:1".
template<class Entry>
QStringList policiesOf(const QList<Entry> &entries)
{
    QStringList shown;
    for (const Entry &entry : entries)
        shown.append(QStringLiteral("%1:%2").arg(entry.getName()).arg(int(entry.getAccessLevel())));
    return shown;
}

} // namespace

// The admin client's media-space queries against the admin stand-in.
class TestAdminMediaSpaces : public AdminTestFixture
{
    Q_OBJECT

protected:
    void seed() override;

private slots:
    void requests_data();
    void requests();
    void guards_data();
    void guards();
    void singleSpaces_data();
    void singleSpaces();
    void lists();
    void listsKeepOnlyValidSpaces_data();
    void listsKeepOnlyValidSpaces();
    void listsUntouchedOnFailure_data();
    void listsUntouchedOnFailure();
    void ids();
    void membersAndPolicies();
};

// "News" has both users as members, a permission for each of them and one for a group. The second
// space has ada alone, so grace sees one space and ada two.
void TestAdminMediaSpaces::seed()
{
    m_service.addMediaSpace(space(7, QStringLiteral("News"), newsUuid), {"ada", "grace"},
        {{"grace", true}, {"ada", false}}, {{"editors", true}});
    m_service.addMediaSpace(space(8, oddName, sportUuid), {"ada"});
}

// Each lambda asks for something seed() has put in, so the calls succeed as well as send the right
// target.
void TestAdminMediaSpaces::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("accept");
    // Stands for no Accept header. Only the rows for lists of spaces and for the ids expect the
    // data-stream type; those for a single space, its users or its policies expect none.
    const QByteArray none;
    QTest::newRow("all") << Call([](StandInClient &c) { return c.getAllMediaSpaces(false).size(); })
                         << "GET /mediaspaces/all" << qvariant;
    // This overload fills the caller's list and returns the number of spaces, while the one above
    // returns the list itself.
    QTest::newRow("all with users") << Call([](StandInClient &c) {
        QList<Qorm::MediaSpaceData> list;
        return c.getAllMediaSpaces(list, true);
    }) << "GET /mediaspaces/all?users=true"
                                    << qvariant;
    QTest::newRow("user's") << Call([](StandInClient &c) { return c.getUserMediaSpaces().size(); })
                            << "GET /mediaspaces" << qvariant;
    QTest::newRow("ids") << Call([](StandInClient &c) { return c.getUserMediaSpacesIDs().size(); })
                         << "GET /mediaspaces?idsonly=true" << qvariant;
    // The uuid goes into the path without braces. The overload for a numeric id uses the same path
    // with the number in that place.
    QTest::newRow("users by uuid") << Call([](StandInClient &c) { return c.getAdminMediaSpacesUsers(newsUuid); })
                                   << "GET /mediaspaces/" + newsText + "/users" << none;
    QTest::newRow("users by id") << Call([](StandInClient &c) { return c.getAdminMediaSpacesUsers(7); })
                                 << "GET /mediaspaces/7/users" << none;
    // User policies are read from the users path with permission=true, while group policies below
    // come from the space itself with groups=true.
    QTest::newRow("user policies") << Call(
        [](StandInClient &c) { return c.getAdminMediaSpacesUserPolicies(7, false).size(); })
                                   << "GET /mediaspaces/7/users?admin=true&permission=true" << none;
    // The flag adds cache=false at the end; with false the parameter is missing and not sent as
    // cache=true.
    QTest::newRow("user policies, bypassing the cache")
        << Call([](StandInClient &c) { return c.getAdminMediaSpacesUserPolicies(7, true).size(); })
        << "GET /mediaspaces/7/users?admin=true&permission=true&cache=false" << none;
    QTest::newRow("group policies") << Call(
        [](StandInClient &c) { return c.getAdminMediaSpacesGroupPolicies(7, false).size(); })
                                    << "GET /mediaspaces/7?admin=true&groups=true" << none;
    QTest::newRow("group policies, bypassing the cache")
        << Call([](StandInClient &c) { return c.getAdminMediaSpacesGroupPolicies(7, true).size(); })
        << "GET /mediaspaces/7?admin=true&groups=true&cache=false" << none;
    QTest::newRow("by uuid") << Call([](StandInClient &c) { return c.getMediaSpaceByUuid(newsUuid).name(); })
                             << "GET /mediaspaces/" + newsText << none;
    QTest::newRow("by id") << Call([](StandInClient &c) { return c.getMediaSpaceByID(7, false).name(); })
                           << "GET /mediaspaces/7" << none;
    QTest::newRow("by id, bypassing the cache")
        << Call([](StandInClient &c) { return c.getMediaSpaceByID(7, true).name(); })
        << "GET /mediaspaces/7?cache=false" << none;
    // The name is a query value here, so its & and = must be escaped or the service would see
    // extra parameters.
    QTest::newRow("admin by name") << Call(
        [](StandInClient &c) { return c.getAdminMediaSpaceByName(oddName, false, false).name(); })
                                   << "GET /mediaspaces?name=" + oddEncoded + "&admin=true" << none;
    QTest::newRow("admin by name with users and permissions")
        << Call([](StandInClient &c) { return c.getAdminMediaSpaceByName("News", true, true).name(); })
        << "GET /mediaspaces?name=News&admin=true&users=true&permission=true" << none;
    QTest::newRow("admin online by name")
        << Call([](StandInClient &c) { return c.getAdminOnlineMediaSpaceByName(oddName).name(); })
        << "GET /mediaspaces?name=" + oddEncoded + "&admin=true&online=true" << none;
    // The three flags stand for users, permissions and bypassing the cache, in that order. With
    // none set, only admin=true remains.
    QTest::newRow("admin by id") << Call(
        [](StandInClient &c) { return c.getAdminMediaSpaceByID(7, false, false, false).name(); })
                                 << "GET /mediaspaces/7?admin=true" << none;
    QTest::newRow("admin by id, everything")
        << Call([](StandInClient &c) { return c.getAdminMediaSpaceByID(7, true, true, true).name(); })
        << "GET /mediaspaces/7?admin=true&users=true&permission=true&cache=false" << none;
    // permission=true goes out without users=true, so each flag acts by itself.
    QTest::newRow("admin by id, permissions only")
        << Call([](StandInClient &c) { return c.getAdminMediaSpaceByID(7, false, true, false).name(); })
        << "GET /mediaspaces/7?admin=true&permission=true" << none;
    QTest::newRow("admin by uuid") << Call(
        [](StandInClient &c) { return c.getAdminMediaSpaceByUuid(newsUuid, true, false).name(); })
                                   << "GET /mediaspaces/" + newsText + "?admin=true&users=true" << none;
    // The lookup by name sends online=true in each of its rows. The last flag is false here, but
    // database=false is not sent, because no count was asked for.
    QTest::newRow("by name") << Call(
        [](StandInClient &c) { return c.getMediaSpaceByName(oddName, false, false, false).name(); })
                             << "GET /mediaspaces?name=" + oddEncoded + "&online=true" << none;
    // Counting from the database needs no parameter of its own; only items_count=true is added.
    QTest::newRow("by name, count from the database")
        << Call([](StandInClient &c) { return c.getMediaSpaceByName("News", false, true, true).name(); })
        << "GET /mediaspaces?name=News&online=true&items_count=true" << none;
    // Only a count combined with a false last flag brings in database=false.
    QTest::newRow("by name, count not from the database")
        << Call([](StandInClient &c) { return c.getMediaSpaceByName("News", true, true, false).name(); })
        << "GET /mediaspaces?name=News&online=true&users=true&items_count=true&database=false" << none;
    QTest::newRow("by name, no count whatever the last flag")
        << Call([](StandInClient &c) { return c.getMediaSpaceByName("News", false, false, true).name(); })
        << "GET /mediaspaces?name=News&online=true" << none;
}

void TestAdminMediaSpaces::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, accept);
    StandInClient client(m_service.port());
    const QVariant result = call(client);
    // The whole list of requests is compared, so an additional request fails the row too.
    QCOMPARE(TestAdmin::targets(m_service.server().requests()), QStringList {sent});
    QCOMPARE(m_service.server().lastRequest().header("Accept"), accept);
    // Passes the client's error text on as the failure message, so a failing row tells why.
    QVERIFY2(!client.didError(), qPrintable(client.getError()));
    // Every request of the table names something the stand-in holds.
    QVERIFY(result.toInt() > 0 || !result.toString().isEmpty() || !result.toStringList().isEmpty());
}

// These calls have to end inside the client. The error column is the exact text getError() must
// return afterwards, not just the start of it.
void TestAdminMediaSpaces::guards_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("error");
    QTest::newRow("users of an invalid record, with a uuid") << Call([](StandInClient &c) {
        Qorm::MediaSpaceData record;
        record.setMediaSpaceUUID(newsUuid);
        return c.getAdminMediaSpacesUsers(record);
    }) << "";
    QTest::newRow("users of the null uuid")
        << Call([](StandInClient &c) { return c.getAdminMediaSpacesUsers(QUuid()); }) << "";
    // Zero lies just below the valid ids and is refused like the negative ones in the rows that
    // follow.
    QTest::newRow("users of id 0") << Call([](StandInClient &c) { return c.getAdminMediaSpacesUsers(0); }) << "";
    QTest::newRow("user policies of id -1")
        << Call([](StandInClient &c) { return c.getAdminMediaSpacesUserPolicies(-1, true).size(); }) << "";
    QTest::newRow("group policies of id 0")
        << Call([](StandInClient &c) { return c.getAdminMediaSpacesGroupPolicies(0, false).size(); }) << "";
    QTest::newRow("null uuid") << Call([](StandInClient &c) { return c.getMediaSpaceByUuid(QUuid()).isValid(); }) << "";
    QTest::newRow("id 0") << Call([](StandInClient &c) { return c.getMediaSpaceByID(0, false).isValid(); })
                          << "invalid media space id";
    QTest::newRow("admin, empty name") << Call([](StandInClient &c) {
        return c.getAdminMediaSpaceByName(QString(), true, true).isValid();
    }) << "invalid media space name";
    QTest::newRow("admin online, empty name")
        << Call([](StandInClient &c) { return c.getAdminOnlineMediaSpaceByName(QString()).isValid(); })
        << "invalid media space name";
    // The flags make no difference to the guard: all three are set here, and the id alone stops
    // the call.
    QTest::newRow("admin, id -4") << Call([](StandInClient &c) {
        return c.getAdminMediaSpaceByID(-4, true, true, true).isValid();
    }) << "invalid media space id";
    // A null uuid is reported with the same message as an id out of range.
    QTest::newRow("admin, null uuid") << Call([](StandInClient &c) {
        return c.getAdminMediaSpaceByUuid(QUuid(), false, false).isValid();
    }) << "invalid media space id";
    QTest::newRow("empty name") << Call([](StandInClient &c) {
        return c.getMediaSpaceByName(QString(), true, true, true).isValid();
    }) << "";
}

void TestAdminMediaSpaces::guards()
{
    QFETCH(Call, call);
    QFETCH(QString, error);
    StandInClient client(m_service.port());
    // A failure left by an earlier request is cleared all the same.
    client.getUser(QStringLiteral("nobody"));
    // Makes sure that there is a failure to clear. Without it, the error check below could not
    // tell a cleared error from one that was never set.
    QVERIFY(client.didError());
    // Drops the request for the unknown user, so the count of 0 below concerns the guarded call
    // alone.
    m_service.server().clearRequests();
    const QVariant result = call(client);
    QCOMPARE(m_service.server().requestCount(), 0);
    QCOMPARE(client.getError(), error);
    // The calls return a bool, a size or a list of names, and this one check covers them all:
    // false, 0 and an empty list each pass it.
    QVERIFY(!result.toBool() && result.toStringList().isEmpty());
}

// The id column tells three outcomes apart: 9 is read from the reply, 0 comes from an object
// without an id, and -1 is the default of a space that was never filled.
void TestAdminMediaSpaces::singleSpaces_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("error");
    // The reply says 9 although the test asks for 7; the id is taken from the reply and not from
    // the request.
    QTest::newRow("the space") << Reply::json(JSON::VariantToJSON(space(9, "Nine", QUuid::createUuid()))) << 9 << "";
    // An object is the right form even when empty, so no error is raised. The caller has to look
    // at isValid() to see that there is no space.
    QTest::newRow("an empty object is no space") << Reply::json("{}") << 0 << "";
    QTest::newRow("a list") << Reply::json("[{\"mediaspace_id\":9}]") << -1 << "Invalid reply";
    QTest::newRow("no JSON") << Reply::text(200, "<html>") << -1 << "Invalid reply";
    // The message quotes the target together with its query, so it changes whenever the parameters
    // do.
    QTest::newRow("not found") << Reply::json(R"({"details":"gone"})", 404) << -1
                               << "GET '/mediaspaces/7?admin=true' failed.";
}

void TestAdminMediaSpaces::singleSpaces()
{
    QFETCH(Reply, reply);
    QFETCH(int, id);
    QFETCH(QString, error);
    // The star lets the route match the longer path and the query that the client adds.
    m_service.server().route("GET", "/mediaspaces*", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    const Qorm::MediaSpaceData read = client.getAdminMediaSpaceByID(7, false, false, false);
    QCOMPARE(read.id(), id);
    QCOMPARE(read.isValid(), id > 0);
    // Holds for every row, including those where nothing was read and the space is the default
    // one.
    QVERIFY(!read.isDirty());
    // Rows without an error skip the text comparison; the next line still fails them if the client
    // reports one.
    QVERIFY2(error.isEmpty() || client.getError().startsWith(error), qPrintable(client.getError()));
    QCOMPARE(client.didError(), !error.isEmpty());
}

void TestAdminMediaSpaces::lists()
{
    StandInClient client(m_service.port());
    // The spaces come in the order of their ids, 7 before 8, which is also the order of seeding.
    QCOMPARE(namesOf(client.getAllMediaSpaces(false)), QStringList({"News", oddName}));
    QList<Qorm::MediaSpaceData> all;
    QCOMPARE(client.getAllMediaSpaces(all, true), 2);
    // The list hands the credentials through unchanged; masking applies to log output only.
    QCOMPARE(all.first().credentials().smb.password, QStringLiteral("smb-secret"));
    QVERIFY(!all.first().isDirty());
    // The same call for a user who is a member of "News" only, so the result depends on who asks.
    StandInClient grace(m_service.port(), "grace", "hunter2");
    QCOMPARE(namesOf(grace.getUserMediaSpaces()), QStringList {"News"});
    // With the data stream switched off, the same names must arrive as JSON and the Accept header
    // must be gone.
    client.setAllowQVariant(false);
    QCOMPARE(namesOf(client.getUserMediaSpaces()), QStringList({"News", oddName}));
    QVERIFY(!m_service.server().lastRequest().hasHeader("Accept"));
}

// The two lists report dropped entries at different levels: debug for all spaces, warning for the
// user's own.
void TestAdminMediaSpaces::listsKeepOnlyValidSpaces_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("type");
    QTest::newRow("all") << true << "JSONClient::getAllMediaSpaces() discards invalid media space data"
                         << int(QtDebugMsg);
    QTest::newRow("user's") << false << "JSONClient::getUserMediaSpaces() discards invalid media space data"
                            << int(QtWarningMsg);
}

void TestAdminMediaSpaces::listsKeepOnlyValidSpaces()
{
    QFETCH(bool, all);
    QFETCH(QString, line);
    QFETCH(int, type);
    // Of the four entries two survive: id 5, and the local space, which has a path and a server id
    // in place of a valid id. The smb space with id 0 and the number 42 are dropped, which gives
    // the two log lines counted below.
    const QVariantList reply {space(5, "Valid", QUuid::createUuid()), space(0, "Id zero", QUuid::createUuid()), 42,
        QVariantMap {{"mediaspace_id", 0}, {"mount_type", "local"}, {"local_path", "/media/x"},
            {"server_id", QUuid::createUuid().toString()}}};
    // Body and content type both have to be in data-stream form, because that is what the client
    // asks for by default.
    m_service.server().route("GET", "/mediaspaces*", Reply::text(200, Util::qvariantToByteArray(reply), qvariant));
    StandInClient client(m_service.port());
    MessageCapture capture;
    const QList<Qorm::MediaSpaceData> read = all ? client.getAllMediaSpaces(false) : client.getUserMediaSpaces();
    QCOMPARE(namesOf(read), QStringList({"Valid", ""})); // the local space is valid without an id
    QCOMPARE(capture.count(QtMsgType(type), line), 2);
    // The discarded space is shown with its passwords masked.
    QVERIFY2(!capture.mentions(QStringLiteral("smb-secret")), qPrintable(capture.all().join("\n")));
    // Shows that the dropped space really was logged. Without this, the password check above would
    // also pass on an empty log.
    QVERIFY(capture.mentions(QStringLiteral("Id zero")));
}

void TestAdminMediaSpaces::listsUntouchedOnFailure_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("dataStream");
    QTest::newRow("failed GET") << Reply::json("[]", 503) << true;
    // The reply is valid JSON, but the client asked for a data stream and takes nothing else as an
    // answer.
    QTest::newRow("JSON where a data stream was asked for") << Reply::json(R"([{"mediaspace_id":3}])") << true;
    QTest::newRow("an object where a list is due") << Reply::json(R"({"mediaspace_id":3})") << false;
    // The connection closes before the reply is complete, so what has arrived must not be taken
    // for a list.
    QTest::newRow("cut short") << Reply::closeMidReply(R"([{"mediaspace_id":3}])") << false;
}

void TestAdminMediaSpaces::listsUntouchedOnFailure()
{
    QFETCH(Reply, reply);
    QFETCH(bool, dataStream);
    m_service.server().route("GET", "/mediaspaces*", reply);
    StandInClient client(m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    client.setAllowQVariant(dataStream);
    // A marker entry: if a failed call cleared or replaced the list, its name would be missing at
    // the end.
    Qorm::MediaSpaceData kept;
    kept.setName(QStringLiteral("kept"));
    QList<Qorm::MediaSpaceData> list {kept};
    MessageCapture quiet;
    // A return value of 0 stands for nothing read, not for an emptied list. didError() is what
    // tells a failure from a service without spaces.
    QCOMPARE(client.getAllMediaSpaces(list, true), 0);
    QVERIFY(client.didError());
    QCOMPARE(client.getUserMediaSpaces(list), 0);
    QVERIFY(client.didError());
    QCOMPARE(namesOf(list), QStringList {"kept"});
    // The overloads that return a list have no earlier content to keep, so they give an empty one
    // on failure.
    QVERIFY(client.getUserMediaSpaces().isEmpty());
    QVERIFY(client.getAllMediaSpaces(false).isEmpty());
}

void TestAdminMediaSpaces::ids()
{
    StandInClient client(m_service.port());
    QCOMPARE(client.getUserMediaSpacesIDs(), QList<QUuid>({newsUuid, sportUuid}));
    // The text that is no uuid becomes a null uuid in its own place and is not dropped, so two
    // entries in the reply give two ids. Callers can therefore meet a null uuid in the list.
    m_service.server().route("GET", "/mediaspaces",
        Reply::text(200, Util::qvariantToByteArray(QStringList {"not a uuid", newsText}), qvariant));
    QCOMPARE(client.getUserMediaSpacesIDs(), QList<QUuid>({QUuid(), newsUuid}));
    // Here the list is empty because the request failed, and the error state records that.
    m_service.server().route("GET", "/mediaspaces", Reply::json("[]", 500));
    QVERIFY(client.getUserMediaSpacesIDs().isEmpty());
    QVERIFY(client.didError());
}

void TestAdminMediaSpaces::membersAndPolicies()
{
    StandInClient client(m_service.port());
    // Asks for the users of "News" by uuid here, and further down by a record read from the
    // service; both ways must give the same names.
    QCOMPARE(client.getAdminMediaSpacesUsers(newsUuid), QStringList({"ada", "grace"}));
    QCOMPARE(client.getAdminMediaSpacesUsers(8), QStringList {"ada"});
    const Qorm::MediaSpaceData news = client.getMediaSpaceByID(7, false);
    QCOMPARE(client.getAdminMediaSpacesUsers(news), QStringList({"ada", "grace"}));
    // The result is sorted by name, although seed() lists grace before ada. Level 2 comes from a
    // seeded true, level 1 from false.
    QCOMPARE(policiesOf(client.getAdminMediaSpacesUserPolicies(7, false)), QStringList({"ada:1", "grace:2"}));
    QCOMPARE(policiesOf(client.getAdminMediaSpacesGroupPolicies(7, true)), QStringList {"editors:2"});
    // Only administrators may ask.
    StandInClient grace(m_service.port(), "grace", "hunter2");
    // A refusal gives the same empty list as a space without policies, so the status of 403 has to
    // be read to tell them apart. Being a member of "News" does not help grace here.
    QVERIFY(grace.getAdminMediaSpacesGroupPolicies(7, false).isEmpty());
    QCOMPARE(grace.getHttpStatusCode(), 403);
    QVERIFY(grace.getAdminMediaSpacesUserPolicies(7, false).isEmpty());
    QCOMPARE(grace.getHttpStatusCode(), 403);
}

// Runs with a QCoreApplication, which provides the event loop without needing a display. The moc
// include must stay below the class that carries Q_OBJECT.
QTEST_GUILESS_MAIN(TestAdminMediaSpaces)
#include "tst_adminmediaspaces.moc"
