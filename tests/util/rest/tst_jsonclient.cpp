/*
 * Runs JSONClient against an HTTP server started by the test program and checks what reaches the
 * server, what the caller gets back and which pauses the client takes between attempts. A test
 * sets up routes, builds a client, sends through call() or the client's own methods, then compares
 * the server's recorded requests and the client's last error with what it expects. The server, the
 * closing flag and the last-error record outlive a single test, so init() and cleanup() reset
 * them. Pauses are mostly recorded, not slept.
 */
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include "util/http/SyncHttp.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClient.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"
#include "util/thread/Cancellation.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QtTest>

#include <atomic>

using TestHttp::Reply;
using Util::JSONClient;
using Util::JSONClientLastError;
using Util::JSONClientLastErrorData;

// Lets a ReplyKind be a test data column, which replyCapsFollowTheSettings() fetches; without it
// the value could not be stored in a QVariant.
Q_DECLARE_METATYPE(Util::ReplyKind)

class TestJSONClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void timeouts();
    void portNeedsItsFlag();
    void makeUrl_data();
    void makeUrl();
    void enableChecks();
    void sleepIntervals();
    void connectionsComeFromThePool();
    void globalPoolSetting();
    void certificatesAreVerified();
    void endpointIsAskedInOrder();

    void verbs_data();
    void verbs();
    void getHandsBackReplyHeaders();
    void head();
    void failures_data();
    void failures();
    void noConnection();
    void replyAccessors();

    void noRetryWhenOff();
    void retriesUpToSixAttempts();
    void successAfterRetries();
    void retriedStatuses_data();
    void retriedStatuses();
    void timeOutIsRetriedForGetOnly();
    void refusedConnection_data();
    void refusedConnection();
    void refusedConnectionWhateverTheLanguage();
    void dropAfterSendingIsNotRetriedForPost();
    void closedConnectionIsNoTimeOut_data();
    void closedConnectionIsNoTimeOut();
    void multipartRetrySendsTheWholeDevice();
    void attemptsAreJudgedByTheirOwnResult();
    void retriesEndWhenTheWorkEnds_data();
    void retriesEndWhenTheWorkEnds();
    void closeEndsARequestUnderWay_data();
    void closeEndsARequestUnderWay();
    void lastErrorIsPerThread();
    void secretsAreMaskedInTheLog();
    void largeReplyThatIsNoJsonIsMaskedWhereLogged();
    void errorObjectFailsUpdatesAndDeletes_data();
    void errorObjectFailsUpdatesAndDeletes();
    void replyCapsFollowTheSettings_data();
    void replyCapsFollowTheSettings();

    void toVariantList_data();
    void toVariantList();
    void getID_data();
    void getID();

private:
    // Holds the configuration directory and the settings file for the whole run; the directory is
    // deleted with this object.
    QTemporaryDir m_home;
    // One server for all tests, so its port stays the same while routes and recorded requests are
    // wiped by init(). A connection kept alive by one test can still be open in the next, which is
    // why tests of a refusing server call resetConnection() first.
    TestHttp::Server m_server;
};

namespace {

// A client of the stand-in server, with the seams derived clients have.
class Client : public JSONClient
{
public:
    // Takes host, port and scheme from the server once, so the server has to be started before the
    // client is built. The server is not kept: a later change of its port would go unnoticed.
    explicit Client(const TestHttp::Server &server, const Credentials &credentials = Credentials())
        : JSONClient(QHostAddress(server.host()), credentials)
    {
        // The port counts only while this flag is set; portNeedsItsFlag() shows that port() gives
        // 0 without it.
        m_portSet = true;
        m_port = server.port();
        m_connectionMode = server.isTls() ? Http::HTTPS : Http::HTTP;
        // Notes the pause instead of sleeping. Six attempts would otherwise wait 5 + 10 + 20 + 40
        // + 80 = 155 seconds. The lambda holds this object's address, so a Client must not be
        // copied or moved while it is in use.
        setSleeper([this](int ms) { waits << ms; });
    }

    // Writes the millisecond field directly, which makes time-outs below a second, zero and
    // negative values possible; setTimeout() takes whole seconds.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void clearPort() { m_portSet = false; }

    // The three overrides note their name and then do the real work, so that
    // endpointIsAskedInOrder() can compare the order in which a request asks for them.
    QHostAddress address() override
    {
        calls << "address";
        return JSONClient::address();
    }
    quint16 port() const override
    {
        calls << "port";
        return JSONClient::port();
    }
    void addHeaders(SyncHttp *connection) override
    {
        calls << "addHeaders";
        connection->addHeader(QStringLiteral("X-Test"), QStringLiteral("yes"));
    }

    // Pauses in milliseconds, one entry for each retry, so its size is the number of attempts less
    // one. It has no lock: read it once the call is over.
    QList<int> waits;
    // Mutable because port() is const and still has to add its entry.
    mutable QStringList calls;
};

// The ways to send that call() can choose from. The forms named Short are the overloads that take
// no reply argument; call() has no single-attempt variant for them.
enum Verb {
    Head,
    Post,
    PostMultipart,
    GetWithData,
    Get,
    GetPartial,
    Put,
    PutShort,
    Patch,
    PatchShort,
    DeleteWithData,
    Delete,
    DeleteShort
};

// Makes one call of a verb, retrying or not; true on success.
bool call(Client &client, Verb verb, bool retrying, const QString &path, QByteArray &reply)
{
    // Binds the call's outcome to the client. Tests ask client.didError() or getHttpStatusCode()
    // after call() has returned, so the outcome must outlive this scope.
    JSONClientLastError scope(&client);
    const QByteArray body = R"({"name":"clip"})";
    const QString json = QStringLiteral("application/json");
    // The buffer lives only as long as this function, which is enough because the calls return
    // when the exchange is over. Only the multipart form reads it.
    QBuffer device;
    device.setData("file content");
    device.open(QIODevice::ReadOnly);
    switch (verb) {
    case Head:
        // doHead() gives the content length or -1, so 0 has to count as success: a HEAD of an
        // empty resource returns exactly that.
        return (retrying ? client.doHead(path, scope) : client._doHead(path, scope)) >= 0;
    case Post:
        return retrying ? client.doPost(path, scope, body, reply, json, json)
                        : client._doPost(path, scope, body, reply, json, json);
    case PostMultipart:
        return retrying ? client.doPostMultipart(path, scope, &device, reply, "form-data; name=\"file\"", json, "p=1")
                        : client._doPostMultipart(path, scope, &device, reply, "form-data; name=\"file\"", json, "p=1");
    case GetWithData:
        return retrying ? client.doGetWithData(path, scope, body, reply, json)
                        : client._doGetWithData(path, scope, body, reply, json);
    case Get: {
        // Needed by this overload and dropped here; getHandsBackReplyHeaders() is the test that
        // looks at the reply headers.
        QMap<QByteArray, QByteArray> headers;
        return retrying ? client.doGet(path, scope, reply, json, QString(), headers)
                        : client._doGet(path, scope, reply, json, QString(), headers);
    }
    case GetPartial:
        // An offset of 2 and a length of 3, which verbs() expects on the wire as "bytes=2-4", both
        // ends included.
        return retrying ? client.doGetPartial(path, scope, 2, 3, reply)
                        : client._doGetPartial(path, scope, 2, 3, reply);
    case Put:
        return retrying ? client.doPut(path, scope, body, reply, json) : client._doPut(path, scope, body, reply, json);
    case PutShort:
        // The retrying argument has no effect on the short forms, so their two rows in verbs()
        // make the same call. They also leave the caller's reply untouched.
        return client.doPut(path, scope, body, json);
    case Patch:
        return retrying ? client.doPatch(path, scope, body, reply, json)
                        : client._doPatch(path, scope, body, reply, json);
    case PatchShort:
        return client.doPatch(path, scope, body, json);
    case DeleteWithData:
        return retrying ? client.doDeleteWithData(path, scope, body, reply, json)
                        : client._doDeleteWithData(path, scope, body, reply, json);
    case Delete:
        return retrying ? client.doDelete(path, scope, reply) : client._doDelete(path, scope, reply);
    case DeleteShort:
        return client.doDelete(path, scope);
    }
    // Reached only with a number outside the enum, since each case above returns.
    return false;
}

QByteArray methodOf(Verb verb)
{
    switch (verb) {
    case Head:
        return "HEAD";
    case Post:
    case PostMultipart:
        return "POST";
    case GetWithData:
    case Get:
    case GetPartial:
        return "GET";
    case Put:
    case PutShort:
        return "PUT";
    case Patch:
    case PatchShort:
        return "PATCH";
    // Covers the three DELETE forms. A new verb of another method needs its own case here, or it
    // would be expected to arrive as a DELETE.
    default:
        return "DELETE";
    }
}

// Several _data() methods loop over this table and build their row names from the first member, so
// a verb added here joins all those tests. It also needs a case in call() and, unless it is a
// DELETE, in methodOf().
const QList<QPair<const char *, Verb>> allVerbs = {
    {"HEAD", Head},
    {"POST", Post},
    {"POST multipart", PostMultipart},
    {"GET with data", GetWithData},
    {"GET", Get},
    {"GET partial", GetPartial},
    {"PUT", Put},
    {"PUT short", PutShort},
    {"PATCH", Patch},
    {"PATCH short", PatchShort},
    {"DELETE with data", DeleteWithData},
    {"DELETE", Delete},
    {"DELETE short", DeleteShort},
};

// Tells which verbs may be sent again after the server has answered. Repeating a POST or a PATCH
// could apply the change twice, so retriedStatuses_data() expects one attempt for these and six
// for the others.
bool idempotent(Verb verb)
{
    return methodOf(verb) != "POST" && methodOf(verb) != "PATCH";
}

// The key is built on first use and then lives until the program ends, so the returned reference
// stays valid.
const Settings::Key &globalPoolKey()
{
    static const Settings::Key key("client/global-pool");
    return key;
}

const Settings::Key &ignoreSslKey()
{
    static const Settings::Key key("client/ignore-ssl-errors");
    return key;
}

} // namespace

