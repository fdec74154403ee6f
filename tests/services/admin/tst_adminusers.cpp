/*
 * Checks which user requests an admin client sends, how it reads the users and names that come
 * back, and that its raw verbs pass bytes through unchanged. The tests count on ada as user 1 and
 * grace as user 2, and seed() adds user 5 with a name that has to be encoded in a URL. Creating or
 * updating also changes the caller's record: its id and its marks for changed fields show whether
 * the service took it. These tests therefore look at the record, the body sent and the stored user
 * together. A canned route, where a row brings one, must be in place before the client calls.
 */
#include "AdminTestClient.h"
#include "AdminTestFixture.h"
#include "MessageCapture.h"
#include "TestAdminService.h"

#include "records/users/UserDataPatch.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using TestAdmin::Call;
using TestAdmin::StandInClient;
using TestHttp::Reply;

namespace {

// Each of &, =, # and + means something in a URL query, and the space is not allowed there, so a
// missing encoding step would change or cut the user name.
const QString oddName = QStringLiteral("a&b=c#d e+f");
// The space has to become %20, and the real plus %2B, as a bare plus could be read back as a
// space.
const QString oddEncoded = QStringLiteral("a%26b%3Dc%23d%20e%2Bf");

// Builds a record with an id without asking the service. The id is taken as it is, which
// updateUser() uses to send -1.
Qorm::UserData userWithId(int id, const QString &name = QStringLiteral("grace"))
{
    Qorm::UserData user(name, QStringLiteral("pw"));
    user.setDatabaseUserID(id);
    return user;
}

QImage picture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    // QImage leaves the pixels of a new image uninitialised, so they are filled to give the
    // picture defined content.
    image.fill(Qt::red);
    return image;
}

// A body that is no JSON object ends up as an empty map, in which every "does not contain" check
// would pass. Such checks therefore need one beside them for a field that must be there.
QVariantMap bodyOf(const TestHttp::Request &request)
{
    return JSON::JSONToVariant(request.body).toMap();
}

// Keeps the order of the list, so one comparison covers number, order and identity of the users.
QList<int> idsOf(const QList<Qorm::UserData> &users)
{
    QList<int> ids;
    for (const Qorm::UserData &user : users)
        ids.append(user.databaseUserID());
    return ids;
}

// The labels of the user requests among the debug lines.
QStringList labels(const MessageCapture &capture)
{
    // The anchor keeps out lines that only mention a label further on.
    return capture.debugs().filter(QRegularExpression(QStringLiteral("^Admin::")));
}

} // namespace

// The admin client's user requests and its raw verbs against the admin stand-in.
class TestAdminUsers : public AdminTestFixture
{
    Q_OBJECT

protected:
    void seed() override;

private slots:
    void requests_data();
    void requests();
    void labels_data();
    void labels();
    void readsOneUser_data();
    void readsOneUser();
    void permissionScopes();
    void idsThatNameNoUser_data();
    void idsThatNameNoUser();
    void createUser_data();
    void createUser();
    void createSendsChangedFieldsOnlyInTest();
    void updateUser();
    void updateKeepsAMarkedPicture_data();
    void updateKeepsAMarkedPicture();
    void updateUsersMasksSecretsInLog();
    void userLists_data();
    void userLists();
    void userNames_data();
    void userNames();
    void rawVerbs();
};

// The create tests expect the next user to get id 6, which follows from 5 being the highest id
// here. The name also comes back in userNames() and in the update of many users.
void TestAdminUsers::seed()
{
    m_service.addUser(5, oddName, QStringLiteral("x"), {}, false, {{"fullname", "Odd One"}});
}

