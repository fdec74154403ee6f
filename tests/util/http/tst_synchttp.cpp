/*
 * Runs the blocking HTTP client against a real server on the loopback interface and checks both
 * sides: what the caller gets back, and what the server saw or the log received. Most tests share
 * one server that is started once; its routes stay from test to test while its recorded requests
 * are cleared before each run. Tests that count connections, refuse them or speak TLS start a
 * server of their own. Log tests capture messages around a request and depend on the debug
 * category that the set-up switches on, so a test that changes the logging rules has to put them
 * back.
 */
#include "util/http/LogMasking.h"
#include "util/http/SyncHttp.h"

#include "MessageCapture.h"
#include "TestHttpServer.h"

#include <QBuffer>
#include <QDataStream>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QtTest>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

using TestHttp::Reply;

namespace {

using Verb = std::function<bool(SyncHttp &, QByteArray &)>;

// Makes one text of the captured lines, so that a single search covers the whole log.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// A body written by hand, as a hostile peer might send it.
QByteArray handWritten(const std::function<void(QDataStream &)> &write)
{
    // The callback writes the raw fields itself, so it can produce counts that no real container
    // would have. The bytes are complete once the callback returns, as the stream writes straight
    // into the array.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Pins the serialisation format, so the type ids and flags that the callers write by hand keep
    // the layout they were laid out for.
    stream.setVersion(QDataStream::Qt_5_15);
    write(stream);
    return bytes;
}

// A device that reads like a pipe whose writer has finished: no size, no seeking.
class SequentialDevice : public QIODevice
{
public:
    explicit SequentialDevice(const QByteArray &data)
        : m_data(data)
    {
        // Opened at construction, so a new object can be handed to the client or read from at
        // once.
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // The base class may have read ahead into its own buffer, and those bytes are still unread for
    // the user. After read(10) on 1000 bytes, m_at can already be 1000 while 990 bytes wait in the
    // buffer: 1000 - 1000 + 990 = 990. Without the base term the device would look finished too
    // early.
    qint64 bytesAvailable() const override { return m_data.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    // Called by QIODevice to fetch the next bytes. A short count is normal near the end; -1 is
    // returned only when nothing is left, which tells a reader that waiting for more is pointless.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_at >= m_data.size())
            return -1; // the writer has closed its end
        const qint64 count = qMin(maxSize, qint64(m_data.size()) - m_at);
        // A request for zero bytes copies nothing and leaves the position alone.
        if (count > 0)
            memcpy(data, m_data.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    // Index of the next byte to hand to QIODevice. Because of read-ahead it can be further on than
    // what the user of the device has read.
    qint64 m_at = 0;
};

// The parts of a multipart/form-data request: (part headers, part body).
QList<QPair<QByteArray, QByteArray>> multipartParts(const TestHttp::Request &request)
{
    // Splits the body at the boundary named in the Content-Type header. A traced example: in
    // "--B\r\nH\r\n\r\nP\r\n--B--" the first part starts at 5 and the next CRLF plus delimiter is
    // at 11, which yields the pair ("H", "P"); the search then resumes at 13 and stops at the
    // closing "--".
    QList<QPair<QByteArray, QByteArray>> parts;
    const QByteArray type = request.header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    // Skips the 9 characters of "boundary=" and takes all that follows, so the boundary has to be
    // the last parameter of the header.
    QByteArray boundary = type.mid(at + 9);
    // The value may be quoted in the header, but the delimiters in the body carry it without
    // quotes.
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    int start = body.indexOf(delimiter);
    while (start >= 0) {
        start += delimiter.size();
        if (body.mid(start, 2) == "--")
            break; // the closing delimiter
        start += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter and not to the part. Searching for
        // both together keeps it out of the part body, which matters to tests that compare sizes
        // exactly.
        const int next = body.indexOf("\r\n" + delimiter, start);
        // A body that ends without a further delimiter yields only the parts completed so far, so
        // a truncated upload shows up as a wrong part count.
        if (next < 0)
            break;
        const QByteArray part = body.mid(start, next - start);
        // The first blank line separates part headers from part body; later blank lines are
        // content. The 4 added below is the length of that separator.
        const int split = part.indexOf("\r\n\r\n");
        parts.append({part.left(split), part.mid(split + 4)});
        // Moves past the CRLF only, so that the next round starts on the delimiter itself, as the
        // first one did.
        start = next + 2;
    }
    return parts;
}

// The TCP_NODELAY setting of each socket of this process whose peer is 127.0.0.1:port,
// that is, the client ends of the connections to a server of this test.
QList<int> noDelayTowards(quint16 port)
{
    // Walks the descriptors of the process through Linux's /proc, since the client's sockets are
    // not reachable from the test. An empty list means that no matching socket was found or the
    // directory could not be opened, so callers must check for it.
    QList<int> settings;
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return settings;
    while (const dirent *entry = readdir(dir)) {
        bool ok = false;
        // The entries "." and ".." fail this conversion and are skipped below.
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        struct stat info;
        // The directory stream has a descriptor of its own in this listing, which is left out. A
        // descriptor that another thread closes after it was listed makes fstat fail and is passed
        // over too.
        if (!ok || fd == dirfd(dir) || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in peer {};
        socklen_t length = sizeof(peer);
        // Matching on the peer's port is what selects the client ends: the server's end of the
        // same connection has the client's own port as its peer. Listening sockets have no peer,
        // so getpeername fails for them. Port and address arrive in network byte order and are
        // converted before comparing.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 || peer.sin_family != AF_INET
            || ntohs(peer.sin_port) != port || ntohl(peer.sin_addr.s_addr) != INADDR_LOOPBACK)
            continue;
        int value = -1;
        socklen_t size = sizeof(value);
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0)
            settings.append(value);
    }
    closedir(dir);
    return settings;
}

} // namespace

// Lets these types travel through test data tables, by addColumn and QFETCH. The macro specialises
// a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Verb)
Q_DECLARE_METATYPE(TestHttp::Reply)

class TestSyncHttp : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once before all tests and init() before each test function, and
    // again for each of its data rows. Slots ending in _data are not tests; they supply the rows
    // for the slot without that ending.
    void initTestCase();
    void init();
    void freshClient();
    void standardHeaders_data();
    void standardHeaders();
    void successStatuses_data();
    void successStatuses();
    void errorReplyKeepsBody();
    void hostHeaderFromUrl();
    void portOnlyWhenNotZero_data();
    void portOnlyWhenNotZero();
    void extraHeadersReplaceStandardOnes();
    void customHeadersSetNone();
    void queryInPath();
    void pathWithoutSlashWarns();
    void partialContent();
    void emptyRangeIsRefused();
    void headContentLength();
    void headWithoutContentLength();
    void headWithBadContentLength();
    void credentials();
    void timeoutAgainstSilentServer();
    void zeroTimeoutGivesUpSafely();
    void refusedAndDroppedConnections_data();
    void refusedAndDroppedConnections();
    void keepAliveReusesConnection();
    void requestsWithBodyGoOutAtOnce_data();
    void requestsWithBodyGoOutAtOnce();
    void chunkedReply();
    void multipart();
    void multipartSendsExactlyTheDeviceBytes_data();
    void multipartSendsExactlyTheDeviceBytes();
    void networkErrorOfLastRequest_data();
    void networkErrorOfLastRequest();
    void resetStartsNewThread();
    void logMasksSecrets_data();
    void logMasksSecrets();
    void logMasksDataStreamBodies();
    void largeDataStreamBodyIsLoggedBySize();
    void logMasksPasswordSettingValues();
    void logSurvivesHostileDataStreamBodies_data();
    void logSurvivesHostileDataStreamBodies();
    void logMasksReplyHeaders();
    void secretsStayOutOfLogs_data();
    void secretsStayOutOfLogs();
    void debugLinesAreOffByDefault();
    void logCutsLongBodies();
    void replyCaps_data();
    void replyCaps();
    void tlsVerifiesCertificates();
    void tlsWithTrustedCertificate();
    void tlsIgnoringErrorsOnlyWhenTold();

private:
    // Shared by most tests. Routes added by one test remain for the later ones, so a test that
    // reuses a path has to register the reply it expects again.
    TestHttp::Server m_server;
};

void TestSyncHttp::initTestCase()
{
    // Many tests read the client's debug lines, which are off without this rule. The rule applies
    // to the whole process, not just to one client.
    QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=true"));
    // If the server does not start, the failure here keeps Qt Test from running the other tests.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    // Any method on a path beginning with /echo gets its own body and content type back with
    // status 200, so it serves "/echo", "/echo/clips" and "/echo/upload" alike.
    m_server.route("*", "/echo*", [](const TestHttp::Request &request) {
        return Reply::text(200, request.body, request.header("Content-Type"));
    });
    m_server.route("GET", "/stall", Reply::stall());
}

void TestSyncHttp::init()
{
    // Request counts in the tests are absolute. Without this, requestCount() would include what
    // earlier tests and rows had sent.
    m_server.clearRequests();
}

void TestSyncHttp::freshClient()
{
    SyncHttp client(m_server.host(), m_server.port());
    // Pins the state before any request: status 0 stands for no reply yet, in contrast to the -1
    // that a time-out leaves behind.
    QCOMPARE(client.statusCode(), 0);
    QVERIFY(client.errorString().isEmpty());
    QVERIFY(!client.timedOut());
    QCOMPARE(client.timeout(), 60000);
    QCOMPARE(client.connectionMode(), Http::HTTP);
    QVERIFY(!client.ignoresSslErrors());
    QVERIFY(client.headers().isEmpty());
    QCOMPARE(client.host(), QString("127.0.0.1"));
    QCOMPARE(client.networkError(), QNetworkReply::NoError);

    // Nothing is sent through this client, so port 443 needs no listener. An address object must
    // come back from host() in its text form.
    SyncHttp byAddress(QHostAddress(QHostAddress::LocalHost), Http::HTTPS, 443);
    QCOMPARE(byAddress.host(), QString("127.0.0.1"));
    QVERIFY(!byAddress.ignoresSslErrors()); // verification unless told otherwise
}

void TestSyncHttp::standardHeaders_data()
{
    // Each row carries the call itself as a function, so one test body can serve verbs with
    // different signatures. An empty expected header matches one that is absent.
    QTest::addColumn<Verb>("verb");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QByteArray>("body");

    // After the output argument, syncGet takes the accepted type first and the content type
    // second, which the two different made-up types tell apart.
    QTest::newRow("get") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncGet("/echo", o, "a/b", "c/d"); })
                         << QByteArray("GET") << QByteArray("c/d") << QByteArray("a/b") << QByteArray();
    QTest::newRow("get plain") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncGet("/echo", o); })
                               << QByteArray("GET") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("get with data") << Verb(
        [](SyncHttp &c, QByteArray &o) { return c.syncGetWithData("/echo", "q", o, "a/b"); })
                                   << QByteArray("GET") << QByteArray() << QByteArray("a/b") << QByteArray("q");
    QTest::newRow("post defaults") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncPost("/echo", "{}", o); })
                                   << QByteArray("POST") << QByteArray("application/json")
                                   << QByteArray("application/json") << QByteArray("{}");
    // With only a content type given, the same type is also what the client asks for in the reply.
    // The next row shows that a separate fifth argument overrides this.
    QTest::newRow("post text") << Verb([](SyncHttp &c, QByteArray &o) {
        return c.syncPost("/echo", "t", o, "text/plain");
    }) << QByteArray("POST") << QByteArray("text/plain")
                               << QByteArray("text/plain") << QByteArray("t");
    QTest::newRow("post accept") << Verb([](SyncHttp &c, QByteArray &o) {
        return c.syncPost("/echo", "t", o, "text/plain", "a/b");
    }) << QByteArray("POST") << QByteArray("text/plain")
                                 << QByteArray("a/b") << QByteArray("t");
    QTest::newRow("put qvariant") << Verb([](SyncHttp &c, QByteArray &o) {
        return c.syncPut("/echo", "v", o, "application/x-qvariant");
    }) << QByteArray("PUT") << QByteArray("application/x-qvariant")
                                  << QByteArray("application/x-qvariant") << QByteArray("v");
    QTest::newRow("put defaults") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncPut("/echo", "v", o); })
                                  << QByteArray("PUT") << QByteArray("application/json")
                                  << QByteArray("application/json") << QByteArray("v");
    QTest::newRow("patch") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncPatch("/echo", "p", o); })
                           << QByteArray("PATCH") << QByteArray("application/json") << QByteArray("application/json")
                           << QByteArray("p");
    QTest::newRow("delete with data") << Verb([](SyncHttp &c, QByteArray &o) {
        return c.syncDeleteWithData("/echo", "d", o, "text/plain");
    }) << QByteArray("DELETE") << QByteArray("text/plain")
                                      << QByteArray("text/plain") << QByteArray("d");
    // Unlike post, put and patch, a delete with a body has no JSON default: without a type,
    // neither header is sent.
    QTest::newRow("delete with data untyped")
        << Verb([](SyncHttp &c, QByteArray &o) { return c.syncDeleteWithData("/echo", "d", o); })
        << QByteArray("DELETE") << QByteArray() << QByteArray() << QByteArray("d");
    QTest::newRow("delete") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncDelete("/echo", o, "a/b"); })
                            << QByteArray("DELETE") << QByteArray() << QByteArray("a/b") << QByteArray();
}