// The configuration paths are set before the first client is built, so that the tests read and
// write below m_home and not the user's own settings. If a check fails here, Qt Test runs none of
// the tests.
void TestJSONClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("rest.conf")));
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// Runs before each test and before each data row, so request counts start from 0 in every row.
void TestJSONClient::init()
{
    m_server.clearRoutes();
    m_server.clearRequests();
    m_server.setRefusing(false);
    // The record belongs to the thread and not to a client, so a new client would otherwise report
    // the failure of an earlier row.
    JSONClient::storeError(JSONClientLastErrorData());
}

// Runs even when a check made the test return early. The closing flag is static: left on, it would
// end the requests of all later tests.
void TestJSONClient::cleanup()
{
    m_server.setRefusing(false);
    JSONClient::setClosing(false);
}

void TestJSONClient::defaults()
{
    JSONClient client;
    QCOMPARE(client.connectionMode(), Http::HTTPS);
    QCOMPARE(client.timeout(), 60);
    QVERIFY(!client.ignoreSSLErrors());
    QVERIFY(!client.isRetryEnabled());
    QVERIFY(!client.logging());
    QCOMPARE(client.prefix(), QString());
    QCOMPARE(client.user(), QString());
    QCOMPARE(client.maxRetries(), 6);
    QCOMPARE(client.pingUrl(), QString());
    // Without an address there is nothing to connect to: the address is null, the ping URL empty
    // and checkConnection() false. The client built with an address below gets true.
    QVERIFY(client.address().isNull());
    QVERIFY(!client.checkConnection(5));

    JSONClient withAddress(QHostAddress::LocalHost, Credentials("ann", "secret"));
    QCOMPARE(withAddress.user(), QString("ann"));
    QCOMPARE(withAddress.pass(), QString("secret"));
    QVERIFY(withAddress.checkConnection(0));
    withAddress.setUser("bob", "pw");
    QCOMPARE(withAddress.user(), QString("bob"));
    QCOMPARE(withAddress.pass(), QString("pw"));
    withAddress.setRetryEnabled(true);
    withAddress.enabledLogging(true);
    withAddress.setPrefix("/api");
    withAddress.setIgnoreSSLErrors(true);
    QVERIFY(withAddress.isRetryEnabled());
    QVERIFY(withAddress.logging());
    QCOMPARE(withAddress.prefix(), QString("/api"));
    QVERIFY(withAddress.ignoreSSLErrors());
}

// Seconds are turned into milliseconds for the connection: 90 becomes 90000. Zero and negative
// values fall back to a minute instead of meaning no limit or an immediate end.
void TestJSONClient::timeouts()
{
    Client client(m_server);
    QCOMPARE(client.getConnection()->timeout(), 60000);
    client.setTimeout(90);
    QCOMPARE(client.timeout(), 90);
    QCOMPARE(client.getConnection()->timeout(), 90000);
    client.setTimeoutMs(0);
    QCOMPARE(client.getConnection()->timeout(), 60000);
    client.setTimeoutMs(-5);
    QCOMPARE(client.getConnection()->timeout(), 60000);
    client.setTimeoutMs(2500);
    // timeout() rounds down to whole seconds, 2500 ms giving 2, while the connection keeps the
    // exact 2500.
    QCOMPARE(client.timeout(), 2);
    QCOMPARE(client.getConnectionByHostname("localhost")->timeout(), 2500);
    // An empty host name gives a null pointer, so callers have to test the result before using it.
    QVERIFY(!client.getConnectionByHostname(QString()));
    // 5,000,000 seconds are 5,000,000,000 ms, more than a 32-bit int can hold (2,147,483,647). The
    // test asks only that the result has not turned negative or zero.
    client.setTimeout(5000000);
    QVERIFY(client.getConnection()->timeout() > 0);
}

void TestJSONClient::portNeedsItsFlag()
{
    Client client(m_server);
    QCOMPARE(client.port(), m_server.port());
    client.clearPort();
    QCOMPARE(client.port(), quint16(0));
}

// The prefix is put in front unless the path already begins with it as complete segments. The rows
// after the plain cases are near misses, where the prefix text is present but does not count.
void TestJSONClient::makeUrl_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("no prefix") << QString() << "/x"
                               << "/x";
    QTest::newRow("prefixed") << "/api"
                              << "/x"
                              << "/api/x";
    QTest::newRow("already prefixed") << "/api"
                                      << "/api/items"
                                      << "/api/items";
    QTest::newRow("the prefix itself") << "/api"
                                       << "/api"
                                       << "/api";
    // A prefix found after the question mark or further inside the path does not count as already
    // there; a plain search for the text would leave these two without their prefix.
    QTest::newRow("prefix in the query") << "/api"
                                         << "/x?next=/api"
                                         << "/api/x?next=/api";
    QTest::newRow("prefix inside the path") << "/api"
                                            << "/v2/api/x"
                                            << "/api/v2/api/x";
    // "/apiary" begins with the letters of "/api", but its first segment is a different one.
    // Comparing only the leading characters would get this row wrong.
    QTest::newRow("longer first segment") << "/api"
                                          << "/apiary"
                                          << "/api/apiary";
    QTest::newRow("case differs") << "/api"
                                  << "/API/x"
                                  << "/api/API/x";
}

