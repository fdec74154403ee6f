/*
 * Checks how the lines of a picture are divided into bands and how the bands are run on the global
 * thread pool. A band count is first worked out from the picture width, unless a scoped override
 * replaces it; the lines are then split into that many bands, either plainly or with every band
 * starting on an even line. The split tests compare sizes and starts with tables and with the rule
 * that each line is covered once, and the run tests count the writes to each line. The override
 * and the pool are shared by all the tests, so each test leaves them as it found them.
 */
#include "media/pictures/Bands.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <vector>

using Media::Bands;
using Media::LineBand;
using Media::ScopedBandCount;

namespace {

// The counts alone, as a plain list that QCOMPARE can set against a table row.
QList<int> counts(const QVector<LineBand> &bands)
{
    QList<int> result;
    for (const LineBand &band : bands)
        result << band.count;
    return result;
}

QList<int> starts(const QVector<LineBand> &bands)
{
    QList<int> result;
    for (const LineBand &band : bands)
        result << band.first;
    return result;
}

// Whether the bands cover lines 0 to total - 1 once each, in order.
bool coversOnce(const QVector<LineBand> &bands, int total)
{
    // The line at which the next band has to start. For 486 lines in 4 it goes 122, 244, 366 and
    // ends at 486.
    int next = 0;
    for (const LineBand &band : bands) {
        // A gap and an overlap both show up as a start other than the expected one. Empty bands
        // pass as long as they start where the band before them ended.
        if (band.first != next || band.count < 0)
            return false;
        next += band.count;
    }
    return next == total;
}

} // namespace

class TestBands : public QObject
{
    Q_OBJECT

private slots:
    void countByWidth_data();
    void countByWidth();
    void override();
    void split_data();
    void split();
    void splitOnEvenLines_data();
    void splitOnEvenLines();
    void everySplitCoversEachLineOnce();
    void runWritesEveryLineOnce();
    void oneBandRunsOnTheCallingThread();
    void busyPoolLeavesTheBandsToTheCaller();
};

void TestBands::countByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("planar");
    QTest::addColumn<int>("tenBit");

    // Widths 720 and 1920 still belong to the lower step; one column more doubles the count.
    QTest::newRow("1") << 1 << 2 << 4;
    QTest::newRow("720") << 720 << 2 << 4;
    QTest::newRow("721") << 721 << 4 << 8;
    QTest::newRow("1920") << 1920 << 4 << 8;
    QTest::newRow("1921") << 1921 << 8 << 16;
    QTest::newRow("3840") << 3840 << 8 << 16;
}

void TestBands::countByWidth()
{
    QFETCH(int, width);
    QFETCH(int, planar);
    QFETCH(int, tenBit);

    // The second argument is the count for the narrowest pictures, and the wider steps double it:
    // 2, 4, 8 or 4, 8, 16.
    QCOMPARE(Bands::countForWidth(width, 2), planar);
    QCOMPARE(Bands::countForWidth(width, 4), tenBit);
}

void TestBands::override()
{
    // 0 means that no override is in force.
    QCOMPARE(Bands::bandCountOverride(), 0);
    {
        const ScopedBandCount three(3);
        // The override wins over width and base count, which would give 16 here.
        QCOMPARE(Bands::countForWidth(3840, 4), 3);
        {
            const ScopedBandCount one(1);
            QCOMPARE(Bands::countForWidth(100, 2), 1);
        }
        // The end of the inner scope brings back the outer override of 3, not the state without
        // one.
        QCOMPARE(Bands::countForWidth(100, 2), 3);
    }
    QCOMPARE(Bands::bandCountOverride(), 0);
    QCOMPARE(Bands::countForWidth(100, 2), 2);
}

void TestBands::split_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("bandCount");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("starts");

    // Each band gets lines / bandCount and the last one also takes the remainder: 1083 / 4 is 270,
    // which leaves 273 for the last.
    QTest::newRow("1080 in 8") << 1080 << 8 << QList<int> {135, 135, 135, 135, 135, 135, 135, 135}
                               << QList<int> {0, 135, 270, 405, 540, 675, 810, 945};
    QTest::newRow("1083 in 4") << 1083 << 4 << QList<int> {270, 270, 270, 273} << QList<int> {0, 270, 540, 810};
    QTest::newRow("1080 in 4") << 1080 << 4 << QList<int> {270, 270, 270, 270} << QList<int> {0, 270, 540, 810};
    QTest::newRow("1081 in 4") << 1081 << 4 << QList<int> {270, 270, 270, 271} << QList<int> {0, 270, 540, 810};
    QTest::newRow("720 in 2") << 720 << 2 << QList<int> {360, 360} << QList<int> {0, 360};
    QTest::newRow("1 in 2") << 1 << 2 << QList<int> {0, 1} << QList<int> {0, 0};
    QTest::newRow("0 in 2") << 0 << 2 << QList<int> {0, 0} << QList<int> {0, 0};
    // With fewer lines than bands the quotient is 0, so the last band takes all the lines and the
    // others are empty.
    QTest::newRow("3 in 8") << 3 << 8 << QList<int> {0, 0, 0, 0, 0, 0, 0, 3} << QList<int> {0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("7 in 1") << 7 << 1 << QList<int> {7} << QList<int> {0};
}

