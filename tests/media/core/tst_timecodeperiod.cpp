/*
 * Checks timecode arithmetic on a 24-hour clock: periods that may run past midnight, and the
 * TimecodeUtil helpers that add seconds, step through chunks, compare dated times and parse text.
 * Data-driven tests pair a _data slot, which fills a table, with the slot of the same base name,
 * which runs once per row and fetches its columns. Small helpers build inputs from short strings
 * and turn results back into text, so a failed comparison shows readable values. Where logging is
 * part of the expected behaviour, a MessageCapture is created before the calls under test and its
 * warnings are read afterwards.
 */
#include "media/core/TimecodePeriod.h"
#include "media/core/TimecodeUtil.h"

#include "MessageCapture.h"

#include <QDate>
#include <QtTest>

using Media::FrameRate;
using Media::Timecode;
using Media::TimecodePeriod;

namespace {

// The third argument is the drop-frame flag. df2997 and nd2997 share the ratio 30000/1001 and
// differ only in that flag, which lets a test provoke a flag mismatch without a rate mismatch.
const FrameRate fps25(25, 1, false);
const FrameRate df2997(30000, 1001, true);
const FrameRate nd2997(30000, 1001, false);

// Text without a rate is read at 25 fps unless a rate is passed, so one frame is 1/25 s and the
// last label of a second is :24 in the rows that name no rate.
Timecode tc(const char *text, const FrameRate &rate = fps25)
{
    return Timecode::fromString(QString::fromLatin1(text), rate);
}

// Both ends get the same rate, so this helper cannot produce a rate mismatch; tests that need one
// build the TimecodePeriod directly.
TimecodePeriod period(const char *start, const char *end, const FrameRate &rate = fps25)
{
    return TimecodePeriod(tc(start, rate), tc(end, rate));
}

// Gives a result as one string so that a single comparison covers time, rate and drop-frame flag,
// for example "10:00:00:00:25/1".
QString describe(const Timecode &t)
{
    if (t.isNull())
        return QStringLiteral("null");
    // The flag is appended by hand so that expected values can tell 30000/1001 drop-frame from the
    // same ratio without it.
    return t.toString(Timecode::FormatWithRate) + (t.frameRate().isDropFrame() ? " df" : "");
}

// Yields "null" only when both ends are null. This is narrower than isNull(), which is already
// true when just the start is missing, so a half-empty result would show up as text instead of
// passing for "null".
QString describe(const TimecodePeriod &p)
{
    if (p.start().isNull() && p.end().isNull())
        return QStringLiteral("null");
    return p.toString();
}

} // namespace

// QtTest runs the private slots in declaration order. A slot ending in _data is not a test itself:
// it is called before the slot with the matching name, so the two names must be changed together.
class TestTimecodePeriod : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void acrossMidnight();
    void containsTimecode_data();
    void containsTimecode();
    void containsPeriod_data();
    void containsPeriod();
    void compare_data();
    void compare();
    void compareWarnings();
    void setOperations_data();
    void setOperations();
    void toTimecodeAndText();
    void addSecs_data();
    void addSecs();
    void addTimecode_data();
    void addTimecode();
    void fromSecs_data();
    void fromSecs();
    void nextChunkStartTime_data();
    void nextChunkStartTime();
    void datedTimes();
    void timecodeFromString_data();
    void timecodeFromString();
    void durationIsLongEnough_data();
    void durationIsLongEnough();
};

