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

// jobUuid and jobText must name the same UUID. The text has no braces because that is the form the
// client puts in request paths, while QUuid's own toString() adds them by default.
const QUuid jobUuid(QStringLiteral("{3f6ebc40-7d91-4083-ac5f-41be2d809c37}"));
const QString jobText = QStringLiteral("3f6ebc40-7d91-4083-ac5f-41be2d809c37");

// Fills in the fields the login tests share. With the default lease of -1 the request body has no
// lease key, as the "login" row of requests_data() shows; a value such as 300 is sent as given.
Qorm::UserLoginRequest loginOf(const QString &user, const QString &password, int lease = -1)
{
    Qorm::UserLoginRequest request;
    request.user = user;
    request.password = password;
    request.application = Qorm::AppZuredi;
    request.host = QHostAddress(QStringLiteral("10.0.0.20"));
    request.lease = lease;
    return request;
}

// A body that is not a JSON object gives an empty map, so looking up a key then yields an invalid
// QVariant instead of failing here.
QVariantMap bodyOf(const TestHttp::Request &request)
{
    return JSON::JSONToVariant(request.body).toMap();
}

} // namespace

// The admin client's login, service-details, configuration-job, notification and database
// backup requests against the admin stand-in.
class TestAdminConfiguration : public AdminTestFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots in declaration order and calls a slot ending in _data to supply
    // the rows for its partner. The pair is matched by name alone, so renaming one without the
    // other leaves the test without its rows.
    void requests_data();
    void requests();
    void login_data();
    void login();
    void loginReplies_data();
    void loginReplies();
    void leaseEnds();
    void loginKeepsThePasswordOutOfTheLog();
    void setServiceDetails();
    void configurationBodies_data();
    void configurationBodies();
    void configurationNames();
    void createReplies_data();
    void createReplies();
    void jobReplies_data();
    void jobReplies();
    void jobLifecycle();
    void notifications_data();
    void notifications();
    void backupSchedule();
    void backupScheduleReplies_data();
    void backupScheduleReplies();
};

