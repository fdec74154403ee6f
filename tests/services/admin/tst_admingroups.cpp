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

// The host passed to the acquire and release calls. Its text form is repeated in the expected
// bodies and in channelUse(), so a change here has to be made there too.
const QHostAddress workstation(QStringLiteral("10.0.0.20"));

// Each call makes a fresh uuid, so tests compare sites by name, count or connected state. The uuid
// cannot be left out: siteReplies() shows that an entry without one is dropped.
QVariantMap site(int id, const QString &name, bool connected)
{
    return {{"site_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"label", name}, {"connected", connected}};
}

QVariantMap space(int id, const QString &name, const QStringList &codecs)
{
    return {{"mediaspace_id", id}, {"uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}, {"name", name},
        {"mount_type", "smb"}, {"codecs", codecs}};
}

// Sets just the two values that the media-space query carries in its URL.
Qorm::CodecData codecOf(const QString &codec, const QString &container)
{
    Qorm::CodecData data;
    data.setCodec(codec);
    data.setContainer(container);
    return data;
}

} // namespace

// The admin client's user-group, codec media-space, channel-use and site requests against the
// admin stand-in.
class TestAdminGroups : public AdminTestFixture
{
    Q_OBJECT

protected:
    // Channels 1 and 3 exist and 2 does not, so a channel id is never equal to its place in a
    // list. channelUse() relies on that when it expects channel 3 at index 1.
    void seed() override
    {
        m_service.addChannel(1, QUuid::createUuid());
        m_service.addChannel(3, QUuid::createUuid());
    }

private slots:
    // Qt Test runs every private slot as a test, but calls a slot ending in _data first to fill
    // the table of its namesake. Rename both of a pair together, or QFETCH finds no column to
    // read.
    void requests_data();
    void requests();
    void groupLifecycle();
    void createKeepsTheGroupUnlessTheReplyHoldsOne_data();
    void createKeepsTheGroupUnlessTheReplyHoldsOne();
    void groupReads_data();
    void groupReads();
    void groupLists_data();
    void groupLists();
    void updateKeepsMarksOnFailure();
    void members();
    void nameLists_data();
    void nameLists();
    void mediaSpacesForCodec();
    void mediaSpacesForCodecFailure();
    void channelUse();
    void channelUseReplies_data();
    void channelUseReplies();
    void sites();
    void siteReplies_data();
    void siteReplies();
};

// The lambdas are only stored here and run later in requests(), each with a client of its own.
// What they return does not matter to that test, which looks at the request alone.
void TestAdminGroups::requests_data()
{
    // Column names and types must match the QFETCH lines in requests() exactly.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray json("application/json");
    // createUserGroup() writes to its argument, so the group has to be a named variable. The body
    // column is left empty because requests() does not compare the body of this row.
    QTest::newRow("create") << Call([](StandInClient &c) {
        Qorm::UserGroupData group("cutters");
        return c.createUserGroup(group);
    }) << "POST /groups" << QByteArray()
                            << json;
    // The name holds characters with a meaning in a URL: & becomes %26, = becomes %3D and the
    // space %20, so the whole name stays one path segment.
    QTest::newRow("one group") << Call([](StandInClient &c) { return c.getUserGroup("a&b=c d", false).isValid(); })
                               << "GET /groups/a%26b%3Dc%20d" << QByteArray() << QByteArray();
    // An unescaped slash would split the name into two segments, hence %2F. The true flag is what
    // adds cache=false.
    QTest::newRow("one group past the cache")
        << Call([](StandInClient &c) { return c.getUserGroup("a/b", true).isValid(); })
        << "GET /groups/a%2Fb?cache=false" << QByteArray() << QByteArray();
    // With a null user name the username parameter is left out altogether instead of being sent
    // empty.
    QTest::newRow("names") << Call([](StandInClient &c) { return c.getAllUserGroupNames(QString()).size(); })
                           << "GET /groups" << QByteArray() << QByteArray();
    QTest::newRow("names of a user") << Call([](StandInClient &c) { return c.getAllUserGroupNames("a&b=c d").size(); })
                                     << "GET /groups?username=a%26b%3Dc%20d" << QByteArray() << QByteArray();
    // Names and full groups come from the same path; details=true is all that tells the two
    // requests apart.
    QTest::newRow("details") << Call([](StandInClient &c) { return c.allUserGroups(QString()).size(); })
                             << "GET /groups?details=true" << QByteArray() << QByteArray();
    QTest::newRow("details of a user") << Call([](StandInClient &c) { return c.allUserGroups("ann lee").size(); })
                                       << "GET /groups?details=true&username=ann%20lee" << QByteArray() << QByteArray();
    QTest::newRow("members") << Call([](StandInClient &c) { return c.getUserGroupMember("editors", true).size(); })
                             << "GET /groups/editors/users?cache=false" << QByteArray() << QByteArray();
    // An empty group name is not held back here: the request goes out with nothing between the two
    // slashes. getUserGroup() differs, as groupReads() shows that it sends nothing for an empty
    // name.
    QTest::newRow("members of the empty name")
        << Call([](StandInClient &c) { return c.getUserGroupMember(QString(), false).size(); }) << "GET /groups//users"
        << QByteArray() << QByteArray();
    // The user names travel as a bare JSON array, with no object around them.
    QTest::newRow("add members") << Call([](StandInClient &c) {
        return c.addUsersToUserGroup("editors", {"ada", "grace"});
    }) << "POST /groups/editors/users"
                                 << QByteArray(R"(["ada","grace"])") << json;
    // This DELETE carries a body, yet no Content-Type header is expected with it.
    QTest::newRow("remove members") << Call(
        [](StandInClient &c) { return c.removeUserFromUserGroup("editors", {"grace"}); })
                                    << "DELETE /groups/editors/users" << QByteArray(R"(["grace"])") << QByteArray();
    // After clearDirty() the description is the only marked field, and the body holds that field
    // alone. The name appears in the path and not in the body.
    QTest::newRow("update") << Call([](StandInClient &c) {
        Qorm::UserGroupData group("editors");
        group.clearDirty();
        group.setDescription("cuts");
        return c.updateUserGroup(group);
    }) << "PUT /groups/editors"
                            << QByteArray(R"({"description":"cuts"})") << json;
    QTest::newRow("delete") << Call([](StandInClient &c) { return c.deleteUserGroup("a b"); }) << "DELETE /groups/a%20b"
                            << QByteArray() << QByteArray();
    // Both values are query parameters, so the container "mxf op&a" has to go out as mxf%20op%26a;
    // a raw & would end the value after "mxf op".
    QTest::newRow("spaces for a codec") << Call([](StandInClient &c) {
        QList<Qorm::MediaSpaceData> list;
        c.setAllowQVariant(false);
        return c.getMediaSpacesForCodec(codecOf("dnxhd", "mxf op&a"), list);
    }) << "GET /mediaspaces?codec=dnxhd&container=mxf%20op%26a"
                                        << QByteArray() << QByteArray();
    // An id of -1 and an empty set of applications both mean no filter, so neither parameter is
    // sent.
    QTest::newRow("channel use") << Call([](StandInClient &c) { return c.getChannelUsage(-1, {}).size(); })
                                 << "GET /channels/usage" << QByteArray()
                                 << QByteArray(); // the bare "?" reads as no query
    // Zero counts as a channel id and is sent. A test for a positive id in the client would turn
    // this into a query for all channels.
    QTest::newRow("channel use of channel 0") << Call([](StandInClient &c) { return c.getChannelUsage(0, {}).size(); })
                                              << "GET /channels/usage?channel_id=0" << QByteArray() << QByteArray();
    // Combined flags become one comma-separated value, in which the comma itself is escaped as
    // %2C.
    QTest::newRow("channel use of applications")
        << Call([](StandInClient &c) { return c.getChannelUsage(3, Qorm::AppZuredi | Qorm::AppIngest).size(); })
        << "GET /channels/usage?channel_id=3&applications=zuredi%2Cingest" << QByteArray() << QByteArray();
    // Bodies are compared byte for byte, so the order of keys matters: they are expected
    // alphabetically, app before host.
    QTest::newRow("acquire") << Call([](StandInClient &c) { return c.acquireChannel(3, workstation, Qorm::AppZuredi); })
                             << "PUT /channels/3/acquire" << QByteArray(R"({"app":"zuredi","host":"10.0.0.20"})")
                             << json;
    // A null host address keeps its key and is sent as an empty string; the key is not dropped.
    QTest::newRow("release of no host") << Call([](StandInClient &c) {
        return c.releaseChannel(3, QHostAddress(), Qorm::AppZuredi);
    }) << "PUT /channels/3/release" << QByteArray(R"({"app":"zuredi","host":""})")
                                        << json;
    // The ids stay in the order the caller gave, 3 before 1. Unlike the release of a single
    // channel, they are in the body and not in the path.
    QTest::newRow("release of a user") << Call([](StandInClient &c) {
        return c.releaseChannels("grace", {3, 1}, workstation, Qorm::AppIngest);
    }) << "PUT /channels/release"
                                       << QByteArray(R"({"app":"ingest","channels":[3,1],"host":"10.0.0.20",)"
                                                     R"("user":"grace"})")
                                       << json;
    // An empty list is still sent, as "channels":[], so the client does not cut the call short.
    QTest::newRow("release of no channels")
        << Call([](StandInClient &c) { return c.releaseChannels("grace", {}, workstation, Qorm::AppIngest); })
        << "PUT /channels/release"
        << QByteArray(R"({"app":"ingest","channels":[],"host":"10.0.0.20",)"
                      R"("user":"grace"})")
        << json;
    QTest::newRow("sites") << Call([](StandInClient &c) { return c.getAllSites().size(); }) << "GET /sites"
                           << QByteArray() << QByteArray();
    QTest::newRow("connected sites") << Call([](StandInClient &c) { return c.getAllConnectedSites().size(); })
                                     << "GET /sites?connected=true" << QByteArray() << QByteArray();
}

// Comparing the whole list of targets with a list of one means that a missing request fails the
// row just as a second one does.
void TestAdminGroups::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const QList<TestHttp::Request> requests = sentBy(call);
    QCOMPARE(TestAdmin::targets(requests), QStringList {sent});
    // value(0) yields a default request if the list is empty, where at(0) would assert.
    const TestHttp::Request request = requests.value(0);
    // The comparison is skipped only when the expected body is empty and the target is "POST
    // /groups", which is the create row. For the other rows an empty body is a real expectation,
    // so a GET that starts to carry a body fails.
    if (!body.isEmpty() || sent != "POST /groups")
        QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), contentType);
}

