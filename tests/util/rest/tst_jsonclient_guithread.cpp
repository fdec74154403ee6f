/*
 * Checks that a blocking REST call made on the GUI thread is reported once, under the source line
 * that made it. Each data row wraps one JSONClient verb in a lambda that also returns its own
 * line, and the test builds the expected warning from that line. A local server answers each
 * request with status 503, so the retry path runs as well. The warnings and the call count are
 * static state of GuiThreadCheck, so they are reset before each test. A last test makes the same
 * kind of call from a worker thread and expects no report.
 */
#include "MessageCapture.h"
#include "TestHttpServer.h"

#include "util/rest/JSONClient.h"
#include "util/rest/JSONClientLastError.h"
#include "util/settings/Settings.h"
#include "util/thread/GuiThreadCheck.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <thread>

using TestHttp::Reply;
using Util::JSONClient;
using Util::JSONClientLastError;
namespace GuiThreadCheck = Thread::GuiThreadCheck;

namespace {

// A client of the stand-in that retries without waiting.
class Client : public JSONClient
{
public:
    explicit Client(const TestHttp::Server &server)
        : JSONClient(QHostAddress(server.host()), Credentials())
    {
        // Set after the base constructor has run, because it is given only the host. The port
        // comes from the running server, so the server must be started before a Client is made.
        m_portSet = true;
        m_port = server.port();
        m_connectionMode = Http::HTTP;
        setRetryEnabled(true);
        // An empty sleeper makes the retries follow each other at once; otherwise each row would
        // wait between attempts.
        setSleeper([](int) {});
    }
};

// One verb; returns the line it was called on.
using Call = std::function<int(Client &, JSONClientLastError &)>;
// The call and __LINE__ come from one macro expansion, so both carry the same line even where a
// row spans two lines. Commas in the verb's argument list are protected by its own parentheses, so
// expr stays one macro argument. Each run gets a fresh reply, header map and opened device, so no
// row sees what another left behind.
#define CALLED(expr)                                                                                                   \
    Call([](Client &client, JSONClientLastError &scope) {                                                              \
        QByteArray reply;                                                                                              \
        QMap<QByteArray, QByteArray> headers;                                                                          \
        QBuffer device;                                                                                                \
        device.setData("part");                                                                                        \
        device.open(QIODevice::ReadOnly);                                                                              \
        expr;                                                                                                          \
        return __LINE__;                                                                                               \
    })

} // namespace

// Lets QTest store a Call in a data column and QFETCH read it back. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