void TestJSONClient::makeUrl()
{
    QFETCH(QString, prefix);
    QFETCH(QString, path);
    QFETCH(QString, url);
    JSONClient client;
    client.setPrefix(prefix);
    QCOMPARE(client.makeUrl(path), url);
}

void TestJSONClient::enableChecks()
{
    JSONClient client;
    // Each message has to be announced before the call that logs it, and the text must match in
    // full.
    QTest::ignoreMessage(QtDebugMsg, "Qorm API - enabling checks");
    client.enableChecks(true);
    QTest::ignoreMessage(QtDebugMsg, "Qorm API - disabling checks");
    client.enableChecks(false);
}

// The interval doubles with each retry: 5 * 2^(n - 1) seconds, so the fourth gives 5 * 8 = 40. The
// sleeper gets the same values in milliseconds, 5000 for the first.
void TestJSONClient::sleepIntervals()
{
    JSONClient client;
    QCOMPARE(client.sleepInterval(1), 5);
    QCOMPARE(client.sleepInterval(2), 10);
    QCOMPARE(client.sleepInterval(3), 20);
    QCOMPARE(client.sleepInterval(4), 40);
    QCOMPARE(client.sleepInterval(5), 80);
}

// Clients of one thread with the same endpoint and credentials share one connection, and asking
// again gives the same pointer. Other credentials lead to another connection, so one user's
// requests do not go out over a connection set up for another.
void TestJSONClient::connectionsComeFromThePool()
{
    Client first(m_server);
    Client second(m_server);
    SyncHttp *connection = first.getConnection();
    QVERIFY(connection);
    QCOMPARE(second.getConnection(), connection);
    QCOMPARE(first.getConnection(), connection);
    second.setUser("ann", "pw");
    QVERIFY(second.getConnection() != connection);

    // A change of endpoint applies to the next request.
    m_server.route("GET", "/x", Reply::json("{}"));
    QByteArray reply;
    QVERIFY(call(first, Get, false, "/x", reply));
    first.resetConnection();
    QVERIFY(call(first, Get, false, "/x", reply));

    SyncHttp *other = nullptr;
    // The same client used from a second thread gets a different connection: connections are not
    // shared between threads.
    runInThread([&] { other = first.getConnection(); });
    QVERIFY(other != connection);
}

void TestJSONClient::globalPoolSetting()
{
    // With the setting off, two clients with equal endpoints get separate connections. The inner
    // block destroys both before the setting changes, and the second half builds new clients to
    // see the effect.
    Settings::instance()->setValue(globalPoolKey(), false, Settings::MemoryStore);
    {
        Client first(m_server);
        Client second(m_server);
        QVERIFY(first.getConnection());
        QVERIFY(first.getConnection() != second.getConnection());
    }
    Settings::instance()->setValue(globalPoolKey(), true, Settings::MemoryStore);
    Client first(m_server);
    Client second(m_server);
    QCOMPARE(first.getConnection(), second.getConnection());
}

// The server's certificate does not pass verification, so by default the call fails, and the
// request count of 0 shows that it fails before anything is sent. Ignoring the errors on the same
// client lets the next call through.
void TestJSONClient::certificatesAreVerified()
{
    TestHttp::Server tls;
    QVERIFY2(tls.startTls(), qPrintable(tls.errorString()));
    tls.route("GET", "/x", Reply::json(R"({"ok":true})"));
    QByteArray reply;
    {
        Client client(tls);
        QVERIFY(!client.ignoreSSLErrors());
        QVERIFY(!call(client, Get, false, "/x", reply));
        QCOMPARE(tls.requestCount(), 0);
        client.setIgnoreSSLErrors(true);
        QVERIFY(call(client, Get, false, "/x", reply));
        QCOMPARE(reply, QByteArray(R"({"ok":true})"));
    }
    Settings::instance()->setValue(ignoreSslKey(), true, Settings::MemoryStore);
    Client configured(tls);
    // The setting is put back to false before the request: the client took its value when it was
    // built, so later changes of the setting do not reach it.
    Settings::instance()->setValue(ignoreSslKey(), false, Settings::MemoryStore);
    QVERIFY(configured.ignoreSSLErrors());
    QVERIFY(call(configured, Get, false, "/x", reply));
}

void TestJSONClient::endpointIsAskedInOrder()
{
    m_server.route("GET", "/x", Reply::json("{}"));
    Client client(m_server);
    // Drops what was noted before the request. Only the first three entries are compared below,
    // since their order is the rule under test and further calls may follow them.
    client.calls.clear();
    QByteArray reply;
    QVERIFY(call(client, Get, false, "/x", reply));
    QCOMPARE(client.calls.mid(0, 3), QStringList({"address", "port", "addHeaders"}));
    QCOMPARE(m_server.lastRequest().header("X-Test"), QByteArray("yes"));
}

void TestJSONClient::verbs_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<bool>("retrying");
    for (const auto &verb : allVerbs) {
        // The verb travels as an int, a type that Qt Test can store without registration. Each
        // verb gives two rows, one through the retrying method and one through the single attempt.
        QTest::addRow("%s", verb.first) << int(verb.second) << true;
        QTest::addRow("%s once", verb.first) << int(verb.second) << false;
    }
}

void TestJSONClient::verbs()
{
    QFETCH(int, verb);
    QFETCH(bool, retrying);
    const QByteArray content = "0123456789";
    // The content is captured by value because the route stays registered after this function
    // returns, until the next init() clears it.
    m_server.route("*", "/api/clips/*", [content](const TestHttp::Request &request) {
        if (request.method == "GET" && request.hasHeader("Range"))
            return Reply::range(request, content);
        // A HEAD reply has no body, so the length of 10 has to be stated by hand for doHead() to
        // have a number to return.
        if (request.method == "HEAD")
            return Reply::text(200, QByteArray(), "text/plain").withHeader("Content-Length", "10");
        return Reply::json(R"({"id":7})");
    });
    Client client(m_server, Credentials("ann", "pw"));
    client.setPrefix("/api");
    client.setRetryEnabled(true);
    QByteArray reply;
    QVERIFY(call(client, Verb(verb), retrying, "/clips/7", reply));

    // Retrying is on, yet one request and no pause are expected: a success must not be followed by
    // another attempt.
    QCOMPARE(m_server.requestCount(), 1);
    const TestHttp::Request request = m_server.lastRequest();
    QCOMPARE(request.method, methodOf(Verb(verb)));
    QCOMPARE(request.path, QString("/api/clips/7"));
    // The credentials are sent with the first request already; the client does not wait for the
    // server to ask for them with a 401.
    QCOMPARE(request.header("Authorization"), QByteArray("Basic ") + QByteArray("ann:pw").toBase64());
    QCOMPARE(request.header("X-Test"), QByteArray("yes"));
    QVERIFY(!client.didError());
    QCOMPARE(client.getHttpStatusCode(), verb == GetPartial ? 206 : 200);
    QVERIFY(client.waits.isEmpty());

    switch (Verb(verb)) {
    case Post:
    case GetWithData:
    case Put:
    case PutShort:
    case Patch:
    case PatchShort:
    case DeleteWithData:
        QCOMPARE(request.body, QByteArray(R"({"name":"clip"})"));
        // The GET that carries a body goes out without a JSON content type; the other verbs in
        // this group must have one.
        QCOMPARE(request.header("Content-Type").startsWith("application/json"), verb != GetWithData);
        break;
    case PostMultipart:
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(request.body.contains("file content"));
        QVERIFY(request.body.contains("p=1"));
        break;
    case GetPartial:
        QCOMPARE(request.header("Range"), QByteArray("bytes=2-4"));
        QCOMPARE(reply, QByteArray("234"));
        break;
    default:
        break;
    }
    // HEAD and the three short forms hand back no body, and the partial GET was compared above, so
    // these five are left out.
    if (verb != Head && verb != GetPartial && verb != PutShort && verb != PatchShort && verb != DeleteShort)
        QCOMPARE(reply, QByteArray(R"({"id":7})"));
}

