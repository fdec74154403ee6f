#include "MessageCapture.h"
#include "util/async/Farm.h"
#include "util/async/Op.h"
#include "util/async/Queue.h"
#include "util/async/Thread.h"
#include "util/thread/ThreadSanitizer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the test operations did, from whatever thread they ran in.
struct Tracker
{
    void enter(const QString &name)
    {
        std::lock_guard<std::mutex> locker(mutex);
        startedNames.push_back(name);
        threads.push_back(QThread::currentThread());
        const int now = ++running;
        maxRunning = qMax(maxRunning.load(), now);
    }
    QStringList started() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        QStringList names;
        for (const QString &name : startedNames)
            names.append(name);
        return names;
    }
    std::vector<QThread *> startThreads() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        return threads;
    }

    // Standard containers and locks, so that ThreadSanitizer sees them.
    mutable std::mutex mutex;
    std::vector<QString> startedNames;
    std::vector<QThread *> threads;
    std::atomic<int> alive {0};
    std::atomic<int> running {0};
    std::atomic<int> maxRunning {0};
    std::atomic<int> aborted {0};
    std::atomic<int> paused {0};
    std::atomic<int> finished {0};
};

class TestOp : public Async::Op
{
    Q_OBJECT

public:
    enum Mode {
        Manual, // waits for done() from outside
        DoneInStarted, // calls done() from inside started()
        DoneLater, // calls done() on the next turn of its thread's loop
    };

    TestOp(Tracker *tracker, const QString &name, Mode mode = Manual)
        : m_tracker(tracker)
        , m_name(name)
        , m_mode(mode)
    {
        ++m_tracker->alive;
        connect(this, &Async::Op::opFinished, this, [this] {
            ++m_tracker->finished;
            --m_tracker->running;
        });
        connect(this, &Async::Op::opAborted, this, [this] { --m_tracker->running; });
    }
    ~TestOp() override
    {
        shutdownOp();
        --m_tracker->alive;
    }

    int doneCallsInStarted = 1;

protected:
    void started() override
    {
        m_tracker->enter(m_name);
        if (m_mode == DoneInStarted) {
            for (int i = 0; i < doneCallsInStarted; ++i)
                done();
        } else if (m_mode == DoneLater) {
            QTimer::singleShot(0, this, SLOT(done()));
        }
    }
    void aborted() override { ++m_tracker->aborted; }
    void paused() override { ++m_tracker->paused; }

private:
    Tracker *m_tracker;
    QString m_name;
    Mode m_mode;
};

QRegularExpression exactly(const QString &pattern)
{
    return QRegularExpression("^" + pattern + "$");
}

const QString kOp = QStringLiteral("TestOp\\(0x[0-9a-f]+\\)");

// Asks an operation living in another thread to finish, in its own thread. (A call by the
// slot's name would read the operation's meta-object in Qt's library after the hand-over the
// thread checker is told of, and the operation's thread deletes it once done.)
void finishInItsThread(Async::Op *op)
{
    QMetaObject::invokeMethod(op, Thread::queued([op] { op->done(); }), Qt::QueuedConnection);
}

} // namespace

class TestAsync : public QObject
{
    Q_OBJECT

private slots:
    void stateTexts_data();
    void stateTexts();
    void startThenDone();
    void doneInsideStartedFinishesOnNextTurn();
    void doneTwiceInsideStartedFinishesOnce();
    void callsInWrongStateAreRefused();
    void abortRunning();
    void pauseRunning();
    void shutdownAndDestruction();

    void farmRunsWithinLimitInOrder();
    void farmLimitChanges();
    void farmCompleteAllThenFinish();
    void farmAbortDeletesEverything();
    void farmDestroyedInEveryState_data();
    void farmDestroyedInEveryState();
    void farmIgnoresUnknownFinish();
    void farmAddFromManyThreads();

    void queueRunsInOrderOnOwnThread();
    void queueSizeAndStuckOperation();
    void queueDestroyedWithPendingWork();