void TestTimecodePeriod::construction_data()
{
    QTest::addColumn<Timecode>("start");
    QTest::addColumn<Timecode>("end");
    QTest::addColumn<bool>("null");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("warnings");

    // Two null ends count as a deliberate empty period: null, not valid, and nothing logged.
    QTest::newRow("default ends") << Timecode() << Timecode() << true << false << QStringList();
    // The last column lists the expected warnings in the order they are logged; an empty list
    // means that silence is required.
    QTest::newRow("plain") << tc("10:00:00:00") << tc("11:00:00:00") << false << true << QStringList();
    QTest::newRow("start missing") << Timecode() << tc("11:00:00:00") << true << false
                                   << QStringList {"TimecodePeriod::CTOR: invalid start or end times:",
                                          "TimecodePeriod::CTOR: framerate mismatch:"};
    // A mismatch leaves the period non-null but invalid, so the two states have to be checked
    // separately. Unequal ratios log the framerate warning alone, although the drop-frame flags
    // differ here too.
    QTest::newRow("rates differ") << tc("10:00:00:00") << tc("11:00:00:00", df2997) << false << false
                                  << QStringList {"TimecodePeriod::CTOR: framerate mismatch:"};
    QTest::newRow("flags differ") << tc("10:00:00:00", df2997) << tc("11:00:00:00", nd2997) << false << false
                                  << QStringList {"TimecodePeriod::CTOR: drop frame flag mismatch:"};
}