// Each row holds a client call, the method and path it must send, the exact body bytes, and the
// content type. The lambda's return value is not compared in requests(); only the traffic counts.
// Bodies are matched as text, so key order and spacing are part of the expectation.
void TestAdminConfiguration::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    const QByteArray json("application/json");
    QTest::newRow("login") << Call([](StandInClient &c) { return int(c.login(loginOf("grace", "hunter2")).result); })
                           << "PUT /login"
                           << QByteArray(R"({"app":"zuredi","host":"10.0.0.20","password":"hunter2","user":"grace"})")
                           << json;
    // Host, password and lease stay unset here, and the body holds just the application and the
    // user: unset login fields are left out instead of being sent empty.
    QTest::newRow("logout") << Call([](StandInClient &c) {
        Qorm::UserLoginRequest request;
        request.user = "grace";
        request.application = Qorm::AppZuredi;
        return int(c.logout(request).result);
    }) << "PUT /logout" << QByteArray(R"({"app":"zuredi","user":"grace"})")
                            << json;
    // The service type becomes the last path segment, "amqp". Unlike the login fields, an unset
    // user name and password are sent as empty strings.
    QTest::newRow("service details") << Call([](StandInClient &c) {
        ServiceDetails details;
        details.address = QHostAddress("10.0.0.3");
        details.port = 5672;
        return c.setServiceDetails(Qorm::AmqpService, details);
    }) << "PUT /service-details/amqp" << QByteArray(R"({"address":"10.0.0.3","password":"","port":5672,"username":""})")
                                     << json;
    // The name has to stay a single path segment, so the space becomes %20 and the slash %2F. An
    // unescaped slash would split "time zone/x" into two segments and address another path.
    QTest::newRow("configuration job") << Call([](StandInClient &c) {
        return c.createConfigurationJob("time zone/x", QVariantMap {{"a", 1}}).toString();
    }) << "POST /configuration/setup/time%20zone%2Fx"
                                       << QByteArray(R"({"a":1})") << json;
    // An empty name is still sent and leaves the path ending in a slash. The null value gives an
    // empty body, yet the JSON content type is set all the same.
    QTest::newRow("configuration job, empty name")
        << Call([](StandInClient &c) { return c.createConfigurationJob(QString(), QVariant()).toString(); })
        << "POST /configuration/setup/" << QByteArray() << json;
    QTest::newRow("read configuration job")
        << Call([](StandInClient &c) { return int(c.getConfigurationJob(jobUuid).state()); })
        << "GET /configuration/setup/" + jobText << QByteArray() << QByteArray();
    // The null UUID gets no special treatment: it goes out as zeros, and the answer is left to the
    // service.
    QTest::newRow("read configuration job of the null uuid")
        << Call([](StandInClient &c) { return int(c.getConfigurationJob(QUuid()).state()); })
        << "GET /configuration/setup/00000000-0000-0000-0000-000000000000" << QByteArray() << QByteArray();
    QTest::newRow("delete configuration job")
        << Call([](StandInClient &c) { return c.deleteConfigurationJob(jobUuid); })
        << "DELETE /configuration/setup/" + jobText << QByteArray() << QByteArray();
    QTest::newRow("notifications") << Call([](StandInClient &c) { return c.getNotifications().size(); })
                                   << "GET /notifications" << QByteArray() << QByteArray();
    QTest::newRow("backup job") << Call([](StandInClient &c) { return c.createDatabaseBackupJob().toString(); })
                                << "POST /configuration/database/backup/job" << QByteArray() << json;
    QTest::newRow("read backup job") << Call([](StandInClient &c) {
        return int(c.getDatabaseBackupJob(jobUuid).state());
    }) << "GET /configuration/database/backup/job/" + jobText
                                     << QByteArray() << QByteArray();
    QTest::newRow("delete backup job") << Call([](StandInClient &c) { return c.deleteDatabaseBackupJob(jobUuid); })
                                       << "DELETE /configuration/database/backup/job/" + jobText << QByteArray()
                                       << QByteArray();
    // A default-constructed schedule shows the defaults on the wire: daily at 02:00:00, day 1,
    // enabled, 10 backups. The directory is not part of this body. backupScheduleReplies_data()
    // relies on the same defaults for fields a reply omits.
    QTest::newRow("backup schedule")
        << Call([](StandInClient &c) { return c.updateDatabaseBackupConfiguration(Qorm::DatabaseBackupData()); })
        << "PUT /configuration/database/backup"
        << QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":1,"enabled":true,"frequency":"daily",)"
                      R"("num_backups":10})")
        << json;
    QTest::newRow("read backup schedule")
        << Call([](StandInClient &c) { return c.getDatabaseBackupConfiguration().numBackups(); })
        << "GET /configuration/database/backup" << QByteArray() << QByteArray();
}

void TestAdminConfiguration::requests()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    const QList<TestHttp::Request> requests = sentBy(call);
    // Comparing the whole list also checks the count: a call that sends nothing, or sends a second
    // request, fails here. That makes value(0) below the one request made.
    QCOMPARE(TestAdmin::targets(requests), QStringList {sent});
    const TestHttp::Request request = requests.value(0);
    QCOMPARE(request.body, body);
    QCOMPARE(request.header("Content-Type"), contentType);
    // One column serves both headers. Rows with an empty content type, the GET and DELETE calls,
    // therefore expect neither Content-Type nor Accept to carry a value.
    QCOMPARE(request.header("Accept"), contentType);
}

void TestAdminConfiguration::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::newRow("success") << "grace"
                             << "hunter2" << int(Qorm::UserLoginResult::Success) << "welcome" << 200;
    QTest::newRow("bad password") << "grace"
                                  << "guess" << int(Qorm::UserLoginResult::BadPassword) << "the password is wrong"
                                  << 401;
    QTest::newRow("unknown user") << "nobody"
                                  << "x" << int(Qorm::UserLoginResult::UnknownQormUser) << "no such user" << 404;
}