    void threadRunsOperationUntilFinished();
    void threadDestroyedWithRunningOperation();
    void threadWithoutOperation();
};

void TestAsync::stateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("initial") << 0 << "Initial";
    QTest::newRow("starting") << 1 << "Starting";
    QTest::newRow("running") << 2 << "Running";
    QTest::newRow("finished") << 3 << "Finished";
    QTest::newRow("aborting") << 4 << "Aborting";
    QTest::newRow("aborted") << 5 << "Aborted";
    QTest::newRow("shutdown") << 6 << "Shutdown";
    QTest::newRow("paused") << 7 << "Paused";
    QTest::newRow("negative") << -1 << "Unknown";
    QTest::newRow("past the end") << 8 << "Unknown";
}

void TestAsync::stateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QCOMPARE(Async::Op::stateToString(state), text);
}

void TestAsync::startThenDone()
{
    Tracker tracker;
    TestOp op(&tracker, "a");
    QSignalSpy finished(&op, &Async::Op::opFinished);
    QCOMPARE(op.stateToString(), QString("Initial"));
    QVERIFY(!op.isRunning());
    QVERIFY(!op.isComplete());

    op.startOp();
    QCOMPARE(tracker.started(), QStringList({"a"}));
    QVERIFY(op.isRunning());
    QVERIFY(!op.isComplete());

    op.done();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<Async::Op *>(), &op);
    QCOMPARE(op.stateToString(), QString("Finished"));
    QVERIFY(op.isComplete());
}

void TestAsync::doneInsideStartedFinishesOnNextTurn()
{
    Tracker tracker;
    TestOp op(&tracker, "a", TestOp::DoneInStarted);
    QSignalSpy finished(&op, &Async::Op::opFinished);
    op.startOp();
    QCOMPARE(op.stateToString(), QString("Running"));
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(op.stateToString(), QString("Finished"));
}

void TestAsync::doneTwiceInsideStartedFinishesOnce()
{
    Tracker tracker;
    TestOp op(&tracker, "a", TestOp::DoneInStarted);
    op.doneCallsInStarted = 2;
    QSignalSpy finished(&op, &Async::Op::opFinished);
    op.startOp();
    QTest::ignoreMessage(QtWarningMsg, exactly(kOp + " :done called when not running but in \"Finished\""));
    QTRY_COMPARE(tracker.finished.load(), 1);
    // The second deferred call has run too once a later zero-time call has.
    QSignalSpy later(&op, &QObject::objectNameChanged);
    QTimer::singleShot(0, &op, [&op] { op.setObjectName("later"); });
    QVERIFY(later.wait());
    QCOMPARE(finished.count(), 1);
}