void TestTimecodePeriod::construction()
{
    QFETCH(Timecode, start);
    QFETCH(Timecode, end);
    QFETCH(bool, null);
    QFETCH(bool, valid);
    QFETCH(QStringList, warnings);

    // Must exist before the period is built, because the constructor itself logs the warnings.
    MessageCapture capture;
    const TimecodePeriod p(start, end);
    QCOMPARE(p.start(), start);
    QCOMPARE(p.end(), end);
    QCOMPARE(p.isNull(), null);
    QCOMPARE(p.isValid(), valid);
    // The period takes its rate from the start, even when the end has another one or the start is
    // null.
    QCOMPARE(p.frameRate(), start.frameRate());
    const QStringList logged = capture.warnings();
    // Comparing the sizes first keeps logged.at(i) in range, since a failed QCOMPARE leaves the
    // function. It also catches surplus warnings that the loop would not look at.
    QCOMPARE(logged.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(logged.at(i).startsWith(warnings.at(i) + " Timecode ["), qPrintable(logged.at(i)));
}

void TestTimecodePeriod::acrossMidnight()
{
    // The end is earlier in the day than the start, which is what marks a period as crossing
    // midnight. Two hours are 7200 s * 25 = 180000 frames; the inclusive count adds the end frame
    // itself.
    const TimecodePeriod p = period("23:00:00:00", "01:00:00:00");
    QVERIFY(p.crossesMidnight());
    QCOMPARE(p.totalFrames(), qint64(180000));
    QCOMPARE(p.totalInclusiveFrames(), 180001);
    QVERIFY(!period("01:00:00:00", "23:00:00:00").crossesMidnight());
    // Equal ends mean an empty span, not a full day.
    QCOMPARE(period("10:00:00:00", "10:00:00:00").totalFrames(), qint64(0));

    // Drop-frame skips labels :00 and :01 at each minute except every tenth. Minute 23:59
    // therefore holds 1798 frames and minute 00:00 holds 1800, giving 3598 rather than 3600.
    const TimecodePeriod dropFrame = period("23:59:00:02", "00:01:00:02", df2997);
    QCOMPARE(dropFrame.totalFrames(), qint64(3598));
}

void TestTimecodePeriod::containsTimecode_data()
{
    QTest::addColumn<TimecodePeriod>("period");
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<bool>("contained");

    // As frame counts this period starts at 2070000 and ends at 90000, so a plain start <= t <=
    // end test would match nothing. The rows probe both sides of midnight and both borders.
    const TimecodePeriod midnight = period("23:00:00:00", "01:00:00:00");
    const TimecodePeriod day = period("10:00:00:00", "11:00:00:00");
    QTest::newRow("across midnight, before") << midnight << tc("23:30:00:00") << true;
    QTest::newRow("across midnight, after") << midnight << tc("00:30:00:00") << true;
    QTest::newRow("across midnight, outside") << midnight << tc("12:00:00:00") << false;
    QTest::newRow("across midnight, last frame of day") << midnight << tc("23:59:59:24") << true;
    QTest::newRow("across midnight, end") << midnight << tc("01:00:00:00") << true;
    QTest::newRow("across midnight, past the end") << midnight << tc("01:00:00:01") << false;
    QTest::newRow("start") << day << tc("10:00:00:00") << true;
    // Both ends belong to the period; the rows one frame outside, here and for the midnight
    // period, fix the borders exactly.
    QTest::newRow("end") << day << tc("11:00:00:00") << true;
    QTest::newRow("before") << day << tc("09:59:59:24") << false;
    // Plain frame counts: 09:00:00:00 at 30 counts like 10:48:00:00 at 25.
    QTest::newRow("rates are not compared") << day << tc("09:00:00:00", FrameRate(30, 1, false)) << true;
}

void TestTimecodePeriod::containsTimecode()
{
    QFETCH(TimecodePeriod, period);
    QFETCH(Timecode, timecode);
    QFETCH(bool, contained);
    // The two methods must agree on every row, so a change to one has to be carried over to the
    // other.
    QCOMPARE(period.contains(timecode), contained);
    QCOMPARE(period.isContained(timecode), contained);
}

void TestTimecodePeriod::containsPeriod_data()
{
    QTest::addColumn<TimecodePeriod>("outer");
    QTest::addColumn<TimecodePeriod>("inner");
    QTest::addColumn<bool>("contained");

    QTest::newRow("inside") << period("10:00:00:00", "12:00:00:00") << period("10:30:00:00", "11:00:00:00") << true;
    QTest::newRow("same") << period("10:00:00:00", "12:00:00:00") << period("10:00:00:00", "12:00:00:00") << true;
    QTest::newRow("overlapping") << period("10:00:00:00", "12:00:00:00") << period("11:00:00:00", "13:00:00:00")
                                 << false;
    // Both ends, 11:00 and 10:30, lie inside the outer period, yet the inner one runs 23.5 hours
    // round midnight. Checking the two ends alone would wrongly accept it.
    QTest::newRow("ends inside, runs the other way")
        << period("10:00:00:00", "12:00:00:00") << period("11:00:00:00", "10:30:00:00") << false;
    // Here both periods wrap, so the order of the ends by time of day says nothing about
    // containment.
    QTest::newRow("inside, across midnight")
        << period("22:00:00:00", "02:00:00:00") << period("23:00:00:00", "01:00:00:00") << true;
}

void TestTimecodePeriod::containsPeriod()
{
    QFETCH(TimecodePeriod, outer);
    QFETCH(TimecodePeriod, inner);
    QFETCH(bool, contained);
    QCOMPARE(outer.contains(inner), contained);
}

void TestTimecodePeriod::compare_data()
{
    QTest::addColumn<TimecodePeriod>("period");
    QTest::addColumn<Timecode>("a");
    QTest::addColumn<Timecode>("b");
    QTest::addColumn<bool>("before");

    // The order is the one inside the period, not the one by time of day: 23:30 comes before 00:30
    // because the period starts at 23:00.
    const TimecodePeriod midnight = period("23:00:00:00", "01:00:00:00");
    QTest::newRow("across midnight") << midnight << tc("23:30:00:00") << tc("00:30:00:00") << true;
    QTest::newRow("across midnight, reversed") << midnight << tc("00:30:00:00") << tc("23:30:00:00") << false;
    // The comparison is strict, so equal times give false, as a less-than ordering requires.
    QTest::newRow("equal") << midnight << tc("23:30:00:00") << tc("23:30:00:00") << false;
    QTest::newRow("plain") << period("10:00:00:00", "11:00:00:00") << tc("10:00:00:01") << tc("10:59:00:00") << true;
}

void TestTimecodePeriod::compare()
{
    QFETCH(TimecodePeriod, period);
    QFETCH(Timecode, a);
    QFETCH(Timecode, b);
    QFETCH(bool, before);

    MessageCapture capture;
    QCOMPARE(period.compare(a, b), before);
    // Times that lie inside the period and share its rate must be compared without logging
    // anything.
    QCOMPARE(capture.warnings(), QStringList());
}

// A false result from compare() can mean "not before" or "cannot compare", and only the warning
// tells them apart. Each of the three calls must log exactly one message, in call order.
void TestTimecodePeriod::compareWarnings()
{
    const TimecodePeriod p = period("10:00:00:00", "11:00:00:00");
    MessageCapture capture;
    // 10:10 is earlier than 10:20, but differing rates make the answer false regardless.
    QVERIFY(!p.compare(tc("10:10:00:00"), tc("10:20:00:00", df2997)));
    // The next two calls put the outside time first in a, then in b, to check that both arguments
    // are tested and that the message names the offending one.
    QVERIFY(!p.compare(tc("12:00:00:00"), tc("10:20:00:00")));
    QVERIFY(!p.compare(tc("10:20:00:00"), tc("12:00:00:00")));
    const QStringList warnings = capture.warnings();
    QCOMPARE(warnings.size(), 3);
    QVERIFY(warnings.at(0).startsWith("TimecodePeriod::compare: framerate mismatch: FrameRate: FrameRate [ 25 / 1"));
    // These texts are compared in full, so spacing and punctuation, including the doubled colons,
    // are part of what is checked.
    QCOMPARE(warnings.at(1),
        QStringLiteral("TimecodePeriod::compare: time is not in this period.  Can't compare "
                       "Start: \"10:00:00:00\" End:: \"11:00:00:00\" a: \"12:00:00:00\""));
    QCOMPARE(warnings.at(2),
        QStringLiteral("TimecodePeriod::compare: time is not in this period.  Can't compare "
                       "Start: \"10:00:00:00\" End:: \"11:00:00:00\" b:: \"12:00:00:00\""));
}

// Each row gives the expected intersection and union as text, with "null" where no single period
// can represent the result. String literals are stored as QString by the row's stream operator,
// which matches the column type.
void TestTimecodePeriod::setOperations_data()
{
    QTest::addColumn<TimecodePeriod>("a");
    QTest::addColumn<TimecodePeriod>("b");
    QTest::addColumn<QString>("intersection");
    QTest::addColumn<QString>("united");
    QTest::addColumn<bool>("intersects");

    QTest::newRow("overlapping") << period("10:00:00:00", "11:00:00:00") << period("10:30:00:00", "12:00:00:00")
                                 << "10:30:00:00 - 11:00:00:00"
                                 << "10:00:00:00 - 12:00:00:00" << true;
    QTest::newRow("overlapping, other order")
        << period("10:30:00:00", "12:00:00:00") << period("10:00:00:00", "11:00:00:00") << "10:30:00:00 - 11:00:00:00"
        << "10:00:00:00 - 12:00:00:00" << true;
    // 10:59:59:24 is frame 989999 and 11:00:00:00 is frame 990000. Neighbours share no frame, so
    // they do not intersect, but they leave no gap either and can be united.
    QTest::newRow("adjacent") << period("10:00:00:00", "10:59:59:24") << period("11:00:00:00", "12:00:00:00") << "null"
                              << "10:00:00:00 - 12:00:00:00" << false;
    QTest::newRow("adjacent, other order")
        << period("11:00:00:00", "12:00:00:00") << period("10:00:00:00", "10:59:59:24") << "null"
        << "10:00:00:00 - 12:00:00:00" << false;
    // A union across a gap would cover time that belongs to neither period, so the result is null
    // instead.
    QTest::newRow("apart") << period("10:00:00:00", "10:30:00:00") << period("11:00:00:00", "12:00:00:00") << "null"
                           << "null" << false;
    QTest::newRow("inside") << period("10:00:00:00", "12:00:00:00") << period("10:30:00:00", "11:00:00:00")
                            << "10:30:00:00 - 11:00:00:00"
                            << "10:00:00:00 - 12:00:00:00" << true;
    QTest::newRow("around") << period("10:30:00:00", "11:00:00:00") << period("10:00:00:00", "12:00:00:00")
                            << "10:30:00:00 - 11:00:00:00"
                            << "10:00:00:00 - 12:00:00:00" << true;
    // By plain count the second start, 45000, lies before the first, 2070000. The expected union
    // still starts at 23:00, so the starts must be ordered along the period rather than by time of
    // day.
    QTest::newRow("across midnight") << period("23:00:00:00", "01:00:00:00") << period("00:30:00:00", "02:00:00:00")
                                     << "00:30:00:00 - 01:00:00:00"
                                     << "23:00:00:00 - 02:00:00:00" << true;
    // Adjacency is counted on plain frame counts, not round midnight.
    QTest::newRow("midnight is no adjacency")
        << period("23:00:00:00", "23:59:59:24") << period("00:00:00:00", "01:00:00:00") << "null"
        << "null" << false;
    QTest::newRow("rates differ") << period("10:00:00:00", "11:00:00:00")
                                  << period("10:30:00:00", "12:00:00:00", df2997) << "null"
                                  << "null" << false;
    // An empty period is not a neutral element: uniting with it gives null, not the other operand.
    QTest::newRow("null period") << period("10:00:00:00", "11:00:00:00") << TimecodePeriod() << "null"
                                 << "null" << false;
}

void TestTimecodePeriod::setOperations()
{
    QFETCH(TimecodePeriod, a);
    QFETCH(TimecodePeriod, b);
    QFETCH(QString, intersection);
    QFETCH(QString, united);
    QFETCH(bool, intersects);

    QCOMPARE(describe(a.intersect(b)), intersection);
    QCOMPARE(describe(a.unite(b)), united);
    QCOMPARE(a.intersects(b), intersects);
}

void TestTimecodePeriod::toTimecodeAndText()
{
    // The length leaves out the end frame: 10:00:00:00 to 10:00:10:00 is 250 frames and gives
    // exactly 00:00:10:00, where the inclusive count of 251 would give 00:00:10:01.
    QCOMPARE(describe(period("23:00:00:00", "01:00:00:00").toTimecode()), QStringLiteral("02:00:00:00:25/1"));
    QCOMPARE(describe(period("10:00:00:00", "10:00:10:00").toTimecode()), QStringLiteral("00:00:10:00:25/1"));
    {
        MessageCapture capture; // the constructor's warnings about the missing end
        QCOMPARE(describe(TimecodePeriod(tc("10:00:00:00"), Timecode()).toTimecode()), QStringLiteral("null"));
    }
    QCOMPARE(period("10:00:00:00", "10:00:10:00").toString(), QStringLiteral("10:00:00:00 - 10:00:10:00"));
    QCOMPARE(TimecodePeriod().toString(), QStringLiteral("--:--:--:-- - --:--:--:--"));
    QVERIFY(period("10:00:00:00", "11:00:00:00") == period("10:00:00:00", "11:00:00:00"));
    QVERIFY(period("10:00:00:00", "11:00:00:00") != period("10:00:00:00", "11:00:00:01"));

    QString text;
    // Writes the debug output into the string instead of the message handler. Only the beginning
    // of each part is checked, so details printed after the time may change freely.
    QDebug(&text) << period("10:00:00:00", "10:00:10:00");
    QVERIFY2(text.startsWith("TimecodPeriod [ Timecode [ \"10:00:00:00\""), qPrintable(text));
    QVERIFY2(text.contains(", to Timecode [ \"10:00:10:00\""), qPrintable(text));
}

void TestTimecodePeriod::addSecs_data()
{
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("expected");

    // Seconds are added modulo one day and the frame field is kept: :10 stays :10 across midnight.
    QTest::newRow("across midnight") << tc("23:59:59:10") << 2 << "00:00:01:10:25/1";
    QTest::newRow("back across midnight") << tc("00:00:01:00") << -2 << "23:59:59:00:25/1";
    QTest::newRow("zero") << tc("10:00:00:05") << 0 << "10:00:00:05:25/1";
    QTest::newRow("an hour") << tc("10:59:30:00") << 3600 << "11:59:30:00:25/1";
    // 86401 s is one day and one second; the whole day falls away.
    QTest::newRow("a day and a second") << tc("10:00:00:00") << 86401 << "10:00:01:00:25/1";
    // 00:01:00:00 does not exist in drop-frame, so the result is the label two places earlier,
    // 00:00:59:28.
    QTest::newRow("dropped label moves back") << tc("00:00:59:00", df2997) << 1 << "00:00:59:28:30000/1001 df";
    // 2147483647 is 24855 days and 11647 s, which is 03:14:07. Multiplying the seconds by 25 in
    // int would overflow.
    QTest::newRow("largest int") << tc("00:00:00:00") << std::numeric_limits<int>::max() << "03:14:07:00:25/1";
    // The remainder of -11648 s becomes 74752 s after adding a day, which is 20:45:52. Negating
    // this value in int would overflow.
    QTest::newRow("smallest int") << tc("00:00:00:00") << std::numeric_limits<int>::min() << "20:45:52:00:25/1";
    QTest::newRow("null") << Timecode() << 5 << "null";
}

void TestTimecodePeriod::addSecs()
{
    QFETCH(Timecode, timecode);
    QFETCH(int, seconds);
    QFETCH(QString, expected);
    QCOMPARE(describe(TimecodeUtil::addSecs(timecode, seconds)), expected);
}

void TestTimecodePeriod::addTimecode_data()
{
    QTest::addColumn<Timecode>("a");
    QTest::addColumn<Timecode>("b");
    QTest::addColumn<QString>("expected");

    // 20 + 10 = 30 frames at 25 fps carry one second and leave 5 frames.
    QTest::newRow("frames carry") << tc("00:00:00:20") << tc("00:00:00:10") << "00:00:01:05:25/1";
    QTest::newRow("hours wrap") << tc("23:00:00:00") << tc("02:00:00:00") << "01:00:00:00:25/1";
    QTest::newRow("all fields carry") << tc("10:59:59:24") << tc("00:00:00:01") << "11:00:00:00:25/1";
    QTest::newRow("invalid operand") << tc("10:00:00:00") << Timecode() << "null";
    // 00:01:00:00 is a label that drop-frame skips, so the operand names no real frame and the sum
    // is null.
    QTest::newRow("dropped label operand") << tc("10:00:00:00") << tc("00:01:00:00", df2997) << "null";
}

void TestTimecodePeriod::addTimecode()
{
    QFETCH(Timecode, a);
    QFETCH(Timecode, b);
    QFETCH(QString, expected);
    QCOMPARE(describe(TimecodeUtil::addTimecode(a, b)), expected);
}

void TestTimecodePeriod::fromSecs_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");

    // 1.5 s * 25 = 37.5 frames, rounded to 38, which is one second and 13 frames.
    QTest::newRow("1.5 s rounds half a frame up") << 1.5 << false << fps25 << "00:00:01:13:25/1";
    QTest::newRow("whole seconds as double") << 3661.0 << false << fps25 << "01:01:01:00:25/1";
    // Half a second before midnight is 12.5 frames back. The expected :13 lies 12 frames before
    // midnight, so the half again goes to the later frame.
    QTest::newRow("negative fraction") << -0.5 << false << fps25 << "23:59:59:13:25/1";
    QTest::newRow("null rate") << 1.5 << false << FrameRate() << "null";
    QTest::newRow("not a number") << qQNaN() << false << fps25 << "null";
    // 10^15 s leaves 6400 s after whole days, which is 01:46:40. The frame count would be 2.5 *
    // 10^16, beyond both int and the range in which a double holds every integer.
    QTest::newRow("huge") << 1e15 << false << fps25 << "01:46:40:00:25/1";
    QTest::newRow("a day and an hour") << 90000.0 << true << fps25 << "01:00:00:00:25/1";
    QTest::newRow("negative whole seconds") << -1.0 << true << fps25 << "23:59:59:00:25/1";
}

