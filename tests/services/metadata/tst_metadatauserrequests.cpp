#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/users/UserAndGroupData.h"
#include "records/users/UserDataPatch.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

using Call = std::function<QVariant(Client &)>;

const QString oddName = QStringLiteral("a&b=c#d e");

Qorm::UserData userWithId(int id, const QString &name = QStringLiteral("ada"))
{
    Qorm::UserData user(name, QStringLiteral("secret"));
    user.setDatabaseUserID(id);
    return user;
}

Qorm::UserGroupData groupWithId(int id, const QString &name = QStringLiteral("editors"))
{
    Qorm::UserGroupData group;
    group.setGroupName(name);
    group.setDatabaseID(id);
    return group;
}

// A patch that also carries a secret, as a later service may ask for.
class PatchWithSecret : public Qorm::UserDataPatch
{
public:
    QVariant toJSON() const override
    {
        QVariantMap map = Qorm::UserDataPatch::toJSON().toMap();
        map.insert(QStringLiteral("password"), QStringLiteral("hunter2"));
        return map;
    }
};

} // namespace

// Users and user groups against the stand-in.
class TestMetadataUserRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void requestTargets_data();
    void requestTargets();
    void labels_data();
    void labels();
    void namesStayOneValue_data();
    void namesStayOneValue();
    void readsClearMarks();
    void listsAllowOneRecord_data();
    void listsAllowOneRecord();
    void nameLists_data();
    void nameLists();
    void createWithRecordReply_data();
    void createWithRecordReply();
    void updateThumbnail_data();
    void updateThumbnail();
    void membershipBodies_data();
    void membershipBodies();
    void updateUsersMasksSecretsInLog();

private:
    TestMetadataService m_service;
};

void TestMetadataUserRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataUserRequests::init()
{
    m_service.reset();
    m_service.setIdKey("users", "user_id");
    m_service.setIdKey("groups", "group_id");
    m_service.addLookupKey("users", "username", "username");
    m_service.addLookupKey("groups", "groupname", "groupname");
    m_service.setPostAnswersRecord("users");
    m_service.setPostAnswersRecord("groups");
}

void TestMetadataUserRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("sent"); // empty: nothing sent

    QTest::newRow("user by name") << Call([](Client &c) { return c.getUser(oddName).isValid(); })
                                  << QStringList {"GET /users?username=a%26b%3Dc%23d%20e"};
    QTest::newRow("user with details: details first")
        << Call([](Client &c) { return c.getUserWithDetails(oddName, "basic").isValid(); })
        << QStringList {"GET /users?details=basic&username=a%26b%3Dc%23d%20e"};
    QTest::newRow("user 0 sends nothing") << Call([](Client &c) { return c.getUser(0).isValid(); }) << QStringList();
    QTest::newRow("user by id") << Call([](Client &c) { return c.getUser(4).isValid(); })
                                << QStringList {"GET /users/4"};
    QTest::newRow("delete user") << Call([](Client &c) { return c.deleteUser(userWithId(4)); })
                                 << QStringList {"DELETE /users/4"};
    QTest::newRow("update user") << Call([](Client &c) {
        Qorm::UserData user = userWithId(4);
        return c.updateUser(user);
    }) << QStringList {"PUT /users/4"};
    QTest::newRow("update users") << Call([](Client &c) {
        Qorm::UserDataPatch patch;
        return c.updateUsers(patch);
    }) << QStringList {"PUT /users"};
    QTest::newRow("all users") << Call([](Client &c) { return c.getAllUsers().size(); })
                               << QStringList {"GET /users?details=true"};
    QTest::newRow("all users, basic") << Call([](Client &c) { return c.getAllUsersBasicDetails().size(); })
                                      << QStringList {"GET /users?details=basic"};
    QTest::newRow("user names") << Call([](Client &c) { return c.getAllUserNames(); }) << QStringList {"GET /users"};
    QTest::newRow("create user") << Call([](Client &c) {
        Qorm::UserData user = userWithId(-1);
        return c.createUser(user);
    }) << QStringList {"POST /users"};
    QTest::newRow("group -1 sends nothing")
        << Call([](Client &c) { return c.getUserGroup(-1).isValid(); }) << QStringList();
    QTest::newRow("group") << Call([](Client &c) { return c.getUserGroup(6).isValid(); })
                           << QStringList {"GET /groups/6"};
    QTest::newRow("group by name") << Call([](Client &c) { return c.findUserGroup(oddName).isValid(); })
                                   << QStringList {"GET /groups?groupname=a%26b%3Dc%23d%20e"};
    QTest::newRow("create group") << Call([](Client &c) {
        Qorm::UserGroupData group = groupWithId(-1);
        return c.createUserGroup(group);
    }) << QStringList {"POST /groups"};
    QTest::newRow("update group") << Call([](Client &c) {
        Qorm::UserGroupData group = groupWithId(6);
        return c.updateUserGroup(group);
    }) << QStringList {"PUT /groups/6"};
    QTest::newRow("delete group record") << Call([](Client &c) { return c.deleteUserGroup(groupWithId(6)); })
                                         << QStringList {"DELETE /groups/6"};
    QTest::newRow("group names") << Call([](Client &c) { return c.getAllUserGroupNames(); })
                                 << QStringList {"GET /groups?details=names"};
    QTest::newRow("groups") << Call([](Client &c) { return c.getAllUserGroups().size(); })
                            << QStringList {"GET /groups"};
    QTest::newRow("members") << Call([](Client &c) { return c.getUsersInGroup(groupWithId(6)).size(); })
                             << QStringList {"GET /groups/6/users"};
    QTest::newRow("add members") << Call([](Client &c) { return c.addUsersToGroup(groupWithId(6), {}); })
                                 << QStringList {"PUT /groups/6/users/add"};
    QTest::newRow("remove members") << Call([](Client &c) { return c.removeUsersFromGroup(groupWithId(6), {}); })
                                    << QStringList {"PUT /groups/6/users/remove"};
}

void TestMetadataUserRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QStringList, sent);
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    if (sent.isEmpty())
        QVERIFY(!client.didError());
}

void TestMetadataUserRequests::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("labels"); // with logging on; none with it off
    QTest::newRow("reads by name log nothing") << Call([](Client &c) {
        c.getUser("ada");
        c.getUserWithDetails("ada", "true");
        c.getUser(4);
        return c.findUserGroup("editors").isValid();
    }) << QStringList();
    QTest::newRow("test create uses the create label") << Call([](Client &c) {
        Qorm::UserData user = userWithId(-1);
        return c.createUser_Test(user);
    }) << QStringList {"API::createUser:"};
    QTest::newRow("group read, before the id check")
        << Call([](Client &c) { return c.getUserGroup(0).isValid(); }) << QStringList {"API::getUserGroup:"};
    QTest::newRow("group update writes its label twice") << Call([](Client &c) {
        Qorm::UserGroupData group = groupWithId(6);
        return c.updateUserGroup(group);
    }) << QStringList {"API::updateUserGroup:", "API::updateUserGroup:"};
    QTest::newRow("group deletes log nothing") << Call([](Client &c) { return c.deleteUserGroup(6); }) << QStringList();
    QTest::newRow("lists") << Call([](Client &c) {
        c.getAllUsers();
        c.getAllUsersBasicDetails();
        c.getAllUserNames();
        c.getAllUserGroupNames();
        c.getAllUserGroups();
        return c.getUsersInGroup(groupWithId(6)).size();
    })
                           << QStringList {
                                  "API::getAllUsers:", "API::getAllUsersBasicDetails:", "API::getAllUserNames:",
                                  "API::getAllUserGroupNames:", "API::getAllUserGroups:", "API::getUsersInGroup:"};
    QTest::newRow("membership") << Call([](Client &c) {
        c.addUsersToGroup(groupWithId(6), {});
        return c.removeUsersFromGroup(groupWithId(6), {});
    }) << QStringList {"API::addUsersToGroup:", "API::removeUsersFromGroup:"};
    QTest::newRow("user changes") << Call([](Client &c) {
        Qorm::UserData user = userWithId(4);
        c.updateUser(user);
        return c.deleteUser(user);
    }) << QStringList {"API::updateUser:", "API::deleteUser:"};
}

void TestMetadataUserRequests::labels()
{
    QFETCH(Call, call);
    QFETCH(QStringList, labels);
    for (const bool logging : {true, false}) {
        Client client(m_service.port());
        client.enabledLogging(logging);
        MessageCapture capture;
        call(client);
        QCOMPARE(capture.texts(QtDebugMsg).filter("API::"), logging ? labels : QStringList());
    }
}