// A REST verb on the GUI thread, retries and all, is one blocking call named by the line that
// called it, not by the HTTP requests it makes.
class TestJSONClientGuiThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Configuration is redirected into the temporary directory before Settings is used, which
        // keeps the user's own configuration out of the test.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        Settings::setConfFile(m_home.filePath(QStringLiteral("rest.conf")));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // Every verb that may be retried is.
        m_server.route("*", "*", Reply::json("{}", 503));
    }
    void init()
    {
        // QTest runs init() before each data row too, so the count of one in
        // verbsNameTheirCaller() belongs to a single verb.
        GuiThreadCheck::setEnabled(true);
        GuiThreadCheck::reset();
    }
    void cleanupTestCase() { GuiThreadCheck::setEnabled(false); }

    // The second column holds the HTTP method and path, not the C++ name: doGetWithData is
    // expected as GET and doPostMultipart as POST. Verbs with an underscore have rows of their own
    // because they must name their caller just as the plain ones do.
    void verbsNameTheirCaller_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("named");
        const QString get = QStringLiteral("HTTP GET /x");
        const QString post = QStringLiteral("HTTP POST /x");
        const QString put = QStringLiteral("HTTP PUT /x");
        const QString patch = QStringLiteral("HTTP PATCH /x");
        const QString del = QStringLiteral("HTTP DELETE /x");
        QTest::newRow("doHead") << CALLED(client.doHead("/x", scope)) << "HTTP HEAD /x";
        QTest::newRow("_doHead") << CALLED(client._doHead("/x", scope)) << "HTTP HEAD /x";
        QTest::newRow("doPost") << CALLED(client.doPost("/x", scope, "{}", reply)) << post;
        QTest::newRow("_doPost") << CALLED(client._doPost("/x", scope, "{}", reply)) << post;
        QTest::newRow("doPostMultipart") << CALLED(client.doPostMultipart("/x", scope, &device, reply, "form-data", {},
            {})) << post;
        QTest::newRow("_doPostMultipart")
            << CALLED(client._doPostMultipart("/x", scope, &device, reply, "form-data", {}, {})) << post;
        QTest::newRow("doGetWithData") << CALLED(client.doGetWithData("/x", scope, "{}", reply)) << get;
        QTest::newRow("_doGetWithData") << CALLED(client._doGetWithData("/x", scope, "{}", reply)) << get;
        QTest::newRow("doGet with types and headers")
            << CALLED(client.doGet("/x", scope, reply, {}, {}, headers)) << get;
        QTest::newRow("_doGet") << CALLED(client._doGet("/x", scope, reply, {}, {}, headers)) << get;
        QTest::newRow("doGet") << CALLED(client.doGet("/x", scope, reply)) << get;
        QTest::newRow("doGet with headers") << CALLED(client.doGet("/x", scope, reply, headers)) << get;
        QTest::newRow("doGetPartial") << CALLED(client.doGetPartial("/x", scope, 0, 2, reply)) << get;
        QTest::newRow("_doGetPartial") << CALLED(client._doGetPartial("/x", scope, 0, 2, reply)) << get;
        QTest::newRow("doPut with reply") << CALLED(client.doPut("/x", scope, "{}", reply, {})) << put;
        QTest::newRow("_doPut") << CALLED(client._doPut("/x", scope, "{}", reply, {})) << put;
        QTest::newRow("doPut") << CALLED(client.doPut("/x", scope, "{}")) << put;
        QTest::newRow("doPatch with reply") << CALLED(client.doPatch("/x", scope, "{}", reply, {})) << patch;
        QTest::newRow("_doPatch") << CALLED(client._doPatch("/x", scope, "{}", reply, {})) << patch;
        QTest::newRow("doPatch") << CALLED(client.doPatch("/x", scope, "{}")) << patch;
        QTest::newRow("doDeleteWithData") << CALLED(client.doDeleteWithData("/x", scope, "[1]", reply)) << del;
        QTest::newRow("_doDeleteWithData") << CALLED(client._doDeleteWithData("/x", scope, "[1]", reply)) << del;
        QTest::newRow("doDelete with reply") << CALLED(client.doDelete("/x", scope, reply)) << del;
        QTest::newRow("_doDelete") << CALLED(client._doDelete("/x", scope, reply)) << del;
        QTest::newRow("doDelete") << CALLED(client.doDelete("/x", scope)) << del;
    }
    void verbsNameTheirCaller()
    {
        QFETCH(Call, call);
        QFETCH(QString, named);
        MessageCapture capture;
        Client client(m_server);
        JSONClientLastError scope(&client);
        const int line = call(client, scope);
        // The caller is named operator() because the verb is called in the body of a lambda. The
        // first arg() inserts text without a % marker, so the second can fill only %2.
        const QString expected = QStringLiteral("GUI thread blocks on %1, called from operator() "
                                                "(tests/util/rest/tst_jsonclient_guithread.cpp:%2)")
                                     .arg(named)
                                     .arg(line);
        // Comparing the whole list also fails on a second warning, such as one for each retry.
        QCOMPARE(GuiThreadCheck::warnings(), QStringList {expected});
        QCOMPARE(GuiThreadCheck::blockingCalls(), 1);
    }

    void workerThreadIsNotChecked()
    {
        MessageCapture capture;
        std::thread worker([this] {
            Client client(m_server);
            JSONClientLastError scope(&client);
            QByteArray reply;
            client.doGet("/x", scope, reply);
        });
        // The join makes sure that the request has ended before the counters are read; without it,
        // zero could just mean that the call had not happened yet.
        worker.join();
        QCOMPARE(GuiThreadCheck::blockingCalls(), 0);
        QCOMPARE(GuiThreadCheck::warnings(), QStringList());
    }

private:
    QTemporaryDir m_home;
    TestHttp::Server m_server;
};

// The slots run on the main thread with an application object in place, which is what makes the
// verbs above count as GUI thread calls.
QTEST_MAIN(TestJSONClientGuiThread)
#include "tst_jsonclient_guithread.moc"