// Each call returns an id, a count or a success flag, so that requests() can check the outcome as
// well as the request line.
void TestAdminUsers::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    // Expected for the Accept header too. It stays empty for requests without a body.
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray none;
    const QByteArray json("application/json");
    QTest::newRow("user by name") << Call([](StandInClient &c) { return c.getUser(oddName).databaseUserID(); })
                                  << "GET /users?username=" + oddEncoded << none;
    // The same request as the plain getUser(): group permissions are part of the default answer.
    // Only the two narrower reads below add a permissions parameter.
    QTest::newRow("with group permissions")
        << Call([](StandInClient &c) { return c.getUserWithGroupPermissions(oddName).databaseUserID(); })
        << "GET /users?username=" + oddEncoded << none;
    QTest::newRow("without group permissions")
        << Call([](StandInClient &c) { return c.getUserWithoutGroupPermissions(oddName).databaseUserID(); })
        << "GET /users?username=" + oddEncoded + "&permissions=user" << none;
    QTest::newRow("just group permissions")
        << Call([](StandInClient &c) { return c.getUserWithJustGroupPermissions(oddName).databaseUserID(); })
        << "GET /users?username=" + oddEncoded + "&permissions=group" << none;
    // The details value needs encoding as well: "a b" goes out as a%20b.
    QTest::newRow("details first, then the name")
        << Call([](StandInClient &c) { return c.getUserWithDetails(oddName, "a b").databaseUserID(); })
        << "GET /users?details=a%20b&username=" + oddEncoded << none;
    QTest::newRow("user by id") << Call([](StandInClient &c) { return c.getUser(5).databaseUserID(); })
                                << "GET /users/5" << none;
    QTest::newRow("with group permissions by id")
        << Call([](StandInClient &c) { return c.getUserWithGroupPermissions(5).databaseUserID(); }) << "GET /users/5"
        << none;
    QTest::newRow("delete") << Call([](StandInClient &c) { return c.deleteUser(userWithId(5)); }) << "DELETE /users/5"
                            << none;
    QTest::newRow("update") << Call([](StandInClient &c) {
        Qorm::UserData user = userWithId(5);
        user.setEmail("x@y");
        return c.updateUser(user);
    }) << "PUT /users/5" << json;
    // The path holds no user id here; the names in the patch say who is meant.
    QTest::newRow("update many") << Call([](StandInClient &c) {
        Qorm::UserDataPatch patch;
        patch.names = QStringList {"grace"};
        return c.updateUsers(patch);
    }) << "PUT /users" << json;
    QTest::newRow("all users") << Call([](StandInClient &c) { return c.getAllUsers().size(); })
                               << "GET /users?details=true" << none;
    QTest::newRow("all users, basic") << Call([](StandInClient &c) { return c.getAllUsersBasicDetails().size(); })
                                      << "GET /users?details=basic" << none;
    QTest::newRow("names") << Call([](StandInClient &c) { return c.getAllUserNames().size(); }) << "GET /users" << none;
    QTest::newRow("create") << Call([](StandInClient &c) {
        Qorm::UserData user("lin", "pw");
        return c.createUser(user);
    }) << "POST /users" << json;
    // Same verb and path as a normal create. The difference lies in the body, which
    // createSendsChangedFieldsOnlyInTest() looks at.
    QTest::newRow("create, changed fields") << Call([](StandInClient &c) {
        Qorm::UserData user;
        user.setUserName("lin");
        return c.createUser_Test(user);
    }) << "POST /users" << json;
}

// The exact comparison with a list of one also rules out extra requests, such as a read before an
// update.
void TestAdminUsers::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, contentType);
    StandInClient client(m_service.port());
    const QVariant result = call(client);
    QCOMPARE(TestAdmin::targets(m_service.server().requests()), QStringList {sent});
    const TestHttp::Request request = m_service.server().lastRequest();
    QCOMPARE(request.header("Content-Type"), contentType);
    QCOMPARE(request.header("Accept"), contentType);
    QVERIFY2(!client.didError(), qPrintable(client.getError()));
    QVERIFY(result.toInt() > 0 || result.toBool());
}