void TestJSONClient::getHandsBackReplyHeaders()
{
    m_server.route("GET", "/x", Reply::json("[]").withHeader("X-Total", "12"));
    Client client(m_server);
    JSONClientLastError scope(&client);
    QByteArray reply;
    // The old entry shows that the map is replaced and not added to: headers of an earlier reply
    // must not pass for those of this one.
    QMap<QByteArray, QByteArray> headers {{"Stale", "1"}};
    QVERIFY(client.doGet("/x", scope, reply, headers));
    QCOMPARE(headers.value("X-Total"), QByteArray("12"));
    QVERIFY(!headers.contains("Stale"));
    // This overload sends no Accept header at all. The one below takes two more types, sent as
    // Accept and Content-Type; both have the same value here, so their order is not tested.
    QCOMPARE(m_server.lastRequest().header("Accept"), QByteArray());

    QVERIFY(client.doGet("/x", scope, reply, "application/x-qvariant", "application/x-qvariant"));
    QCOMPARE(m_server.lastRequest().header("Accept"), QByteArray("application/x-qvariant"));
    QCOMPARE(m_server.lastRequest().header("Content-Type"), QByteArray("application/x-qvariant"));
}

// The result is the Content-Length of the reply, or -1 on failure. The error text has its own form
// for HEAD, "result." in place of "failed.", and it shows the path.
void TestJSONClient::head()
{
    m_server.route("HEAD", "/file", Reply::text(200, QByteArray(), "text/plain").withHeader("Content-Length", "1234"));
    m_server.route("HEAD", "/missing", Reply::text(404));
    Client client(m_server);
    JSONClientLastError scope(&client);
    QCOMPARE(client.doHead("/file", scope), qint64(1234));
    QCOMPARE(client._doHead("/file", scope), qint64(1234));
    QCOMPARE(client.doHead("/missing", scope), qint64(-1));
    QVERIFY(client.didError());
    QVERIFY2(client.getError().startsWith("HEAD '/missing' result., http {"), qPrintable(client.getError()));
    QCOMPARE(client.getHttpStatusCode(), 404);
}

// The text names the method and the path with its prefix, "/api/x" for a call with "/x". A partial
// GET has a fixed text without the path. HEAD and the short forms have no row, as the test also
// compares the reply body.
void TestJSONClient::failures_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("failure");

    QTest::newRow("POST") << int(Post) << "POST '/api/x' failed.";
    QTest::newRow("POST multipart") << int(PostMultipart) << "POST '/api/x' failed.";
    QTest::newRow("GET with data") << int(GetWithData) << "GET '/api/x' failed.";
    QTest::newRow("GET") << int(Get) << "GET '/api/x' failed.";
    QTest::newRow("GET partial") << int(GetPartial) << "GET RANGE request failed.";
    QTest::newRow("PUT") << int(Put) << "PUT '/api/x' failed.";
    QTest::newRow("PATCH") << int(Patch) << "PATCH '/api/x' failed.";
    QTest::newRow("DELETE with data") << int(DeleteWithData) << "DELETE '/api/x' failed.";
    QTest::newRow("DELETE") << int(Delete) << "DELETE '/api/x' failed.";
}

void TestJSONClient::failures()
{
    QFETCH(int, verb);
    QFETCH(QString, failure);
    const QByteArray body = R"({"error":"Not Found","details":"no clip 9"})";
    m_server.route("*", "/api/x", Reply::json(body, 404));
    Client client(m_server);
    client.setPrefix("/api");
    QByteArray reply;
    // Has to exist before the call, or the debug line checked at the end would be missed.
    MessageCapture capture;
    QVERIFY(!call(client, Verb(verb), true, "/x", reply));
    QCOMPARE(m_server.requestCount(), 1);
    // The body is handed to the caller on failure too, so the server's explanation is not lost.
    // The two accessors below take their texts from its "details" and "error" members.
    QCOMPARE(reply, body);
    QVERIFY(client.didError());
    QCOMPARE(client.getHttpStatusCode(), 404);
    QVERIFY(!client.didTimeout());
    const QString error = client.getError();
    QVERIFY2(error.startsWith(failure + ", http { error: "), qPrintable(error));
    QVERIFY2(error.endsWith(" status code: 404 data :" + QString::fromUtf8(body) + " }"), qPrintable(error));
    QCOMPARE(client.getErrorResponseDetails(), QString("no clip 9"));
    QCOMPARE(client.getErrorResponseError(), QString("Not Found"));
    QVERIFY(capture.debugs().contains("JSONClientLastError: " + error));
}

// A client without an address cannot get a connection. That is no passing fault, so no pause is
// taken although retrying is on, and the status stays 0 because no server has answered.
void TestJSONClient::noConnection()
{
    JSONClient client;
    client.setRetryEnabled(true);
    int waits = 0;
    client.setSleeper([&](int) { ++waits; });
    JSONClientLastError scope(&client);
    QByteArray reply;
    QVERIFY(!client.doGet("/x", scope, reply));
    QCOMPARE(waits, 0);
    QVERIFY(client.didError());
    QCOMPARE(client.getError(), QString("Failed to get http object"));
    QCOMPARE(client.getErrorResponseDetails(), QString("Failed to get http object"));
    QCOMPARE(client.getHttpStatusCode(), 0);
    QCOMPARE(client.doHead("/x", scope), qint64(-1));
    QVERIFY(!client.doPost("/x", scope, "{}", reply));
    QCOMPARE(waits, 0);
    QVERIFY(!client.getConnection());
}

void TestJSONClient::replyAccessors()
{
    m_server.route("POST", "/clips", Reply::json("17", 201));
    m_server.route("GET", "/clips", Reply::json(R"([{"id":1},{"id":2}])"));
    Client client(m_server);
    JSONClientLastError scope(&client);
    QByteArray reply;
    QVERIFY(client.doPost("/clips", scope, R"({"name":"a"})", reply));
    // The POST answers with a bare number, which getID() reads as the new record's id; the list
    // reply gives one element for each array member.
    QCOMPARE(JSONClient::getID(reply), 17);
    QCOMPARE(client.getHttpStatusCode(), 201);
    QVERIFY(client.doGet("/clips", scope, reply));
    QCOMPARE(JSONClient::toVariantList(reply).size(), 2);
}