void TestAdminGroups::groupLifecycle()
{
    // The category rule and the client's own logging switch are both on before the create, since
    // the test looks for a debug line from that call.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port());
    client.enabledLogging(true);
    Qorm::UserGroupData group("cutters");
    group.setDescription("the cutting room");
    group.setFeatureEnabled(Qorm::FeatureIngest, true);
    MessageCapture capture;
    QVERIFY(client.createUserGroup(group));
    // Filter rules hold for the whole process, so the debug rule is taken off again as soon as the
    // create is done.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(capture.texts(QtDebugMsg).contains("Admin::createUserGroup:"));
    // createUserGroup() fills the caller's group from the reply: it becomes valid, loses its
    // change marks and takes the id that the service gave out.
    QVERIFY(group.isValid());
    QVERIFY(!group.isDirty());
    QCOMPARE(group.gid(), m_service.group("cutters").value("group_id").toInt());

    const Qorm::UserGroupData read = client.getUserGroup("cutters", false);
    QCOMPARE(read.gid(), group.gid());
    QVERIFY(read.isFeatureEnabled(Qorm::FeatureIngest));
    QVERIFY(!read.isDirty());

    // Works on a copy. Switching a feature off has to count as a change as well, or the update
    // would leave the feature on in the service.
    Qorm::UserGroupData changed = read;
    changed.setFeatureEnabled(Qorm::FeatureIngest, false);
    QVERIFY(client.updateUserGroup(changed));
    QVERIFY(!changed.isDirty());
    // Reads with the flag that adds cache=false, so that the answer shows the state after the
    // update.
    QVERIFY(!client.getUserGroup("cutters", true).isFeatureEnabled(Qorm::FeatureIngest));

    // A name that is taken: the caller's group stays as it was.
    Qorm::UserGroupData again("cutters");
    QVERIFY(!client.createUserGroup(again));
    QCOMPARE(client.getHttpStatusCode(), 409);
    QVERIFY(!again.isValid());
    QCOMPARE(again.groupName(), QStringLiteral("cutters"));

    // A second delete is reported as a failure and not taken as already done, and the read in
    // between ends in 404 with an invalid group.
    QVERIFY(client.deleteUserGroup("cutters"));
    QVERIFY(m_service.group("cutters").isEmpty());
    QVERIFY(!client.getUserGroup("cutters", false).isValid());
    QCOMPARE(client.getHttpStatusCode(), 404);
    QVERIFY(!client.deleteUserGroup("cutters"));
}

