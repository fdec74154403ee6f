#include "util/http/SyncHttp.h"
#include "util/http/SyncHttpPool.h"
#include "util/thread/BackgroundCall.h"

#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using TestHttp::Reply;

namespace {

// Outlives the application object, as a pool held in a static does.
SyncHttpPool gStaticPool;

// What the clients left in the tables saw of the application object when they were destroyed,
// on the threads whose tables held them.
std::atomic<int> gDestroyed {0};
std::atomic<int> gDestroyedWithoutApplication {0};

// A request on a thread of its own once the application object is gone, as a worker still at
// work while the object is destroyed at exit makes one: it must end, unsent, and its client go,
// where a network thread made then would spin in an event loop that nothing can quit. False
// (and the process left at once) when the thread does not end in time.
bool requestWithoutApplicationEnds()
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool sent = true;
    QString error;
    std::thread worker([&] {
        bool answered = false;
        QString why;
        {
            SyncHttp client(QStringLiteral("127.0.0.1"), 9);
            client.setTimeout(2000);
            QByteArray out;
            answered = client.syncGet(QStringLiteral("/hello"), out);
            why = client.errorString();
        }
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        sent = answered;
        error = why;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> guard(lock);
    if (!ended.wait_for(guard, std::chrono::seconds(30), [&] { return done; })) {
        std::printf("FAIL: a request made without the application object never ended\n");
        std::fflush(stdout);
        std::_Exit(1);
    }
    guard.unlock();
    worker.join();
    std::printf("request without the application object: %s (%s)\n", sent ? "answered" : "not sent", qPrintable(error));
    return !sent;
}

} // namespace

// Clients left in the main thread's shared table, in a pool that outlives the application object
// or in the table of an idle thread of the background pool must be gone before the object is:
// their network threads (and the network layer's own threads below them) deliver events until
// then, and an event delivered as the application object goes reads it as it disappears. The
// checks run in main(), once the object is gone.
class TestSyncHttpPoolExit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clientsLeftInTables_data();
    void clientsLeftInTables();
    void clientsLeftInBackgroundThreads();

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

// A background call's client stays in the table of the pool's thread for its next calls: the
// idle thread, which the pool keeps, lets it go with the application object.
void TestSyncHttpPoolExit::clientsLeftInBackgroundThreads()
{
    const quint16 port = m_server.port();
    const bool answered = QtConcurrent::run(Thread::backgroundPool(), [port] {
        SyncHttpPool pool;
        pool.setGlobalPool(true);
        SyncHttp *client = pool._connection("127.0.0.1", port, Http::HTTP, "background", "pw", false);
        QByteArray out;
        const bool got = client->syncGet("/hello", out) && out == "hi";
        QObject::connect(client, &QObject::destroyed, [] {
            ++gDestroyed;
            if (!QCoreApplication::instance())
                ++gDestroyedWithoutApplication;
        });
        return got;
    }).result();
    QVERIFY(answered);
    // The result comes before the thread is back among the idle ones; a call still running at
    // the end is not waited for, so the check waits until the thread is idle.
    QTRY_COMPARE(Thread::backgroundPool()->activeThreadCount(), 0);
}

int main(int argc, char **argv)
{
    int result;
    {
        QCoreApplication app(argc, argv);
        TestSyncHttpPoolExit test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (!requestWithoutApplicationEnds())
        return 1;
    std::printf("clients destroyed: %d, of them after the application object: %d\n", gDestroyed.load(),
        gDestroyedWithoutApplication.load());
    if (result == 0 && (gDestroyed != 3 || gDestroyedWithoutApplication != 0)) {
        std::printf("FAIL: the clients left in the tables must go before the application object\n");
        return 1;
    }
    return result;
}

#include "tst_synchttppoolexit.moc"
