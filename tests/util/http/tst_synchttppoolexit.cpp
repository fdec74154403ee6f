#include "util/http/SyncHttp.h"
#include "util/http/SyncHttpPool.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QtTest>

#include <cstdio>

using TestHttp::Reply;

namespace {

// What the clients left in the main thread's shared table saw of the application object when
// they were destroyed.
int gDestroyed = 0;
int gDestroyedWithoutApplication = 0;

} // namespace

// Clients of the main thread's shared table live until the program ends; their network threads
// (and the network layer's own thread below them) must be gone before the application object
// is, since a Qt thread still delivering an event while the application object goes reads the
// object as it disappears.
class TestSyncHttpPoolExit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clientsLeftInTheSharedTable();

private:
    TestHttp::Server m_server;
};

void TestSyncHttpPoolExit::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.route("GET", "/hello", [](const TestHttp::Request &) { return Reply::text(200, "hi"); });
}

void TestSyncHttpPoolExit::clientsLeftInTheSharedTable()
{
    SyncHttpPool pool;
    pool.setGlobalPool(true);
    for (const QString &user : {QStringLiteral("ann"), QStringLiteral("bob")}) {
        SyncHttp *client = pool._connection("127.0.0.1", m_server.port(), Http::HTTP, user, "pw", false);
        QByteArray out;
        QVERIFY(client->syncGet("/hello", out));
        QCOMPARE(out, "hi");
        connect(client, &QObject::destroyed, [] {
            ++gDestroyed;
            if (!QCoreApplication::instance())
                ++gDestroyedWithoutApplication;
        });
    }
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
        std::printf("FAIL: the shared table's clients must go before the application object\n");
        return 1;
    }
    return result;
}

#include "tst_synchttppoolexit.moc"