void TestAdminConfiguration::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(QString, message);
    QFETCH(int, status);
    StandInClient client(m_service.port());
    const Qorm::UserLoginResult read = client.login(loginOf(user, password));
    QCOMPARE(int(read.result), result);
    QCOMPARE(read.message, message);
    QCOMPARE(read.isSuccess(), status == 200);
    // A refusal is also a failed request: the caller sees both.
    QCOMPARE(client.didError(), status != 200);
    QCOMPARE(client.getHttpStatusCode(), status);
}

// Replies that carry no usable login result. Each must end with result 0, an empty message and
// isSuccess() false; what differs is whether the request itself counts as failed.
void TestAdminConfiguration::loginReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("refused"); // the stand-in's port refuses connections
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("error");
    // An empty body with status 200 is no request error, yet the login has not succeeded. A caller
    // that looked at didError() alone would take this for a login, so the result has to be checked
    // too.
    QTest::newRow("status 200, empty body") << Reply::json("") << false << 0 << false;
    QTest::newRow("not an object") << Reply::json("[\"success\"]") << false << 0 << true;
    QTest::newRow("an error page") << Reply::text(500, "<html>broken</html>", "text/html") << false << 0 << true;
    QTest::newRow("unreachable") << Reply() << true << 0 << true;
    // The text sent would read as a successful login, but the connection closes before the reply
    // is complete. The client must drop it and report an error, not accept the part that arrived.
    QTest::newRow("cut short") << Reply::closeMidReply(R"({"result":"success","message":"welcome"})") << false << 0
                               << true;
}

void TestAdminConfiguration::loginReplies()
{
    QFETCH(Reply, reply);
    QFETCH(bool, refused);
    QFETCH(int, result);
    QFETCH(bool, error);
    m_service.server().route("PUT", "/login", reply);
    // The port is closed after the route is set and before the client exists, so the login meets a
    // refused connection. It is opened again at the end of the test.
    if (refused)
        QVERIFY(m_service.setRefusing(true));
    StandInClient client(m_service.port(), "ada", TestHttp::ownConnectionsPassword());
    MessageCapture quiet;
    const Qorm::UserLoginResult read = client.login(loginOf("grace", "hunter2"));
    QCOMPARE(int(read.result), result);
    QVERIFY(read.message.isEmpty());
    QVERIFY(!read.isSuccess());
    QCOMPARE(client.didError(), error);
    m_service.setRefusing(false);
}

void TestAdminConfiguration::leaseEnds()
{
    StandInClient client(m_service.port(), "grace", "hunter2");
    const Qorm::UserLoginResult result = client.login(loginOf("grace", "hunter2", 300));
    QVERIFY(result.isSuccess());
    QCOMPARE(m_service.sessionExpiry("grace"), QDateTime(QDate(2026, 3, 2), QTime(9, 5), Qt::UTC));
    // This has to be read before the next client call, since lastRequest() would then no longer be
    // the login.
    QCOMPARE(bodyOf(m_service.server().lastRequest()).value("lease").toInt(), 300);
    // At 299 seconds the clock shows 09:04:59 and the session still answers.
    m_service.advance(299);
    QVERIFY(client.getUser(QStringLiteral("grace")).isValid());
    // One more second makes it exactly 09:05:00, and the session is already over: the moment of
    // expiry is not part of the lease. The successful call at 299 seconds did not extend it
    // either.
    m_service.advance(1);
    QVERIFY(!client.getUser(QStringLiteral("grace")).isValid());
    QCOMPARE(client.getHttpStatusCode(), 401);
    // Every later call of that session is refused until the next login.
    QVERIFY(client.getAllUserNames().isEmpty());
    QCOMPARE(client.getHttpStatusCode(), 401);
    // The same client object can be used again after its session ended; a new login is enough to
    // make its calls succeed.
    QVERIFY(client.login(loginOf("grace", "hunter2", 60)).isSuccess());
    QVERIFY(client.getUser(QStringLiteral("grace")).isValid());
    // Logging out ends the session; a second logout finds none.
    QVERIFY(client.logout(loginOf("grace", QString())).isSuccess());
    const Qorm::UserLoginResult again = client.logout(loginOf("grace", QString()));
    QCOMPARE(again.result, Qorm::UserLoginResult::NotLoggedIn);
    QVERIFY(client.didError());
}