// Labels are expected in the order of the calls. Reads of a single user and the raw verbs leave
// none, even with logging on.
void TestAdminUsers::labels_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QStringList>("labels"); // with logging on; none with it off
    QTest::newRow("reads log nothing") << Call([](StandInClient &c) {
        c.getUser("ada");
        c.getUserWithoutGroupPermissions("ada");
        c.getUserWithDetails("ada", "true");
        return c.getUser(1).isValid();
    }) << QStringList();
    // createUser_Test() logs under the label of createUser(), so the two calls give two equal
    // lines.
    QTest::newRow("both creates") << Call([](StandInClient &c) {
        Qorm::UserData user("lin", "pw");
        c.createUser(user);
        Qorm::UserData other("kim", "pw");
        return c.createUser_Test(other);
    }) << QStringList {"Admin::createUser:", "Admin::createUser:"};
    QTest::newRow("update and delete") << Call([](StandInClient &c) {
        Qorm::UserData user = userWithId(2);
        c.updateUser(user);
        return c.deleteUser(user);
    }) << QStringList {"Admin::updateUser:", "Admin::deleteUser:"};
    QTest::newRow("lists") << Call([](StandInClient &c) {
        c.getAllUsers();
        c.getAllUsersBasicDetails();
        return c.getAllUserNames();
    }) << QStringList {"Admin::getAllUsers:", "Admin::getAllUsersBasicDetails:", "Admin::getAllUserNames:"};
    QTest::newRow("raw verbs log nothing") << Call([](StandInClient &c) {
        QByteArray reply;
        return c.proxyGet("/users", reply);
    }) << QStringList();
}

// Makes the same call twice, first with logging off and then with it on, so that the labels are
// shown to depend on the switch.
void TestAdminUsers::labels()
{
    QFETCH(Call, call);
    QFETCH(QStringList, labels);
    StandInClient client(m_service.port());
    {
        // The block ends this capture before the second one starts, which keeps the lines of the
        // two runs apart.
        MessageCapture capture;
        call(client);
        // The leading :: is needed to reach the helper function, as the fetched variable and the
        // test slot have the same name.
        QCOMPARE(::labels(capture), QStringList());
    }
    // The first run may have created or deleted users; the delete row, for one, removes user 2.
    // The second run needs the starting users again to go the same way.
    m_service.reset();
    TestAdmin::addUsers(m_service);
    client.enabledLogging(true);
    MessageCapture capture;
    call(client);
    QCOMPARE(::labels(capture), labels);
}

// Two ids stand for "no usable user": 0 when an object came without an id, which is no error, and
// -1 when no user could be read at all, which is one.
void TestAdminUsers::readsOneUser_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("error");
    QTest::newRow("a user") << Reply::json(R"({"user_id":4,"username":"kim","fullname":"Kim"})") << 4 << "";
    QTest::newRow("an empty object is a user without id") << Reply::json("{}") << 0 << "";
    // A list is refused even if it holds just one user; the client does not unwrap it.
    QTest::newRow("a list") << Reply::json(R"([{"user_id":4}])") << -1 << "Invalid reply";
    QTest::newRow("a number") << Reply::json("4") << -1 << "Invalid reply";
    // Status 200 is not enough, as the body has to be a JSON object.
    QTest::newRow("an HTML page") << Reply::text(200, "<html></html>", "text/html") << -1 << "Invalid reply";
    QTest::newRow("not found") << Reply::json(R"({"details":"no user"})", 404) << -1
                               << "GET '/users?username=kim' failed.";
    // The JSON itself is complete, but the connection ends early. That counts as a failed GET and
    // not as an invalid reply.
    QTest::newRow("cut short") << Reply::closeMidReply(R"({"user_id":4,"username":"kim"})") << -1
                               << "GET '/users?username=kim' failed.";
}