void TestAsync::callsInWrongStateAreRefused()
{
    Tracker tracker;
    TestOp op(&tracker, "a");
    QSignalSpy finished(&op, &Async::Op::opFinished);
    QSignalSpy aborted(&op, &Async::Op::opAborted);
    QSignalSpy paused(&op, &Async::Op::opPaused);

    QTest::ignoreMessage(QtWarningMsg, exactly(kOp + " :done called when not running but in \"Initial\""));
    op.done();
    QTest::ignoreMessage(QtWarningMsg, exactly("Async::Op::abortOp called when not running " + kOp));
    op.abortOp();
    QTest::ignoreMessage(QtWarningMsg, exactly("Async::Op::pauseOp called when not running " + kOp));
    op.pauseOp();
    QCOMPARE(op.stateToString(), QString("Initial"));

    op.startOp();
    QTest::ignoreMessage(QtWarningMsg, exactly("Op::startOp called in wrong state " + kOp));
    op.startOp();
    QCOMPARE(tracker.started().size(), 1);

    op.done();
    QTest::ignoreMessage(QtWarningMsg, exactly(kOp + " :done called when not running but in \"Finished\""));
    op.done();
    QTest::ignoreMessage(QtWarningMsg, exactly("Async::Op::abortOp called when not running " + kOp));
    op.abortOp();
    QCOMPARE(op.stateToString(), QString("Finished"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(aborted.count(), 0);
    QCOMPARE(paused.count(), 0);
    QCOMPARE(tracker.aborted.load(), 0);
}

void TestAsync::abortRunning()
{
    Tracker tracker;
    TestOp op(&tracker, "a");
    QSignalSpy finished(&op, &Async::Op::opFinished);
    QSignalSpy aborted(&op, &Async::Op::opAborted);
    op.startOp();
    op.abortOp();
    QCOMPARE(tracker.aborted.load(), 1);
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(aborted.at(0).at(0).value<Async::Op *>(), &op);
    QCOMPARE(op.stateToString(), QString("Aborted"));
    QVERIFY(op.isComplete());
    QVERIFY(!op.isRunning());

    // A late done still finishes it, once.
    QTest::ignoreMessage(QtDebugMsg, exactly(kOp + " : done called after \"Aborted\""));
    op.done();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(op.stateToString(), QString("Finished"));
}

void TestAsync::pauseRunning()
{
    Tracker tracker;
    TestOp op(&tracker, "a");
    QSignalSpy paused(&op, &Async::Op::opPaused);
    QSignalSpy finished(&op, &Async::Op::opFinished);
    op.startOp();
    op.pauseOp();
    QCOMPARE(tracker.paused.load(), 1);
    QCOMPARE(paused.count(), 1);
    QCOMPARE(op.stateToString(), QString("Paused"));
    QVERIFY(op.isComplete());
    QVERIFY(!op.isRunning());

    QTest::ignoreMessage(QtDebugMsg, exactly(kOp + " : done called after \"Paused\""));
    op.done();
    QCOMPARE(finished.count(), 1);
}

void TestAsync::shutdownAndDestruction()
{
    Tracker tracker;
    {
        TestOp idle(&tracker, "idle");
        QSignalSpy aborted(&idle, &Async::Op::opAborted);
        idle.shutdownOp();
        QCOMPARE(idle.stateToString(), QString("Shutdown"));
        QCOMPARE(aborted.count(), 0);
        QVERIFY(idle.isComplete());
    }
    {
        TestOp running(&tracker, "running");
        QSignalSpy aborted(&running, &Async::Op::opAborted);
        running.startOp();
        running.shutdownOp();
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(tracker.aborted.load(), 1);
        QCOMPARE(running.stateToString(), QString("Shutdown"));
    }
    // Destroying a running operation aborts it through its own aborted().
    auto *op = new TestOp(&tracker, "destroyed");
    int abortSignals = 0;
    connect(op, &Async::Op::opAborted, this, [&] { ++abortSignals; });
    op->startOp();
    delete op;
    QCOMPARE(tracker.aborted.load(), 2);
    QCOMPARE(abortSignals, 1);
    QCOMPARE(tracker.alive.load(), 0);
}

void TestAsync::farmRunsWithinLimitInOrder()
{
    Tracker tracker;
    QList<QPointer<TestOp>> ops;
    {
        Async::Farm farm;
        farm.setMaxConcurrent(2);
        QCOMPARE(farm.maxConcurrent(), 2);
        for (int i = 0; i < 5; ++i) {
            ops.append(new TestOp(&tracker, QString::number(i)));
            farm.add(ops.last());
        }
        QCOMPARE(farm.count(), 5);
        QCOMPARE(farm.runningCount(), 0);

        farm.startOp();
        QTRY_COMPARE(farm.runningCount(), 2);
        QCOMPARE(tracker.started(), QStringList({"0", "1"}));
        QCOMPARE(ops[0]->parent(), &farm);
        QCOMPARE(farm.count(), 5);

        int expectedCount = 5;
        for (int next = 0; next < 5; ++next) {
            ops[next]->done();
            --expectedCount;
            QCOMPARE(farm.count(), expectedCount);
            const int expectedRunning = qMin(2, expectedCount);
            // The end of one starts the next on the following pass.
            QTRY_COMPARE(farm.runningCount(), expectedRunning);
            QCOMPARE(tracker.started().size(), qMin(5, next + 3));
            QTRY_VERIFY(!ops[next]);
        }
        QCOMPARE(tracker.started(), QStringList({"0", "1", "2", "3", "4"}));
        QCOMPARE(tracker.maxRunning.load(), 2);
        QVERIFY(farm.isRunning());
    }
    QCOMPARE(tracker.alive.load(), 0);
}

void TestAsync::farmLimitChanges()
{
    Tracker tracker;
    Async::Farm farm;
    farm.setMaxConcurrent(0);
    auto *a = new TestOp(&tracker, "a");
    farm.add(a);
    farm.add(new TestOp(&tracker, "b"));
    farm.startOp();
    // The pass the start scheduled has run; a limit of 0 starts nothing.
    QCoreApplication::processEvents();
    QCOMPARE(tracker.started().size(), 0);

    farm.setMaxConcurrent(1);
    QTRY_COMPARE(tracker.started(), QStringList({"a"}));

    // A paused operation still counts against the limit.
    a->pauseOp();
    QCoreApplication::processEvents();
    QCOMPARE(farm.runningCount(), 1);
    QCOMPARE(tracker.started(), QStringList({"a"}));

    farm.setMaxConcurrent(2);
    QTRY_COMPARE(tracker.started(), QStringList({"a", "b"}));

    // The farm's destruction aborts what it runs, and the paused one cannot be aborted.
    QTest::ignoreMessage(QtWarningMsg, exactly("Async::Op::abortOp called when not running " + kOp));
}

void TestAsync::farmCompleteAllThenFinish()
{
    Tracker tracker;
    {
        Async::Farm farm;
        QSignalSpy finished(&farm, &Async::Op::opFinished);
        farm.startOp();
        farm.completeAllThenFinish();
        QVERIFY(finished.wait());
        QCOMPARE(farm.stateToString(), QString("Finished"));

        QPointer<TestOp> late = new TestOp(&tracker, "late");
        QTest::ignoreMessage(QtWarningMsg, "Async::Farm: refusing to add after completeAllThenFinish");
        farm.add(late);
        QVERIFY(!late);
        QCOMPARE(finished.count(), 1);
    }
    {
        Async::Farm farm;
        farm.setMaxConcurrent(3);
        QSignalSpy finished(&farm, &Async::Op::opFinished);
        for (int i = 0; i < 4; ++i)
            farm.add(new TestOp(&tracker, QString::number(i), TestOp::DoneLater));
        farm.completeAllThenFinish();
        farm.startOp();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(tracker.finished.load(), 4);
        QCOMPARE(farm.count(), 0);
        QCOMPARE(tracker.maxRunning.load(), 3);
    }
    QCOMPARE(tracker.alive.load(), 0);
}

void TestAsync::farmAbortDeletesEverything()
{
    Tracker tracker;
    Async::Farm farm;
    QSignalSpy farmAborted(&farm, &Async::Op::opAborted);
    QList<QPointer<TestOp>> ops;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 4; ++i) {
        ops.append(new TestOp(&tracker, QString::number(i)));
        spies.push_back(std::make_unique<QSignalSpy>(ops.last().data(), &Async::Op::opAborted));
        farm.add(ops.last());
    }
    farm.startOp();
    QTRY_COMPARE(tracker.started(), QStringList({"0"}));

    MessageCapture capture;
    farm.abortOp();
    QCOMPARE(capture.count(QtWarningMsg, "Async::Farm::onOpFinished unexpected from"), 0);
    // The running one was aborted and is gone; its abort did not reach the farm (no
    // "unexpected" warning); the pending three went without a signal.
    QCOMPARE(tracker.aborted.load(), 1);
    QCOMPARE(spies[0]->count(), 1);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(spies[i]->count(), 0);
    for (const auto &op : ops)
        QVERIFY(!op);
    QCOMPARE(tracker.alive.load(), 0);
    QCOMPARE(farm.count(), 0);
    QCOMPARE(farmAborted.count(), 1);
    QCOMPARE(farm.stateToString(), QString("Aborted"));
}

void TestAsync::farmDestroyedInEveryState_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("never started") << "never started";
    QTest::newRow("running") << "running";
    QTest::newRow("paused") << "paused";
    QTest::newRow("aborted") << "aborted";
}