void TestTimecodePeriod::fromSecs()
{
    QFETCH(double, seconds);
    QFETCH(bool, whole);
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);
    // The argument type picks the overload: int for whole seconds, double otherwise. Without the
    // cast the rows marked whole would test the double version a second time.
    const Timecode t = whole ? TimecodeUtil::fromSecs(int(seconds), rate) : TimecodeUtil::fromSecs(seconds, rate);
    QCOMPARE(describe(t), expected);
}

void TestTimecodePeriod::nextChunkStartTime_data()
{
    QTest::addColumn<Timecode>("start");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<Timecode>("now");
    QTest::addColumn<QString>("expected");

    // The result is strictly later than now. A boundary that equals now is skipped, whether it is
    // the start itself, as here, or a later one such as 10:20.
    QTest::newRow("start is now") << tc("10:00:00:00") << 600 << tc("10:00:00:00") << "10:10:00:00:25/1";
    QTest::newRow("start earlier") << tc("10:00:00:00") << 600 << tc("10:25:00:00") << "10:30:00:00:25/1";
    QTest::newRow("on a boundary") << tc("10:00:00:00") << 600 << tc("10:20:00:00") << "10:30:00:00:25/1";
    // A start later in the day than now is taken as yesterday's: the steps are 23:00, 00:00, 01:00
    // and then 02:00, the first one after 01:30.
    QTest::newRow("start later, round midnight")
        << tc("22:00:00:00") << 3600 << tc("01:30:00:00") << "02:00:00:00:25/1";
    // Steps run forward from 10:00 round midnight, not backward from it. 57 steps of 25 minutes
    // are 23 h 45 min and land on 09:45; counting back from 10:00 would give 09:35.
    QTest::newRow("start later the same day") << tc("10:00:00:00") << 1500 << tc("09:30:00:00") << "09:45:00:00:25/1";
    // Cases whose stepping never ends end with the null timecode.
    QTest::newRow("zero length") << tc("10:00:00:00") << 0 << tc("11:00:00:00") << "null";
    QTest::newRow("negative length") << tc("10:00:00:00") << -600 << tc("11:00:00:00") << "null";
    // Steps of two hours from 23:00 fall on odd hours only, and none of these is later in the day
    // than 23:59:59.
    QTest::newRow("two hours from 23:00, now 23:59:59") << tc("23:00:00:00") << 7200 << tc("23:59:59:00") << "null";
    // Boundaries fall on whole hours. The first one after 09:30 is 10:00, the start itself, which
    // does not count as a next chunk.
    QTest::newRow("no boundary between now and start") << tc("10:00:00:00") << 3600 << tc("09:30:00:00") << "null";
    QTest::newRow("whole days") << tc("10:00:00:00") << 86400 << tc("11:00:00:00") << "null";
    QTest::newRow("null start") << Timecode() << 600 << tc("11:00:00:00") << "null";
}

