/*
 * Checks how AssetDataGenerator queues assets and runs their loads, using TestAsset objects whose
 * load is a callback supplied by the test. A test submits assets, holds their loads at a Gate
 * where timing matters, and then reads the queue through pending(), the load counts and the names
 * in the shared log. Tests of the queue alone shut the generator down first, so that nothing
 * drains it. Loads run on other threads, so their results are waited for with a timeout instead of
 * being read at once.
 */
#include "MessageCapture.h"
#include "TestAsset.h"

#include "model/assets/AssetDataGenerator.h"

#include <QSemaphore>
#include <QtTest>

#include <stdexcept>

std::atomic<int> TestAsset::s_alive {0};
QStringList *TestAsset::s_log = nullptr;
std::mutex TestAsset::s_logMutex;

using Qorm::AssetDataGenerator;
using Qorm::AssetPtr;

namespace {

// Loads that block until the test lets them go; each announces its start. Declared after
// the generator, so that a failing test opens the gate before the generator waits for its
// loads.
class Gate
{
public:
    // Leaves far more permits than a test has loads, so that none stays blocked when a failed
    // check returns early.
    ~Gate() { m_state->open.release(1000); }

    // The result is what the load answers: 1 asks for another pass, 2 ends the loading.
    std::function<int()> blocking(int result = 2)
    {
        // The callback shares the state and does not refer to the Gate, because a load may still
        // be inside acquire() when the Gate is destroyed.
        std::shared_ptr<State> state = m_state;
        return [state, result] {
            state->started.release();
            state->open.acquire();
            return result;
        };
    }
    // Takes the starts it waits for: after waitStarted(4), a waitStarted(1) needs a fifth start.
    // Answers false after 10 seconds.
    bool waitStarted(int n) { return m_state->started.tryAcquire(n, 10000); }
    int startedCount() const { return m_state->started.available(); }
    // Each permit lets one load through, whichever gets it; a permit with no load waiting stays
    // for a later one.
    void release(int n) { m_state->open.release(n); }

private:
    struct State
    {
        QSemaphore started;
        QSemaphore open;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Makes a list that compares with pending(), in the same order. Wrapping the raw pointer again is
// possible because the reference count sits in the asset itself.
QList<AssetPtr> pointers(const QList<TestAssetPtr> &assets)
{
    QList<AssetPtr> list;
    for (const TestAssetPtr &asset : assets)
        list << AssetPtr(asset.data());
    return list;
}

} // namespace

class TestAssetDataGenerator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and again for each data
    // row.
    void init();
    void cleanup();

    void instance();
    void submitOrder_data();
    void submitOrder();
    void removeAsset();
    void anotherPassGoesToTheTail();
    void unheldAssetIsDroppedUnloaded();
    void atMostFourLoads();
    void waitsWhileFourLoadsBlock();
    void runningAssetIsNotStartedTwice();
    void shutdownWhenIdle();
    void fileDataProvider();
    void failedLoadIsLoggedAndTheNextGoes_data();
    void failedLoadIsLoggedAndTheNextGoes();

private:
    // What the loads have logged so far, read under the log's lock.
    QStringList log() const
    {
        std::lock_guard<std::mutex> lock(TestAsset::s_logMutex);
        return m_log;
    }