void TestAsync::farmDestroyedInEveryState()
{
    QFETCH(QString, state);
    Tracker tracker;
    auto *farm = new Async::Farm;
    farm->setMaxConcurrent(2);
    for (int i = 0; i < 5; ++i)
        farm->add(new TestOp(&tracker, QString::number(i)));
    if (state != "never started") {
        farm->startOp();
        QTRY_COMPARE(farm->runningCount(), 2);
    }
    if (state == "paused")
        farm->pauseOp();
    if (state == "aborted")
        farm->abortOp();

    delete farm;
    QCOMPARE(tracker.alive.load(), 0);
    QCOMPARE(tracker.running.load(), 0);
}

void TestAsync::farmIgnoresUnknownFinish()
{
    Tracker tracker;
    Async::Farm farm;
    TestOp stranger(&tracker, "stranger");
    farm.startOp();
    QTest::ignoreMessage(QtWarningMsg, exactly("Async::Farm::onOpFinished unexpected from 0x[0-9a-f]+"));
    farm.onOpFinished(&stranger);
    QCOMPARE(farm.count(), 0);
    QVERIFY(farm.isRunning());
}

void TestAsync::farmAddFromManyThreads()
{
    Tracker tracker;
    const int threadCount = 4;
    const int perThread = 25;
    Async::Farm farm;
    farm.setMaxConcurrent(3);
    farm.startOp();

    // Made here, in the farm's thread, and handed to the adding threads.
    std::vector<QList<Async::Op *>> batches(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < perThread; ++i)
            batches[t].append(new TestOp(&tracker, QString("%1-%2").arg(t).arg(i), TestOp::DoneLater));
    }
    std::atomic<int> overLimit {0};
    std::vector<std::thread> adders;
    for (int t = 0; t < threadCount; ++t) {
        adders.emplace_back([&, t] {
            for (Async::Op *op : batches[t]) {
                farm.add(op);
                if (farm.runningCount() > 3)
                    ++overLimit;
                farm.count();
            }
        });
    }
    for (auto &adder : adders)
        adder.join();

    QTRY_COMPARE(tracker.finished.load(), threadCount * perThread);
    QTRY_COMPARE(farm.count(), 0);
    QTRY_COMPARE(tracker.alive.load(), 0);
    QCOMPARE(overLimit.load(), 0);
    QVERIFY(tracker.maxRunning <= 3);
}