void TestAdminConfiguration::loginKeepsThePasswordOutOfTheLog()
{
    // The refusal repeats the password in its body, so it could reach the log by two ways: from
    // the request that was sent and from the reply that was read. The 401 status adds a third
    // place to check, the client's error text.
    m_service.server().route("PUT", "/login", Reply::json(R"({"result":"bad_password","password":"hunter2"})", 401));
    // Debug output has to be on, both in Qt's category filter and in the client, or there would be
    // little to search. The rules apply to the whole process, which is why they are cleared right
    // after the login and before the first check that could leave the function.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    StandInClient client(m_service.port());
    client.enabledLogging(true);
    MessageCapture capture;
    client.login(loginOf("grace", "hunter2"));
    QLoggingCategory::setFilterRules(QString());
    // Guards against an empty pass: with nothing captured, the search for the password below would
    // succeed without proving anything.
    QVERIFY(!capture.all().isEmpty());
    QVERIFY2(!capture.mentions(QStringLiteral("hunter2")), qPrintable(capture.all().join('\n')));
    QVERIFY(!client.getError().contains(QLatin1String("hunter2")));
}

void TestAdminConfiguration::setServiceDetails()
{
    StandInClient client(m_service.port());
    ServiceDetails details;
    details.address = QHostAddress(QStringLiteral("10.0.0.3"));
    details.port = 5672;
    details.username = QStringLiteral("bus");
    details.password = QStringLiteral("bus-pw");
    details.root = QStringLiteral("/vhost");
    QVERIFY(client.setServiceDetails(Qorm::AmqpService, details));
    // Reading the details back and comparing the whole object checks the round trip, not just that
    // the update was accepted.
    QCOMPARE(client.serviceDetails(Qorm::AmqpService), details);
    // The route is set only after the round trip, because from here on it answers every PUT below
    // /service-details/ with 403.
    m_service.server().route("PUT", "/service-details/*", Reply::json("{}", 403));
    QVERIFY(!client.setServiceDetails(Qorm::AmqpService, details));
    QVERIFY(client.didError());
}

// Values of each JSON kind with the body they must produce. A scalar is sent as a bare JSON value,
// so the text abc arrives as "abc" with its quotes, not wrapped in an object.
void TestAdminConfiguration::configurationBodies_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("null value: no body") << QVariant() << QByteArray();
    QTest::newRow("text abc") << QVariant(QStringLiteral("abc")) << QByteArray(R"("abc")");
    // QVariantMap keeps its keys sorted, so "ntp" comes before "zone" in the body although the
    // initializer lists them the other way round.
    QTest::newRow("map") << QVariant(QVariantMap {{"zone", "UTC"}, {"ntp", true}})
                         << QByteArray(R"({"ntp":true,"zone":"UTC"})");
    QTest::newRow("list") << QVariant(QVariantList {1, "two"}) << QByteArray(R"([1,"two"])");
    // A false value is not a null one. It must be sent as the word false; a check for emptiness
    // that went by truth would drop the body.
    QTest::newRow("false") << QVariant(false) << QByteArray("false");
    QTest::newRow("number") << QVariant(12) << QByteArray("12");
}

void TestAdminConfiguration::configurationBodies()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, body);
    StandInClient client(m_service.port());
    const QUuid job = client.createConfigurationJob(QStringLiteral("network"), value);
    QVERIFY(!job.isNull());
    QCOMPARE(m_service.server().lastRequest().body, body);
    QCOMPARE(m_service.jobName(job), QStringLiteral("network"));
    // The expected value is parsed from the body text instead of taken from the row's value, so it
    // has the types JSON parsing yields. A row with an empty body expects an invalid QVariant,
    // meaning no configuration was stored.
    QCOMPARE(m_service.jobConfiguration(job), body.isEmpty() ? QVariant() : JSON::JSONToVariant(body));
}