void TestMetadataUserRequests::namesStayOneValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ampersand and equals") << "a&username=b";
    QTest::newRow("hash") << "team #2";
    QTest::newRow("spaces and plus") << " a + b ";
    QTest::newRow("all of them") << oddName;
}

void TestMetadataUserRequests::namesStayOneValue()
{
    QFETCH(QString, name);
    m_service.put("users", 3, {{"username", "decoy"}});
    m_service.put("users", 4, {{"username", name}});
    m_service.put("groups", 7, {{"groupname", name}});
    Client client(m_service.port());
    const Qorm::UserData user = client.getUser(name);
    QCOMPARE(user.databaseUserID(), 4);
    QCOMPARE(user.userName(), name);
    QCOMPARE(client.getUserWithDetails(name, "basic").databaseUserID(), 4);
    QCOMPARE(m_service.server().lastRequest().queryItems().queryItemValue("details"), QString("basic"));
    // Group names are read back trimmed.
    const Qorm::UserGroupData group = client.findUserGroup(name);
    QCOMPARE(group.gid(), 7);
    QCOMPARE(group.groupName(), name.trimmed());
    QVERIFY(!client.findUserGroup(name + "x").isValid());
    QVERIFY(client.didError());
}

void TestMetadataUserRequests::readsClearMarks()
{
    m_service.put("users", 4, {{"username", "ada"}, {"email", "ada@example.org"}});
    m_service.put("groups", 7, {{"groupname", "editors"}, {"description", "cut"}});
    Client client(m_service.port());
    for (const Qorm::UserData &user : {client.getUser(4), client.getUser("ada")}) {
        QCOMPARE(user.databaseUserID(), 4);
        QCOMPARE(user.email(), QString("ada@example.org"));
        QVERIFY(!user.isDirty());
    }
    const Qorm::UserGroupData group = client.getUserGroup(7);
    QCOMPARE(group.description(), QString("cut"));
    QVERIFY(!group.isDirty());
    QVERIFY(!client.getUser(9).isValid());
    QVERIFY(client.didError());
}

void TestMetadataUserRequests::listsAllowOneRecord_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("list") << Reply::json(R"([{"user_id":4,"group_id":7},{"user_id":5,"group_id":8}])")
                          << QList<int> {4, 5};
    QTest::newRow("one object is a list of one") << Reply::json(R"({"user_id":4,"group_id":4})") << QList<int> {4};
    QTest::newRow("empty array") << Reply::json("[]") << QList<int>();
    QTest::newRow("failed GET") << Reply::json(R"([{"user_id":4}])", 500) << QList<int>();
}

void TestMetadataUserRequests::listsAllowOneRecord()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, ids);
    m_service.server().route("GET", "/*", reply);
    Client client(m_service.port());
    const QList<std::function<QList<Qorm::UserData>()>> userLists {[&] { return client.getAllUsers(); },
        [&] { return client.getAllUsersBasicDetails(); }, [&] { return client.getUsersInGroup(groupWithId(6)); }};
    for (const auto &list : userLists) {
        QList<int> read;
        for (const Qorm::UserData &user : list()) {
            read.append(user.databaseUserID());
            QVERIFY(!user.isDirty());
        }
        QCOMPARE(read, ids);
    }
    QList<int> groups;
    for (const Qorm::UserGroupData &group : client.getAllUserGroups())
        groups.append(group.gid());
    QCOMPARE(groups.size(), ids.size());
}

void TestMetadataUserRequests::nameLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("list") << Reply::json(R"(["ada","grace"])") << QStringList {"ada", "grace"};
    QTest::newRow("one name") << Reply::json(R"("ada")") << QStringList {"ada"};
    QTest::newRow("an object") << Reply::json(R"({"ada":1})") << QStringList();
    QTest::newRow("failed GET") << Reply::json(R"(["ada"])", 500) << QStringList();
}

void TestMetadataUserRequests::nameLists()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, names);
    m_service.server().route("GET", "/*", reply);
    Client client(m_service.port());
    QCOMPARE(client.getAllUserNames(), names);
    QCOMPARE(client.getAllUserGroupNames(), names);
}

