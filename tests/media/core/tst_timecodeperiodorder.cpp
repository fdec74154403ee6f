/*
 * Checks Media::timeLessInPeriod(), which orders timecodes as they fall in a recording, even one
 * that runs past midnight. A table gives pairs of times with the answer wanted each way round, and
 * a second test sorts a whole list with the same comparison. The order wanted is times inside the
 * period first, counted from its start, then outside times by frame count and rate, then null
 * ones.
 */
#include "MessageCapture.h"
#include "media/core/TimecodePeriodOrder.h"

#include <QtTest>

#include <algorithm>

using Media::FrameRate;
using Media::Timecode;
using Media::TimecodePeriod;

namespace {

const FrameRate pal(25, 1, false);
const FrameRate ntsc(30000, 1001, true);

Timecode tc(int hours, int minutes, int seconds = 0, int frames = 0, const FrameRate &rate = pal)
{
    return Timecode(hours, minutes, seconds, frames, rate);
}

// A recording from 23:50 to 00:20.
const TimecodePeriod acrossMidnight(tc(23, 50), tc(0, 20));

} // namespace

class TestTimecodePeriodOrder : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data();
    void pairs();
    void sortsInRecordingOrder_data();
    void sortsInRecordingOrder();
};

void TestTimecodePeriodOrder::pairs_data()
{
    QTest::addColumn<TimecodePeriod>("period");
    QTest::addColumn<Timecode>("a");
    QTest::addColumn<Timecode>("b");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("greater");

    // At 25 frames a second 23:55 is frame 2152500 and 0:05 is frame 7500, so frame count alone
    // would reverse them. The period's start before midnight is what makes 23:55 the lesser.
    QTest::newRow("after midnight follows before it") << acrossMidnight << tc(23, 55) << tc(0, 5) << true << false;
    QTest::newRow("both before midnight") << acrossMidnight << tc(23, 51) << tc(23, 59, 59, 24) << true << false;
    QTest::newRow("both after midnight") << acrossMidnight << tc(0, 0) << tc(0, 20) << true << false;
    QTest::newRow("the period's start first") << acrossMidnight << tc(23, 50) << tc(0, 0) << true << false;
    QTest::newRow("equal times") << acrossMidnight << tc(0, 5) << tc(0, 5) << false << false;
    QTest::newRow("inside before outside") << acrossMidnight << tc(0, 20) << tc(0, 21) << true << false;
    QTest::newRow("inside before outside earlier in the day")
        << acrossMidnight << tc(0, 19) << tc(12, 0) << true << false;
    QTest::newRow("outside by frame count") << acrossMidnight << tc(12, 0) << tc(0, 30) << false << true;
    QTest::newRow("outside equal") << acrossMidnight << tc(12, 0) << tc(12, 0) << false << false;
    // By the clock 0:05 lies within the period, but its rate is not the period's, so it counts as
    // outside and follows 23:55.
    QTest::newRow("another rate is outside") << acrossMidnight << tc(0, 5, 0, 0, ntsc) << tc(23, 55) << false << true;
    // Both times are frame 1080000 (43200 s at 25, 36000 s at 30), so only the rate can break the
    // tie, and the lower rate goes first.
    QTest::newRow("outside, same frame count, by rate")
        << acrossMidnight << tc(12, 0) << tc(10, 0, 0, 0, FrameRate(30, 1, false)) << true << false;
    QTest::newRow("null after outside") << acrossMidnight << tc(12, 0) << Timecode() << true << false;
    QTest::newRow("nulls equal") << acrossMidnight << Timecode() << Timecode() << false << false;
    QTest::newRow("no period: by frame count") << TimecodePeriod() << tc(23, 55) << tc(0, 5) << false << true;
    QTest::newRow("period of mixed rates holds nothing")
        << TimecodePeriod(tc(23, 50), tc(0, 20, 0, 0, ntsc)) << tc(23, 55) << tc(0, 5) << false << true;
}

// Each pair both ways; the comparison logs nothing.
void TestTimecodePeriodOrder::pairs()
{
    QFETCH(TimecodePeriod, period);
    QFETCH(Timecode, a);
    QFETCH(Timecode, b);
    QFETCH(bool, less);
    QFETCH(bool, greater);

    // The capture has to exist before the comparisons run, or a warning from them would be missed.
    MessageCapture messages;
    QCOMPARE(Media::timeLessInPeriod(period, a, b), less);
    QCOMPARE(Media::timeLessInPeriod(period, b, a), greater);
    QVERIFY(!Media::timeLessInPeriod(period, a, a));
    QCOMPARE(messages.texts(QtWarningMsg), QStringList());
}

void TestTimecodePeriodOrder::sortsInRecordingOrder_data()
{
    QTest::addColumn<QList<Timecode>>("expected");

    QTest::newRow("crossing midnight, with times outside and none") << QList<Timecode> {tc(23, 50), tc(23, 55),
        tc(0, 0), tc(0, 5), tc(0, 20), tc(0, 21), tc(0, 25, 0, 0, ntsc), tc(1, 0), tc(12, 0), tc(23, 0), Timecode()};
}

// Every starting order sorts to the one order: the comparison is a strict weak order.
void TestTimecodePeriodOrder::sortsInRecordingOrder()
{
    QFETCH(QList<Timecode>, expected);

    const auto less
        = [](const Timecode &a, const Timecode &b) { return Media::timeLessInPeriod(acrossMidnight, a, b); };
    QList<Timecode> times = expected;
    // Each rotation of the reversed list is tried, eleven in all. The sort is stable, so two
    // neighbours wrongly held equal would keep their reversed order in some rotation and fail the
    // comparison.
    std::reverse(times.begin(), times.end());
    for (int turn = 0; turn < times.size(); ++turn) {
        std::rotate(times.begin(), times.begin() + 1, times.end());
        QList<Timecode> sorted = times;
        std::stable_sort(sorted.begin(), sorted.end(), less);
        QCOMPARE(sorted, expected);
    }
}

QTEST_GUILESS_MAIN(TestTimecodePeriodOrder)
#include "tst_timecodeperiodorder.moc"