// A good HTTP status is not enough for a create to succeed: the reply must be an object with a
// group id. A caller told otherwise would hold a group without an id.
void TestAdminGroups::createKeepsTheGroupUnlessTheReplyHoldsOne_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("created");
    QTest::newRow("the stored group") << Reply::json(R"({"group_id":7,"groupname":"cutters"})", 201) << true;
    QTest::newRow("empty body") << Reply::json("", 201) << false;
    QTest::newRow("an empty object") << Reply::json("{}", 201) << false;
    QTest::newRow("no id") << Reply::json(R"({"groupname":"cutters"})", 201) << false;
    QTest::newRow("an error object") << Reply::json(R"({"error":{"code":3}})") << false;
    // The group in the list is complete, but it is not unwrapped; the reply has to be the object
    // itself.
    QTest::newRow("a list") << Reply::json(R"([{"group_id":7,"groupname":"cutters"}])") << false;
}

void TestAdminGroups::createKeepsTheGroupUnlessTheReplyHoldsOne()
{
    QFETCH(Reply, reply);
    QFETCH(bool, created);
    m_service.server().route("POST", "/groups", reply);
    StandInClient client(m_service.port());
    Qorm::UserGroupData group("cutters");
    group.setDescription("the cutting room");
    // Copied before the call, because createUserGroup() may overwrite the group that is compared
    // with it below.
    const Qorm::UserGroupData sent = group;
    QCOMPARE(client.createUserGroup(group), created);
    // Valid and dirty are opposites in this test. On success the stored group, with id 7 and no
    // marks, takes the place of the caller's; on failure the caller's data and marks stay, so the
    // same group can be sent again.
    QCOMPARE(group.isValid(), created);
    QCOMPARE(group.isDirty(), !created);
    if (!created) {
        QCOMPARE(group.description(), sent.description());
        QCOMPARE(group.groupName(), sent.groupName());
        QCOMPARE(client.getError(), QStringLiteral("Invalid reply"));
    } else {
        QCOMPARE(group.gid(), 7);
    }
}