void TestMetadataUserRequests::createWithRecordReply_data()
{
    QTest::addColumn<bool>("testForm"); // createUser_Test: changed fields only
    QTest::addColumn<Reply>("reply"); // empty 200: the stand-in's stored record
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id"); // afterwards
    QTest::addColumn<QString>("email"); // afterwards
    QTest::addColumn<bool>("dirty"); // afterwards
    QTest::addColumn<QString>("error"); // a part of the last error; empty: none
    QTest::newRow("stored") << false << Reply() << true << 1 << "ada@example.org" << false << "";
    QTest::newRow("test form stored") << true << Reply() << true << 1 << "ada@example.org" << false << "";
    // A 200 reply that is not the stored record keeps the caller's record, password included.
    QTest::newRow("reply without id") << false << Reply::json(R"({"email":"other@example.org"})") << false << -1
                                      << "ada@example.org" << true << "Invalid reply";
    QTest::newRow("HTML page") << false << Reply::text(200, "<html>busy</html>", "text/html") << false << -1
                               << "ada@example.org" << true << "Invalid reply";
    QTest::newRow("empty body") << false << Reply::text(200, "", "application/json") << false << -1 << "ada@example.org"
                                << true << "Invalid reply";
    QTest::newRow("error object") << false << Reply::json(R"({"error":{"message":"no"}})") << false << -1
                                  << "ada@example.org" << true << "Invalid reply";
    QTest::newRow("failed POST keeps the record")
        << false << Reply::json("", 500) << false << -1 << "ada@example.org" << true << "500";
}

void TestMetadataUserRequests::createWithRecordReply()
{
    QFETCH(bool, testForm);
    QFETCH(Reply, reply);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(QString, email);
    QFETCH(bool, dirty);
    QFETCH(QString, error);
    if (!reply.body.isEmpty() || reply.status != 200 || !reply.headers.isEmpty())
        m_service.server().route("POST", "/*", reply);
    Client client(m_service.port());
    Qorm::UserData user = userWithId(-1);
    user.setEmail("ada@example.org");
    MessageCapture capture;
    QCOMPARE(testForm ? client.createUser_Test(user) : client.createUser(user), result);
    QCOMPARE(user.databaseUserID(), id);
    QCOMPARE(user.email(), email);
    QCOMPARE(user.isDirty(), dirty);
    if (!result) {
        QCOMPARE(user.userName(), QString("ada"));
        QCOMPARE(user.password(), QString("secret"));
    }
    QCOMPARE(client.didError(), !error.isEmpty());
    QVERIFY2(client.getError().contains(error), qPrintable(client.getError()));
    // The whole record, or only what was changed.
    const QVariantMap sent = MetadataTest::bodyOf(m_service.server().requests().first()).toMap();
    QCOMPARE(sent.contains("username"), !testForm);
    QCOMPARE(sent.value("email").toString(), QString("ada@example.org"));

    Qorm::UserGroupData group = groupWithId(-1, "editors");
    group.setDescription("cut");
    QCOMPARE(client.createUserGroup(group), result);
    QCOMPARE(group.description(), result ? QString("cut") : group.description());
    if (result)
        QCOMPARE(group.gid(), 2);
}

void TestMetadataUserRequests::updateThumbnail_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("otherChange");
    QTest::addColumn<int>("uploadStatus");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("thumbnailInPut"); // "-": not in the PUT
    QTest::addColumn<bool>("markAfter");
    for (const bool group : {false, true}) {
        const QString kind = group ? "usergroup/6" : "user/4";
        const QString put = group ? "PUT /groups/6" : "PUT /users/4";
        const char *who = group ? "group" : "user";
        QTest::addRow("%s: picture uploaded, its id left out of the PUT", who)
            << group << true << false << 200 << true << QStringList {"POST /thumbnail/" + kind, put} << "-" << false;
        QTest::addRow("%s: null picture, the marked id goes with the PUT", who)
            << group << false << false << 200 << true << QStringList {put} << "set.png" << false;
        QTest::addRow("%s: failed upload, the rest goes, mark kept", who)
            << group << true << true << 500 << true << QStringList {"POST /thumbnail/" + kind, put} << "-" << true;
        QTest::addRow("%s: failed upload alone fails", who)
            << group << true << false << 500 << false << QStringList {"POST /thumbnail/" + kind} << "-" << true;
    }
}