void TestBands::split()
{
    QFETCH(int, lines);
    QFETCH(int, bandCount);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, starts);

    const QVector<LineBand> bands = Bands::split(lines, bandCount);
    // The fetched columns have the same names as the helper functions and hide them, hence the
    // leading colons.
    QCOMPARE(::counts(bands), counts);
    QCOMPARE(::starts(bands), starts);
}

void TestBands::splitOnEvenLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("bandCount");
    QTest::addColumn<QList<int>>("counts");

    // The quotient is rounded up to an even number: 1080 / 8 = 135 becomes 136, seven such bands
    // take 952 lines, and 128 are left for the last.
    QTest::newRow("1080 in 8") << 1080 << 8 << QList<int> {136, 136, 136, 136, 136, 136, 136, 128};
    QTest::newRow("1080 in 4") << 1080 << 4 << QList<int> {270, 270, 270, 270};
    QTest::newRow("486 in 4") << 486 << 4 << QList<int> {122, 122, 122, 120};
    // Fewer lines than twice the band count: the even rounding would push the early bands past
    // the last line, so they are clipped to the picture.
    QTest::newRow("10 in 8") << 10 << 8 << QList<int> {2, 2, 2, 2, 2, 0, 0, 0};
    // 9 / 8 = 1 is rounded up to 2. Four bands take 8 lines, the fifth gets the one left, and the
    // rest are empty.
    QTest::newRow("9 in 8") << 9 << 8 << QList<int> {2, 2, 2, 2, 1, 0, 0, 0};
    // A quotient of 0 is already even and stays 0, so everything falls to the last band.
    QTest::newRow("3 in 16") << 3 << 16 << QList<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3});
}

void TestBands::splitOnEvenLines()
{
    QFETCH(int, lines);
    QFETCH(int, bandCount);
    QFETCH(QList<int>, counts);

    const QVector<LineBand> bands = Bands::splitOnEvenLines(lines, bandCount);
    QCOMPARE(::counts(bands), counts);
    QVERIFY(coversOnce(bands, lines));
}

void TestBands::everySplitCoversEachLineOnce()
{
    for (int lines = 0; lines <= 70; ++lines) {
        for (int bandCount = 1; bandCount <= 16; ++bandCount) {
            const QVector<LineBand> plain = Bands::split(lines, bandCount);
            const QVector<LineBand> even = Bands::splitOnEvenLines(lines, bandCount);
            // Empty bands are kept in the list, so its size is the requested count even for 0
            // lines.
            QCOMPARE(plain.size(), bandCount);
            QCOMPARE(even.size(), bandCount);
            QVERIFY(coversOnce(plain, lines));
            QVERIFY(coversOnce(even, lines));
            for (const LineBand &band : even)
                QVERIFY(band.count == 0 || band.first % 2 == 0);
        }
    }
}

void TestBands::runWritesEveryLineOnce()
{
    for (int bandCount = 1; bandCount <= 16; ++bandCount) {
        // 101 is a prime number, so every band count from 2 to 16 leaves a remainder.
        const int lines = 101;
        // The counters are atomic because bands may run on several threads, and a line written
        // twice has to show as 2.
        std::vector<std::atomic<int>> written(lines);
        std::atomic<int> tasks {0};
        Bands::run(lines, bandCount, [&](int first, int count) {
            ++tasks;
            for (int line = first; line < first + count; ++line)
                ++written[size_t(line)];
        });
        // Every task has finished when run returns.
        QCOMPARE(tasks.load(), bandCount);
        for (int line = 0; line < lines; ++line)
            QCOMPARE(written[size_t(line)].load(), 1);
    }
}

void TestBands::oneBandRunsOnTheCallingThread()
{
    QThread *caller = QThread::currentThread();
    QThread *ran = nullptr;
    Bands::run(10, 1, [&](int, int) { ran = QThread::currentThread(); });
    QCOMPARE(ran, caller);
}

// With every thread of the pool busy elsewhere, the bands the pool cannot start are run on the
// calling thread: the call finishes without waiting for the pool.
void TestBands::busyPoolLeavesTheBandsToTheCaller()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore started, release;
    // One blocking task per pool thread leaves the pool no thread to start a band on.
    const int busy = pool->maxThreadCount();
    for (int i = 0; i < busy; ++i) {
        pool->start([&] {
            started.release();
            release.acquire();
        });
    }
    // Waits until each blocking task is really running; a task merely queued would leave a thread
    // free for the bands.
    started.acquire(busy);
    QThread *caller = QThread::currentThread();
    std::vector<std::atomic<int>> written(40);
    std::atomic<int> elsewhere {0};
    Bands::run(40, 4, [&](int first, int count) {
        if (QThread::currentThread() != caller)
            ++elsewhere;
        for (int line = first; line < first + count; ++line)
            ++written[size_t(line)];
    });
    // The blocked threads are let go only after run has returned. If run waited for the pool, the
    // test would hang in the call above.
    release.release(busy);
    // The tasks use the semaphores of this function by reference, so they have to end before it
    // returns.
    pool->waitForDone();
    QCOMPARE(elsewhere.load(), 0);
    for (const std::atomic<int> &line : written)
        QCOMPARE(line.load(), 1);
}

QTEST_GUILESS_MAIN(TestBands)

#include "tst_bands.moc"