void TestAdminUsers::readsOneUser()
{
    QFETCH(Reply, reply);
    QFETCH(int, id);
    QFETCH(QString, error);
    // The star lets the route match the request with its ?username= query.
    m_service.server().route("GET", "/users*", reply);
    StandInClient client(m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    MessageCapture quiet;
    const Qorm::UserData user = client.getUser(QStringLiteral("kim"));
    QCOMPARE(user.databaseUserID(), id);
    // A user is valid only with an id above 0, so the row with the empty object gives an invalid
    // user without an error.
    QCOMPARE(user.isValid(), id > 0);
    // Fields filled in from a reply do not count as changes. Otherwise a later update would send
    // back everything that had just been read.
    QVERIFY(!user.isDirty());
    QVERIFY2(error.isEmpty() ? !client.didError() : client.getError().startsWith(error), qPrintable(client.getError()));
}

void TestAdminUsers::permissionScopes()
{
    StandInClient client(m_service.port());
    const Qorm::UserData grace = client.getUser(QStringLiteral("grace"));
    QCOMPARE(grace.databaseUserID(), 2);
    QCOMPARE(grace.userName(), QStringLiteral("grace"));
    QVERIFY(grace.inheritedFeatures().isPresent());
    QVERIFY(grace.inheritedFeatures().value().testFlag(Qorm::FeatureMetaDataWrites));
    QCOMPARE(grace.groups().value(), QStringList {"editors"});
    QVERIFY(grace.password().isEmpty()); // the service answers no password
    // Absent means that group permissions were not part of the answer, which is different from a
    // user whose groups grant nothing.
    QVERIFY(client.getUserWithoutGroupPermissions(QStringLiteral("grace")).inheritedFeatures().isAbsent());
    QVERIFY(client.getUserWithJustGroupPermissions(QStringLiteral("grace")).inheritedFeatures().isPresent());
    const Qorm::UserData ada = client.getUser(1);
    QVERIFY(ada.isAdministrator());
    // The login reads the user with the user's own credentials.
    StandInClient asGrace(m_service.port(), "grace", "hunter2");
    QCOMPARE(asGrace.getUser(QStringLiteral("grace")).databaseUserID(), 2);
    StandInClient wrong(m_service.port(), "grace", "wrong");
    // A wrong password gives an invalid user; the status 401 is what tells it apart from a user
    // that does not exist.
    QVERIFY(!wrong.getUser(QStringLiteral("grace")).isValid());
    QCOMPARE(wrong.getHttpStatusCode(), 401);
}

void TestAdminUsers::idsThatNameNoUser_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-3") << -3;
}

// Ids of 0 and below are turned down without a request, and the result is the same -1 record that
// a failed read gives.
void TestAdminUsers::idsThatNameNoUser()
{
    QFETCH(int, id);
    StandInClient client(m_service.port());
    // Causes an error on purpose. The last check can then show that a refused id clears the old
    // error instead of leaving it to be taken for its own.
    client.getUser(QStringLiteral("nobody"));
    QVERIFY(client.didError());
    // Drops the request just made, so that the count of 0 speaks for the two refused calls alone.
    m_service.server().clearRequests();
    QCOMPARE(client.getUser(id).databaseUserID(), -1);
    QCOMPARE(client.getUserWithGroupPermissions(id).databaseUserID(), -1);
    QCOMPARE(m_service.server().requestCount(), 0);
    QVERIFY(!client.didError());
}

// A create counts only if the reply names the new user's id. In all other rows the caller's record
// keeps -1.
void TestAdminUsers::createUser_data()
{
    QTest::addColumn<Reply>("reply"); // an empty reply: the stand-in's own
    QTest::addColumn<bool>("created");
    QTest::addColumn<int>("id"); // of the caller's record afterwards
    QTest::addColumn<QString>("error");
    QTest::newRow("the stored user") << Reply() << true << 6 << "";
    // Status 201 says that a user was made, but without a body there is no id to take over, so the
    // call reports failure.
    QTest::newRow("an empty reply") << Reply::json("", 201) << false << -1 << "Invalid reply";
    QTest::newRow("a user without id") << Reply::json(R"({"username":"lin"})", 201) << false << -1 << "Invalid reply";
    // Status 200 does not help here either: the object holds no user id, so it is an invalid
    // reply.
    QTest::newRow("an error object") << Reply::json(R"({"error":{"code":3}})", 200) << false << -1 << "Invalid reply";
    QTest::newRow("refused") << Reply::json(R"({"details":"exists"})", 409) << false << -1 << "POST '/users' failed.";
}