// A gid of -1 is that of a group that was never filled. The error column holds only the start of
// the message.
void TestAdminGroups::groupReads_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("gid");
    QTest::addColumn<QString>("error");
    QTest::newRow("a group") << Reply::json(R"({"group_id":4,"groupname":"editors"})") << 4 << QString();
    QTest::newRow("a list") << Reply::json(R"([{"group_id":4}])") << -1 << "Invalid reply";
    QTest::newRow("no JSON") << Reply::json("<html>") << -1 << "Invalid reply";
    // The body would parse as JSON; it is the status of 500 that makes the read fail, with a
    // message naming the request instead of "Invalid reply".
    QTest::newRow("failed") << Reply::json("{}", 500) << -1 << "GET '/groups/editors' failed.";
}

void TestAdminGroups::groupReads()
{
    QFETCH(Reply, reply);
    QFETCH(int, gid);
    QFETCH(QString, error);
    m_service.server().route("GET", "/groups/editors", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QCOMPARE(client.getUserGroup("editors", false).gid(), gid);
    // Every string starts with the empty one, so this line cannot fail for the row without an
    // error. The next line covers that row.
    QVERIFY2(client.getError().startsWith(error), qPrintable(client.getError()));
    QCOMPARE(client.didError(), !error.isEmpty());
    // An empty name sends nothing and records nothing.
    m_service.server().clearRequests();
    // The requests were cleared just before, so the count below covers this call alone. In the
    // failing rows didError() was true a moment ago, so the call also has to clear an earlier
    // failure.
    QCOMPARE(client.getUserGroup(QString(), true).gid(), -1);
    QVERIFY(!client.didError());
    QCOMPARE(m_service.server().requestCount(), 0);
}

void TestAdminGroups::groupLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("gids");
    QTest::newRow("groups") << Reply::json(R"([{"group_id":4,"groupname":"a"},{"group_id":5,"groupname":"b"}])")
                            << QList<int> {4, 5};
    // Of six entries only the first is kept: the empty object and "c" have no id, and 3, "x" and
    // null are not objects. Bad entries cost only themselves, not the list.
    QTest::newRow("invalid ones left out")
        << Reply::json(R"([{"group_id":4,"groupname":"a"},{},{"groupname":"c"},3,"x",null])") << QList<int> {4};
    // A single object is not read as a list of one here, whereas channelUseReplies() expects just
    // that for channel use.
    QTest::newRow("one object") << Reply::json(R"({"group_id":4,"groupname":"a"})") << QList<int>();
    // The status decides before the body does: with 503 the group in the body is not used.
    QTest::newRow("failed") << Reply::json(R"([{"group_id":4}])", 503) << QList<int>();
}

