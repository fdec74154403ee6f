/*
 * Tests how the outcome of a REST request is recorded, worded, logged and cleared, and how a
 * time-out is changed for a scope. A JSONClientLastError bound to a client writes a record through
 * set(), and the client's accessors read it back. The record belongs to the thread and not to the
 * client object, so clients on one thread see the same one. Tests of the wording are driven by
 * data tables, with the log captured to compare it with the summary. The final test covers
 * JSONClientTimeout, which changes the client's time-out and puts it back when it ends.
 */
#include "MessageCapture.h"

#include "util/rest/JSONClient.h"
#include "util/rest/JSONClientLastError.h"
#include "util/rest/JSONClientTimeout.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using Util::JSONClient;
using Util::JSONClientLastError;
using Util::JSONClientLastErrorData;
using Util::JSONClientTimeout;

class TestLastError : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void threadWithoutRequest();
    void successRecord();
    void ownMessage();
    void summary_data();
    void summary();
    void details_data();
    void details();
    void replyAccessors_data();
    void replyAccessors();
    void secretsStayOutOfSummaryAndLog_data();
    void secretsStayOutOfSummaryAndLog();
    void unboundScopeRecordsNothing();
    void scopesAndClientsClear();
    void recordIsPerThread();
    void timeoutScope();

private:
    QTemporaryDir m_home;
};

namespace {

// A client whose time-out can be set to the millisecond, as derived clients may.
class Client : public JSONClient
{
public:
    // Writes the millisecond field directly, so timeoutScope() can set a value that is not a whole
    // number of seconds.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
};

// Runs a function on a thread of its own and waits for it.
void onOtherThread(const std::function<void()> &function)
{
    // QThread::create() hands the thread to its caller, and the scoped pointer deletes it. A
    // failed QVERIFY below is recorded for the test but returns only from this helper, so the
    // calling test goes on.
    QScopedPointer<QThread> thread(QThread::create(function));
    thread->start();
    QVERIFY(thread->wait(30000));
}

} // namespace

void TestLastError::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    Settings::setConfFile(m_home.filePath(QStringLiteral("rest.conf")));
}

void TestLastError::init()
{
    // An empty record is stored before each test and data row, since a record outlives the scope
    // that wrote it. This reaches the main thread's record only.
    JSONClient::storeError(JSONClientLastErrorData());
}

// A new thread is used because init() has already written a record on the main one. Here nothing
// has been stored, and the accessors must still give empty text, status 0 and no time-out.
void TestLastError::threadWithoutRequest()
{
    onOtherThread([] {
        Client client;
        QVERIFY(!client.didError());
        QCOMPARE(client.getError(), QString());
        QCOMPARE(client.getHttpStatusCode(), 0);
        QVERIFY(!client.didTimeout());
        QCOMPARE(client.getErrorResponseDetails(), QString());
    });
}

void TestLastError::successRecord()
{
    Client client;
    // The old failure has all its fields set, so any of them that survived would show up in the
    // checks below.
    JSONClient::storeError(JSONClientLastErrorData("old", "old", 500, true));
    JSONClientLastError scope(&client);
    MessageCapture capture;
    scope.set(200);
    QVERIFY(!client.didError());
    QCOMPARE(client.getHttpStatusCode(), 200);
    QVERIFY(!client.didTimeout());
    QVERIFY(capture.all().isEmpty());
}

// With a text alone, the same text serves as summary and as details, without the http part that
// the longer set() appends. The status stays 0 because no HTTP answer is involved.
void TestLastError::ownMessage()
{
    Client client;
    JSONClientLastError scope(&client);
    MessageCapture capture;
    scope.set(QStringLiteral("Failed to get http object"));
    QVERIFY(client.didError());
    QCOMPARE(client.getError(), QString("Failed to get http object"));
    QCOMPARE(client.getErrorResponseDetails(), QString("Failed to get http object"));
    QCOMPARE(client.getHttpStatusCode(), 0);
    QVERIFY(!client.didTimeout());
    QCOMPARE(capture.debugs(), QStringList {"JSONClientLastError: Failed to get http object"});
}