void TestSyncHttp::standardHeaders()
{
    QFETCH(Verb, verb);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, accept);
    QFETCH(QByteArray, body);
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    // The echo route answers 200, which is a success for every verb, so a false result here means
    // that the request itself failed.
    QVERIFY(verb(client, out));
    QCOMPARE(m_server.requestCount(), 1);
    const TestHttp::Request request = m_server.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.header("Content-Type"), contentType);
    QCOMPARE(request.header("Accept"), accept);
    QCOMPARE(request.body, body);
    // The range header belongs to partial requests only and must not leak into the ordinary verbs.
    QVERIFY(!request.hasHeader("Range"));
}

void TestSyncHttp::successStatuses_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("expected");

    const QList<int> statuses {200, 201, 202, 204};
    // Success depends on the verb and is not simply any 2xx status. "POST 201" is expected to
    // succeed and "POST 204" to fail, while for PUT it is the other way round. DELETEDATA and
    // GETDATA are names used in this table only, for the variants that carry a body.
    const QMap<QByteArray, QList<int>> good {{"GET", {200}}, {"POST", {200, 201, 202}}, {"PUT", {200, 204}},
        {"PATCH", {200, 204}}, {"DELETE", {200, 204}}, {"DELETEDATA", {200, 204}}, {"GETDATA", {200}}};
    for (auto it = good.cbegin(); it != good.cend(); ++it) {
        for (int status : statuses) {
            // Seven verbs with four statuses each give 28 rows, and the expected result is simply
            // whether the verb's list holds the status.
            QTest::addRow("%s %d", it.key().constData(), status) << it.key() << status << it.value().contains(status);
        }
    }
}

void TestSyncHttp::successStatuses()
{
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(bool, expected);
    const QString path = QStringLiteral("/status/%1").arg(status);
    // A 204 reply may not carry a body, so that one is left empty. The status is part of the path,
    // which gives each status a route of its own.
    m_server.route("*", path, Reply::text(status, status == 204 ? QByteArray() : QByteArray("x")));
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    bool result = false;
    if (method == "GET")
        result = client.syncGet(path, out);
    else if (method == "GETDATA")
        result = client.syncGetWithData(path, "body", out);
    else if (method == "POST")
        result = client.syncPost(path, "{}", out);
    else if (method == "PUT")
        result = client.syncPut(path, "{}", out);
    else if (method == "PATCH")
        result = client.syncPatch(path, "{}", out);
    else if (method == "DELETE")
        result = client.syncDelete(path, out);
    else if (method == "DELETEDATA")
        result = client.syncDeleteWithData(path, "{}", out);
    QCOMPARE(result, expected);
    // The status must be reported whether or not it counted as a success.
    QCOMPARE(client.statusCode(), status);
}

