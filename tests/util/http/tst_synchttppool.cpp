#include "util/http/SyncHttp.h"
#include "util/http/SyncHttpPool.h"

#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

#include <atomic>

using TestHttp::Reply;

class TestSyncHttpPool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameKeySameClientInOneThread();
    void otherThreadsGetTheirOwnClients();
    void threadEndDeletesItsClients();
    void keyParts_data();
    void keyParts();
    void credentialsNeverShareAClient();
    void schemeIsPartOfTheKey();
    void plainClientsNeverIgnoreCertificateErrors();
    void ownTableIsPrivate();
    void emptyHostGivesNothing();
    void existingClientIsReturnedUnchanged();
    void credentialsAreApplied();
    void addressAndNameForms();
    void mainThreadClientLivesUntilExit();

private:
    TestHttp::Server m_server;
};

void TestSyncHttpPool::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.route("GET", "/who",
        [](const TestHttp::Request &request) { return Reply::text(200, request.header("Authorization")); });
}

void TestSyncHttpPool::sameKeySameClientInOneThread()
{
    SyncHttpPool first;
    SyncHttpPool second;
    first.setGlobalPool(true);
    second.setGlobalPool(true);
    QVERIFY(first.isGlobalPool());
    SyncHttp *a = first._connection("host-a", 80, Http::HTTPS, "ann", "pw", false);
    SyncHttp *b = second._connection("host-a", 80, Http::HTTPS, "ann", "pw", false);
    QVERIFY(a);
    QCOMPARE(a, b);
    QCOMPARE(first.syncHttpMapForCurrentThread(), second.syncHttpMapForCurrentThread());
}

void TestSyncHttpPool::otherThreadsGetTheirOwnClients()
{
    SyncHttpPool pool;
    pool.setGlobalPool(true);
    SyncHttp *here = pool._connection("host-b", 80, Http::HTTPS, "ann", "pw", false);
    SyncHttp *there = nullptr;
    runInThread([&] {
        SyncHttpPool other;
        other.setGlobalPool(true);
        there = other._connection("host-b", 80, Http::HTTPS, "ann", "pw", false);
    });
    QVERIFY(there);
    QVERIFY(here != there);
}

void TestSyncHttpPool::threadEndDeletesItsClients()
{
    std::atomic<bool> destroyed {false};
    std::atomic<bool> worked {false};
    const quint16 port = m_server.port();
    runInThread([&] {
        SyncHttpPool pool;
        pool.setGlobalPool(true);
        SyncHttp *client = pool._connection("127.0.0.1", port, Http::HTTP, QString(), QString(), false);
        QObject::connect(client, &QObject::destroyed, [&] { destroyed = true; });
        QByteArray out;
        worked = client->syncGet("/who", out);
    });
    QVERIFY(worked);
    QVERIFY(destroyed);
}

void TestSyncHttpPool::keyParts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<bool>("same");

    QTest::newRow("same") << "h" << 1 << "u"
                          << "p" << false << true;
    QTest::newRow("other host") << "g" << 1 << "u"
                                << "p" << false << false;
    QTest::newRow("other port") << "h" << 2 << "u"
                                << "p" << false << false;
    QTest::newRow("other user") << "h" << 1 << "v"
                                << "p" << false << false;
    QTest::newRow("other password") << "h" << 1 << "u"
                                    << "q" << false << false;
    QTest::newRow("user case") << "h" << 1 << "U"
                               << "p" << false << false;
    QTest::newRow("ignore flag") << "h" << 1 << "u"
                                 << "p" << true << false;
}

void TestSyncHttpPool::keyParts()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, ignore);
    QFETCH(bool, same);
    SyncHttpPool pool;
    SyncHttp *reference = pool._connection("h", 1, Http::HTTPS, "u", "p", false);
    SyncHttp *client = pool._connection(host, quint16(port), Http::HTTPS, user, password, ignore);
    QCOMPARE(client == reference, same);
}

// With the key made by plain concatenation, ("ab", "c") and ("a", "bc") shared one client,
// and the second user's calls went out with the first user's authorization.
void TestSyncHttpPool::credentialsNeverShareAClient()
{
    SyncHttpPool pool;
    SyncHttp *first = pool._connection("127.0.0.1", m_server.port(), Http::HTTP, "ab", "c", false);
    SyncHttp *second = pool._connection("127.0.0.1", m_server.port(), Http::HTTP, "a", "bc", false);
    QVERIFY(first != second);
    QByteArray out;
    QVERIFY(second->syncGet("/who", out));
    QCOMPARE(out, "Basic " + QByteArray("a:bc").toBase64());
    QVERIFY(SyncHttpPool::key("h", 1, Http::HTTP, "ab", "c", false)
        != SyncHttpPool::key("h", 1, Http::HTTP, "a", "bc", false));
    QCOMPARE(SyncHttpPool::makekey("h", 8080), QString("h:8080"));
}