void TestAdminGroups::groupLists()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, gids);
    // The route names the path alone, yet it answers a request that carries details and username
    // in its query.
    m_service.server().route("GET", "/groups", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QList<int> read;
    for (const Qorm::UserGroupData &group : client.allUserGroups("grace")) {
        // Groups read from the service must come without change marks, since an update sends the
        // marked fields.
        QVERIFY(!group.isDirty());
        read.append(group.gid());
    }
    QCOMPARE(read, gids);
}

// The marks decide what an update sends. If a failed update cleared them, the change would be
// missing from the next attempt.
void TestAdminGroups::updateKeepsMarksOnFailure()
{
    StandInClient client(m_service.port());
    Qorm::UserGroupData group = client.getUserGroup("editors", false);
    QVERIFY(group.isValid());
    group.setDescription("changed");
    m_service.setRefusing(true);
    QVERIFY(!client.updateUserGroup(group));
    QVERIFY(group.isDirty());
    // The same object is sent again without being touched, so the second update has only the kept
    // marks to go by.
    m_service.setRefusing(false);
    QVERIFY(client.updateUserGroup(group));
    QVERIFY(!group.isDirty());
}

void TestAdminGroups::members()
{
    StandInClient client(m_service.port());
    QCOMPARE(client.getUserGroupMember("editors", false), QStringList {"grace"});
    QVERIFY(client.addUsersToUserGroup("editors", {"ada"}));
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces. The members come sorted, ada first although she
    // was added last.
    QCOMPARE(m_service.groupMembers("editors"), (QStringList {"ada", "grace"}));
    QVERIFY(client.removeUserFromUserGroup("editors", {"grace", "ada"}));
    QVERIFY(m_service.groupMembers("editors").isEmpty());
    // One unknown user is enough to refuse the call, with 404.
    QVERIFY(!client.addUsersToUserGroup("editors", {"nobody"}));
    QCOMPARE(client.getHttpStatusCode(), 404);
    // The group outlives its last member, while ada, who has been removed, no longer has a group.
    QCOMPARE(client.getAllUserGroupNames(QString()), QStringList {"editors"});
    QVERIFY(client.getAllUserGroupNames("ada").isEmpty());
    const QList<Qorm::UserGroupData> all = client.allUserGroups(QString());
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.at(0).groupName(), QStringLiteral("editors"));
}

