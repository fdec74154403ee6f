#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "util/json/JSON.h"

#include <QLoggingCategory>
#include <QtTest>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// The setters leave the space dirty and without an id, which reads as -1. The create tests rely on
// both to tell a failed call from a successful one.
Qorm::MediaSpaceData newSpace(const QString &name)
{
    Qorm::MediaSpaceData space;
    space.setName(name);
    space.setDescription("for the news");
    return space;
}

} // namespace

// The admin client's media-space administration against the admin stand-in.
class TestAdminSpaceAdministration : public AdminTestFixture
{
    Q_OBJECT

protected:
    // The tests count on these values: id 5, so that the next space made gets 6, the member grace
    // with a policy of true, and the group editors with false.
    void seed() override
    {
        // The directory holds backslashes and accented letters so that its JSON form needs
        // unescaping, which the default directory test checks.
        m_service.addMediaSpace({{"mediaspace_id", 5}, {"uuid", QUuid::createUuid().toString()}, {"name", "News"},
                                    {"default_dir", "C:\\media\\news \u00e9t\u00e9"}},
            {"grace"}, {{"grace", true}}, {{"editors", false}});
    }

private slots:
    void requests_data();
    void requests();
    void createAndUpdate();
    void createReplies_data();
    void createReplies();
    void createFindsASpaceTheReplyDidNotName();
    void updateKeepsMarksOnFailure();
    void members();
    void policies();
    void locationsAndFolders();
    void defaultDirectory_data();
    void defaultDirectory();
    void deleteSpace();
};