// Credentials given for HTTPS must not go out on a plain client made earlier for the same
// host, port and user (nor the other way round).
void TestSyncHttpPool::schemeIsPartOfTheKey()
{
    SyncHttpPool pool;
    SyncHttp *secure = pool._connection("host-c", 8443, Http::HTTPS, "ann", "pw", false);
    SyncHttp *plain = pool._connection("host-c", 8443, Http::HTTP, "ann", "pw", false);
    QVERIFY(secure != plain);
    QCOMPARE(secure->connectionMode(), Http::HTTPS);
    QCOMPARE(plain->connectionMode(), Http::HTTP);
    QCOMPARE(pool._connection("host-c", 8443, Http::HTTPS, "ann", "pw", false), secure);
}

void TestSyncHttpPool::plainClientsNeverIgnoreCertificateErrors()
{
    SyncHttpPool pool;
    SyncHttp *plain = pool._connection("host-d", 80, Http::HTTP, QString(), QString(), true);
    QVERIFY(!plain->ignoresSslErrors());
    QVERIFY(pool._connection("host-d", 80, Http::HTTP, QString(), QString(), false) != plain);
    SyncHttp *secure = pool._connection("host-d", 443, Http::HTTPS, QString(), QString(), true);
    QVERIFY(secure->ignoresSslErrors());
    QVERIFY(!pool._connection("host-d", 443, Http::HTTPS, QString(), QString(), false)->ignoresSslErrors());
}

void TestSyncHttpPool::ownTableIsPrivate()
{
    SyncHttpPool first;
    SyncHttpPool second;
    SyncHttp *a = first._connection("host-e", 80, Http::HTTPS, "u", "p", false);
    QCOMPARE(first.syncHttpMapForCurrentThread()->size(), 1);
    QCOMPARE(second.syncHttpMapForCurrentThread()->size(), 0);
    QVERIFY(second._connection("host-e", 80, Http::HTTPS, "u", "p", false) != a);
}

void TestSyncHttpPool::emptyHostGivesNothing()
{
    SyncHttpPool pool;
    QVERIFY(!pool._connection(QString(), 80, Http::HTTPS, "u", "p", false));
    QVERIFY(!pool.connection(QHostAddress(), 80, Http::HTTPS, "u", "p", false));
    QVERIFY(pool.syncHttpMapForCurrentThread()->isEmpty());
}

void TestSyncHttpPool::existingClientIsReturnedUnchanged()
{
    SyncHttpPool pool;
    SyncHttp *client = pool._connection("host-f", 80, Http::HTTPS, "u", "p", false);
    client->setTimeout(1234);
    client->addHeader("X-Extra", "1");
    MessageCapture capture;
    QCOMPARE(pool._connection("host-f", 80, Http::HTTPS, "u", "p", false), client);
    QCOMPARE(client->timeout(), 1234);
    QCOMPARE(client->headers().value("X-Extra"), QByteArray("1"));
    QVERIFY(capture.debugs().filter("Creating a").isEmpty());
}

void TestSyncHttpPool::credentialsAreApplied()
{
    QLoggingCategory::setFilterRules(QStringLiteral("http.sync.debug=true"));
    SyncHttpPool pool;
    MessageCapture capture;
    SyncHttp *secure = pool._connection("host-g", 443, Http::HTTPS, "ann", "pw", false);
    QVERIFY(secure->hasCredentials());
    QCOMPARE(secure->headers().value("Authorization"), "Basic " + QByteArray("ann:pw").toBase64());
    SyncHttp *anonymous = pool._connection("host-g", 80, Http::HTTP, QString(), QString(), false);
    QVERIFY(!anonymous->hasCredentials());
    QVERIFY(anonymous->headers().isEmpty());
    const QStringList debugs = capture.debugs();
    QCOMPARE(debugs.filter("Creating a https connection \"host-g\" 443 for \"ann\"").size(), 1);
    QCOMPARE(debugs.filter("Creating a http connection \"host-g\" 80  on thread").size(), 1);
    QVERIFY(debugs.filter("pw").isEmpty());
}

void TestSyncHttpPool::addressAndNameForms()
{
    SyncHttpPool pool;
    SyncHttp *byAddress = pool.connection(QHostAddress("10.1.2.3"), 80, Http::HTTPS, "u", "p", false);
    QCOMPARE(byAddress->host(), QString("10.1.2.3"));
    QCOMPARE(pool.connectionByHostAddress(QHostAddress("10.1.2.3"), 80, Http::HTTPS, "u", "p", false), byAddress);
    QCOMPARE(pool.connectionByHostname("10.1.2.3", 80, Http::HTTPS, "u", "p", false), byAddress);
    QCOMPARE(byAddress->port(), quint16(80));
}

// The main thread's shared table goes at process exit, after the application object:
// its clients must still stop their network threads cleanly then.
void TestSyncHttpPool::mainThreadClientLivesUntilExit()
{
    SyncHttpPool pool;
    pool.setGlobalPool(true);
    SyncHttp *client = pool._connection("127.0.0.1", m_server.port(), Http::HTTP, "ann", "pw", false);
    QByteArray out;
    QVERIFY(client->syncGet("/who", out));
    QCOMPARE(out, "Basic " + QByteArray("ann:pw").toBase64());
}

QTEST_GUILESS_MAIN(TestSyncHttpPool)
#include "tst_synchttppool.moc"