void TestSyncHttp::errorReplyKeepsBody()
{
    m_server.route("GET", "/missing", Reply::json(R"({"message":"no such clip"})", 404));
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    QVERIFY(!client.syncGet("/missing", out));
    QCOMPARE(client.statusCode(), 404);
    // A failed call still hands over the body the server sent, so callers can read the error
    // message in it. Contrast the time-out and size-cap tests, where the output ends up empty.
    QCOMPARE(out, QByteArray(R"({"message":"no such clip"})"));
    QVERIFY(!client.errorString().isEmpty());
    QVERIFY(!client.timedOut());
    QCOMPARE(client.returnedHeaders().value("Content-Type"), QByteArray("application/json"));
}

void TestSyncHttp::hostHeaderFromUrl()
{
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    QVERIFY(client.syncGet("/echo", out));
    // The port belongs in the header because the test server does not listen on HTTP's default
    // port.
    QCOMPARE(m_server.lastRequest().header("Host"), QStringLiteral("127.0.0.1:%1").arg(m_server.port()).toLatin1());
}

void TestSyncHttp::portOnlyWhenNotZero_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("url");

    // Port 0 means that the URL names no port and the scheme's default applies. Any other port is
    // written out, even 443 for https, where it would be redundant.
    QTest::newRow("http, port 0") << int(Http::HTTP) << 0 << "http://no-such-host.invalid/clips?limit=5";
    QTest::newRow("http, port 8080") << int(Http::HTTP) << 8080 << "http://no-such-host.invalid:8080/clips?limit=5";
    QTest::newRow("https, port 0") << int(Http::HTTPS) << 0 << "https://no-such-host.invalid/clips?limit=5";
    QTest::newRow("https, port 443") << int(Http::HTTPS) << 443 << "https://no-such-host.invalid:443/clips?limit=5";
}

void TestSyncHttp::portOnlyWhenNotZero()
{
    QFETCH(int, mode);
    QFETCH(int, port);
    QFETCH(QString, url);

    // A name that never resolves: the URL is built and logged, and nothing is reached.
    SyncHttp client(QStringLiteral("no-such-host.invalid"), Http::ConnectionMode(mode), quint16(port));
    // The lookup can take a while on some machines; the limit only has to be long enough for the
    // URL line to be logged and the call to fail.
    client.setTimeout(30000);
    MessageCapture capture;
    QByteArray out;
    QVERIFY(!client.syncGet("/clips?limit=5", out));
    const QStringList built = capture.debugs().filter("SyncHttp::createUrl(");
    QCOMPARE(built.size(), 1);
    // Compares the whole log line, including the two spaces after "url:". The question mark has to
    // stay a query separator and must not be percent-encoded as part of the path.
    QCOMPARE(
        built.first(), QStringLiteral("SyncHttp::createUrl( path = \"/clips?limit=5\" ) url:  QUrl(\"%1\")").arg(url));
}

void TestSyncHttp::extraHeadersReplaceStandardOnes()
{
    SyncHttp client(m_server.host(), m_server.port());
    // Headers set on the client win over the arguments of a single call: the request below asks
    // for "a/b", yet "x/y" is what the server must see.
    client.addHeader("Accept", "x/y");
    // Text values go out as UTF-8, so the o-umlaut reaches the server as the two bytes C3 B6.
    client.addHeader("X-Qorm-User", QString::fromUtf8("J\xc3\xb6rg"));
    client.addHeader("X-Gone", "soon");
    client.removeHeader("X-Gone");
    QCOMPARE(client.headers().keys(),
        QList<QByteArray>() << "Accept"
                            << "X-Qorm-User");
    QByteArray out;
    QVERIFY(client.syncGet("/echo", out, "a/b"));
    const TestHttp::Request request = m_server.lastRequest();
    QCOMPARE(request.header("Accept"), QByteArray("x/y"));
    QCOMPARE(request.header("X-Qorm-User"), QByteArray("J\xc3\xb6rg"));
    QVERIFY(!request.hasHeader("X-Gone"));
    // Reading the header by name would not reveal a second copy. Counting the pairs proves that
    // the standard header was replaced and not sent alongside.
    int accepts = 0;
    for (const auto &pair : request.headers)
        accepts += pair.first.toLower() == "accept" ? 1 : 0;
    QCOMPARE(accepts, 1);
}

void TestSyncHttp::customHeadersSetNone()
{
    m_server.route(
        "GET", "/content", [](const TestHttp::Request &request) { return Reply::range(request, "0123456789"); });
    SyncHttp client(m_server.host(), m_server.port());
    // In this mode the client adds none of its standard headers, only those given with
    // addHeader().
    client.setCustomHeaders(true);
    client.addHeader("X-Mine", "1");
    QByteArray out;
    // Offset 2 and length 3 have no effect without a Range header. The server answers 200 with all
    // ten bytes, which the client accepts as a success, so the caller gets more than it asked for.
    QVERIFY(client.syncGetPartialContent("/content", out, 2, 3));
    QCOMPARE(out, QByteArray("0123456789")); // no Range: the whole body
    QCOMPARE(client.statusCode(), 200);
    TestHttp::Request request = m_server.lastRequest();
    QVERIFY(!request.hasHeader("Range"));
    QCOMPARE(request.header("X-Mine"), QByteArray("1"));

    QVERIFY(client.syncPost("/echo", "b", out, "text/plain", "text/plain"));
    request = m_server.lastRequest();
    QVERIFY(!request.hasHeader("Accept"));
    // Only the type passed as an argument is ruled out here. Qt may still add a default content
    // type of its own to a POST that has none.
    QVERIFY(request.header("Content-Type") != "text/plain");
}

void TestSyncHttp::queryInPath()
{
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    QVERIFY(client.syncGet("/echo/clips?offset=0&limit=50", out));
    const TestHttp::Request request = m_server.lastRequest();
    // The path given by the caller has to be split at the question mark; had it been encoded as a
    // whole, the server would see one long path and no query items.
    QCOMPARE(request.path, QString("/echo/clips"));
    QCOMPARE(request.queryItems().queryItemValue("limit"), QString("50"));
}

void TestSyncHttp::pathWithoutSlashWarns()
{
    SyncHttp client(m_server.host(), m_server.port());
    // The result of the call below is deliberately left unchecked, since it depends on what host
    // and port the malformed URL turns into. The time-out only bounds the attempt.
    client.setTimeout(30000);
    MessageCapture capture;
    QByteArray out;
    client.syncGet("echo", out);
    QCOMPARE(capture.warnings().filter("must start with '/'").size(), 1);
    // Taking the first warning is possible because the comparison above has already ended the test
    // if there was none.
    QVERIFY(capture.warnings().first().startsWith("SyncHttp::createUrl( path = \"echo\" )"));
    // The request is still attempted, with whatever the URL became.
    QVERIFY(capture.debugs().filter("before call").size() == 1);
}

void TestSyncHttp::partialContent()
{
    // The pattern repeats every 251 bytes, so a slice taken one byte off differs from the expected
    // one: it should begin with 100, and would begin with 101.
    QByteArray content(1000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i % 251);
    // The handler keeps its own copy of the content. The shared server holds on to the route after
    // this function has returned, so a captured reference would dangle.
    m_server.route(
        "GET", "/blob", [content](const TestHttp::Request &request) { return Reply::range(request, content); });
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    QVERIFY(client.syncGetPartialContent("/blob", out, 100, 50));
    QCOMPARE(client.statusCode(), 206);
    QCOMPARE(out, content.mid(100, 50));
    const TestHttp::Request request = m_server.lastRequest();
    // The client turns offset and length into an inclusive range: 100 + 50 - 1 = 149.
    QCOMPARE(request.header("Range"), QByteArray("bytes=100-149"));
    QCOMPARE(request.header("Connection").toLower(), QByteArray("keep-alive"));

    // A server that ignores ranges answers 200 with everything, which counts as well.
    m_server.route("GET", "/whole", Reply::text(200, content, "application/octet-stream"));
    // Callers that need just the slice have to look at the status, because 206 and 200 both return
    // true while the output differs in size.
    QVERIFY(client.syncGetPartialContent("/whole", out, 100, 50));
    QCOMPARE(out, content);

    // Offset 5000 lies beyond the 1000 bytes of content, so no part of the range can be served and
    // the call fails with 416.
    QVERIFY(!client.syncGetPartialContent("/blob", out, 5000, 10));
    QCOMPARE(client.statusCode(), 416);
}