// Each row gives the full request a call must produce. Most bodies are compared as exact bytes, so
// the order of the keys and the absence of spaces count as well.
void TestAdminSpaceAdministration::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    // Expected for the calls that change something. The GET rows and the plain deletes expect no
    // content type.
    const QByteArray json("application/json");
    // These arguments match the defaults of the service, as the request carries no query. The next
    // row flips both, and each then appears as a parameter.
    QTest::newRow("delete") << Call([](StandInClient &c) { return c.deleteMediaSpace(5, false, true); })
                            << "DELETE /mediaspaces/5" << QByteArray() << QByteArray();
    QTest::newRow("delete from the database, media not to the trash")
        << Call([](StandInClient &c) { return c.deleteMediaSpace(5, true, false); })
        << "DELETE /mediaspaces/5?from_database=true&save_media_to_trash=false" << QByteArray() << QByteArray();
    // The string is passed through as the body unchanged, whatever its form.
    QTest::newRow("members as given") << Call(
        [](StandInClient &c) { return c.updateSpaceMembers(5, R"({"any":"form"})"); })
                                      << "PUT /mediaspaces/5/users" << QByteArray(R"({"any":"form"})") << json;
    QTest::newRow("users") << Call([](StandInClient &c) { return c.getMediaSpaceUsers(5).size(); })
                           << "GET /mediaspaces/5/users" << QByteArray() << QByteArray();
    // The ampersand stays as it is in a JSON body. In a query the same character has to be
    // percent-encoded, as the default directory row shows.
    QTest::newRow("link users") << Call([](StandInClient &c) {
        return c.linkUsersToMediaSpace(5, {"ada", "a&b"});
    }) << "PUT /mediaspaces/5/users/add"
                                << QByteArray(R"(["ada","a&b"])") << json;
    QTest::newRow("unlink users") << Call([](StandInClient &c) { return c.unlinkUsersFromMediaSpace(5, {"grace"}); })
                                  << "PUT /mediaspaces/5/users/remove" << QByteArray(R"(["grace"])") << json;
    // Access becomes an optional boolean: edit gives true, browse gives false as in the next row,
    // and none leaves the field out altogether.
    QTest::newRow("link user policies") << Call([](StandInClient &c) {
        return c.linkUserPoliciesToMediaSpace(
            5, {Qorm::UserPolicyEntry("ada", Qorm::AccessEdit), Qorm::UserPolicyEntry("grace", Qorm::AccessNone)});
    }) << "POST /mediaspaces/5/users" << QByteArray(R"([{"access":true,"username":"ada"},{"username":"grace"}])")
                                        << json;
    QTest::newRow("assert user policies") << Call([](StandInClient &c) {
        return c.assertUserPoliciesToMediaSpace(5, {Qorm::UserPolicyEntry("ada", Qorm::AccessBrowse)});
    }) << "PUT /mediaspaces/5/users" << QByteArray(R"([{"access":false,"username":"ada"}])")
                                          << json;
    // An empty list is still sent, as "[]", and does not turn into a request without a body.
    QTest::newRow("unlink user policies of none")
        << Call([](StandInClient &c) { return c.unlinkUsersPoliciesToMediaSpace(5, {}); })
        << "DELETE /mediaspaces/5/users" << QByteArray("[]") << json;
    QTest::newRow("link group policies") << Call([](StandInClient &c) {
        return c.linkGroupPoliciesToMediaSpace(5, {Qorm::UserGroupPolicyEntry("editors", Qorm::AccessEdit)});
    }) << "POST /mediaspaces/5/groups" << QByteArray(R"([{"access":true,"groupname":"editors"}])")
                                         << json;
    // Asserting nothing has to reach the service as well, since PUT replaces the whole set and an
    // empty one clears it.
    QTest::newRow("assert group policies")
        << Call([](StandInClient &c) { return c.assertGroupPoliciesToMediaSpace(5, {}); })
        << "PUT /mediaspaces/5/groups" << QByteArray("[]") << json;
    QTest::newRow("unlink group policies")
        << Call([](StandInClient &c) { return c.unlinkGroupPoliciesToMediaSpace(5, {"editors"}); })
        << "DELETE /mediaspaces/5/groups" << QByteArray(R"(["editors"])") << json;
    // The slash is encoded as %2F, so the nested folder name stays a single path segment. The
    // content type is set although the body is empty.
    QTest::newRow("folder") << Call([](StandInClient &c) { return c.createMediaSpaceFolder(5, "rushes/day 1"); })
                            << "PUT /mediaspaces/5/folders/rushes%2Fday%201" << QByteArray() << json;
    // Separators inside values must not split the query: & becomes %26, = becomes %3D and a space
    // %20. The wrapper travels as its display text and not as a number.
    QTest::newRow("default directory") << Call([](StandInClient &c) {
        return c.defaultDirectory(5, "edit&1", "mac os=x", Qorm::MXFOpAtom);
    }) << "GET /mediaspaces/5/defaultDir?hostname=edit%261&os=mac%20os%3Dx&wrapper=MXF%20OpAtom"
                                       << QByteArray() << QByteArray();
    // Two of the later flags are true here, yet none of them is sent: without the counts the other
    // parameters are left out.
    QTest::newRow("folders, counts off") << Call([](StandInClient &c) {
        QByteArray reply;
        return c.getMediaSpaceFolders(5, false, true, false, true, false, reply);
    }) << "GET /mediaspaces/5/folders?items_count=false"
                                         << QByteArray() << QByteArray();
    // A database value of false is written out because it was given. The row below, which gives
    // none, has no such parameter.
    QTest::newRow("folders, every item") << Call([](StandInClient &c) {
        QByteArray reply;
        return c.getMediaSpaceFolders(5, true, false, true, true, true, reply);
    }) << "GET /mediaspaces/5/folders?items_count=true&database=false&real=true&use_cache=true&produce_cache_stats=true"
                                         << QByteArray() << QByteArray();
    // An empty Maybe differs from false: the parameter is omitted. The three plain flags are
    // omitted too when they are false.
    QTest::newRow("folders, no database value") << Call([](StandInClient &c) {
        QByteArray reply;
        return c.getMediaSpaceFolders(5, true, Maybe<bool>(), false, false, false, reply);
    }) << "GET /mediaspaces/5/folders?items_count=true"
                                                << QByteArray() << QByteArray();
}

// The whole list of targets is compared with a single entry, so an extra request fails the row
// just as a wrong one does.
void TestAdminSpaceAdministration::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const QList<TestHttp::Request> requests = sentBy(call);
    QCOMPARE(TestAdmin::targets(requests), QStringList {sent});
    const TestHttp::Request request = requests.value(0);
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), contentType);
}