void TestAsync::queueRunsInOrderOnOwnThread()
{
    Tracker tracker;
    {
        Async::Queue queue;
        QCOMPARE(queue.size(), 0);
        queue.submitOp(nullptr);
        QCOMPARE(queue.size(), 0);
        queue.submitOp(new TestOp(&tracker, "a", TestOp::DoneLater));
        queue.submitOp(new TestOp(&tracker, "b", TestOp::DoneInStarted));
        queue.submitOp(new TestOp(&tracker, "c", TestOp::DoneLater));
        QTRY_COMPARE(tracker.finished.load(), 3);
        QTRY_COMPARE(queue.size(), 0);
        QTRY_COMPARE(tracker.alive.load(), 0);
    }
    QCOMPARE(tracker.started(), QStringList({"a", "b", "c"}));
    QCOMPARE(tracker.maxRunning.load(), 1);
    const std::vector<QThread *> threads = tracker.startThreads();
    QVERIFY(threads[0] != QThread::currentThread());
    QCOMPARE(threads[1], threads[0]);
    QCOMPARE(threads[2], threads[0]);
}

void TestAsync::queueSizeAndStuckOperation()
{
    Tracker tracker;
    Async::Queue queue;
    auto *first = new TestOp(&tracker, "first");
    queue.submitOp(first);
    queue.submitOp(new TestOp(&tracker, "second", TestOp::DoneLater));
    queue.submitOp(new TestOp(&tracker, "third", TestOp::DoneLater));
    QCOMPARE(queue.size(), 3);
    QTRY_COMPARE(tracker.started(), QStringList({"first"}));
    // The first never finishes by itself and holds the others back.
    QCOMPARE(queue.size(), 3);

    finishInItsThread(first);
    QTRY_COMPARE(queue.size(), 0);
    QCOMPARE(tracker.started(), QStringList({"first", "second", "third"}));
    QTRY_COMPARE(tracker.alive.load(), 0);
}