void TestSyncHttp::emptyRangeIsRefused()
{
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    // Starts with old content to prove that even a call refused up front clears the output.
    QByteArray out = "old";
    QVERIFY(!client.syncGetPartialContent("/blob", out, 0, 0));
    QVERIFY(out.isEmpty());
    QCOMPARE(capture.warnings().filter("empty range").size(), 1);
    // A length of 0 cannot be expressed as an inclusive range, since the last byte would come
    // before the first. The client therefore refuses it before anything is sent.
    QCOMPARE(m_server.requestCount(), 0);
}

void TestSyncHttp::headContentLength()
{
    m_server.route("HEAD", "/sized", Reply::text(200, QByteArray(12345, 'x')));
    SyncHttp client(m_server.host(), m_server.port());
    // The result is the announced size; a HEAD reply has no body to measure. -1 stands for every
    // kind of failure, among them the 404 below.
    QCOMPARE(client.syncHead("/sized"), qint64(12345));
    QCOMPARE(m_server.lastRequest().method, QByteArray("HEAD"));
    QCOMPARE(m_server.lastRequest().header("Connection").toLower(), QByteArray("keep-alive"));
    m_server.route("HEAD", "/nothing", Reply::text(404));
    QCOMPARE(client.syncHead("/nothing"), qint64(-1));
}

void TestSyncHttp::headWithoutContentLength()
{
    // A chunked reply announces no length, which makes it a simple way to leave out
    // Content-Length.
    m_server.route("HEAD", "/unsized", Reply::text(200, "abc").withChunked());
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QCOMPARE(client.syncHead("/unsized"), qint64(-1));
    // The whole list is compared, so an additional warning would fail the test as well as a
    // missing one.
    QCOMPARE(capture.warnings(),
        QStringList() << "header \"Content-Length\" not present"
                      << "SyncHttp - no content length received");
}

void TestSyncHttp::headWithBadContentLength()
{
    // The leading digits must not be taken as a length of 12: the value has to be a number from
    // end to end.
    m_server.route("HEAD", "/badsize", Reply::text(200).withHeader("Content-Length", "12ab"));
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QCOMPARE(client.syncHead("/badsize"), qint64(-1));
    QCOMPARE(capture.warnings().filter("SyncHttp - bad content length received").size(), 1);
}

void TestSyncHttp::credentials()
{
    SyncHttp client(m_server.host(), m_server.port());
    QVERIFY(!client.hasCredentials());
    // The colon in the password is intended. In Basic authentication the first colon ends the user
    // name, and later ones belong to the password. Both are encoded as UTF-8 before Base64.
    client.setUser(QString::fromUtf8("\xc3\xa4nn"), "pa:ss");
    QVERIFY(client.hasCredentials());
    const QByteArray expected = "Basic " + QByteArray("\xc3\xa4nn:pa:ss").toBase64();
    QCOMPARE(client.headers().value("Authorization"), expected);
    QByteArray out;
    QVERIFY(client.syncGet("/echo", out));
    // Sent without waiting for a challenge.
    QCOMPARE(m_server.requestCount(), 1);
    QCOMPARE(m_server.lastRequest().header("Authorization"), expected);

    // Clearing the pair leaves the header; resetHeaders removes it.
    client.setUser(QString(), QString());
    // The stored pair and the header are separate state: setting a pair writes the header, but
    // setting an empty pair does not take it away. A caller that wants to stop authenticating has
    // to reset the headers.
    QVERIFY(!client.hasCredentials());
    QCOMPARE(client.headers().value("Authorization"), expected);
    client.resetHeaders();
    QVERIFY(client.headers().isEmpty());
    QVERIFY(client.syncGet("/echo", out));
    QVERIFY(!m_server.lastRequest().hasHeader("Authorization"));
}

void TestSyncHttp::timeoutAgainstSilentServer()
{
    SyncHttp client(m_server.host(), m_server.port());
    client.setTimeout(300);
    // Old content makes it visible that a request without a reply empties the output.
    QByteArray out = "old";
    QVERIFY(!client.syncGet("/stall", out));
    QCOMPARE(client.errorString(), QString("request timed out after 300 ms"));
    // After a time-out the status is -1, which sets it apart from refused and dropped connections,
    // where it stays 0.
    QCOMPARE(client.statusCode(), -1);
    QVERIFY(client.timedOut());
    QVERIFY(out.isEmpty());

    // The next request on the same client starts afresh.
    client.setTimeout(30000);
    // Results of the timed-out request must not linger: flag, status, error text and network error
    // are all set anew. The text must be null again and not merely empty.
    QVERIFY(client.syncGet("/echo", out));
    QVERIFY(!client.timedOut());
    QCOMPARE(client.statusCode(), 200);
    QVERIFY(client.errorString().isNull());
    QCOMPARE(client.networkError(), QNetworkReply::NoError);
}

// A time-out of 0 gives the request up almost always before it can be sent (a loopback
// reply may still beat the caller's last look); nothing of it may outlive the call (the
// sanitizers watch the network thread).
void TestSyncHttp::zeroTimeoutGivesUpSafely()
{
    SyncHttp client(m_server.host(), m_server.port());
    client.setTimeout(0);
    QByteArray out;
    // Repeats the race, since one round would rarely meet each point at which the request can be
    // given up. Either outcome is accepted, but a failure has to be reported as a time-out in all
    // three places.
    for (int i = 0; i < 20; ++i) {
        if (client.syncGet("/echo", out))
            continue;
        QVERIFY(client.timedOut());
        QCOMPARE(client.errorString(), QString("request timed out after 0 ms"));
        QCOMPARE(client.networkError(), QNetworkReply::OperationCanceledError);
    }
    // After many abandoned requests the same client has to work normally again.
    client.setTimeout(30000);
    QVERIFY(client.syncGet("/echo", out));
}

void TestSyncHttp::refusedAndDroppedConnections_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");
    // The fault name doubles as the path, so "before" asks for /before and "mid" for /mid.
    // /refused has no route and needs none, as no connection is made.
    QTest::newRow("refused") << "refused" << int(QNetworkReply::ConnectionRefusedError);
    QTest::newRow("closed before reply") << "before" << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("closed mid reply") << "mid" << int(QNetworkReply::RemoteHostClosedError);
}

// Each failure reads as what it is: none of these is a time-out.
void TestSyncHttp::refusedAndDroppedConnections()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    // A server of its own, because refusing connections would break the shared one for the tests
    // that follow.
    TestHttp::Server server;
    QVERIFY(server.start());
    server.route("GET", "/before", Reply::closeBeforeReply());
    server.route("GET", "/mid", Reply::closeMidReply(QByteArray(100000, 'm')));
    if (fault == "refused")
        QVERIFY(server.setRefusing(true));
    SyncHttp client(server.host(), server.port());
    client.setTimeout(30000);
    QByteArray out;
    QVERIFY(!client.syncGet("/" + fault, out));
    QCOMPARE(int(client.networkError()), error);
    QVERIFY(!client.timedOut());
    QVERIFY(!client.errorString().isEmpty());
    // When the connection breaks in the middle of the body, the status line may already have come
    // in, so no status is asserted for that row. In the other two no status was ever received.
    if (fault != "mid")
        QCOMPARE(client.statusCode(), 0);
}

void TestSyncHttp::keepAliveReusesConnection()
{
    // The connection count starts at zero and includes this client alone, which the shared server
    // could not offer.
    TestHttp::Server server;
    QVERIFY(server.start());
    server.route("GET", "/a", Reply::text(200, "a"));
    SyncHttp client(server.host(), server.port());
    QByteArray out;
    for (int i = 0; i < 5; ++i)
        QVERIFY(client.syncGet("/a", out));
    QCOMPARE(server.requestCount(), 5);
    // Requests share connections. Qt may still open a second one when the next request comes
    // before it has marked the first connection idle, which a loaded machine shows.
    QVERIFY2(server.connectionCount() >= 1 && server.connectionCount() <= 2,
        qPrintable(QString::number(server.connectionCount())));
}