void TestAdminSpaceAdministration::createAndUpdate()
{
    StandInClient client(m_service.port());
    Qorm::MediaSpaceData space = newSpace("Sport");
    QVERIFY(client.createMediaSpace(space));
    // The id comes back through the space that was passed in. It is 6 because the seeded space
    // holds 5.
    QCOMPARE(space.mediaSpaceID(), 6);
    QVERIFY(!space.isDirty());
    QCOMPARE(m_service.mediaSpaceRecord(6).value("description").toString(), QStringLiteral("for the news"));
    // A reply that names the id is enough, so no lookup by name may follow.
    QCOMPARE(m_service.server().requestCount(), 1);

    space.setDescription("for the match");
    // The debug message needs both the logging category and the client's own switch to be on.
    // Filter rules apply to the whole process, so they are cleared again before the captured text
    // is checked.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    client.enabledLogging(true);
    {
        // The inner block ends the capture before the checks on the request begin.
        MessageCapture capture;
        QVERIFY(client.updateMediaSpace(space));
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(capture.texts(QtDebugMsg).contains("API::updateMediaSpace:"));
    }
    const TestHttp::Request request = m_service.server().lastRequest();
    QCOMPARE(TestHttp::target(request), QStringLiteral("/mediaspaces/6"));
    // The changed field, without the unchanged name.
    const QVariantMap sent = JSON::JSONToVariant(request.body).toMap();
    // An update sends the fields marked as changed. Creating the space cleared the marks, so only
    // the description set since then is due.
    QVERIFY(sent.contains("description"));
    QVERIFY(!sent.contains("name"));
    QVERIFY(!space.isDirty());
    QCOMPARE(m_service.mediaSpaceRecord(6).value("description").toString(), QStringLiteral("for the match"));
}

// Rows with a usable id succeed at once. The two marked "nothing of that name" have a good status
// but no usable id, and the search by name that follows finds no such space.
void TestAdminSpaceAdministration::createReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("created");
    QTest::addColumn<int>("id");
    QTest::newRow("a number") << Reply::json("17", 201) << true << 17;
    QTest::newRow("a number as text") << Reply::json(R"("17")", 201) << true << 17;
    // Zero is no valid id, so it must not be stored in the space even though it is a number.
    QTest::newRow("0, nothing of that name") << Reply::json("0", 201) << false << -1;
    // The id inside an object is not picked up: the expected result is -1 and not 17.
    QTest::newRow("an object, nothing of that name") << Reply::json(R"({"id":17})", 201) << false << -1;
    // The body alone would be a good id. The status has to be looked at first.
    QTest::newRow("failed") << Reply::json("17", 500) << false << -1;
}