void TestTimecodePeriod::nextChunkStartTime()
{
    QFETCH(Timecode, start);
    QFETCH(int, chunk);
    QFETCH(Timecode, now);
    QFETCH(QString, expected);
    QCOMPARE(describe(TimecodeUtil::nextChunkStartTime(start, chunk, now)), expected);
}

void TestTimecodePeriod::datedTimes()
{
    const QDate monday(2024, 3, 4);
    const QDate tuesday(2024, 3, 5);
    // haveReachedTime() takes the current moment first and the target second, and equality counts
    // as reached. The date decides before the timecode: the same time on Monday has not reached
    // Tuesday.
    QVERIFY(TimecodeUtil::haveReachedTime(monday, tc("10:00:00:00"), monday, tc("10:00:00:00")));
    QVERIFY(!TimecodeUtil::haveReachedTime(monday, tc("10:00:00:00"), tuesday, tc("10:00:00:00")));
    QVERIFY(!TimecodeUtil::haveReachedTime(monday, tc("10:00:00:00"), monday, tc("10:00:00:01")));

    // The roles are the other way round here: havePassedTime() is true when the second moment is
    // later than the first. It is strict, so equal moments give false. Swapping arguments between
    // the two functions would compile without complaint.
    QVERIFY(TimecodeUtil::havePassedTime(monday, tc("23:00:00:00"), tuesday, tc("01:00:00:00")));
    QVERIFY(!TimecodeUtil::havePassedTime(tuesday, tc("01:00:00:00"), monday, tc("23:00:00:00")));
    QVERIFY(TimecodeUtil::havePassedTime(monday, tc("10:00:00:00"), monday, tc("10:00:00:01")));
    QVERIFY(!TimecodeUtil::havePassedTime(monday, tc("10:00:00:01"), monday, tc("10:00:00:00")));
    QVERIFY(!TimecodeUtil::havePassedTime(monday, tc("10:00:00:00"), monday, tc("10:00:00:00")));
}