void TestSyncHttp::requestsWithBodyGoOutAtOnce_data()
{
    QTest::addColumn<Verb>("verb");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArrayList>("head"); // the headers after Host, in the order they are sent

    // The order of the two headers depends on the verb: post sends the content type first, the
    // others the accepted type. The test pins the order as it is, so setting headers in a
    // different sequence in the client will show up here.
    const QByteArrayList typeFirst {"Content-Type: application/json", "Accept: application/json"};
    const QByteArrayList acceptFirst {"Accept: application/json", "Content-Type: application/json"};
    QTest::newRow("post") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncPost("/echo", R"({"n":1})", o); })
                          << QByteArray("POST") << typeFirst;
    QTest::newRow("put") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncPut("/echo", R"({"n":1})", o); })
                         << QByteArray("PUT") << acceptFirst;
    QTest::newRow("patch") << Verb([](SyncHttp &c, QByteArray &o) { return c.syncPatch("/echo", R"({"n":1})", o); })
                           << QByteArray("PATCH") << acceptFirst;
    QTest::newRow("delete with data") << Verb([](SyncHttp &c, QByteArray &o) {
        return c.syncDeleteWithData("/echo", R"({"n":1})", o, "text/plain");
    }) << QByteArray("DELETE") << QByteArrayList {"Accept: text/plain", "Content-Type: text/plain"};
}

// A request with a body leaves in two writes, head then body. With Nagle's algorithm on,
// the body waits for the peer to acknowledge the head, which a peer that delays its
// acknowledgements does only after some 40 ms: so every connection the client has used
// must have it off, and what goes on the wire stays as it was.
void TestSyncHttp::requestsWithBodyGoOutAtOnce()
{
    QFETCH(Verb, verb);
    QFETCH(QByteArray, method);
    QFETCH(QByteArrayList, head);
    TestHttp::Server server;
    QVERIFY(server.start());
    server.route("*", "/echo", [](const TestHttp::Request &request) { return Reply::text(200, request.body); });
    SyncHttp client(server.host(), server.port());
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        QByteArray out;
        QVERIFY(verb(client, out));
        QCOMPARE(out, QByteArray(R"({"n":1})"));
        // Read after the reply, while the kept-alive connection is still open. The check for an
        // empty list is needed, since comparing no settings with no expected ones would pass
        // without having examined a socket.
        const QList<int> settings = noDelayTowards(server.port());
        QVERIFY(!settings.isEmpty());
        // Builds a list of ones as long as the one found, so that every connection has to have the
        // option on, not just one of them.
        QCOMPARE(settings, QVector<int>(settings.size(), 1).toList());
    }
    QCOMPARE(server.requestCount(), rounds);
    // Accept-Language follows the machine's locale; the rest is fixed.
    const QByteArrayList expected = QByteArrayList {"Host: 127.0.0.1:" + QByteArray::number(server.port())} + head
        + QByteArrayList {"Content-Length: 7", "Connection: Keep-Alive", "Accept-Encoding: gzip, deflate",
            "Accept-Language", "User-Agent: Mozilla/5.0"};
    // Checks all rounds and not just the last, as a request on a reused connection must look the
    // same as the first. Content-Length is 7 because {"n":1} has seven characters.
    for (const TestHttp::Request &request : server.requests()) {
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, QString("/echo"));
        QCOMPARE(request.version, QByteArray("HTTP/1.1"));
        QByteArrayList sent;
        // The language header is reduced to its name, which still pins its presence and position
        // without depending on the machine.
        for (const auto &header : request.headers)
            sent.append(header.first == "Accept-Language" ? header.first : header.first + ": " + header.second);
        QCOMPARE(sent, expected);
        QCOMPARE(request.body, QByteArray(R"({"n":1})"));
    }
}

void TestSyncHttp::chunkedReply()
{
    const QByteArray big(100000, 'c');
    m_server.route("GET", "/chunked", Reply::text(200, big).withChunked());
    SyncHttp client(m_server.host(), m_server.port());
    QByteArray out;
    QVERIFY(client.syncGet("/chunked", out));
    // The output holds the joined chunks only; size lines and separators of the transfer encoding
    // must not appear in it.
    QCOMPARE(out, big);
}

void TestSyncHttp::multipart()
{
    SyncHttp client(m_server.host(), m_server.port());
    // A device on the stack is enough, because the call returns only when the request is over.
    QBuffer device;
    device.setData("PICTURE-BYTES");
    QVERIFY(device.open(QIODevice::ReadOnly));
    QByteArray out;
    // The arguments after the output are the disposition of the device's part, the accepted reply
    // type and the text of a second part.
    QVERIFY(client.syncPostMultipart("/echo/upload", &device, out, "form-data; name=\"file\"; filename=\"t.jpg\"",
        "application/json", R"({"kind":"thumb"})"));
    const TestHttp::Request request = m_server.lastRequest();
    QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QVERIFY(request.body.contains("PICTURE-BYTES"));
    QVERIFY(request.body.contains("filename=\"t.jpg\""));
    QVERIFY(request.body.contains(R"({"kind":"thumb"})"));
}

// The part carries what the device holds from where it stands, no more and no less, for
// devices that can seek and for those that cannot.
void TestSyncHttp::multipartSendsExactlyTheDeviceBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("position");

    QTest::newRow("buffer at its start") << "buffer" << 1000 << 0;
    QTest::newRow("buffer moved on") << "buffer" << 1000 << 10;
    // With the position at the end there is nothing left to send. The part has to be present all
    // the same, with an empty body.
    QTest::newRow("buffer at its end") << "buffer" << 1000 << 1000;
    // 3 * 1024 * 1024 + 7 is 3145735 bytes, so 3141639 remain after skipping 4096. The odd size
    // keeps the end from falling on a round buffer boundary.
    QTest::newRow("file moved on") << "file" << 3 * 1024 * 1024 + 7 << 4096;
    QTest::newRow("sequential") << "sequential" << 1000 << 0;
    QTest::newRow("sequential partly read") << "sequential" << 1000 << 10;
    QTest::newRow("large sequential") << "sequential" << 3 * 1024 * 1024 + 7 << 0;
}

void TestSyncHttp::multipartSendsExactlyTheDeviceBytes()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(int, position);
    // The letters run from a to z and start over, so sending from a neighbouring position gives
    // different bytes, not just a different length.
    QByteArray content(size, '\0');
    for (int i = 0; i < size; ++i)
        content[i] = char('a' + i % 26);

    std::unique_ptr<QIODevice> device;
    if (kind == "file") {
        auto file = std::make_unique<QTemporaryFile>();
        QVERIFY(file->open());
        QCOMPARE(file->write(content), qint64(size));
        // Writing has left the position at the end of the file, so this seek is needed even for a
        // row that starts at 0.
        QVERIFY(file->seek(position));
        device = std::move(file);
    } else if (kind == "buffer") {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(content);
        QVERIFY(buffer->open(QIODevice::ReadOnly));
        QVERIFY(buffer->seek(position));
        device = std::move(buffer);
    } else {
        device = std::make_unique<SequentialDevice>(content);
        // A sequential device cannot seek; reading and discarding is the only way to move it on.
        // For position 0 this reads nothing and compares 0 with 0.
        QCOMPARE(device->read(position).size(), position);
    }

    m_server.route("POST", "/upload", Reply::json("{}"));
    SyncHttp client(m_server.host(), m_server.port());
    client.setTimeout(10000); // a stalled upload fails the test instead of holding it
    QByteArray out;
    QVERIFY2(client.syncPostMultipart(
                 "/upload", device.get(), out, "form-data; name=\"file\"; filename=\"f.bin\"", QString(), "P"),
        qPrintable(client.errorString()));
    const QList<QPair<QByteArray, QByteArray>> parts = multipartParts(m_server.lastRequest());
    // Has to come before the parts are accessed by index, since at() on a missing element would
    // end the whole run instead of failing this test.
    QCOMPARE(parts.size(), 2);
    QVERIFY(parts.at(0).first.contains("filename=\"f.bin\""));
    // Comparing the size first gives a readable message with two numbers; the content check below
    // only reports that the parts differ.
    QCOMPARE(parts.at(0).second.size(), size - position);
    QVERIFY(parts.at(0).second == content.mid(position));
    QCOMPARE(parts.at(1).second, QByteArray("P"));
}