void TestAdminUsers::createUser()
{
    QFETCH(Reply, reply);
    QFETCH(bool, created);
    QFETCH(int, id);
    QFETCH(QString, error);
    if (!reply.body.isNull() || reply.status != 200)
        m_service.server().route("POST", "/users", reply);
    StandInClient client(m_service.port());
    Qorm::UserData user(QStringLiteral("lin"), QStringLiteral("pw"));
    user.setEmail(QStringLiteral("lin@example.org"));
    user.setFeatures(Qorm::FeatureDownload);
    QCOMPARE(client.createUser(user), created);
    QCOMPARE(user.databaseUserID(), id);
    QVERIFY2(error.isEmpty() ? !client.didError() : client.getError().startsWith(error), qPrintable(client.getError()));
    // A stored user comes back clean; one that was not keeps its marks, to be sent again.
    QCOMPARE(user.isDirty(), !created);
    QCOMPARE(user.email(), QStringLiteral("lin@example.org"));
    // Every field went, the password with them.
    const QVariantMap body = bodyOf(m_service.server().lastRequest());
    QCOMPARE(body.value("username").toString(), QStringLiteral("lin"));
    QCOMPARE(body.value("password").toString(), QStringLiteral("pw"));
    // The test never sets this field, so finding it shows that untouched fields are sent along.
    QVERIFY(body.contains("is_suspended"));
}

// The counterpart of createUser(): here only fields with a change mark go into the body. The
// record starts from the default constructor, so just the name and the e-mail address are marked.
void TestAdminUsers::createSendsChangedFieldsOnlyInTest()
{
    StandInClient client(m_service.port());
    Qorm::UserData user;
    user.setUserName(QStringLiteral("lin"));
    user.setEmail(QStringLiteral("lin@example.org"));
    QVERIFY(client.createUser_Test(user));
    const QVariantMap body = bodyOf(m_service.server().lastRequest());
    QVERIFY(body.contains("email"));
    // Left out because nothing set it; the normal create does send it.
    QVERIFY(!body.contains("is_suspended"));
    QCOMPARE(user.databaseUserID(), 6);
    QCOMPARE(m_service.user(6).value("email").toString(), QStringLiteral("lin@example.org"));
}

// Reads a user, changes one field and sends it back. Only that field may be in the body, and the
// marks are cleared once the service has accepted it.
void TestAdminUsers::updateUser()
{
    StandInClient client(m_service.port());
    Qorm::UserData grace = client.getUser(QStringLiteral("grace"));
    grace.setEmail(QStringLiteral("grace@example.org"));
    QVERIFY(client.updateUser(grace));
    QVERIFY(!grace.isDirty());
    QCOMPARE(bodyOf(m_service.server().lastRequest()).value("email").toString(), QStringLiteral("grace@example.org"));
    QVERIFY(!bodyOf(m_service.server().lastRequest()).contains("is_suspended"));
    QCOMPARE(m_service.user(2).value("email").toString(), QStringLiteral("grace@example.org"));
    // A refused update keeps the marks; the id is sent as it is.
    Qorm::UserData stranger = userWithId(-1);
    stranger.setEmail(QStringLiteral("x@y"));
    // Unlike getUser(), updateUser() does not turn down an id below 1 itself. The request goes out
    // to /users/-1 and the refusal comes from the service.
    QVERIFY(!client.updateUser(stranger));
    QCOMPARE(TestAdmin::target(m_service.server().lastRequest()), QStringLiteral("/users/-1"));
    QVERIFY(stranger.isDirty(Qorm::UserAndGroupEmail));
    QVERIFY(client.didError());
}

void TestAdminUsers::updateKeepsAMarkedPicture_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("picture, sent") << true << true;
    QTest::newRow("picture, refused") << true << false;
    QTest::newRow("no picture, sent") << false << true;
}