// All rows are parsed with 25 fps as the fallback rate, so an expected value with another rate
// shows that the text itself decided it.
void TestTimecodePeriod::timecodeFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("colon") << "10:00:00:00"
                           << "10:00:00:00:25/1";
    QTest::newRow("with rate") << "10:00:00:00:25/1"
                               << "10:00:00:00:25/1";
    // A rate in the text overrides the fallback, and 30000/1001 is read as drop-frame although the
    // text does not say so.
    QTest::newRow("with another rate") << "10:00:00:00:30000/1001"
                                       << "10:00:00:00:30000/1001 df";
    QTest::newRow("rate separator") << "10:00:00/05"
                                    << "10:00:00:05:25/1";
    // A semicolon implies drop-frame, which 25 fps cannot carry; the result takes 30/1 with the
    // flag set instead of the fallback.
    QTest::newRow("drop-frame separator") << "10:00:00;05"
                                          << "10:00:00:05:30/1 df";
    QTest::newRow("fcpx") << "36000s"
                          << "10:00:00:00:25/1";
    // The slash is taken as the separator before a frame number, so this rational form is not read
    // as seconds and gives null, unlike the whole-second form above.
    QTest::newRow("fcpx with a slash reads as rate separator") << "1001/30000s"
                                                               << "null";
    // Bare digits are a frame count: 250 / 25 = 10 s.
    QTest::newRow("frame count") << "250"
                                 << "00:00:10:00:25/1";
    QTest::newRow("letters") << "abc"
                             << "null";
    // This is 2^64 - 1, too large for a signed 64-bit count; the result must be null and not a
    // wrapped number.
    QTest::newRow("count beyond 64 bits") << "18446744073709551615"
                                          << "null";
}