void TestMetadataUserRequests::updateThumbnail()
{
    QFETCH(bool, group);
    QFETCH(bool, picture);
    QFETCH(bool, otherChange);
    QFETCH(int, uploadStatus);
    QFETCH(bool, result);
    QFETCH(QStringList, sent);
    QFETCH(QString, thumbnailInPut);
    QFETCH(bool, markAfter);
    m_service.put("users", 4, {{"username", "ada"}});
    m_service.put("groups", 6, {{"groupname", "editors"}});
    if (uploadStatus != 200)
        m_service.server().route("POST", "/thumbnail/*", Reply::json("", uploadStatus));
    Client client(m_service.port());
    Qorm::UserData user = userWithId(4);
    Qorm::UserGroupData team = groupWithId(6);
    Qorm::UserAndGroupData &record = group ? static_cast<Qorm::UserAndGroupData &>(team) : user;
    record.clearDirty();
    if (picture)
        record.setThumbnail(MetadataTest::picture());
    else
        record.setThumbnailID("set.png");
    if (otherChange)
        record.setEmail("new@example.org");
    QCOMPARE(group ? client.updateUserGroup(team) : client.updateUser(user), result);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), sent);
    if (sent.last().startsWith("PUT")) {
        const QVariantMap body = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
        QCOMPARE(body.value("thumbnail", "-").toString(), thumbnailInPut);
    }
    if (picture && uploadStatus == 200)
        QVERIFY(!m_service.thumbnail(record.thumbnailID()).isEmpty());
    if (uploadStatus != 200)
        QVERIFY(record.thumbnailID().isEmpty());
    QCOMPARE(record.isDirty(Qorm::UserAndGroupThumbnail), markAfter);
}

void TestMetadataUserRequests::membershipBodies_data()
{
    QTest::addColumn<int>("users");
    QTest::newRow("empty list sends []") << 0;
    QTest::newRow("two users, whole") << 2;
}

void TestMetadataUserRequests::membershipBodies()
{
    QFETCH(int, users);
    m_service.server().route("PUT", "/groups/*", Reply::json("true"));
    Client client(m_service.port());
    QList<Qorm::UserData> members;
    for (int i = 0; i < users; ++i)
        members.append(userWithId(4 + i, QString("user %1").arg(i)));
    QVERIFY(client.addUsersToGroup(groupWithId(6), members));
    QVERIFY(client.removeUsersFromGroup(groupWithId(6), members));
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (users == 0) {
            QCOMPARE(request.body, QByteArray("[]"));
            continue;
        }
        const QVariantList sent = MetadataTest::bodyOf(request).toList();
        QCOMPARE(sent.size(), users);
        for (int i = 0; i < users; ++i)
            QCOMPARE(sent.at(i), JSON::JSONToVariant(JSON::VariantToJSON(members.at(i).toJSON(0))));
    }
    m_service.server().route("PUT", "/groups/*", Reply::json("", 500));
    QVERIFY(!client.addUsersToGroup(groupWithId(6), members));
}

void TestMetadataUserRequests::updateUsersMasksSecretsInLog()
{
    m_service.server().route("PUT", "/users", Reply::json("true"));
    Client client(m_service.port());
    client.enabledLogging(true);
    PatchWithSecret patch;
    patch.names = QStringList {"ada", "grace"};
    patch.email.set("team@example.org");
    MessageCapture capture;
    QVERIFY(client.updateUsers(patch));
    const QStringList labels = capture.texts(QtDebugMsg).filter("API::updateUsers:");
    QCOMPARE(labels.size(), 1);
    QVERIFY2(!labels.first().contains("hunter2"), qPrintable(labels.first()));
    QVERIFY(labels.first().contains("team@example.org"));
    QVERIFY(!capture.mentions("hunter2"));
    // The service still gets the patch as it is, compact.
    const QByteArray body = m_service.server().lastRequest().body;
    QVERIFY(!body.contains('\n'));
    QCOMPARE(JSON::JSONToVariant(body), JSON::JSONToVariant(JSON::VariantToJSON(patch.toJSON())));
    QCOMPARE(patch.names, QStringList({"ada", "grace"}));
}

QTEST_MAIN(TestMetadataUserRequests)
#include "tst_metadatauserrequests.moc"