// A picture that is set on the record keeps both thumbnail fields out of the update. In the row
// "picture, sent" the body holds the e-mail address but no thumbnail, the e-mail mark is cleared
// and the thumbnail mark stays. Without a picture, the thumbnail fields go along and their mark is
// cleared as well.
void TestAdminUsers::updateKeepsAMarkedPicture()
{
    QFETCH(bool, withPicture);
    QFETCH(bool, succeeds);
    if (!succeeds)
        m_service.server().route("PUT", "/users/*", Reply::json(R"({"details":"no"})", 500));
    StandInClient client(m_service.port());
    Qorm::UserData user = userWithId(2);
    // Marks the thumbnail even in the row without a picture, where the id alone has to be sent.
    user.setThumbnailID(QStringLiteral("face.png"));
    if (withPicture)
        user.setThumbnail(picture());
    user.setEmail(QStringLiteral("g@example.org"));
    QCOMPARE(client.updateUser(user), succeeds);
    const QVariantMap body = bodyOf(m_service.server().lastRequest());
    QCOMPARE(body.contains("thumbnail"), !withPicture);
    QCOMPARE(body.contains("thumbnail_path"), !withPicture);
    QVERIFY(body.contains("email"));
    // The picture still has to go up with its own request: its mark stays.
    QCOMPARE(user.isDirty(Qorm::UserAndGroupThumbnail), withPicture || !succeeds);
    // The e-mail mark depends only on whether the update was accepted, picture or not.
    QCOMPARE(user.isDirty(Qorm::UserAndGroupEmail), !succeeds);
}

void TestAdminUsers::updateUsersMasksSecretsInLog()
{
    // Adds a password to the JSON that the base class builds. As toJSON() is virtual, the client
    // sends it like any other field.
    class PatchWithSecret : public Qorm::UserDataPatch
    {
    public:
        QVariant toJSON() const override
        {
            QVariantMap map = Qorm::UserDataPatch::toJSON().toMap();
            map.insert(QStringLiteral("password"), QStringLiteral("s3cr3t"));
            return map;
        }
    };
    StandInClient client(m_service.port());
    // Without logging, the missing password further down would prove nothing.
    client.enabledLogging(true);
    PatchWithSecret patch;
    patch.names = QStringList {"grace", oddName};
    patch.email = Maybe<QString>(QStringLiteral("team@example.org"));
    MessageCapture capture;
    QVERIFY(client.updateUsers(patch));
    // The label and the e-mail address must both appear, which shows that the patch was logged and
    // only the password's value was kept out.
    QVERIFY(capture.mentions(QStringLiteral("Admin::updateUsers:")));
    QVERIFY(capture.mentions(QStringLiteral("team@example.org")));
    QVERIFY(!capture.mentions(QStringLiteral("s3cr3t")));
    QCOMPARE(m_service.user(2).value("email").toString(), QStringLiteral("team@example.org"));
    // One patch reaches both named users, including the one whose name needs encoding in a URL but
    // not in a JSON body.
    QCOMPARE(m_service.user(5).value("email").toString(), QStringLiteral("team@example.org"));
    QCOMPARE(patch.names.size(), 2);
}

// Elements that are no valid users are dropped quietly, while a reply that is neither a list nor
// an object is an error.
void TestAdminUsers::userLists_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("error");
    QTest::newRow("list") << Reply::json(R"([{"user_id":4},{"user_id":5}])") << QList<int> {4, 5} << false;
    // A bare object is accepted here, while clientPackages() and getUser() each insist on their
    // one shape.
    QTest::newRow("one object is a list of one") << Reply::json(R"({"user_id":4})") << QList<int> {4} << false;
    QTest::newRow("empty array") << Reply::json("[]") << QList<int>() << false;
    // 1, "x" and null are no objects, {} has no id, and 0 and -2 are not above 0. Only user 4 is
    // left, and there is no error.
    QTest::newRow("only valid users") << Reply::json(R"([1,{"user_id":4},"x",{},{"user_id":0},{"user_id":-2},null])")
                                      << QList<int> {4} << false;
    QTest::newRow("failed GET") << Reply::json(R"([{"user_id":4}])", 500) << QList<int>() << true;
    QTest::newRow("no JSON") << Reply::text(200, "oops") << QList<int>() << true;
    // A number inside a list is skipped, but a number in place of the list makes the reply
    // invalid.
    QTest::newRow("a bare number") << Reply::json("4") << QList<int>() << true;
}