void TestTimecodePeriod::timecodeFromString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(TimecodeUtil::timecodeFromString(text, fps25)), expected);
}

void TestTimecodePeriod::durationIsLongEnough_data()
{
    QTest::addColumn<Timecode>("start");
    QTest::addColumn<Timecode>("end");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("longEnough");

    // Both end frames count: 10:00:00:00 to 10:00:09:24 is 250 frames, exactly 10 s * 25. Ending
    // one frame earlier gives 249 and fails.
    QTest::newRow("exactly ten seconds") << tc("10:00:00:00") << tc("10:00:09:24") << 10 << true;
    QTest::newRow("one frame short") << tc("10:00:00:00") << tc("10:00:09:23") << 10 << false;
    QTest::newRow("longer") << tc("10:00:00:00") << tc("10:00:20:00") << 10 << true;
    // Counted across midnight this is 251 frames with both ends, enough for the 250 needed; the
    // next row has 226.
    QTest::newRow("across midnight") << tc("23:59:55:00") << tc("00:00:05:00") << 10 << true;
    QTest::newRow("across midnight, short") << tc("23:59:55:00") << tc("00:00:04:00") << 10 << false;
}

void TestTimecodePeriod::durationIsLongEnough()
{
    QFETCH(Timecode, start);
    QFETCH(Timecode, end);
    QFETCH(int, seconds);
    QFETCH(bool, longEnough);
    QCOMPARE(TimecodeUtil::durationIsLongEnough(start, end, seconds), longEnough);
}

// Sets up a QCoreApplication without any GUI, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTimecodePeriod)
#include "tst_timecodeperiod.moc"
