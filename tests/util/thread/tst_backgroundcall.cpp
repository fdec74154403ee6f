// Background calls: the work runs on a pool thread, the result comes to the context's thread
// through its event loop, in the order the calls finish, and never to a context that has gone.
#include "util/thread/BackgroundCall.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

class TestBackgroundCall : public QObject
{
    Q_OBJECT

private slots:
    void resultOnTheContextsThread_data();
    void resultOnTheContextsThread();
    void goneContextGetsNothing();
    void poolIsApart();
};

void TestBackgroundCall::resultOnTheContextsThread_data()
{
    QTest::addColumn<bool>("withResult");
    QTest::newRow("a value") << true;
    QTest::newRow("void") << false;
}

void TestBackgroundCall::resultOnTheContextsThread()
{
    QFETCH(bool, withResult);
    QObject context;
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    int got = 0;
    bool done = false;
    if (withResult) {
        Thread::runInBackground(
            &context,
            [&workThread] {
                workThread = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                doneThread = QThread::currentThread();
                got = value;
                done = true;
            });
    } else {
        Thread::runInBackground(
            &context, [&workThread] { workThread = QThread::currentThread(); },
            [&] {
                doneThread = QThread::currentThread();
                done = true;
            });
    }
    // Never at once: the result comes through the event loop.
    QVERIFY(!done);
    QTRY_VERIFY(done);
    QVERIFY(workThread && workThread != QThread::currentThread());
    QCOMPARE(doneThread, QThread::currentThread());
    QCOMPARE(got, withResult ? 42 : 0);
}

void TestBackgroundCall::goneContextGetsNothing()
{
    auto context = std::make_unique<QObject>();
    QSemaphore release;
    QSemaphore finished;
    bool called = false;
    Thread::runInBackground(
        context.get(),
        [&release, &finished] {
            release.acquire();
            finished.release();
            return 1;
        },
        [&called](int) { called = true; });
    context.reset();
    release.release();
    QVERIFY(finished.tryAcquire(1, 5000));
    // A queued delivery would come now.
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void TestBackgroundCall::poolIsApart()
{
    QVERIFY(Thread::backgroundPool() != QThreadPool::globalInstance());
    QCOMPARE(Thread::backgroundPool(), Thread::backgroundPool());
    QCOMPARE(Thread::backgroundPool()->maxThreadCount(), 4);
}

QTEST_GUILESS_MAIN(TestBackgroundCall)
#include "tst_backgroundcall.moc"