void TestLastError::summary_data()
{
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("summary");

    // Parts that are not known are left out together with their labels: empty error text, status 0
    // and an empty body leave just the braces.
    QTest::newRow("nothing known") << QString() << 0 << QByteArray() << "GET '/x' failed., http { }";
    QTest::newRow("everything")
        << "Not Found" << 404 << QByteArray(R"({"error":"no"})")
        << R"(GET '/x' failed., http { error: Not Found status code: 404 data :{"error":"no"} })";
    // Status -1 goes with a time-out and is not printed as a status code, though
    // getHttpStatusCode() still returns it.
    QTest::newRow("time-out") << "request timed out after 2000 ms" << -1 << QByteArray()
                              << "GET '/x' failed., http { error: request timed out after 2000 ms }";
    // The length is given because the body holds a zero byte, at which a plain C string would end.
    // The summary shows the body up to that byte: of 7 bytes, only abc.
    QTest::newRow("zero byte after three bytes")
        << QString() << 500 << QByteArray("abc\0def", 7) << "GET '/x' failed., http { status code: 500 data :abc }";
    // The body is not empty, so its label is printed, but nothing precedes the zero byte and
    // nothing follows the label.
    QTest::newRow("zero byte first") << QString() << 500 << QByteArray("\0x", 2)
                                     << "GET '/x' failed., http { status code: 500 data : }";
}

void TestLastError::summary()
{
    QFETCH(QString, errorText);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, summary);

    Client client;
    JSONClientLastError scope(&client);
    MessageCapture capture;
    scope.set(QStringLiteral("GET '/x' failed."), errorText, status, status == -1, body);
    QVERIFY(client.didError());
    QCOMPARE(client.getError(), summary);
    QCOMPARE(client.getHttpStatusCode(), status);
    QCOMPARE(client.didTimeout(), status == -1);
    // The log must hold exactly one line with the same text as the summary, so the two cannot
    // drift apart.
    QCOMPARE(capture.debugs(), QStringList {"JSONClientLastError: " + summary});
}

void TestLastError::details_data()
{
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("details");

    // Without a body, the details are the message, a space and the error text. The space stays
    // when the error text is empty, as the next row shows.
    QTest::newRow("no body") << "Connection refused" << QByteArray() << "PUT failed. Connection refused";
    QTest::newRow("no body, no error text") << QString() << QByteArray() << "PUT failed. ";
    QTest::newRow("quoted string") << "x" << QByteArray(R"("no such clip")") << "no such clip";
    // The raw string is a quote followed by abc, with no closing quote. The leading quote is
    // dropped even though the body is not a complete JSON string.
    QTest::newRow("one leading quote") << "x" << QByteArray(R"("abc)") << "abc";
    QTest::newRow("plain text") << "x" << QByteArray("busy") << "busy";
    QTest::newRow("zero byte after three bytes") << "x" << QByteArray("abc\0def", 7) << "abc";
}

void TestLastError::details()
{
    QFETCH(QString, errorText);
    QFETCH(QByteArray, body);
    QFETCH(QString, details);

    Client client;
    JSONClientLastError scope(&client);
    scope.set(QStringLiteral("PUT failed."), errorText, 400, false, body);
    // None of these bodies is a JSON object, so the accessor that takes the body as it is and the
    // one that looks for a details member must agree.
    QCOMPARE(client.getUserErrorMsg(true), details);
    QCOMPARE(client.getErrorResponseDetails(), details);
}

// Each accessor looks for its own member of a JSON reply and falls back to the whole body when it
// is absent. With only an error member, the details are therefore the full JSON text, and with
// only a details member the error is.
void TestLastError::replyAccessors_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("error");

    const QByteArray both = R"({"error":"Not allowed","details":"User ann may not delete clips"})";
    QTest::newRow("error and details") << both << "User ann may not delete clips"
                                       << "Not allowed";
    const QByteArray errorOnly = R"({"error":"Not allowed"})";
    QTest::newRow("no details") << errorOnly << QString::fromUtf8(errorOnly) << "Not allowed";
    const QByteArray number = R"({"details":42})";
    // A number is turned into text: 42 reads as the string 42 and does not count as absent.
    QTest::newRow("details as a number") << number << "42" << QString::fromUtf8(number);
    QTest::newRow("not JSON") << QByteArray("Bad Gateway") << "Bad Gateway"
                              << "Bad Gateway";
}