void TestAdminSpaceAdministration::createReplies()
{
    QFETCH(Reply, reply);
    QFETCH(bool, created);
    QFETCH(int, id);
    m_service.server().route("POST", "/mediaspaces", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    Qorm::MediaSpaceData space = newSpace("Sport");
    QCOMPARE(client.createMediaSpace(space), created);
    QCOMPARE(space.mediaSpaceID(), id);
    // A failed create has to leave the changes marked, or a later attempt would have nothing to
    // send.
    QCOMPARE(space.isDirty(), !created);
    QCOMPARE(client.didError(), !created);
}

void TestAdminSpaceAdministration::createFindsASpaceTheReplyDidNotName()
{
    // The service made the space but answered no id: the client finds it by its name.
    m_service.server().route("POST", "/mediaspaces", [this](const TestHttp::Request &request) {
        // Stores the space under the name found in the request, so that the search which follows
        // can match it.
        m_service.addMediaSpace({{"mediaspace_id", 9}, {"uuid", QUuid::createUuid().toString()},
            {"name", JSON::JSONToVariant(request.body).toMap().value("name")}});
        return Reply::json("{}", 201);
    });
    StandInClient client(m_service.port());
    Qorm::MediaSpaceData space = newSpace("Sport & Leisure");
    QVERIFY(client.createMediaSpace(space));
    QCOMPARE(space.mediaSpaceID(), 9);
    QVERIFY(!space.isDirty());
    QVERIFY(!client.didError());
    // The order matters: the search comes after the POST. The ampersand in the name is encoded as
    // %26, or the query would end the name at "Sport ".
    QCOMPARE(TestAdmin::targets(m_service.server().requests()),
        (QStringList {"POST /mediaspaces", "GET /mediaspaces?name=Sport%20%26%20Leisure&admin=true"}));
}

// Marks may be cleared only once the service has accepted the update. Otherwise a retry would send
// nothing and the change would be lost.
void TestAdminSpaceAdministration::updateKeepsMarksOnFailure()
{
    StandInClient client(m_service.port());
    Qorm::MediaSpaceData space = client.getAdminMediaSpaceByID(5, false, false, false);
    QVERIFY(space.isValid());
    space.setDescription("changed");
    // Counts the PUT requests through the handler below: the first is answered with 503, any later
    // one with true.
    int puts = 0;
    m_service.server().route("PUT", "/mediaspaces/5",
        [&puts](const TestHttp::Request &) { return ++puts == 1 ? Reply::json("{}", 503) : Reply::json("true"); });
    MessageCapture quiet;
    QVERIFY(!client.updateMediaSpace(space));
    QVERIFY(space.isDirty());
    // Copied before the retry, because the retry becomes the last request.
    const QByteArray first = m_service.server().lastRequest().body;
    QVERIFY(client.updateMediaSpace(space));
    QVERIFY(!space.isDirty());
    // The same changes went again.
    QCOMPARE(m_service.server().lastRequest().body, first);
    QCOMPARE(JSON::JSONToVariant(first).toMap().value("description").toString(), QStringLiteral("changed"));
    QVERIFY(!JSON::JSONToVariant(first).toMap().contains("name"));
}

void TestAdminSpaceAdministration::members()
{
    StandInClient client(m_service.port());
    QCOMPARE(client.getMediaSpaceUsers(5), QStringList {"grace"});
    QVERIFY(client.linkUsersToMediaSpace(5, {"ada"}));
    // The new member is appended, and grace stays: linking adds to the members and does not
    // replace them.
    QCOMPARE(m_service.mediaSpaceMembers(5), (QStringList {"grace", "ada"}));
    QVERIFY(client.unlinkUsersFromMediaSpace(5, {"grace"}));
    QCOMPARE(client.getMediaSpaceUsers(5), QStringList {"ada"});
    // There is no space 8, so the failure comes from the service and its status is kept for the
    // caller.
    QVERIFY(!client.linkUsersToMediaSpace(8, {"ada"}));
    QCOMPARE(client.getHttpStatusCode(), 404);
    m_service.server().route("GET", "/mediaspaces/5/users", Reply::json(R"(["a",{"b":1},3])"));
    // Entries that are not texts do not shorten the list: the object becomes an empty string and
    // the number 3 becomes "3".
    QCOMPARE(client.getMediaSpaceUsers(5), (QStringList {"a", QString(), "3"}));
}

void TestAdminSpaceAdministration::policies()
{
    StandInClient client(m_service.port());
    // Linking merges: grace keeps her policy beside the new one for ada.
    QVERIFY(client.linkUserPoliciesToMediaSpace(5, {Qorm::UserPolicyEntry("ada", Qorm::AccessBrowse)}));
    QCOMPARE(m_service.mediaSpaceUserPolicies(5), (QMap<QString, bool> {{"ada", false}, {"grace", true}}));
    // Asserting replaces: ada's policy changes from false to true, and grace, who is not in the
    // list, loses hers.
    QVERIFY(client.assertUserPoliciesToMediaSpace(5, {Qorm::UserPolicyEntry("ada", Qorm::AccessEdit)}));
    QCOMPARE(m_service.mediaSpaceUserPolicies(5), (QMap<QString, bool> {{"ada", true}}));
    QVERIFY(client.unlinkUsersPoliciesToMediaSpace(5, {"ada"}));
    QVERIFY(m_service.mediaSpaceUserPolicies(5).isEmpty());
    QVERIFY(client.linkGroupPoliciesToMediaSpace(5, {Qorm::UserGroupPolicyEntry("cutters", Qorm::AccessEdit)}));
    // The map compares by key, so the order in which the groups were linked plays no part.
    QCOMPARE(m_service.mediaSpaceGroupPolicies(5), (QMap<QString, bool> {{"cutters", true}, {"editors", false}}));
    QVERIFY(client.unlinkGroupPoliciesToMediaSpace(5, {"editors", "cutters"}));
    QVERIFY(m_service.mediaSpaceGroupPolicies(5).isEmpty());
}

void TestAdminSpaceAdministration::locationsAndFolders()
{
    StandInClient client(m_service.port());
    Qorm::LocationData location;
    QCOMPARE(client.createMediaSpaceLocation(location), 1);
    // The same location object is sent twice and gives a second record. Creating does not look for
    // an existing one.
    QCOMPARE(client.createMediaSpaceLocation(location), 2);
    QCOMPARE(m_service.locations().size(), 2);
    QVERIFY(client.createMediaSpaceFolder(5, "rushes/day 1"));
    QCOMPARE(m_service.mediaSpaceFolders(5), QStringList {"rushes/day 1"});
    QByteArray reply;
    QVERIFY(client.getMediaSpaceFolders(5, true, true, false, false, false, reply));
    QCOMPARE(JSON::JSONToVariant(reply).toMap().value("folders").toStringList(), QStringList {"rushes/day 1"});
    // A refused creation has to give -1, which cannot be mistaken for the ids 1 and 2 handed out
    // before.
    m_service.setRefusing(true);
    QCOMPARE(client.createMediaSpaceLocation(location), -1);
    m_service.setRefusing(false);
    MessageCapture quiet;
    // Cleared so that the count below covers the next call alone.
    m_service.server().clearRequests();
    // As a path segment ".." would lead out of the folders resource, so the client turns it down
    // without sending a request.
    QVERIFY(!client.createMediaSpaceFolder(5, ".."));
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestAdminSpaceAdministration::defaultDirectory_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<Reply>("reply"); // in place of the stand-in's own when its status is not 200
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("error");
    QTest::newRow("escapes decoded") << 5 << Reply::json("", 0) << QStringLiteral("C:\\media\\news \u00e9t\u00e9")
                                     << QString();
    QTest::newRow("id 0") << 0 << Reply::json("", 0) << QString() << "invalid media space id";
    // The path without quotes is no JSON value, so it is refused and not handed on as it stands.
    QTest::newRow("no JSON string") << 5 << Reply::json("/mnt/news") << QString() << "Invalid reply";
    QTest::newRow("a quote inside") << 5 << Reply::json(R"("/mnt/\"q\"")") << QStringLiteral("/mnt/\"q\"") << QString();
    // Only the start of the error is given, because the request's query and further details may
    // follow it.
    QTest::newRow("failed") << 5 << Reply::json("\"/x\"", 404) << QString() << "GET '/mediaspaces/5/defaultDir";
}