void TestAdminUsers::userLists()
{
    QFETCH(Reply, reply);
    QFETCH(QList<int>, ids);
    QFETCH(bool, error);
    m_service.server().route("GET", "/users", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    // Both calls are made before the loop body first runs, so didError() after the loop speaks for
    // the second of them. The same reply has to read alike through both.
    for (const QList<Qorm::UserData> &list : {client.getAllUsers(), client.getAllUsersBasicDetails()}) {
        QCOMPARE(idsOf(list), ids);
        for (const Qorm::UserData &user : list)
            QVERIFY(!user.isDirty());
    }
    QCOMPARE(client.didError(), error);
}

void TestAdminUsers::userNames_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("the stand-in's") << Reply() << QStringList {oddName, "ada", "grace"};
    // The client keeps the order of the reply and does not sort it.
    QTest::newRow("two, in order") << Reply::json(R"(["zed","amy"])") << QStringList {"zed", "amy"};
    QTest::newRow("one text") << Reply::json(R"("ada")") << QStringList {"ada"};
    // The keys of an object are not taken for names, although "ada" is one here.
    QTest::newRow("an object") << Reply::json(R"({"ada":1})") << QStringList();
    QTest::newRow("failed GET") << Reply::json(R"(["ada"])", 500) << QStringList();
}

void TestAdminUsers::userNames()
{
    QFETCH(Reply, reply);
    QFETCH(QStringList, names);
    if (!reply.body.isNull())
        m_service.server().route("GET", "/users", reply);
    StandInClient client(m_service.port());
    QCOMPARE(client.getAllUserNames(), names);
}

// The proxy calls hand over a path and a body and give back the reply as it came, with no JSON
// reading in between. One buffer is used throughout, so each comparison also shows that a reply
// replaces the one before it.
void TestAdminUsers::rawVerbs()
{
    static const char raw[] = "\x00\x01 not json \xff";
    // The length is given explicitly because the data begins with a zero byte, where a plain C
    // string would end. The 1 taken off is the terminator that the compiler adds.
    const QByteArray bytes(raw, sizeof raw - 1);
    m_service.server().route("GET", "/raw", Reply::text(200, bytes, "application/octet-stream"));
    m_service.server().route("POST", "/raw", Reply::text(201, "made"));
    m_service.server().route("PUT", "/raw", Reply::text(200, "put"));
    // Status 204 has no body, and proxyDelete() has no reply argument to fill; its return value is
    // all there is to check.
    m_service.server().route("DELETE", "/raw", Reply::text(204));
    StandInClient client(m_service.port());
    QByteArray reply;
    QVERIFY(client.proxyGet(QStringLiteral("/raw"), reply));
    QCOMPARE(reply, bytes);
    QVERIFY(client.proxyPost(QStringLiteral("/raw"), "{\"a\":1}", reply));
    QCOMPARE(reply, QByteArray("made"));
    QCOMPARE(m_service.server().lastRequest().body, QByteArray("{\"a\":1}"));
    QVERIFY(client.proxyPut(QStringLiteral("/raw"), "body", reply));
    QCOMPARE(reply, QByteArray("put"));
    QVERIFY(client.proxyDelete(QStringLiteral("/raw")));
    // No route was set up for this path, so the call has to return false and record an error.
    QVERIFY(!client.proxyGet(QStringLiteral("/nothing"), reply));
    QVERIFY(client.didError());
}

// No GUI application is needed: QImage, the one class here from the GUI module, works without it.
QTEST_GUILESS_MAIN(TestAdminUsers)
#include "tst_adminusers.moc"