    // Written through TestAsset::s_log by loads on other threads, so tests read it through log().
    QStringList m_log;
};

void TestAssetDataGenerator::init()
{
    m_log.clear();
    TestAsset::s_log = &m_log;
}

void TestAssetDataGenerator::cleanup()
{
    TestAsset::s_log = nullptr;
    // The test function has returned and its locals are gone, so a count above 0 means that
    // something still holds a reference to an asset.
    QCOMPARE(TestAsset::s_alive.load(), 0);
}

void TestAssetDataGenerator::instance()
{
    QVERIFY(!AssetDataGenerator::instance());
    {
        AssetDataGenerator generator;
        QCOMPARE(AssetDataGenerator::instance(), &generator);
        // Construction alone starts no thread; in the other tests a submission sets it going.
        QVERIFY(!generator.isRunning());
    }
    QVERIFY(!AssetDataGenerator::instance());
}

// Queue order of submissions, on a generator whose thread does not run.
void TestAssetDataGenerator::submitOrder_data()
{
    QTest::addColumn<QString>("submissions"); // name and flag: "a-" tail, "a+" head
    // One digit per submission: 1 where submitAsset() returned true, 0 where it refused.
    QTest::addColumn<QString>("results");
    // The names in pending() from head to tail.
    QTest::addColumn<QString>("queue");

    QTest::newRow("tail in order") << "a- b- c-"
                                   << "111"
                                   << "abc";
    // The first a is still queued, so the third submission answers 0 and a keeps its place.
    QTest::newRow("queued again at tail refused") << "a- b- a-"
                                                  << "110"
                                                  << "ab";
    // Here c leaves the third place for the head, and the move counts as accepted.
    QTest::newRow("queued again at head moves") << "a- b- c- c+"
                                                << "1111"
                                                << "cab";
    QTest::newRow("new at head taken next") << "a- b- c+"
                                            << "111"
                                            << "cab";
    QTest::newRow("head twice") << "a+ a+"
                                << "11"
                                << "a";
}

void TestAssetDataGenerator::submitOrder()
{
    QFETCH(QString, submissions);
    QFETCH(QString, results);
    QFETCH(QString, queue);

    AssetDataGenerator generator;
    // Once shut down, the generator only queues, so the order stays as the submissions left it.
    generator.shutdown();
    QMap<QChar, TestAssetPtr> assets;
    QString answers;
    for (const QString &submission : submissions.split(QLatin1Char(' '))) {
        const QChar name = submission.at(0);
        // One asset per letter: the second a in "a- b- a-" must be the same object, not another
        // one with the same name.
        if (!assets.contains(name))
            assets.insert(name, TestAssetPtr(new TestAsset(name)));
        answers += generator.submitAsset(AssetPtr(assets.value(name).data()), submission.at(1) == QLatin1Char('+'))
            ? QLatin1Char('1')
            : QLatin1Char('0');
    }
    QCOMPARE(answers, results);
    QString order;
    for (const AssetPtr &asset : generator.pending())
        order += asset->displayName();
    QCOMPARE(order, queue);
    QVERIFY(!generator.isRunning());
}

void TestAssetDataGenerator::removeAsset()
{
    AssetDataGenerator generator;
    generator.shutdown();
    TestAssetPtr a(new TestAsset(QStringLiteral("a")));
    TestAssetPtr b(new TestAsset(QStringLiteral("b")));
    generator.submitAsset(AssetPtr(a.data()), false);
    // b was never submitted, so removing it must leave the entry of a alone.
    generator.removeAsset(AssetPtr(b.data()));
    QCOMPARE(generator.pending().size(), 1);
    generator.removeAsset(AssetPtr(a.data()));
    QVERIFY(generator.pending().isEmpty());
    // Only the test's own pointer is left: the queue gave up its reference with the entry.
    QCOMPARE(a->ref.loadRelaxed(), 1);
}

// A load that answers 1 is loaded again after the assets queued before it.
void TestAssetDataGenerator::anotherPassGoesToTheTail()
{
    TestAssetPtr blockers[4];
    AssetDataGenerator generator;
    Gate gate;
    // Four held loads take every slot, so the assets submitted after them stay queued in a known
    // order.
    for (int i = 0; i < 4; ++i) {
        blockers[i] = TestAssetPtr(new TestAsset(QStringLiteral("block")));
        blockers[i]->onGenerate = gate.blocking();
        generator.submitAsset(AssetPtr(blockers[i].data()), false);
    }
    QVERIFY(gate.waitStarted(4));

    int passes = 0;
    TestAssetPtr again(new TestAsset(QStringLiteral("again")));
    // The first pass raises passes to 1 and answers 1; the second raises it to 2 and answers 2.
    again->onGenerate = [&] { return ++passes < 2 ? 1 : 2; };
    TestAssetPtr x(new TestAsset(QStringLiteral("x")));
    TestAssetPtr y(new TestAsset(QStringLiteral("y")));
    generator.submitAsset(AssetPtr(again.data()), false);
    generator.submitAsset(AssetPtr(x.data()), false);
    generator.submitAsset(AssetPtr(y.data()), false);
    gate.release(1); // one worker frees up: the rest run one at a time
    QVERIFY(QTest::qWaitFor([&] { return y->generated() == 1 && again->generated() == 2; }, 10000));
    gate.release(3);
    // Four blockers, two passes of again, one of x and one of y make 8 entries.
    QVERIFY(QTest::qWaitFor([&] { return log().size() == 8; }, 10000));
    // The blockers started before the others were submitted, so the first four entries are theirs
    // and the rest is the order under test.
    QStringList order = log().mid(4);
    order.removeAll(QStringLiteral("block"));
    QCOMPARE(order, (QStringList {"again", "x", "y", "again"}));
    QVERIFY(!again->needsGenerate());
}

// Its turn comes when nobody else holds it any more: dropped, never loaded.
void TestAssetDataGenerator::unheldAssetIsDroppedUnloaded()
{
    AssetDataGenerator generator;
    Gate gate;
    QList<TestAssetPtr> blockers;
    for (int i = 0; i < 4; ++i) {
        blockers << TestAssetPtr(new TestAsset(QStringLiteral("block")));
        blockers.last()->onGenerate = gate.blocking();
        generator.submitAsset(AssetPtr(blockers.last().data()), false);
    }
    QVERIFY(gate.waitStarted(4));
    {
        // The block drops the test's only reference while every slot is taken, so the asset cannot
        // have had its turn yet.
        TestAssetPtr forgotten(new TestAsset(QStringLiteral("forgotten")));
        generator.submitAsset(AssetPtr(forgotten.data()), false);
    }
    QCOMPARE(TestAsset::s_alive.load(), 5); // the queue holds it
    TestAssetPtr last(new TestAsset(QStringLiteral("last")));
    // Queued behind the forgotten asset, so once this one loads, the turn of the forgotten one has
    // passed.
    generator.submitAsset(AssetPtr(last.data()), false);
    gate.release(4);
    QVERIFY(QTest::qWaitFor([&] { return last->generated() == 1; }, 10000));
    QVERIFY(!log().contains(QStringLiteral("forgotten")));
    // Four blockers and last remain. The check is retried because the reference may be dropped on
    // another thread a little later.
    QTRY_COMPARE(TestAsset::s_alive.load(), 5);
}

void TestAssetDataGenerator::atMostFourLoads()
{
    AssetDataGenerator generator;
    Gate gate;
    QList<TestAssetPtr> assets;
    for (int i = 0; i < 5; ++i) {
        assets << TestAssetPtr(new TestAsset(QString::number(i)));
        assets.last()->onGenerate = gate.blocking();
        generator.submitAsset(AssetPtr(assets.last().data()), false);
    }
    QVERIFY(gate.waitStarted(4));
    QCOMPARE(assets.at(4)->generated(), 0);
    // Assets whose load has started have left the queue, so only the fifth is pending.
    QCOMPARE(generator.pending(), pointers({assets.at(4)}));
    // One permit ends one of the four loads, and its slot goes to the fifth asset, whose start is
    // the next to be counted.
    gate.release(1);
    QVERIFY(gate.waitStarted(1));
    QCOMPARE(assets.at(4)->generated(), 1);
    gate.release(4);
    QTRY_VERIFY(log().size() == 5 && generator.pending().isEmpty());
}

// The loop sleeps while four loads block: its turns do not grow while the test keeps busy,
// and a submission costs one turn without starting a fifth load.
void TestAssetDataGenerator::waitsWhileFourLoadsBlock()
{
    AssetDataGenerator generator;
    Gate gate;
    QList<TestAssetPtr> assets;
    for (int i = 0; i < 4; ++i) {
        assets << TestAssetPtr(new TestAsset(QString::number(i)));
        assets.last()->onGenerate = gate.blocking();
        generator.submitAsset(AssetPtr(assets.last().data()), false);
    }
    QVERIFY(gate.waitStarted(4));
    // The loop goes to sleep after starting the fourth load.
    QVERIFY(QTest::qWaitFor([&] {
        // The loop counts as asleep when its turns stay the same over 1000 yields; otherwise
        // qWaitFor() asks again.
        const quint64 before = generator.loopTurns();
        for (int i = 0; i < 1000; ++i)
            QThread::yieldCurrentThread();
        return generator.loopTurns() == before;
    }));
    const quint64 asleep = generator.loopTurns();
    for (int i = 0; i < 100000; ++i)
        QThread::yieldCurrentThread();
    QCOMPARE(generator.loopTurns(), asleep);

    TestAssetPtr fifth(new TestAsset(QStringLiteral("fifth")));
    generator.submitAsset(AssetPtr(fifth.data()), false);
    for (int i = 0; i < 100000; ++i)
        QThread::yieldCurrentThread();
    // The submission may wake the loop once to find no free slot, or the loop may not have run
    // yet, so both asleep and asleep + 1 pass.
    QVERIFY(generator.loopTurns() <= asleep + 1);
    QCOMPARE(fifth->generated(), 0);

    gate.release(4);
    QTRY_COMPARE(fifth->generated(), 1);
}

// A getter may submit an asset while its load runs: the second load waits for the first.
void TestAssetDataGenerator::runningAssetIsNotStartedTwice()
{
    AssetDataGenerator generator;
    Gate gate;
    TestAssetPtr asset(new TestAsset(QStringLiteral("busy")));
    asset->onGenerate = gate.blocking();
    generator.submitAsset(AssetPtr(asset.data()), false);
    QVERIFY(gate.waitStarted(1));
    // Accepted although the asset is loading: a running asset is no longer in the queue, so this
    // is no duplicate.
    QVERIFY(generator.submitAsset(AssetPtr(asset.data()), false));
    TestAssetPtr other(new TestAsset(QStringLiteral("other")));
    generator.submitAsset(AssetPtr(other.data()), false);
    // The other asset overtakes the queued second load of the running one.
    QTRY_COMPARE(other->generated(), 1);
    QCOMPARE(asset->generated(), 1);
    // Only one slot is in use, so the second load is waiting for the first one and not for a free
    // slot.
    QCOMPARE(generator.pending(), pointers({asset}));
    // Ends the first load. The second then starts and stops at the same gate until the next
    // permit.
    gate.release(1);
    QVERIFY(gate.waitStarted(1));
    gate.release(1);
    QTRY_VERIFY(generator.pending().isEmpty());
    QCOMPARE(asset->generated(), 2);
    QCOMPARE(asset->maxConcurrent(), 1);
}

void TestAssetDataGenerator::shutdownWhenIdle()
{
    MessageCapture capture;
    AssetDataGenerator generator;
    TestAssetPtr asset(new TestAsset);
    generator.submitAsset(AssetPtr(asset.data()), false);
    QTRY_COMPARE(asset->generated(), 1);
    generator.shutdown();
    // The exit message is looked for only after the thread has ended; sooner, the check would race
    // with it.
    QVERIFY(generator.wait(10000));
    QVERIFY(capture.debugs().contains(QStringLiteral("file data thread exiting")));
    // No restart once shut down: the asset stays queued.
    generator.submitAsset(AssetPtr(asset.data()), false);
    QVERIFY(!generator.isRunning());
    QCOMPARE(generator.pending().size(), 1);
}

void TestAssetDataGenerator::fileDataProvider()
{
    AssetDataGenerator generator;
    QVERIFY(!generator.fileDataProvider());
}

// A kind whose load throws ends neither the loop nor the program: the failure is logged, the
// asset is not loaded again, and the others load.
void TestAssetDataGenerator::failedLoadIsLoggedAndTheNextGoes_data()
{
    // True throws a std::runtime_error, whose text ends the warning; false throws an int, which
    // carries no text.
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("warning");
    QTest::newRow("standard exception") << true << "AssetDataGenerator: loading TEST bad failed: disk gone";
    QTest::newRow("anything else") << false << "AssetDataGenerator: loading TEST bad failed: unknown exception";
}

void TestAssetDataGenerator::failedLoadIsLoggedAndTheNextGoes()
{
    QFETCH(bool, standard);
    QFETCH(QString, warning);
    MessageCapture capture;
    AssetDataGenerator generator;
    TestAssetPtr bad(new TestAsset(QStringLiteral("bad")));
    // The body only throws, so without the stated return type the lambda would return void and not
    // the int a load answers.
    bad->onGenerate = [standard]() -> int {
        if (standard)
            throw std::runtime_error("disk gone");
        throw 7;
    };
    TestAssetPtr good(new TestAsset(QStringLiteral("good")));
    generator.submitAsset(AssetPtr(bad.data()), false);
    // Waiting for the warning puts the failure before the submission of good, which then shows
    // that the loop still works.
    QTRY_VERIFY(capture.warnings().contains(warning));
    generator.submitAsset(AssetPtr(good.data()), false);
    QTRY_COMPARE(good->generated(), 1);
    QVERIFY(generator.isRunning());
    QTRY_VERIFY(generator.pending().isEmpty());
    QCOMPARE(bad->generated(), 1);
    QCOMPARE(capture.warnings().count(warning), 1);
}

// Runs the tests with a QCoreApplication and no display. The moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAssetDataGenerator)
#include "tst_assetdatagenerator.moc"