void TestAdminConfiguration::configurationNames()
{
    StandInClient client(m_service.port());
    MessageCapture capture;
    // A path segment of "." or ".." is resolved away under the URL rules, so the request would
    // address a different resource. The client refuses both names itself, returning a null UUID
    // and setting its error text.
    for (const QString &name : {QStringLiteral("."), QStringLiteral("..")}) {
        QVERIFY(client.createConfigurationJob(name, QVariant()).isNull());
        QCOMPARE(client.getError(), QStringLiteral("invalid configuration name '%1'").arg(name));
    }
    // A count of zero shows that the refusal happened before anything was sent. Each of the two
    // refused names also logs one warning.
    QCOMPARE(m_service.server().requestCount(), 0);
    QCOMPARE(capture.warnings().size(), 2);
    // Dots inside a longer name are allowed: with its slashes escaped, "a/../b" is one segment and
    // no longer a step up. The service gets the name back unchanged.
    const QUuid job = client.createConfigurationJob(QStringLiteral("a/../b"), QVariant());
    QVERIFY(!job.isNull());
    QCOMPARE(m_service.jobName(job), QStringLiteral("a/../b"));
}

// The one accepted form is a JSON string holding a UUID, with or without braces. Everything else
// gives a null UUID together with an error, so a caller never gets a null job from a call that
// claims to have worked.
void TestAdminConfiguration::createReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QUuid>("job");
    QTest::addColumn<bool>("error"); // a reply that names no job is an invalid one
    QTest::newRow("quoted uuid") << Reply::json("\"" + jobText.toLatin1() + "\"") << jobUuid << false;
    QTest::newRow("quoted uuid with braces") << Reply::json("\"{" + jobText.toLatin1() + "}\"") << jobUuid << false;
    QTest::newRow("an object holding id") << Reply::json("{\"id\":\"" + jobText.toLatin1() + "\"}") << QUuid() << true;
    QTest::newRow("a number") << Reply::json("5") << QUuid() << true;
    QTest::newRow("empty body") << Reply::json("", 201) << QUuid() << true;
    QTest::newRow("text that is no uuid") << Reply::json(R"("job-1")") << QUuid() << true;
    // The body is a valid UUID, but status 500 wins: the client must not hand out a job from a
    // failed request.
    QTest::newRow("refused") << Reply::json("\"" + jobText.toLatin1() + "\"", 500) << QUuid() << true;
}

void TestAdminConfiguration::createReplies()
{
    QFETCH(Reply, reply);
    QFETCH(QUuid, job);
    QFETCH(bool, error);
    // The wildcard covers both creation paths, /configuration/setup/network and
    // /configuration/database/backup/job, so one row tests that the two calls read replies alike.
    m_service.server().route("POST", "/configuration/*", reply);
    StandInClient client(m_service.port());
    QCOMPARE(client.createConfigurationJob(QStringLiteral("network"), QVariant()), job);
    QCOMPARE(client.didError(), error);
    QCOMPARE(client.createDatabaseBackupJob(), job);
    QCOMPARE(client.didError(), error);
}