// Same call and same 503 as in the retry tests, but without setRetryEnabled(): one request, and
// the failure goes straight to the caller.
void TestJSONClient::noRetryWhenOff()
{
    m_server.route("*", "/x", Reply::json("{}", 503));
    Client client(m_server);
    QByteArray reply;
    QVERIFY(!call(client, Get, true, "/x", reply));
    QCOMPARE(m_server.requestCount(), 1);
    QVERIFY(client.waits.isEmpty());
    QCOMPARE(client.getHttpStatusCode(), 503);
}

void TestJSONClient::retriesUpToSixAttempts()
{
    std::atomic<int> served {0};
    // Each reply carries its own number as the body, which lets the check below tell whose error
    // was kept: "6" can only come from the sixth attempt.
    m_server.route(
        "*", "/x", [&](const TestHttp::Request &) { return Reply::json(QByteArray::number(++served), 503); });
    Client client(m_server);
    client.setRetryEnabled(true);
    MessageCapture capture;
    QByteArray reply;
    QVERIFY(!call(client, Get, true, "/x", reply));
    // Six attempts are the first one and five retries, hence five pauses. No pause follows the
    // last attempt, as nothing would come after it.
    QCOMPARE(m_server.requestCount(), 6);
    QCOMPARE(client.waits, QList<int>({5000, 10000, 20000, 40000, 80000}));
    // The last error is the sixth attempt's.
    QCOMPARE(client.getHttpStatusCode(), 503);
    QCOMPARE(client.getUserErrorMsg(true), QString("6"));
    // The two spaces before the number are part of the logged text.
    QVERIFY(capture.debugs().contains("JSONClient::doGet() retrying  1"));
    QVERIFY(capture.debugs().contains("JSONClient::doGet() retrying  5"));
    for (const QString &line : capture.debugs())
        QVERIFY2(!line.contains("success after"), qPrintable(line));
}

void TestJSONClient::successAfterRetries()
{
    std::atomic<int> served {0};
    // Attempts 1 and 2 get a 500 and attempt 3 the good reply, so two pauses are expected. The
    // failures on the way must leave no trace in the last error.
    m_server.route("*", "/x",
        [&](const TestHttp::Request &) { return ++served < 3 ? Reply::json("{}", 500) : Reply::json(R"({"ok":1})"); });
    Client client(m_server);
    client.setRetryEnabled(true);
    MessageCapture capture;
    QByteArray reply;
    QVERIFY(call(client, Put, true, "/x", reply));
    QCOMPARE(m_server.requestCount(), 3);
    QCOMPARE(client.waits, QList<int>({5000, 10000}));
    QVERIFY(!client.didError());
    QCOMPARE(client.getHttpStatusCode(), 200);
    QCOMPARE(reply, QByteArray(R"({"ok":1})"));
    QVERIFY(capture.debugs().contains("JSONClient::doPut() success after 2 retries"));
}

void TestJSONClient::retriedStatuses_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("attempts");

    for (const auto &verb : allVerbs) {
        for (int status : {408, 500, 503, 404, 502, 401}) {
            // Only 408, 500 and 503 count as passing faults, and only for verbs that may be
            // repeated: GET with 503 gives 6 attempts, POST with 503 gives 1, GET with 502 gives
            // 1.
            const bool retried = idempotent(verb.second) && (status == 408 || status == 500 || status == 503);
            QTest::addRow("%s %d", verb.first, status) << int(verb.second) << status << (retried ? 6 : 1);
        }
    }
}

void TestJSONClient::retriedStatuses()
{
    QFETCH(int, verb);
    QFETCH(int, status);
    QFETCH(int, attempts);
    m_server.route("*", "/x", Reply::json("{}", status));
    Client client(m_server);
    client.setRetryEnabled(true);
    QByteArray reply;
    QVERIFY(!call(client, Verb(verb), true, "/x", reply));
    QCOMPARE(m_server.requestCount(), attempts);
    // One pause lies between two attempts, so a single attempt leaves the list empty.
    QCOMPARE(client.waits.size(), attempts - 1);
    QCOMPARE(client.getHttpStatusCode(), verb == Head ? status : status);
}

void TestJSONClient::timeOutIsRetriedForGetOnly()
{
    std::atomic<int> served {0};
    // Only the first request after a reset of the counter is left without an answer. Should the
    // client send a second one, it would be answered at once.
    m_server.route("*", "/x",
        [&](const TestHttp::Request &) { return ++served == 1 ? Reply::stall() : Reply::json(R"({"ok":1})"); });
    Client client(m_server);
    client.setRetryEnabled(true);
    // Short, so that the stalled request ends after 0.3 seconds and not after the default minute.
    client.setTimeoutMs(300);
    QByteArray reply;
    QVERIFY(call(client, Get, true, "/x", reply));
    QCOMPARE(served.load(), 2);
    QCOMPARE(client.waits, QList<int>({5000}));

    // A POST that timed out may have been acted on: it is not sent again.
    served = 0;
    client.waits.clear();
    QVERIFY(!call(client, Post, true, "/x", reply));
    QCOMPARE(served.load(), 1);
    QVERIFY(client.didTimeout());
    QVERIFY(client.waits.isEmpty());
}

void TestJSONClient::refusedConnection_data()
{
    QTest::addColumn<int>("verb");
    for (const auto &verb : allVerbs)
        QTest::addRow("%s", verb.first) << int(verb.second);
}

void TestJSONClient::refusedConnection()
{
    QFETCH(int, verb);
    Client client(m_server);
    client.setRetryEnabled(true);
    // Refusing starts before the connection is reset, so the client has neither an open connection
    // nor a chance to make one. In the other order a new connection could still come about.
    QVERIFY(m_server.setRefusing(true));
    client.resetConnection(); // no kept-alive connection either
    // The server comes back while the client waits before its second retry.
    client.setSleeper([&](int ms) {
        // Attempts 1 and 2 are refused, with pauses of 5000 and 10000 ms. The server accepts again
        // in the second pause and attempt 3 arrives, the only request it gets to see.
        client.waits << ms;
        if (client.waits.size() == 2)
            QVERIFY(m_server.setRefusing(false));
    });
    m_server.route("*", "/x", [](const TestHttp::Request &request) {
        // A length of 0 makes doHead() return 0, which call() counts as success.
        if (request.method == "HEAD")
            return Reply::text(200).withHeader("Content-Length", "0");
        return Reply::json("{}");
    });
    QByteArray reply;
    // Nothing reached the server, so even a POST or PATCH is sent again.
    QVERIFY2(call(client, Verb(verb), true, "/x", reply), qPrintable(client.getError()));
    QCOMPARE(client.waits, QList<int>({5000, 10000}));
    QCOMPARE(m_server.requestCount(), 1);
}

namespace {

// Words Qt's "connection refused" in another language once, as if the user switched the
// language after the error had been worded.
class OnceTranslatedRefusal : public QTranslator
{
public:
    // The base class has loaded no file and would report itself empty, in which case
    // installTranslator() returns false.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // exchange() returns the old value, so exactly one lookup of this text gets the
        // translation, even if two threads ask at once. The order of the tests matters: other
        // texts must not use up the single turn.
        if (qstrcmp(context, "QHttp") == 0 && qstrcmp(source, "Connection refused") == 0 && !m_used.exchange(true))
            return QStringLiteral("Verbindung verweigert");
        // A null string tells Qt that there is no translation here, and it goes on to the next
        // translator or the source text.
        return QString();
    }

private:
    // Mutable because translate() is const, atomic because it may be called from several threads.
    mutable std::atomic<bool> m_used {false};
};

} // namespace