void TestSyncHttp::networkErrorOfLastRequest_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("error");

    // Covers three kinds of outcome: success, an error status from the server, and failures
    // without any reply. The last row shows that giving up is reported as a cancelled operation,
    // so timedOut() is what tells a time-out by name.
    QTest::newRow("none") << "none" << int(QNetworkReply::NoError);
    QTest::newRow("404") << "404" << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("500") << "500" << int(QNetworkReply::InternalServerError);
    QTest::newRow("refused") << "refused" << int(QNetworkReply::ConnectionRefusedError);
    QTest::newRow("host not found") << "host" << int(QNetworkReply::HostNotFoundError);
    QTest::newRow("closed before reply") << "closed" << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("given up after the time-out") << "stall" << int(QNetworkReply::OperationCanceledError);
}

void TestSyncHttp::networkErrorOfLastRequest()
{
    QFETCH(QString, fault);
    QFETCH(int, error);
    TestHttp::Server server;
    QVERIFY(server.start());
    server.route("GET", "/none", Reply::text(200, "x"));
    server.route("GET", "/404", Reply::text(404, "x"));
    server.route("GET", "/500", Reply::text(500, "x"));
    server.route("GET", "/closed", Reply::closeBeforeReply());
    server.route("GET", "/stall", Reply::stall());
    if (fault == "refused")
        QVERIFY(server.setRefusing(true));
    // Names under ".invalid" never resolve.
    SyncHttp client(fault == "host" ? QStringLiteral("no-such-host.invalid") : server.host(), server.port());
    // Only the stalled request is meant to run out of time. A short limit on the others could turn
    // a slow lookup or a busy machine into a cancellation and hide the error under test.
    client.setTimeout(fault == "stall" ? 300 : 30000);
    QByteArray out;
    // An error status makes the call return false just as a network failure does; only the plain
    // 200 succeeds.
    QCOMPARE(client.syncGet("/" + fault, out), fault == "none");
    QCOMPARE(int(client.networkError()), error);
}

void TestSyncHttp::resetStartsNewThread()
{
    TestHttp::Server server;
    QVERIFY(server.start());
    server.route("GET", "/a", Reply::text(200, "a"));
    SyncHttp client(server.host(), server.port());
    client.addHeader("X-Kept", "1");
    client.setTimeout(12345);
    QByteArray out;
    QVERIFY(client.syncGet("/a", out));
    // Drops the connection but keeps the configuration: the header and the time-out set above
    // still apply to the next request.
    client.reset();
    QCOMPARE(client.statusCode(), 200); // last results stay
    QCOMPARE(client.timeout(), 12345);
    QVERIFY(client.syncGet("/a", out));
    // One connection before the reset and one after it. A count of 1 would mean that the old
    // connection had survived.
    QCOMPARE(server.connectionCount(), 2);
    QCOMPARE(server.lastRequest().header("X-Kept"), QByteArray("1"));
}

void TestSyncHttp::logMasksSecrets_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("contentType");
    // Texts that must still be readable in the log. They guard against masking that hides
    // everything, which the search for secrets alone would accept.
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("json") << QByteArray(R"({"user":"ann","password":"SECRET-1","nested":{"api_token":"SECRET-2"}})")
                          << QString() << QStringList {"ann", "******"};
    // Everything under "credentials" has to be hidden, even fields such as user_name whose own
    // names do not mark them as secret.
    QTest::newRow("json credentials map")
        << QByteArray(R"({"name":"space","credentials":{"user_name":"SECRET-1","share":"SECRET-2"}})") << QString()
        << QStringList {"space"};
    QTest::newRow("json list") << QByteArray(R"([{"secret":"SECRET-1"},{"Authorization":"Basic SECRET-2"}])")
                               << QString() << QStringList {"******"};
    QTest::newRow("form") << QByteArray("user=ann&password=SECRET-1&token=SECRET-2&x=1") << QString("text/plain")
                          << QStringList {"user=ann", "x=1"};
    // The closing brace is missing, so this cannot be read as JSON, and the secrets have to be
    // found in the text as it stands.
    QTest::newRow("broken json") << QByteArray(R"({"password": "SECRET-1", "token":"SECRET-2")")
                                 << QString("text/plain") << QStringList {"password"};
    // The whole value after "Authorization:" has to go: stopping at the first space would hide the
    // word Basic and leave the secret.
    QTest::newRow("header text") << QByteArray("Authorization: Basic SECRET-1\nX: 1\ntoken=SECRET-2") << QString()
                                 << QStringList {"Authorization"};
    // Two traps in one body. In the first value the escaped quote does not end the string, so
    // CRET-1 still belongs to it. The second value ends in an escaped backslash, so the quote
    // after it does close the string and y=2 must remain visible.
    QTest::newRow("quoted secret holding an escaped quote")
        << QByteArray(R"(user=ann password="SE\"CRET-1" x=1 token: "SECRET-2\\" y=2)") << QString("text/plain")
        << QStringList {"user=ann", "x=1", "y=2"};
    // Reading this into a map would keep just one of the two entries with the same key. Both
    // records have to be masked in what is logged.
    QTest::newRow("json repeating a key")
        << QByteArray(R"({"credentials":{"user":"SECRET-1"},"credentials":{"share":"SECRET-2"},"name":"space"})")
        << QString() << QStringList {"space"};
    // The text ends inside the last value, without a closing quote or brace. "user" would be
    // harmless elsewhere and is secret only because the record around it is.
    QTest::newRow("json cut short inside a secret record")
        << QByteArray(R"({"name":"space","credentials":{"user":"SECRET-1","share":"SECRET-2)") << QString()
        << QStringList {"space"};
    // A NUL byte does not end the text that is masked.
    QTest::newRow("NUL byte before a secret")
        << QByteArray("x\0y", 3) + "&password=SECRET-1" << QString("text/plain") << QStringList {"password="};
}

void TestSyncHttp::logMasksSecrets()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, contentType);
    QFETCH(QStringList, kept);
    m_server.route("POST", "/login", [](const TestHttp::Request &request) {
        return Reply::text(200, request.body, request.header("Content-Type"));
    });
    SyncHttp client(m_server.host(), m_server.port());
    // Installed before the request, so that the lines for the body sent and for the body received
    // are both captured.
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncPost("/login", body, out, contentType));
    QCOMPARE(out, body); // masking touches the log only
    const QString log = joined(capture.debugs());
    // No part of a secret either ("SE\"CRET-1" would leave "CRET-1" behind).
    QVERIFY2(!log.contains("CRET"), qPrintable(log));
    for (const QString &text : kept)
        QVERIFY2(log.contains(text), qPrintable(text + " missing in " + log));
    // Proves that the request and the reply were both logged. Without these two checks an empty
    // log would pass the search for secrets.
    QVERIFY(log.contains("SyncHttp::syncPost( path ="));
    QVERIFY(log.contains(" ) received data ="));
}

void TestSyncHttp::logMasksPasswordSettingValues()
{
    // The entry "password" is a flag here and not the secret itself: it marks value and
    // default_value as secret, while the key "db" may be shown.
    const QVariantMap setting {{"key", "db"}, {"password", true}, {"value", "SECRET-1"}, {"default_value", "SECRET-2"}};
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        // Settings travel as a list, so the masking also has to look into the maps inside it.
        stream << QVariant(QVariantList {setting});
    }
    const QByteArray logged = Http::maskedForLog(body, "application/x-qvariant");
    QVERIFY2(!logged.contains("SECRET"), logged.constData());
    QVERIFY2(logged.contains("db"), logged.constData());

    // A setting named by its key, as a system message carries it.
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        // No entry name gives the secret away in this map. It is the text under "key",
        // db-password, that makes the neighbouring value secret, while origin stays readable.
        stream << QVariant(QVariantMap {{"key", "db-password"}, {"value", "SECRET-3"}, {"origin", "here"}});
    }
    const QByteArray shown = Http::maskedForLog(message, "application/x-qvariant");
    QVERIFY2(!shown.contains("SECRET"), shown.constData());
    QVERIFY2(shown.contains("here"), shown.constData());
}