void TestAdminGroups::nameLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("a list") << Reply::json(R"(["a","b"])") << QStringList {"a", "b"};
    // A lone text counts as a list of one name. An object or a number gives an empty list instead.
    QTest::newRow("one text") << Reply::json(R"("a")") << QStringList {"a"};
    QTest::newRow("an object") << Reply::json(R"({"a":1})") << QStringList();
    QTest::newRow("a number") << Reply::json("3") << QStringList();
}

void TestAdminGroups::nameLists()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, names);
    m_service.server().route("GET", "/groups", reply);
    // Both readers of name lists get the same reply, so they have to agree on how each form is
    // read.
    m_service.server().route("GET", "/groups/editors/users", reply);
    StandInClient client(m_service.port());
    QCOMPARE(client.getAllUserGroupNames("grace"), names);
    QCOMPARE(client.getUserGroupMember("editors", false), names);
}

void TestAdminGroups::mediaSpacesForCodec()
{
    m_service.addMediaSpace(space(4, "Edit", {"dnxhd", "prores"}));
    m_service.addMediaSpace(space(5, "Web", {"h264"}));
    // Runs once with JSON and once with the data stream; the result must not depend on the form of
    // the reply.
    for (bool dataStream : {false, true}) {
        StandInClient client(m_service.port());
        client.setAllowQVariant(dataStream);
        // The list starts with one default entry. A client that appended would end up with two, so
        // a size of 1 with the name "Edit" shows that the list was replaced.
        QList<Qorm::MediaSpaceData> list {Qorm::MediaSpaceData()};
        QVERIFY(client.getMediaSpacesForCodec(codecOf("dnxhd", "mxf"), list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).name(), QStringLiteral("Edit"));
        QCOMPARE(m_service.server().lastRequest().header("Accept"),
            dataStream ? QByteArray("application/x-qvariant") : QByteArray());
    }
    // An invalid space is dropped with one warning; its passwords stay out of it.
    m_service.server().route("GET", "/mediaspaces",
        Reply::json(JSON::VariantToJSON(QVariantList {
            space(4, "Edit", {}), QVariantMap {{"mediaspace_id", 0}, {"name", "Broken"}, {"smb_pass", "hunter9"}}})));
    StandInClient client(m_service.port());
    // The routed reply is JSON, so the client must not ask for a data stream here.
    client.setAllowQVariant(false);
    MessageCapture capture;
    QList<Qorm::MediaSpaceData> list;
    QVERIFY(client.getMediaSpacesForCodec(codecOf("dnxhd", "mxf"), list));
    QCOMPARE(list.size(), 1);
    const QStringList warnings = capture.warnings(QStringLiteral("zuredi.services.admin"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.at(0).startsWith("JSONClient::getMediaSpacesForCodec() discards invalid media space data"));
    QVERIFY(!warnings.at(0).contains("hunter9"));
}

void TestAdminGroups::mediaSpacesForCodecFailure()
{
    // The body is a proper empty list, so only the status can make the call fail.
    m_service.server().route("GET", "/mediaspaces", Reply::json("[]", 500));
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QList<Qorm::MediaSpaceData> list {Qorm::MediaSpaceData()};
    QVERIFY(!client.getMediaSpacesForCodec(codecOf("dnxhd", "mxf"), list));
    // The entry put in beforehand is still there. A failed call leaves the caller's list alone,
    // and the return value is what tells failure from an empty result.
    QCOMPARE(list.size(), 1);
    QVERIFY(client.didError());
}

// Two users compete for the same channels. The checks in the middle need grace on channel 3 and
// ada on channel 1 at the same time.
void TestAdminGroups::channelUse()
{
    StandInClient grace(m_service.port(), "grace", "hunter2");
    StandInClient ada(m_service.port());
    QVERIFY(grace.acquireChannel(3, workstation, Qorm::AppZuredi));
    QCOMPARE(m_service.channelHolder(3).value("host").toString(), QStringLiteral("10.0.0.20"));
    // The host is the same as in grace's call, but the channel is already held, so ada gets 409
    // and the holder stays.
    QVERIFY(!ada.acquireChannel(3, workstation, Qorm::AppIngest));
    QCOMPARE(ada.getHttpStatusCode(), 409);
    QVERIFY(ada.acquireChannel(1, workstation, Qorm::AppIngest));

    // Without a filter both uses are listed, by channel: channel 3 comes second although it was
    // acquired first.
    const QList<Admin::ChannelUse> uses = ada.getChannelUsage(-1, {});
    QCOMPARE(uses.size(), 2);
    QCOMPARE(uses.at(1).channelId, 3);
    QCOMPARE(uses.at(1).user, QStringLiteral("grace"));
    QCOMPARE(uses.at(1).application, Qorm::AppZuredi);
    QCOMPARE(ada.getChannelUsage(-1, Qorm::AppIngest).size(), 1);
    QCOMPARE(ada.getChannelUsage(3, {}).size(), 1);

    QVERIFY(grace.releaseChannel(3, workstation, Qorm::AppZuredi));
    QVERIFY(m_service.channelHolder(3).isEmpty());
    // Channel 3 is already free at this point, and the call still succeeds; naming a channel that
    // nobody holds is no failure.
    QVERIFY(ada.releaseChannels("ada", {1, 3}, workstation, Qorm::AppIngest));
    QVERIFY(ada.getChannelUsage(-1, {}).isEmpty());
    // The 409 from the refused acquire is long past: the error state speaks for the latest
    // request.
    QVERIFY(!ada.didError());
}

void TestAdminGroups::channelUseReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("users");
    QTest::newRow("one object") << Reply::json(R"({"channel_id":3,"user":"grace","app":"zuredi"})")
                                << QStringList {"grace"};
    // The empty object and the 7 are left out, and the use next to them is kept.
    QTest::newRow("a list with one that does not read")
        << Reply::json(R"([{"channel_id":3,"user":"grace","app":"zuredi"},{},7])") << QStringList {"grace"};
    QTest::newRow("empty object") << Reply::json("{}") << QStringList();
    QTest::newRow("failed") << Reply::json(R"([{"user":"grace"}])", 500) << QStringList();
}

