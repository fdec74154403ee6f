// Background calls: the work runs on a pool thread, the result comes to the context's thread
// through its event loop, in the order the calls finish, and never to a context that has gone.
// Pictures are read on a pool apart.
#include "util/thread/BackgroundCall.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

class TestBackgroundCall : public QObject
{
    Q_OBJECT

private slots:
    void resultOnTheContextsThread_data();
    void resultOnTheContextsThread();
    void goneContextGetsNothing();
    void poolIsApart();
    void picturesReadApart();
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

// Pictures are read on a pool of their own, a few at a time after the test's hook: one read
// starts while every thread of the background pool is held, and work for the background pool
// starts while every picture thread is.
void TestBackgroundCall::picturesReadApart()
{
    QVERIFY(Thread::picturePool() != Thread::backgroundPool());
    QVERIFY(Thread::picturePool() != QThreadPool::globalInstance());
    QCOMPARE(Thread::picturePool()->maxThreadCount(), Thread::PictureReads);

    QSemaphore backgroundHeld;
    QSemaphore picturesHeld;
    QSemaphore holding;
    QObject context;
    const auto letGo = qScopeGuard([&] {
        backgroundHeld.release(100);
        picturesHeld.release(100);
        Thread::backgroundPool()->waitForDone();
        Thread::picturePool()->waitForDone();
        Thread::setPictureReadHookForTesting(nullptr);
    });
    const int background = Thread::backgroundPool()->maxThreadCount();
    for (int i = 0; i < background; ++i) {
        Thread::runInBackground(
            &context,
            [&backgroundHeld, &holding] {
                holding.release();
                backgroundHeld.acquire();
            },
            [] {});
    }
    QVERIFY(holding.tryAcquire(background, 30000));
    std::atomic<int> hooked {0};
    Thread::setPictureReadHookForTesting([&hooked] { ++hooked; });
    bool read = false;
    Thread::readPictureInBackground(
        &context, [] { return 7; }, [&read](int value) { read = value == 7; });
    QTRY_VERIFY(read);
    QCOMPARE(hooked.load(), 1);
    backgroundHeld.release(background);

    // And the other way round; the pictures past the pool's threads wait their turn.
    Thread::setPictureReadHookForTesting([&picturesHeld, &holding] {
        holding.release();
        picturesHeld.acquire();
    });
    for (int i = 0; i < Thread::PictureReads + 2; ++i)
        Thread::readPictureInBackground(
            &context, [] { return 0; }, [](int) {});
    QVERIFY(holding.tryAcquire(Thread::PictureReads, 30000));
    bool worked = false;
    Thread::runInBackground(
        &context, [] { return 1; }, [&worked](int) { worked = true; });
    QTRY_VERIFY(worked);
    QCOMPARE(Thread::picturePool()->activeThreadCount(), Thread::PictureReads);
}

QTEST_GUILESS_MAIN(TestBackgroundCall)
#include "tst_backgroundcall.moc"