// Whether a POST surely never reached the server does not depend on how the error is worded.
void TestJSONClient::refusedConnectionWhateverTheLanguage()
{
    Client client(m_server);
    client.setRetryEnabled(true);
    QVERIFY(m_server.setRefusing(true));
    client.resetConnection();
    client.setSleeper([&](int ms) {
        client.waits << ms;
        QVERIFY(m_server.setRefusing(false));
    });
    m_server.route("POST", "/x", Reply::json("{}"));
    // The first refusal is worded in German and later ones in English. A client that compared
    // error texts to decide whether the POST may be repeated would give up here.
    OnceTranslatedRefusal translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QByteArray reply;
    const bool sent = call(client, Post, true, "/x", reply);
    // Removed before the checks, because a failing check returns from the function at once.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(sent, qPrintable(client.getError()));
    QCOMPARE(client.waits, QList<int>({5000}));
    QCOMPARE(m_server.requestCount(), 1);
}

void TestJSONClient::dropAfterSendingIsNotRetriedForPost()
{
    m_server.route("*", "/x", Reply::closeBeforeReply());
    Client client(m_server);
    client.setRetryEnabled(true);
    QByteArray reply;
    // The server closes the connection after taking the request, so it may have acted on it. The
    // three verbs that must not be repeated then fail without a pause.
    for (const Verb verb : {Post, PostMultipart, Patch}) {
        QVERIFY(!call(client, verb, true, "/x", reply));
        QVERIFY(!client.didTimeout() || client.getHttpStatusCode() == 0);
    }
    // Qt itself may send once more on a dropped connection; the client adds no retry.
    QVERIFY(client.waits.isEmpty());
    // Three calls, each sent at most twice, make 6.
    QVERIFY(m_server.requestCount() <= 6);
}

void TestJSONClient::closedConnectionIsNoTimeOut_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("fault");
    for (const auto &verb : allVerbs) {
        QTest::addRow("%s, closed before the reply", verb.first) << int(verb.second) << "before";
        // A HEAD reply ends with its headers.
        if (verb.second != Head)
            QTest::addRow("%s, closed mid reply", verb.first) << int(verb.second) << "mid";
    }
}

// A server that closes the connection has had the request: the failure is reported as the
// network error it is, and not waited out as a time-out would be (5 + 10 + 20 + 40 + 80 s).
void TestJSONClient::closedConnectionIsNoTimeOut()
{
    QFETCH(int, verb);
    QFETCH(QString, fault);
    // The second fault announces a large body and closes before its end, so the client has seen
    // part of a reply. Both faults have to give the same outcome.
    m_server.route(
        "*", "/x", fault == "before" ? Reply::closeBeforeReply() : Reply::closeMidReply(QByteArray(100000, 'm')));
    Client client(m_server);
    client.setRetryEnabled(true);
    QByteArray reply;
    QVERIFY(!call(client, Verb(verb), true, "/x", reply));
    QVERIFY(client.didError());
    QVERIFY(!client.didTimeout());
    // Holds for the verbs that may be repeated too: unlike a refused connection or a 503, a
    // dropped one leads to no retry by the client.
    QVERIFY(client.waits.isEmpty());
    // Qt itself sends once more on a kept-alive connection that was closed.
    QVERIFY(m_server.requestCount() <= 2);
}

void TestJSONClient::multipartRetrySendsTheWholeDevice()
{
    m_server.route("POST", "/upload", Reply::json("{}"));
    Client client(m_server);
    client.setRetryEnabled(true);
    // The first attempt is refused and the server accepts again during the pause, so the upload
    // succeeds on the second attempt with a device that was already handed over once.
    QVERIFY(m_server.setRefusing(true));
    client.resetConnection(); // no kept-alive connection either
    client.setSleeper([&](int ms) {
        client.waits << ms;
        QVERIFY(m_server.setRefusing(false));
    });
    QBuffer device;
    device.setData("0123456789");
    QVERIFY(device.open(QIODevice::ReadOnly));
    JSONClientLastError scope(&client);
    QByteArray reply;
    QVERIFY(client.doPostMultipart("/upload", scope, &device, reply, "form-data; name=\"file\"", QString(), "p"));
    QCOMPARE(client.waits.size(), 1);
    // All ten bytes must be in the body that arrives: a retry has to send the device from its
    // start, not from where the failed attempt left it.
    QVERIFY(m_server.lastRequest().body.contains("0123456789"));
}

void TestJSONClient::attemptsAreJudgedByTheirOwnResult()
{
    std::atomic<int> served {0};
    m_server.route("GET", "/x",
        [&](const TestHttp::Request &) { return ++served < 3 ? Reply::json("{}", 503) : Reply::json("{}"); });
    Client client(m_server);
    client.setRetryEnabled(true);
    QByteArray reply;
    // An unbound scope records nothing: the thread's record still tells of an older success.
    JSONClientLastError unbound;
    // Attempts 1 and 2 answer 503 and the third succeeds. A client that looked at the thread's
    // record, cleared by init(), would see no error after the first attempt and stop there.
    QVERIFY(client.doGet("/x", unbound, reply));
    QCOMPARE(served.load(), 3);
    QVERIFY(!client.didError());

    // ... or of an older time-out, which must not turn a success into a retry.
    JSONClient::storeError(JSONClientLastErrorData("old", "old", 0, true));
    // Puts the counter past the failing replies: the next request makes it 11, which is not below
    // 3, so it succeeds at once.
    served = 10;
    client.waits.clear();
    QVERIFY(client.doGet("/x", unbound, reply));
    QCOMPARE(served.load(), 11);
    QVERIFY(client.waits.isEmpty());
    QCOMPARE(client.getError(), QString("old"));
}

void TestJSONClient::retriesEndWhenTheWorkEnds_data()
{
    // The columns combine what ends the work, program close or cancellation, with when it happens.
    // The expected count is 0 if the end comes before the call and 1 if it comes after the first
    // request.
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("duringThePause");
    QTest::addColumn<int>("requests");
    QTest::newRow("the program closes before the call: no attempt") << true << false << 0;
    QTest::newRow("the program closes during the pause: no more attempts") << true << true << 1;
    // A cancelled thread's request is not even sent.
    QTest::newRow("the work is given up before the call: no attempt") << false << false << 0;
    QTest::newRow("the work is given up during the pause: no more attempts") << false << true << 1;
}