void TestSyncHttp::largeDataStreamBodyIsLoggedBySize()
{
    QStringList items;
    // Each "item" takes 12 bytes in the stream, 4 for its length and 8 for its UTF-16 text, so the
    // list alone comes to 60000 bytes.
    for (int i = 0; i < 5000; ++i)
        items << QStringLiteral("item");
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream << QVariant(QVariantMap {{"password", "SECRET-1"}, {"items", items}});
    }
    // For a body of this size only the byte count is logged, so neither the password nor the items
    // can show up.
    QCOMPARE(Http::maskedForLog(body, "application/x-qvariant"),
        "<" + QByteArray::number(body.size()) + " bytes of data-stream body>");
    // Small ones are still shown.
    const QByteArray small = handWritten([](QDataStream &stream) { stream << QVariant("ann"); });
    QVERIFY(Http::maskedForLog(small, "application/x-qvariant").contains("ann"));
}

void TestSyncHttp::logMasksDataStreamBodies()
{
    // Secrets at three depths: in the map itself, in a map within a map, and in a map within a
    // list. "ann" and "thumb" sit beside them and have to stay readable.
    QVariantMap map {{"user", "ann"}, {"password", "SECRET-1"},
        {"share", QVariantMap {{"credentials", QVariantMap {{"user_name", "SECRET-2"}}}}},
        {"list", QVariantList {QVariantMap {{"api_token", "SECRET-3"}, {"kind", "thumb"}}}}};
    QByteArray body;
    {
        QDataStream stream(&body, QIODevice::WriteOnly);
        stream << QVariant(map);
    }
    m_server.route("PUT", "/qvariant",
        [](const TestHttp::Request &request) { return Reply::text(200, request.body, "application/x-qvariant"); });
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncPut("/qvariant", body, out, "application/x-qvariant"));
    const QString log = joined(capture.debugs());
    // No part of a secret either ("SE\"CRET-1" would leave "CRET-1" behind).
    QVERIFY2(!log.contains("CRET"), qPrintable(log));
    QVERIFY(log.contains("ann"));
    QVERIFY(log.contains("thumb"));
    // Bytes that cannot be decoded are never shown as they are, just counted; "garbage" has 7.
    QCOMPARE(Http::maskedForLog("garbage", "application/x-qvariant"),
        QByteArray("<7 bytes of unreadable data-stream body>"));
}

// Data-stream bodies come from the other side; logging one must not trust its counts.
void TestSyncHttp::logSurvivesHostileDataStreamBodies_data()
{
    QTest::addColumn<QByteArray>("body");

    // Two element counts that the few bytes of the body cannot back up. Reserving memory by such a
    // count before reading the elements would ask for far more than the body contains.
    for (const quint32 count : {quint32(0x7fffffff), quint32(0x10000000)}) {
        const QByteArray name = QByteArray::number(count, 16);
        // A serialised variant starts with its type id and a null flag, followed by the value.
        // This list promises count elements and delivers one.
        QTest::newRow(("list of " + name).constData()) << handWritten([&](QDataStream &stream) {
            stream << quint32(QMetaType::QVariantList) << qint8(0) << count << QVariant(1);
        });
        // The outer map is well formed, with one entry named "k". The impossible count sits one
        // level down, so checking only the outermost container would miss it.
        QTest::newRow(("string list of " + name + " inside a map").constData())
            << handWritten([&](QDataStream &stream) {
                   stream << quint32(QMetaType::QVariantMap) << qint8(0) << quint32(1) << QString("k");
                   stream << quint32(QMetaType::QStringList) << qint8(0) << count;
               });
    }
}

void TestSyncHttp::logSurvivesHostileDataStreamBodies()
{
    QFETCH(QByteArray, body);
    // The expected text depends on the body's length alone, so a partly decoded list would fail
    // the comparison.
    const QByteArray unreadable = "<" + QByteArray::number(body.size()) + " bytes of unreadable data-stream body>";
    QCOMPARE(Http::maskedForLog(body, "application/x-qvariant"), unreadable);

    // The same body as a reply, logged at debug level.
    m_server.route("GET", "/hostile", Reply::text(200, body, "application/x-qvariant"));
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncGet("/hostile", out, "application/x-qvariant"));
    // Only the logging gives up on the body; the caller receives the bytes unchanged and the call
    // succeeds.
    QCOMPARE(out, body);
    QVERIFY(joined(capture.debugs()).contains(QString::fromLatin1(unreadable)));
}

void TestSyncHttp::logMasksReplyHeaders()
{
    m_server.route("GET", "/session", Reply::text(200, "ok").withHeader("X-Session-Token", "SECRET-1"));
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncGet("/session", out));
    // The caller needs the real value, so masking may affect the log only and not the stored
    // headers.
    QCOMPARE(client.returnedHeaders().value("X-Session-Token"), QByteArray("SECRET-1"));
    const QString log = joined(capture.debugs());
    // Makes sure that the header line was written at all before its content is judged.
    QVERIFY(log.contains(") headers:"));
    QVERIFY2(!log.contains("SECRET"), qPrintable(log));
}

// No secret reaches the log at any level, with the debug lines on and off: bodies of requests
// that read or write a secret (a bare JSON string under a secret setting's path), flat
// credential keys, keys written with escapes, plain-text error bodies and secret reply headers.
void TestSyncHttp::secretsStayOutOfLogs_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("debugLines");

    // Every case is added twice, which makes 16 rows out of 8. With debug lines off, warnings are
    // still captured and have to be free of secrets too.
    const QList<QPair<const char *, bool>> rules {{"debug lines on", true}, {"debug lines off", false}};
    for (const auto &rule : rules) {
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, %s", name, rule.first); };
        // The raw literal yields a JSON string with its quotes and no key around it. Nothing in
        // the body says that it is secret; only the last part of the path does.
        row("GET of a secret setting") << QByteArray("GET") << "/admin/settings/general/db-password" << QByteArray()
                                       << Reply::json(R"("SECRET-1")") << rule.second;
        row("PUT of a secret setting") << QByteArray("PUT") << "/admin/settings/general/db-password"
                                       << QByteArray(R"("SECRET-1")") << Reply::json(R"("SECRET-2")") << rule.second;
        // The secret is in the address as well as in the reply, so every line that prints the path
        // or the URL has to hide it too.
        row("token in the path") << QByteArray("GET") << "/tokens/SECRET-1" << QByteArray()
                                 << Reply::json(R"({"user":"ann","pass":"SECRET-2","token":"SECRET-3"})")
                                 << rule.second;
        // Here the name that marks the reply as secret stands in the query, as the value of "key".
        row("secret named in the query") << QByteArray("GET") << "/settings?key=amqp-password" << QByteArray()
                                         << Reply::json(R"("SECRET-1")") << rule.second;
        row("flat media-space credentials")
            << QByteArray("POST") << "/mediaspaces"
            << QByteArray(R"({"name":"n","smb_pass":"SECRET-1","isis_pass":"SECRET-2","massstore_pass":"SECRET-3",)"
                          R"("auth_key":"SECRET-4","apikey":"SECRET-5","access_key":"SECRET-6",)"
                          R"("aws_access_key":"SECRET-7"})")
            << Reply::json(R"({"id":3,"smb_pass":"SECRET-8"})") << rule.second;
        row("key written with an escape")
            << QByteArray("POST") << "/login" << QByteArray(R"({"user":"ann","pass\u0077ord":"SECRET-1"})")
            << Reply::json(R"({"pass\u0077ord":"SECRET-2"})") << rule.second;
        // An error reply takes a different way through the client than a success, and its text is
        // neither JSON nor a form.
        row("plain-text error body") << QByteArray("GET") << "/status" << QByteArray()
                                     << Reply::text(500, "login failed: password=SECRET-1 token: SECRET-2")
                                     << rule.second;
        row("secret reply headers") << QByteArray("GET") << "/session" << QByteArray()
                                    << Reply::text(200, "ok")
                                           .withHeader("Set-Cookie", "sid=SECRET-1; HttpOnly")
                                           .withHeader("X-Api-Key", "SECRET-2")
                                           .withHeader("WWW-Authenticate", "Bearer realm=\"SECRET-3\"")
                                    << rule.second;
    }
}