void TestAdminSpaceAdministration::defaultDirectory()
{
    QFETCH(int, id);
    QFETCH(Reply, reply);
    QFETCH(QString, directory);
    QFETCH(QString, error);
    if (reply.status != 0)
        m_service.server().route("GET", "/mediaspaces/5/defaultDir", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QCOMPARE(client.defaultDirectory(id, "edit1", "linux", Qorm::QuickTime), directory);
    // Every text starts with an empty one, so this line proves nothing for the rows without an
    // error. The didError check after it covers those.
    QVERIFY2(client.getError().startsWith(error), qPrintable(client.getError()));
    QCOMPARE(client.didError(), !error.isEmpty());
    // With id 0 the call has to fail before anything is sent. Otherwise exactly one request is
    // made, even when it fails.
    QCOMPARE(m_service.server().requestCount(), id > 0 ? 1 : 0);
}

void TestAdminSpaceAdministration::deleteSpace()
{
    StandInClient client(m_service.port());
    QVERIFY(client.deleteMediaSpace(5, true, true));
    QVERIFY(m_service.mediaSpaceRecord(5).isEmpty());
    // Deleting again reports the missing space as a failure with status 404 and does not count it
    // as already done.
    QVERIFY(!client.deleteMediaSpace(5, true, true));
    QCOMPARE(client.getHttpStatusCode(), 404);
}

QTEST_MAIN(TestAdminSpaceAdministration)
#include "tst_adminspaceadministration.moc"