// A server that keeps answering "try again" holds a retrying call some 155 s; the program's close
// and the cancellation of the work the call is for end it with the attempt it is in, and a pause
// under way at once (the real wait here, not the recording one).
void TestJSONClient::retriesEndWhenTheWorkEnds()
{
    QFETCH(bool, closing);
    QFETCH(bool, duringThePause);
    QFETCH(int, requests);
    m_server.route("GET", "/x", Reply::json(R"("busy")", 503));
    Client client(m_server);
    client.setRetryEnabled(true);
    // Drops the recording sleeper and brings back the client's real pause, since interrupting that
    // pause is what is tested.
    client.setSleeper(nullptr);
    const auto cancellation = std::make_shared<Thread::Cancellation>();
    // May run twice, once in the test and once in the guard below, so both ways of ending have to
    // allow a repeated call.
    auto end = [&] {
        if (closing)
            JSONClient::setClosing(true);
        else
            cancellation->cancel();
    };
    if (!duringThePause)
        end();
    std::atomic<bool> done {false};
    bool result = true;
    int status = -1;
    // The worker writes result and status before it sets the atomic flag, and the test reads them
    // after it has seen the flag, so these plain variables need no lock. The status is read here
    // because the last error belongs to this thread.
    QThread *worker = QThread::create([&] {
        // Ties the cancellation to the current thread, so it has to be created inside the worker
        // and before the call.
        const Thread::Cancellation::Scope scope(cancellation);
        QByteArray reply;
        result = call(client, Get, true, "/x", reply);
        status = client.getHttpStatusCode();
        done = true;
    });
    worker->start();
    // Joins the worker on each way out, a failed check included. It ends the work first, so that
    // wait() does not last through the remaining pauses. Declared after the variables the worker
    // uses, it runs before they are destroyed.
    const auto joined = qScopeGuard([&] {
        end();
        worker->wait();
        delete worker;
    });
    if (duringThePause) {
        QTRY_COMPARE(m_server.requestCount(), 1);
        end();
    }
    // Half a minute is far less than the 155 seconds of pauses that a call which ignored the end
    // would take.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
    QVERIFY(!result);
    QCOMPARE(m_server.requestCount(), requests);
    // Without a request there was no reply, and so no status to compare.
    if (requests > 0)
        QCOMPARE(status, 503);
}

void TestJSONClient::closeEndsARequestUnderWay_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<bool>("closing");
    QTest::newRow("GET on a silent server, the program closes: ended, not tried again") << int(Get) << true;
    QTest::newRow("POST on a silent server, the program closes: ended") << int(Post) << true;
    QTest::newRow("GET answered late, the program not closing: the answer is taken") << int(Get) << false;
}

// A request waits on a server that takes it and never answers, on the client's minute's time-out
// and retries: the program's close ends it at once, and it is not sent again. Without the close,
// a late answer is taken as before.
void TestJSONClient::closeEndsARequestUnderWay()
{
    QFETCH(int, verb);
    QFETCH(bool, closing);
    // When closing, the server keeps silent, so nothing but the close can end the request soon.
    // Otherwise it answers after 300 ms, long enough for the request to be seen under way.
    m_server.route("*", "/x", closing ? Reply::stall() : Reply::json(R"({"late":true})").withDelay(300));
    Client client(m_server);
    client.setRetryEnabled(true);
    std::atomic<bool> done {false};
    // Starts as the opposite of what is expected, so a worker that never stored its result could
    // not pass.
    bool result = !closing;
    QByteArray reply;
    QThread *worker = QThread::create([&] {
        result = call(client, Verb(verb), true, "/x", reply);
        done = true;
    });
    worker->start();
    // Closes in the row without a close as well, so that a failed check does not leave the worker
    // waiting; cleanup() switches the flag off again.
    const auto joined = qScopeGuard([&] {
        JSONClient::setClosing(true);
        worker->wait();
        delete worker;
    });
    QTRY_COMPARE(m_server.requestCount(), 1);
    if (closing)
        JSONClient::setClosing(true);
    // Well within the client's time-out.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 30000);
    // The time-out is still a minute, so a call that ended within 30 seconds was not ended by it.
    QCOMPARE(client.timeout(), 60);
    QCOMPARE(result, !closing);
    QCOMPARE(m_server.requestCount(), 1);
    QVERIFY(client.waits.isEmpty());
    if (!closing)
        QCOMPARE(reply, QByteArray(R"({"late":true})"));
}

void TestJSONClient::lastErrorIsPerThread()
{
    m_server.route("GET", "/ok", Reply::json("{}"));
    m_server.route("GET", "/missing", Reply::json(R"("gone")", 404));
    Client client(m_server);
    QByteArray reply;
    QVERIFY(call(client, Get, true, "/ok", reply));
    // Both threads use the same client. The 404 of the second must be visible there and must not
    // replace the first thread's record of a success.
    runInThread([&] {
        QByteArray otherReply;
        // A failed check inside a lambda leaves only the lambda, but the test is still marked as
        // failed.
        QVERIFY(!call(client, Get, true, "/missing", otherReply));
        QCOMPARE(client.getHttpStatusCode(), 404);
        QCOMPARE(client.getErrorResponseDetails(), QString("gone"));
    });
    QVERIFY(!client.didError());
    QCOMPARE(client.getHttpStatusCode(), 200);
}

void TestJSONClient::secretsAreMaskedInTheLog()
{
    m_server.route("POST", "/login", Reply::json(R"({"error":"denied","token":"t0ps3cr3t"})", 401));
    Client client(m_server);
    JSONClientLastError scope(&client);
    MessageCapture capture;
    QByteArray reply;
    // The request carries one secret and the reply another. Neither may show up in a captured
    // line, and the reply's token must be masked in the error text too, while harmless members
    // such as "error" stay readable.
    QVERIFY(!client.doPost("/login", scope, R"({"user":"ann","password":"hunter2"})", reply));
    for (const QString &line : capture.all()) {
        QVERIFY2(!line.contains("t0ps3cr3t"), qPrintable(line));
        QVERIFY2(!line.contains("hunter2"), qPrintable(line));
    }
    QVERIFY(!client.getError().contains("t0ps3cr3t"));
    QCOMPARE(client.getErrorResponseError(), QString("denied"));
}

// A large reply that is no JSON goes into the debug lines and the parse warning: only the part
// each shows is masked, so the work does not grow with the reply.
void TestJSONClient::largeReplyThatIsNoJsonIsMaskedWhereLogged()
{
    // Text on which masking the whole of it would be slow as well as useless.
    const QByteArray body = "<html> password=hunter2 " + QByteArray(R"({"token":[)").repeated(1024 * 1024) + "</html>";
    // The repeated piece has 10 characters, so the body is a little over 10 MiB. The password
    // stands near its start, within the part that gets logged.
    m_server.route("GET", "/big", Reply::text(200, body));
    const Settings::Key cap(QStringLiteral("client/max-reply-mb/records"));
    // 0 switches the cap off, so the reply reaches the parser whatever the default limit is.
    Settings::instance()->setValue(cap, 0, Settings::MemoryStore);
    // Filter rules apply to the whole program, as does the setting. The guard puts both back even
    // if a check fails; an invalid QVariant brings the default cap back.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    const auto restore = qScopeGuard([&] {
        QLoggingCategory::setFilterRules(QString());
        Settings::instance()->setValue(cap, QVariant(), Settings::MemoryStore);
    });
    Client client(m_server);
    client.enabledLogging(true);
    JSONClientLastError scope(&client);
    MessageCapture capture;
    // The largest size is kept across calls, so it has to be cleared here for the limits below to
    // speak of this reply alone.
    JSON::resetLargestMaskedText();
    QByteArray reply;
    QVERIFY(client.doGet("/big", scope, reply, QString(), QString()));
    QCOMPARE(reply.size(), body.size());
    QVERIFY(JSONClient::toVariantList(reply).isEmpty());

    // Proves that masking took place at all; the upper limit alone would also hold if nothing had
    // been masked.
    QVERIFY(JSON::largestMaskedText() > 0);
    QVERIFY(JSON::largestMaskedText() <= JSON::loggedBytes);
    const QString size = QStringLiteral("... (%1 bytes)").arg(body.size());
    QVERIFY(capture.count(QtWarningMsg, QStringLiteral("JSON - parse error:")) == 1);
    QVERIFY(capture.mentions(size));
    for (const QString &line : capture.all()) {
        // Only the start of a line is printed on failure, since a faulty one could be megabytes
        // long.
        QVERIFY2(!line.contains(QLatin1String("hunter2")), qPrintable(line.left(200)));
        QVERIFY(line.size() < 4 * JSON::loggedBytes);
    }
}