void TestLastError::replyAccessors()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, details);
    QFETCH(QString, error);

    Client client;
    JSONClientLastError scope(&client);
    scope.set(QStringLiteral("DELETE '/clips/1' failed."), QStringLiteral("Forbidden"), 403, false, body);
    QCOMPARE(client.getErrorResponseDetails(), details);
    QCOMPARE(client.getErrorResponseError(), error);
    // The flag selects the source: false gives the details member when there is one, true gives
    // the body unparsed.
    QCOMPARE(client.getUserErrorMsg(false), details);
    QCOMPARE(client.getUserErrorMsg(true), QString::fromUtf8(body));
}

void TestLastError::secretsStayOutOfSummaryAndLog_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("shown"); // a part of the summary
    QTest::addColumn<QString>("details"); // what the details keep; empty: the body as it came
    QTest::addColumn<QString>("error"); // the reply's "error"; empty: the details

    QTest::newRow("JSON body") << "/login" << QByteArray(R"({"error":"bad login","password":"hunter2"})")
                               << R"("password":"******")" << QString() << "bad login";
    QTest::newRow("plain-text body") << "/login" << QByteArray("bad login: password=hunter2; token: hunter2")
                                     << "password=******" << QString() << QString();
    // In the raw string the escape reaches the parser unchanged. It stands for the letter w, so
    // the key is password only once decoded, and masking has to work on the decoded key.
    QTest::newRow("key written with an escape") << "/login" << QByteArray(R"({"pass\u0077ord":"hunter2"})")
                                                << R"("password":"******")" << QString() << QString();
    // Two keys hold the same value but only one appears in the shown column; the other is covered
    // by the check that the value is nowhere in the summary.
    QTest::newRow("flat credentials") << "/mediaspaces" << QByteArray(R"({"smb_pass":"hunter2","apikey":"hunter2"})")
                                      << R"("smb_pass":"******")" << QString() << QString();
    // A secret setting's body is its bare value: only its size is shown.
    QTest::newRow("secret setting") << "/admin/settings/general/db-password" << QByteArray(R"("hunter2")")
                                    << "<9 bytes>"
                                    << "hunter2" << QString();
    // The summary cuts a long body and adds its full size, while the details still return all 5000
    // characters.
    QTest::newRow("long body") << "/page" << QByteArray(5000, 'h') << "... (5000 bytes)" << QString() << QString();
}

void TestLastError::secretsStayOutOfSummaryAndLog()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, shown);
    QFETCH(QString, details);
    QFETCH(QString, error);
    // The order matters: details falls back to the body first, so that an empty error column can
    // then take the finished details.
    if (details.isEmpty())
        details = QString::fromUtf8(body);
    if (error.isEmpty())
        error = details;
    Client client;
    JSONClientLastError scope(&client);
    MessageCapture capture;
    // The path is passed again as an argument of its own, apart from the message text. The secret
    // setting row depends on it, as its body has no key that would mark the value as secret.
    scope.set(QStringLiteral("POST '%1' failed.").arg(path), QString(), 401, false, body, path);
    QVERIFY2(!client.getError().contains("hunter2"), qPrintable(client.getError()));
    QVERIFY2(client.getError().contains(shown), qPrintable(client.getError()));
    // Bounds the whole summary, message included; the row with 5000 bytes is the one that would
    // break it.
    QVERIFY(client.getError().size() < 1200);
    QCOMPARE(capture.debugs().size(), 1);
    QVERIFY(!capture.debugs().first().contains("hunter2"));
    // The details keep the reply as it came, for the caller to read.
    QVERIFY(!client.getUserErrorMsg(true).isEmpty());
    // Tests for containment, not equality, because a quoted body loses its quotes. The check for
    // empty text comes first, since any body contains an empty string.
    QVERIFY(body.contains(client.getUserErrorMsg(true).toUtf8()));
    QCOMPARE(client.getUserErrorMsg(true), details);
    QCOMPARE(client.getErrorResponseError(), error);
}