// The error column is about the request, jobError about the job. State 0 stands for no recognised
// state, and jobReplies() expects isValid() to be false for it.
void TestAdminConfiguration::jobReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("state");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<QString>("jobError");
    QTest::addColumn<bool>("error");
    // The raw string begins with the quote that closes the id value, which is why it starts with a
    // quote and a comma.
    QTest::newRow("complete") << Reply::json("{\"id\":\"" + jobText.toLatin1() + R"(","state":"complete","error":""})")
                              << int(JobStateComplete) << jobUuid << "" << false;
    // A failed job is a successful read, so didError() stays false and the reason is found in the
    // job's own error. The reply has no id, and the result then has a null one: the client does
    // not fill in the UUID it asked for.
    QTest::newRow("failed with a reason") << Reply::json(R"({"state":"failed","error":"disk full"})")
                                          << int(JobStateFailed) << QUuid() << "disk full" << false;
    // State names are matched by exact case. "COMPLETE" gives state 0 without a request error, so
    // only isValid() tells the caller that the state was not understood.
    QTest::newRow("upper-case state") << Reply::json(R"({"state":"COMPLETE"})") << 0 << QUuid() << "" << false;
    QTest::newRow("an array") << Reply::json(R"([{"state":"complete"}])") << 0 << QUuid() << "" << true;
    // The state in the body is ignored because of the 404; otherwise a missing job would look
    // complete.
    QTest::newRow("not found") << Reply::json(R"({"state":"complete"})", 404) << 0 << QUuid() << "" << true;
}

void TestAdminConfiguration::jobReplies()
{
    QFETCH(Reply, reply);
    QFETCH(int, state);
    QFETCH(QUuid, id);
    QFETCH(QString, jobError);
    QFETCH(bool, error);
    m_service.server().route("GET", "/configuration/*", reply);
    StandInClient client(m_service.port());
    const Qorm::DaemonConfigurationJob configuration = client.getConfigurationJob(jobUuid);
    QCOMPARE(int(configuration.state()), state);
    QCOMPARE(configuration.isValid(), state != 0);
    QCOMPARE(configuration.id(), id);
    QCOMPARE(configuration.error(), jobError);
    QCOMPARE(client.didError(), error);
    // These replies carry no name or values, and the client leaves both empty instead of deriving
    // them from the request.
    QVERIFY(configuration.name().isEmpty() && configuration.values().isEmpty());
    const Qorm::BasicJob backup = client.getDatabaseBackupJob(jobUuid);
    QCOMPARE(int(backup.state()), state);
    QCOMPARE(backup.id(), id);
    QCOMPARE(client.didError(), error);
}

void TestAdminConfiguration::jobLifecycle()
{
    StandInClient client(m_service.port());
    const QUuid job = client.createConfigurationJob(QStringLiteral("ntp"), QVariantMap {{"server", "pool"}});
    QCOMPARE(client.getConfigurationJob(job).state(), JobStatePending);
    // The service's state text is two words with a space, and the client must map it to
    // JobStateInProgress.
    m_service.setJobState(job, QStringLiteral("in progress"));
    QCOMPARE(client.getConfigurationJob(job).state(), JobStateInProgress);
    m_service.setJobState(job, QStringLiteral("complete"));
    const Qorm::DaemonConfigurationJob done = client.getConfigurationJob(job);
    QVERIFY(isFinishedState(done.state()));
    QCOMPARE(done.id(), job);
    QVERIFY(client.deleteConfigurationJob(job));
    QCOMPARE(m_service.jobCount(), 0);
    // Deleting is not idempotent for the caller: the second attempt returns false and sets the
    // error, and reading the deleted job gives an invalid one.
    QVERIFY(!client.deleteConfigurationJob(job));
    QVERIFY(client.didError());
    QVERIFY(!client.getConfigurationJob(job).isValid());

    // Backup jobs go through the same steps by their own calls. Here the job fails, to check that
    // the reason set on the service reaches the caller, and a failed job can still be deleted.
    const QUuid backup = client.createDatabaseBackupJob();
    QVERIFY(!backup.isNull());
    m_service.setJobState(backup, QStringLiteral("failed"), QStringLiteral("no space"));
    QCOMPARE(client.getDatabaseBackupJob(backup).error(), QStringLiteral("no space"));
    QVERIFY(client.deleteDatabaseBackupJob(backup));
    QVERIFY(!client.deleteDatabaseBackupJob(backup));
}