void TestAsync::queueDestroyedWithPendingWork()
{
    Tracker tracker;
    auto *queue = new Async::Queue;
    queue->submitOp(new TestOp(&tracker, "stuck"));
    queue->submitOp(new TestOp(&tracker, "waiting"));
    queue->submitOp(new TestOp(&tracker, "waiting too"));
    QTRY_COMPARE(tracker.started(), QStringList({"stuck"}));

    delete queue;
    QCOMPARE(tracker.aborted.load(), 1);
    QCOMPARE(tracker.alive.load(), 0);
    QCOMPARE(tracker.started(), QStringList({"stuck"}));
}

void TestAsync::threadRunsOperationUntilFinished()
{
    Tracker tracker;
    auto *op = new TestOp(&tracker, "a");
    QPointer<TestOp> watch(op);
    {
        Async::Thread thread(op);
        QCOMPARE(op->thread(), &thread);
        thread.start();
        QTRY_COMPARE(tracker.started(), QStringList({"a"}));
        QVERIFY(tracker.startThreads().front() != QThread::currentThread());
        QVERIFY(!thread.isFinished());

        finishInItsThread(op);
        QTRY_VERIFY(thread.isFinished());
        // Handed back to the thread that owns the Async::Thread.
        QCOMPARE(op->thread(), QThread::currentThread());
        QCOMPARE(op->stateToString(), QString("Finished"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Async::Thread::init: refused while the thread runs"));
        Async::Thread running;
        running.start();
        auto *other = new TestOp(&tracker, "other");
        running.init(other);
        QCOMPARE(other->thread(), QThread::currentThread());
        delete other;
    }
    QVERIFY(!watch);
    QCOMPARE(tracker.alive.load(), 0);
}

void TestAsync::threadDestroyedWithRunningOperation()
{
    Tracker tracker;
    {
        Async::Thread thread(new TestOp(&tracker, "stuck"));
        thread.start();
        QTRY_COMPARE(tracker.started(), QStringList({"stuck"}));
    }
    QCOMPARE(tracker.aborted.load(), 1);
    QCOMPARE(tracker.alive.load(), 0);

    // Never started: the operation is deleted all the same.
    {
        Async::Thread thread(new TestOp(&tracker, "idle"));
    }
    QCOMPARE(tracker.alive.load(), 0);
    QCOMPARE(tracker.started(), QStringList({"stuck"}));
}

void TestAsync::threadWithoutOperation()
{
    Tracker tracker;
    Async::Thread thread;
    thread.start();
    QTRY_VERIFY(thread.isRunning());
    thread.quit();
    QVERIFY(thread.wait(30000));

    // Given one later, before it starts again.
    auto *op = new TestOp(&tracker, "late", TestOp::DoneLater);
    thread.init(op);
    QCOMPARE(op->thread(), &thread);
    thread.start();
    QTRY_VERIFY(thread.isFinished());
    QCOMPARE(tracker.finished.load(), 1);
}

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