void TestAdminGroups::channelUseReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, users);
    m_service.server().route("GET", "/channels/usage", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QStringList read;
    // The routed reply is the same whatever filter is asked for, so the client's reading of it is
    // all that decides the result.
    for (const Admin::ChannelUse &use : client.getChannelUsage(3, Qorm::AppZuredi))
        read.append(use.user);
    QCOMPARE(read, users);
}

void TestAdminGroups::sites()
{
    m_service.setSites({site(1, "london", true), site(2, "oslo", false)});
    StandInClient client(m_service.port());
    const QList<Qorm::SiteData> all = client.getAllSites();
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(1).name(), QStringLiteral("oslo"));
    // As with groups, a site that was just read carries no change marks.
    QVERIFY(!all.at(1).isDirty());
    const QList<Qorm::SiteData> connected = client.getAllConnectedSites();
    QCOMPARE(connected.size(), 1);
    QVERIFY(connected.at(0).connected());
}

void TestAdminGroups::siteReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("error");
    // Serialized once so that the rows share a site known to be valid; whatever differs between
    // them then comes from the wrapping or the status.
    const QByteArray one = JSON::VariantToJSON(site(1, "london", true));
    // The text is spliced into a list of three: the valid site, one without a uuid and the number
    // 4. Only the first counts, and the dropped ones do not raise an error.
    QTest::newRow("one valid, one without uuid, a number")
        << Reply::json("[" + one + R"(,{"site_id":2,"name":"x"},4])") << 1 << false;
    // A lone object gives no sites and no error either. Only the failed request in the next row
    // sets the error state.
    QTest::newRow("one object") << Reply::json(one) << 0 << false;
    QTest::newRow("failed") << Reply::json("[" + one + "]", 502) << 0 << true;
}

void TestAdminGroups::siteReplies()
{
    QFETCH(Reply, reply);
    QFETCH(int, count);
    QFETCH(bool, error);
    m_service.server().route("GET", "/sites", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    QCOMPARE(client.getAllSites().size(), count);
    QCOMPARE(client.didError(), error);
}

QTEST_MAIN(TestAdminGroups)
#include "tst_admingroups.moc"