// A 200 reply that reports an error all the same is a failure for updates and deletes; the
// reply stays readable in the last error.
void TestJSONClient::errorObjectFailsUpdatesAndDeletes_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fails");
    const QByteArray errorObject = R"({"error":{"code":7,"message":"not allowed"}})";
    const QByteArray errorOnly = R"({"error":"not allowed"})";
    // A record may have a member named "error" of its own. With other members beside it and an
    // empty text, it is not taken for a failure by any verb.
    const QByteArray recordWithError = R"({"id":4,"error":""})";
    for (const auto &verb : allVerbs) {
        if (verb.second == Head)
            continue;
        const bool updateOrDelete
            = methodOf(verb.second) == "PUT" || methodOf(verb.second) == "PATCH" || methodOf(verb.second) == "DELETE";
        QTest::addRow("%s, error object", verb.first) << int(verb.second) << errorObject << updateOrDelete;
        QTest::addRow("%s, nothing but an error", verb.first) << int(verb.second) << errorOnly << updateOrDelete;
        QTest::addRow("%s, record with an error field", verb.first) << int(verb.second) << recordWithError << false;
    }
}

void TestJSONClient::errorObjectFailsUpdatesAndDeletes()
{
    QFETCH(int, verb);
    QFETCH(QByteArray, body);
    QFETCH(bool, fails);
    m_server.route("*", "/items/*", Reply::json(body));
    Client client(m_server);
    client.setRetryEnabled(true);
    QByteArray reply;
    QCOMPARE(call(client, Verb(verb), true, "/items/4", reply), !fails);
    // Retrying is on, but a failure reported inside a 200 reply is final and is not sent again.
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(client.didError(), fails);
    if (fails) {
        // The status stays the one the server sent, so after this kind of failure didError() is
        // true with a status of 200: callers must not judge by the status alone.
        QCOMPARE(client.getHttpStatusCode(), 200);
        QVERIFY(client.getError().contains("the reply reports an error"));
        QCOMPARE(client.getUserErrorMsg(true).toUtf8(), body);
    }
}

// Each kind of reply has its own cap, from the settings; 0 turns a cap off.
void TestJSONClient::replyCapsFollowTheSettings_data()
{
    QTest::addColumn<Util::ReplyKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("mib"); // invalid: the default
    QTest::addColumn<bool>("taken");
    const QList<QPair<const char *, Util::ReplyKind>> kinds {
        {"records", Util::ReplyKind::Records}, {"image", Util::ReplyKind::Image}, {"file", Util::ReplyKind::File}};
    for (const auto &kind : kinds) {
        const QString key = QStringLiteral("client/max-reply-mb/") + kind.first;
        QTest::addRow("%s, default", kind.first) << kind.second << key << QVariant() << true;
        // The test's body is 2 MiB and two quotes, 2,097,154 bytes: more than 1 MiB (1,048,576),
        // less than 3 MiB (3,145,728). The default has to let it through for each kind.
        QTest::addRow("%s, 1 MiB", kind.first) << kind.second << key << QVariant(1) << false;
        QTest::addRow("%s, 3 MiB", kind.first) << kind.second << key << QVariant(3) << true;
        QTest::addRow("%s, off", kind.first) << kind.second << key << QVariant(0) << true;
    }
}

void TestJSONClient::replyCapsFollowTheSettings()
{
    QFETCH(Util::ReplyKind, kind);
    QFETCH(QString, key);
    QFETCH(QVariant, mib);
    QFETCH(bool, taken);
    const QByteArray body = '"' + QByteArray(2 * 1024 * 1024, 'x') + '"';
    m_server.route("GET", "/big", Reply::json(body));
    const Settings::Key setting(key);
    Settings::instance()->setValue(setting, mib, Settings::MemoryStore);
    // Takes the value out again after each row, so that a cap of 1 MiB does not stay in force for
    // later tests.
    const auto restore
        = qScopeGuard([&] { Settings::instance()->setValue(setting, QVariant(), Settings::MemoryStore); });
    Client client(m_server);
    JSONClientLastError scope(&client);
    // The kind decides which of the three settings applies, so it has to be set on the scope
    // before the request.
    scope.setReplyKind(kind);
    QByteArray reply;
    QCOMPARE(client.doGet("/big", scope, reply, QString(), QString()), taken);
    // A reply over the cap is not cut short: the caller gets no bytes at all, and cannot mistake a
    // part for the whole.
    QCOMPARE(reply.size(), taken ? body.size() : 0);
    if (!taken)
        QVERIFY2(client.getError().contains("reply too large: more than 1048576 bytes"), qPrintable(client.getError()));
}

void TestJSONClient::toVariantList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("list");

    QTest::newRow("list") << QByteArray("[1,\"a\"]") << QVariantList {1.0, "a"};
    // An object or a scalar becomes a list of one element, so callers can loop over any valid
    // reply. Numbers come back as double.
    QTest::newRow("object") << QByteArray(R"({"a":1})") << QVariantList {QVariantMap {{"a", 1.0}}};
    QTest::newRow("scalar") << QByteArray("5") << QVariantList {5.0};
    // A JSON null is a valid value and gives one element, in contrast to an empty body, which
    // gives none.
    QTest::newRow("null") << QByteArray("null") << QVariantList {QVariant::fromValue(nullptr)};
    QTest::newRow("not JSON") << QByteArray("{oops") << QVariantList();
    QTest::newRow("HTML") << QByteArray("<html>busy</html>") << QVariantList();
    QTest::newRow("empty") << QByteArray() << QVariantList();
    // An object that names the same key twice is refused as a whole; neither value is chosen.
    QTest::newRow("repeated key") << QByteArray(R"({"a":[1],"a":[2]})") << QVariantList();
}

// A body that is no JSON gives no elements, and the thread's last error tells why; the
// status of the request that brought it stays.
void TestJSONClient::toVariantList()
{
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, list);
    Client client(m_server);
    // Stands for an earlier successful request, so the last check can tell whether a parse failure
    // leaves the status alone.
    JSONClient::storeError(JSONClientLastErrorData(QString(), QString(), 200, false));
    MessageCapture capture;
    const QVariantList read = JSONClient::toVariantList(body);
    QCOMPARE(read, list);
    QCOMPARE(read.size(), list.size());
    // No row holds a valid empty array, so within this test an empty list always means a body that
    // could not be read.
    QCOMPARE(client.didError(), list.isEmpty());
    QCOMPARE(client.getError(), list.isEmpty() ? QString("Invalid reply") : QString());
    QCOMPARE(client.getHttpStatusCode(), 200);
}

void TestJSONClient::getID_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("id");

    QTest::newRow("number") << QByteArray("42") << 42;
    QTest::newRow("negative") << QByteArray("-3") << -3;
    // Only a bare number counts: the "id" member of an object is not looked up. As 0 is also the
    // result for unreadable input, it cannot be told apart from a reply of 0.
    QTest::newRow("object") << QByteArray(R"({"id":4})") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("not JSON") << QByteArray("abc") << 0;
}

void TestJSONClient::getID()
{
    QFETCH(QByteArray, body);
    QFETCH(int, id);
    MessageCapture capture;
    QCOMPARE(JSONClient::getID(body), id);
}

// Creates a QCoreApplication, which gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestJSONClient)
#include "tst_jsonclient.moc"
