#include "util/http/SyncHttp.h"
#include "util/http/SyncHttpPool.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>

using TestHttp::Reply;

namespace {

// Outlives the application object, as a pool held in a static does.
SyncHttpPool gStaticPool;

// What the clients left in the tables saw of the application object when they were destroyed.
int gDestroyed = 0;
int gDestroyedWithoutApplication = 0;

} // namespace

// Clients left in the main thread's shared table or in a pool that outlives the application
// object must be gone before the object is: their network threads (and the network layer's own
// threads below them) deliver events until then, and an event delivered as the application
// object goes reads it as it disappears. The checks run in main(), once the object is gone.
class TestSyncHttpPoolExit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clientsLeftInTables_data();
    void clientsLeftInTables();

private:
    TestHttp::Server m_server;
};

void TestSyncHttpPoolExit::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.route("GET", "/hello", [](const TestHttp::Request &) { return Reply::text(200, "hi"); });
}

void TestSyncHttpPoolExit::clientsLeftInTables_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("the main thread's shared table") << true;
    QTest::newRow("a pool held in a static") << false;
}

void TestSyncHttpPoolExit::clientsLeftInTables()
{
    QFETCH(bool, shared);
    SyncHttpPool sharedPool;
    sharedPool.setGlobalPool(true);
    SyncHttpPool &pool = shared ? sharedPool : gStaticPool;
    SyncHttp *client = pool._connection("127.0.0.1", m_server.port(), Http::HTTP, QTest::currentDataTag(), "pw", false);
    QByteArray out;
    QVERIFY(client->syncGet("/hello", out));
    QCOMPARE(out, "hi");
    connect(client, &QObject::destroyed, [] {
        ++gDestroyed;
        if (!QCoreApplication::instance())
            ++gDestroyedWithoutApplication;
    });
}

int main(int argc, char **argv)
{
    int result;
    {
        QCoreApplication app(argc, argv);
        TestSyncHttpPoolExit test;
        result = QTest::qExec(&test, argc, argv);
    }
    std::printf(
        "clients destroyed: %d, of them after the application object: %d\n", gDestroyed, gDestroyedWithoutApplication);
    if (result == 0 && (gDestroyed != 2 || gDestroyedWithoutApplication != 0)) {
        std::printf("FAIL: the clients left in the tables must go before the application object\n");
        return 1;
    }
    return result;
}

#include "tst_synchttppoolexit.moc"