void TestSyncHttp::secretsStayOutOfLogs()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(Reply, reply);
    QFETCH(bool, debugLines);
    // Routes are registered without the query: "/settings?key=amqp-password" becomes "/settings".
    const QString route = path.section(QLatin1Char('?'), 0, 0);
    m_server.route(method, route, reply);
    // An empty rule set returns the category to its default, in which debug output is off.
    QLoggingCategory::setFilterRules(debugLines ? QStringLiteral("http.sync.debug=true") : QString());
    // A failing check returns from the function at once, so the rule is restored by a guard and
    // not by a last statement. Otherwise the tests that follow would find no debug lines.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=true")); });
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QByteArray out;
    if (method == "GET")
        client.syncGet(path, out);
    else if (method == "PUT")
        client.syncPut(path, body, out);
    else
        client.syncPost(path, body, out);
    // The return values above are ignored, as one row answers 500. This count ensures that a
    // request really went out.
    QCOMPARE(m_server.requestCount(), 1);
    QVERIFY(out.contains("SECRET") || !client.returnedHeaders().isEmpty()); // the caller gets it all
    const QString log = joined(capture.all());
    QVERIFY2(!log.contains("SECRET"), qPrintable(log));
    // With the rule on there must be debug lines, so the search above had something to look at;
    // with it off there must be none.
    QCOMPARE(!capture.debugs().isEmpty(), debugLines);
}

// Bodies are debug output of "http.sync", which is off unless a rule turns it on.
void TestSyncHttp::debugLinesAreOffByDefault()
{
    QLoggingCategory::setFilterRules(QString());
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=true")); });
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncPost("/echo", R"({"name":"ann"})", out));
    // Checks all levels: an ordinary successful request has to be silent, not merely free of debug
    // lines.
    QVERIFY2(capture.all().isEmpty(), qPrintable(joined(capture.all())));
}

void TestSyncHttp::logCutsLongBodies()
{
    const QByteArray body = "<html>" + QByteArray(100000, 'x') + "</html>";
    m_server.route("GET", "/page", Reply::text(200, body, "text/html"));
    SyncHttp client(m_server.host(), m_server.port());
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncGet("/page", out));
    QCOMPARE(out, body);
    // Picks out the line with the reply body. Exactly one is expected, so the body is not logged a
    // second time in another form.
    const QStringList lines = capture.debugs().filter(" ) data =");
    QCOMPARE(lines.size(), 1);
    // The size given is that of the full body: 6 for the opening tag, 100000 for the text and 7
    // for the closing tag.
    QVERIFY2(lines.first().contains("... (100013 bytes)"), qPrintable(lines.first().left(200)));
    // The bound covers the whole line, with its prefix and the size note, and not just the part of
    // the body that is shown.
    QVERIFY(lines.first().size() < 1200);
}

// A reply beyond the client's cap is aborted as it arrives, announced or not (chunked).
void TestSyncHttp::replyCaps_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<bool>("taken");
    const QByteArray big(300000, 'x');
    // The cap is inclusive: a body of exactly 300000 bytes passes, while the row with 299999 fails
    // by a single byte. A cap of 0 means no limit.
    QTest::newRow("within the cap") << Reply::text(200, big) << qint64(300000) << true;
    QTest::newRow("no cap") << Reply::text(200, big) << qint64(0) << true;
    QTest::newRow("announced beyond the cap") << Reply::text(200, big) << qint64(299999) << false;
    // Without an announced length the client cannot refuse in advance and has to count the bytes
    // as they arrive.
    QTest::newRow("chunked beyond the cap") << Reply::text(200, big).withChunked() << qint64(1000) << false;
    QTest::newRow("error reply beyond the cap") << Reply::text(500, big) << qint64(1000) << false;
}

void TestSyncHttp::replyCaps()
{
    QFETCH(Reply, reply);
    QFETCH(qint64, cap);
    QFETCH(bool, taken);
    m_server.route("GET", "/big", reply);
    SyncHttp client(m_server.host(), m_server.port());
    client.setMaxReplyBytes(cap);
    MessageCapture capture;
    QByteArray out;
    const bool ok = client.syncGet("/big", out);
    // A reply that fits must still have a success status, so both conditions enter the expected
    // result.
    QCOMPARE(ok, taken && reply.status == 200);
    if (taken) {
        QCOMPARE(out.size(), 300000);
        return;
    }
    // The part that had arrived before the abort is discarded, so a caller never mistakes a cut
    // body for a whole one.
    QVERIFY(out.isEmpty());
    QCOMPARE(client.errorString(), QStringLiteral("reply too large: more than %1 bytes").arg(cap));
    // The status line comes before the body, so it is known even though the reply was refused.
    // Status and error text together tell this case from an ordinary error status.
    QCOMPARE(client.statusCode(), reply.status);
    QVERIFY(!client.timedOut());
    QCOMPARE(capture.warnings().filter("http reply refused: more than").size(), 1);
    // The connection stays usable.
    client.setMaxReplyBytes(0);
    // The refusal must not leave the client in a failed state; once the cap is lifted, the same
    // object completes a request.
    QVERIFY(client.syncGet("/echo", out));
}

void TestSyncHttp::tlsVerifiesCertificates()
{
    TestHttp::Server server;
    QVERIFY2(server.startTls(), qPrintable(server.errorString()));
    server.route("GET", "/a", Reply::text(200, "a"));
    SyncHttp client(server.host(), Http::HTTPS, server.port());
    client.setTimeout(30000);
    MessageCapture capture;
    QByteArray out;
    // The server's certificate is not among those trusted here, so the handshake has to fail under
    // the client's default settings.
    QVERIFY(!client.syncGet("/a", out));
    QCOMPARE(capture.warnings().filter("WrappableHttp: ssl errors").size(), 1);
    QVERIFY(!capture.debugs().filter(QRegularExpression("^error:")).isEmpty());
    QVERIFY(!client.timedOut());
    // The failure must come before the request is sent. Neither path nor headers may reach a
    // server whose certificate was not accepted.
    QCOMPARE(server.requestCount(), 0);
}

void TestSyncHttp::tlsWithTrustedCertificate()
{
    TestHttp::Server server;
    QVERIFY2(server.startTls(), qPrintable(server.errorString()));
    server.route("GET", "/a", Reply::text(200, "secure"));
    // Has to exist before the request, as the certificate is checked during the handshake. It is
    // kept in a named variable so that it lasts until the end of the test.
    TestHttp::TrustedCertificates trust(server.certificates());
    SyncHttp client(server.host(), Http::HTTPS, server.port());
    client.setUser("ann", "pw");
    QByteArray out;
    QVERIFY2(client.syncGet("/a", out), qPrintable(client.errorString()));
    QCOMPARE(out, QByteArray("secure"));
    QVERIFY(server.lastRequest().secure);
    // The credentials are sent with the first request over TLS too, in the same form as over plain
    // HTTP.
    QCOMPARE(server.lastRequest().header("Authorization"), "Basic " + QByteArray("ann:pw").toBase64());
}

void TestSyncHttp::tlsIgnoringErrorsOnlyWhenTold()
{
    TestHttp::Server server;
    QVERIFY2(server.startTls(), qPrintable(server.errorString()));
    server.route("GET", "/a", Reply::text(200, "a"));
    // The last argument tells the client to ignore certificate errors. The same server setup
    // without it is refused in tlsVerifiesCertificates().
    SyncHttp client(server.host(), Http::HTTPS, server.port(), true);
    MessageCapture capture;
    QByteArray out;
    QVERIFY(client.syncGet("/a", out));
    // Errors that the caller chose to ignore must not be reported as warnings either.
    QVERIFY(capture.warnings().isEmpty());

    // Plain HTTP to a TLS port fails; nothing is sent in clear that the server accepts.
    SyncHttp plain(server.host(), Http::HTTP, server.port());
    // The server expects a TLS handshake and may not answer plain text in a useful way, so the
    // attempt is given a limit.
    plain.setTimeout(30000);
    QVERIFY(!plain.syncGet("/a", out));
}

// The client's networking needs an application object, and a QCoreApplication is enough, so the
// tests also run on machines without a display.
QTEST_GUILESS_MAIN(TestSyncHttp)
#include "tst_synchttp.moc"