// A scope made without a client ignores all three forms of set(): the stored record keeps its
// text, status and time-out flag, and nothing is logged.
void TestLastError::unboundScopeRecordsNothing()
{
    Client client;
    JSONClient::storeError(JSONClientLastErrorData("kept", "kept details", 503, true));
    JSONClientLastError scope;
    MessageCapture capture;
    scope.set(QStringLiteral("ignored"));
    scope.set(200);
    scope.set(QStringLiteral("ignored"), QStringLiteral("ignored"), 404, false, "ignored");
    QCOMPARE(client.getError(), QString("kept"));
    QCOMPARE(client.getHttpStatusCode(), 503);
    QVERIFY(client.didTimeout());
    QVERIFY(capture.all().isEmpty());
}

void TestLastError::scopesAndClientsClear()
{
    Client client;
    JSONClient::storeError(JSONClientLastErrorData("old", "old", 500, true));
    {
        // A null client leaves the record alone, whereas binding a real client in the next block
        // clears it at once, before any set().
        JSONClientLastError unbound(nullptr);
        QVERIFY(client.didError());
    }
    {
        JSONClientLastError scope(&client);
        QVERIFY(!client.didError());
        QCOMPARE(client.getHttpStatusCode(), 0);
        scope.set(QStringLiteral("failed"));
    }
    // Ending the scope leaves the record for the caller.
    QVERIFY(client.didError());

    {
        // Creating another client clears the record that the first one reads, because both share
        // the thread's record.
        Client other;
        QVERIFY(!client.didError());
        // Stored while the other client is alive, so the checks after the block show that
        // destroying a client clears the record too.
        JSONClient::storeError(JSONClientLastErrorData("again", "again", 0, false));
    }
    QVERIFY(!client.didError());
    QCOMPARE(client.getError(), QString());
}

void TestLastError::recordIsPerThread()
{
    Client client;
    JSONClientLastError scope(&client);
    scope.set(QStringLiteral("main thread failure"), QString(), 404, false, QByteArray());
    // Both threads use the same client object, so any difference in what they read comes from the
    // thread. Capturing by reference works because onOtherThread() waits for the function to end.
    onOtherThread([&client] {
        QVERIFY(!client.didError());
        JSONClientLastError other(&client);
        other.set(QStringLiteral("other thread failure"), QString(), 500, true, QByteArray());
        QCOMPARE(client.getHttpStatusCode(), 500);
    });
    // The other thread stored 500 with a time-out; the main thread must still read its own 404
    // without one.
    QCOMPARE(client.getHttpStatusCode(), 404);
    // Only the start is compared, because this form of set() appends the http part to the message.
    QVERIFY(client.getError().startsWith("main thread failure"));
    QVERIFY(!client.didTimeout());
}

void TestLastError::timeoutScope()
{
    Client client;
    {
        // A scope without a client, with a null client or with zero seconds changes nothing, so
        // the time-out stays at its default of 60000 ms.
        JSONClientTimeout nothing;
        JSONClientTimeout noClient(nullptr, 5);
        JSONClientTimeout zero(&client, 0);
        QCOMPARE(client.timeoutMs(), 60000);
    }
    QCOMPARE(client.timeoutMs(), 60000);

    client.setTimeoutMs(1500);
    {
        // The scope takes seconds and the client keeps milliseconds: 300 becomes 300000.
        JSONClientTimeout longer(&client, 300);
        QCOMPARE(client.timeoutMs(), 300000);
        QCOMPARE(client.timeout(), 300);
    }
    // Saved in whole seconds.
    QCOMPARE(client.timeoutMs(), 1000);

    {
        // 4000000000 seconds is beyond the range of a 32-bit int even before it is multiplied by
        // 1000. The test asks only that the result stays positive, not for a particular limit.
        JSONClientTimeout huge(&client, 4000000000u);
        QVERIFY(client.timeoutMs() > 0);
    }
    // The huge value must not disturb the saved one either: 1000 ms is a whole second and comes
    // back unchanged.
    QCOMPARE(client.timeoutMs(), 1000);
}

// These tests need no GUI, so they run with a core application and no window system.
QTEST_GUILESS_MAIN(TestLastError)
#include "tst_lasterror.moc"