void TestAdminConfiguration::notifications_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("list") << QVariant(QVariantList {QVariantMap {{"title", "a"}}, QVariantMap {{"title", "b"}}})
                          << QStringList {"a", "b"};
    // A single object in place of a list is read as a list with one entry.
    QTest::newRow("one object") << QVariant(QVariantMap {{"title", "only"}}) << QStringList {"only"};
    // Entries that are not objects, and objects without content, are skipped. Of the three entries
    // just "kept" remains, and notifications() still expects no error.
    QTest::newRow("object, number and empty object")
        << QVariant(QVariantList {QVariantMap {{"title", "kept"}}, 3, QVariantMap()}) << QStringList {"kept"};
    QTest::newRow("empty") << QVariant(QVariantList()) << QStringList();
}

void TestAdminConfiguration::notifications()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, titles);
    m_service.setNotifications(stored);
    StandInClient client(m_service.port());
    QStringList read;
    for (const Admin::NotificationData &notification : client.getNotifications())
        read.append(notification.title);
    QCOMPARE(read, titles);
    QVERIFY(!client.didError());
}

void TestAdminConfiguration::backupSchedule()
{
    StandInClient client(m_service.port());
    // Before any update the service's schedule must equal a default-constructed one, so this check
    // has to come before the update below.
    QCOMPARE(client.getDatabaseBackupConfiguration(), Qorm::DatabaseBackupData());
    Qorm::DatabaseBackupData schedule;
    schedule.setBackupFrequency(Qorm::DatabaseBackupData::Weekly);
    // Every field set here differs from its default, for example day 5 against 1 and 3 backups
    // against 10. A field lost on the way would come back as the default and fail the final
    // comparison.
    schedule.setDayOfWeekOrMonth(5);
    schedule.setBackupTime(QTime(23, 30));
    schedule.setBackupDir(QDir(QStringLiteral("/srv/db")));
    schedule.setNumBackups(3);
    QVERIFY(client.updateDatabaseBackupConfiguration(schedule));
    QCOMPARE(m_service.backupSchedule().value("frequency").toString(), QStringLiteral("weekly"));
    QCOMPARE(client.getDatabaseBackupConfiguration(), schedule);
}

void TestAdminConfiguration::backupScheduleReplies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("error");
    // Fields missing from the reply keep the values of a default-constructed schedule: 10 backups
    // and enabled. Only the frequency changes, to 3 for monthly.
    QTest::newRow("partial reply keeps the defaults")
        << Reply::json(R"({"frequency":"monthly"})") << 10 << true << 3 << false;
    // Reading ends at the frequency it does not know. The enabled flag has been taken over as
    // false by then and the frequency becomes 0, but the 4 in num_backups is not applied and the
    // count stays 10. No error is reported, so a frequency of 0 is the sign of a partly read
    // schedule.
    QTest::newRow("stops at an unknown frequency")
        << Reply::json(R"({"enabled":false,"frequency":"hourly","num_backups":4})") << 10 << false << 0 << false;
    // The body of a failed request is not applied. The caller gets the plain defaults, 10 backups
    // and frequency 1 for daily, and must check didError() to tell them from a real schedule.
    QTest::newRow("failed GET") << Reply::json(R"({"num_backups":4})", 500) << 10 << true << 1 << true;
}

void TestAdminConfiguration::backupScheduleReplies()
{
    QFETCH(Reply, reply);
    QFETCH(int, count);
    QFETCH(bool, enabled);
    QFETCH(int, frequency);
    QFETCH(bool, error);
    m_service.server().route("GET", "/configuration/database/backup", reply);
    StandInClient client(m_service.port());
    MessageCapture quiet;
    const Qorm::DatabaseBackupData schedule = client.getDatabaseBackupConfiguration();
    QCOMPARE(schedule.numBackups(), count);
    QCOMPARE(schedule.enabled(), enabled);
    QCOMPARE(int(schedule.backupFrequency()), frequency);
    QCOMPARE(client.didError(), error);
}

// Builds a main() around QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAdminConfiguration)
#include "tst_adminconfiguration.moc"
