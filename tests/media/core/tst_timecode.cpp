/*
 * Checks the timecode class by comparing its counting, text, stream and SMPTE forms with fixed
 * expectations, and its drop-frame numbering with FFmpeg as well. Qt Test runs a slot once for
 * each row that its matching _data slot adds, and a slot without one runs once. Results mostly
 * pass through describe(), which turns fields and rate into one string, so a failure shows the
 * whole value. The FFmpeg helpers convert in both directions between counts and labels, and
 * ffmpegStyle() puts a timecode into the form they use. Tests that expect or exclude log output
 * create a MessageCapture before the call under test. Field values that the constructor would wrap
 * or reject are brought in through a data stream instead.
 */
#include "media/core/Timecode.h"
#include "media/core/TimecodeUtil.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QTime>
#include <QVariant>
#include <QtTest>

#include <limits>
#include <type_traits>
#include <utility>

extern "C" {
#include <libavutil/timecode.h>
}

using Media::FrameRate;
using Media::Timecode;

namespace {

// The third argument is the drop-frame flag. The df and nd constants of a pair share numerator and
// denominator, so a test that mixes them shows whether the flag alone makes a difference.
const FrameRate fps25(25, 1, false);
const FrameRate fps30(30, 1, false);
const FrameRate df2997(30000, 1001, true);
const FrameRate nd2997(30000, 1001, false);
const FrameRate df5994(60000, 1001, true);
const FrameRate nd5994(60000, 1001, false);
const FrameRate fps50(50, 1, false);
const FrameRate fps60(60, 1, false);

// Fields and rate in one text, so a table row shows the whole value.
QString describe(const Timecode &t)
{
    // The fields are read one by one instead of through toString(), which shows dashes for a null
    // value or a negative field. Here hour -1 stays visible as "-1:00:00:00" and a null rate as
    // "@-1/-1". The rational text of 30000/1001 already ends in " nd" when frames are not dropped,
    // so " df" is added for the other case.
    return QString::asprintf("%02d:%02d:%02d:%02d @", t.hours(), t.minutes(), t.seconds(), t.frames())
        + t.frameRate().toRationalString() + (t.frameRate().isDropFrame() ? " df" : "");
}

// There is deliberately no hash of a timecode: it must not become a hash or map key.
template<typename T, typename = void>
struct HasQHash : std::false_type
{
};
// This specialization is chosen when qHash() accepts a const T; otherwise substitution fails
// quietly and the false primary template remains. Argument-dependent lookup also searches the
// namespace of T, so a qHash overload declared beside the class would be found and would stop the
// build at the assertion below.
template<typename T>
struct HasQHash<T, std::void_t<decltype(qHash(std::declval<const T &>()))>> : std::true_type
{
};
static_assert(!HasQHash<Timecode>::value, "a timecode must not be a hash key");

// FFmpeg's reading of a frame count, the independent reference for drop-frame numbering.
QString ffmpegText(const FrameRate &rate, qint64 count)
{
    // The start frame passed to av_timecode_init is 0, so the number given to
    // av_timecode_make_string is an absolute count. It is narrowed to int there, which is why the
    // callers in this test stay within about one day of frames. A failed init returns a text that
    // matches no label, so the comparison fails visibly.
    AVTimecode tc;
    const int flags = (rate.isDropFrame() ? AV_TIMECODE_FLAG_DROPFRAME : 0) | AV_TIMECODE_FLAG_24HOURSMAX;
    if (av_timecode_init(&tc, av_make_q(rate.numerator(), rate.denominator()), flags, 0, nullptr) != 0)
        return QStringLiteral("av_timecode_init failed");
    char buffer[AV_TIMECODE_STR_SIZE];
    return QString::fromLatin1(av_timecode_make_string(&tc, buffer, int(count)));
}

// FFmpeg's frame count of a text.
int ffmpegCount(const FrameRate &rate, const QString &text)
{
    // The drop flag of the rate is not handed over: FFmpeg takes it from the separator before the
    // frames. "00:01:00;02" at 30000/1001 gives 1800, while the same digits with a colon give
    // 1802. A text that cannot be read gives -1, which equals none of the counts compared here.
    AVTimecode tc;
    if (av_timecode_init_from_string(&tc, av_make_q(rate.numerator(), rate.denominator()), qPrintable(text), nullptr)
        != 0)
        return -1;
    return tc.start;
}

// Only the last separator changes for drop-frame, as in FFmpeg's own output. The result can
// therefore be compared directly with ffmpegText() and can be passed to ffmpegCount(), which needs
// the semicolon to count correctly.
QString ffmpegStyle(const Timecode &t)
{
    return QString::asprintf("%02d:%02d:%02d%c%02d", t.hours(), t.minutes(), t.seconds(),
        t.frameRate().isDropFrame() ? ';' : ':', t.frames());
}

// A timecode with its fields as a data stream delivers them, without the wrapping round the
// clock that the constructor does.
Timecode streamedFields(qint32 hours, qint32 minutes, qint32 seconds, qint32 frames, const FrameRate &rate)
{
    // The order of the writes is the stream layout: four 32-bit fields, then the rate. It has to
    // stay in step with the stream operator of the class, or the fields arrive shifted.
    QByteArray bytes;
    {
        // The writing stream lives in its own block, so it is gone before a second stream reads
        // the same bytes.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << hours << minutes << seconds << frames << rate;
    }
    // Starts as a null timecode, and the stream then overwrites fields and rate.
    Timecode timecode;
    QDataStream in(bytes);
    in >> timecode;
    return timecode;
}
} // namespace

// Qt Test finds the private slots by name through the meta-object, so a table slot must be called
// exactly like its test plus "_data". Renaming one without the other leaves the test without its
// rows.
class TestTimecode : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void validity_data();
    void validity();
    void fromFrameCount_data();
    void fromFrameCount();
    void countingAgreesWithFFmpeg_data();
    void countingAgreesWithFFmpeg();
    void unhandledDropFrameRate();
    void arithmetic();
    void diffAndOrder_data();
    void diffAndOrder();
    void orderIsCircularSoSortByCount();
    void sequentialAndInclusiveDuration();
    void toString_data();
    void toString();
    void durationText_data();
    void durationText();
    void durationOfHugeFrameField();
    void fromStringTwoArguments_data();
    void fromStringTwoArguments();
    void fromStringWithFormat_data();
    void fromStringWithFormat();
    void fromStringReadsEveryFieldAsToIntDoes_data();
    void fromStringReadsEveryFieldAsToIntDoes();
    void semicolonReadsAtTheDropFrameRate_data();
    void semicolonReadsAtTheDropFrameRate();
    void fcpxRoundTrip();
    void fcpxErrors_data();
    void fcpxErrors();
    void timeConversions_data();
    void timeConversions();
    void toFrameRate_data();
    void toFrameRate();
    void smpte_data();
    void smpte();
    void wrap_data();
    void wrap();
    void debugForm();
    void dataStream();
    void metaType();
};

// Hours wrap round the clock, so 25 becomes 1, while minutes, seconds and frames out of range are
// rejected. Rejection sets all four fields to zero but keeps the rate, hence "00:00:00:00 @25/1"
// for 60 minutes.
void TestTimecode::construction_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("frames");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("plain") << 10 << 20 << 30 << 5 << fps25 << "10:20:30:05 @25/1" << false;
    QTest::newRow("24 hours wrap") << 24 << 0 << 0 << 0 << fps25 << "00:00:00:00 @25/1" << false;
    QTest::newRow("25 hours") << 25 << 1 << 0 << 0 << fps25 << "01:01:00:00 @25/1" << false;
    QTest::newRow("negative hours kept") << -1 << 0 << 0 << 0 << fps25 << "-1:00:00:00 @25/1" << false;
    // The constructor lets a frame number equal to the frame rate through and rejects from one
    // above it. Frame 25 at 25 is thus stored without a warning, although validity() shows that
    // isValid() denies it.
    QTest::newRow("frames equal to fps pass") << 0 << 0 << 0 << 25 << fps25 << "00:00:00:25 @25/1" << false;
    QTest::newRow("60 minutes") << 1 << 60 << 0 << 0 << fps25 << "00:00:00:00 @25/1" << true;
    QTest::newRow("60 seconds") << 1 << 0 << 60 << 0 << fps25 << "00:00:00:00 @25/1" << true;
    QTest::newRow("frames above fps") << 1 << 0 << 0 << 26 << fps25 << "00:00:00:00 @25/1" << true;
    // With a null rate, frame 0 is accepted and keeps the other fields, but frame 1 is already too
    // large and clears them.
    QTest::newRow("null rate, frame 1") << 1 << 2 << 3 << 1 << FrameRate() << "00:00:00:00 @-1/-1" << true;
    QTest::newRow("null rate, frame 0") << 1 << 2 << 3 << 0 << FrameRate() << "01:02:03:00 @-1/-1" << false;
}

void TestTimecode::construction()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, frames);
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    // Must exist before the constructor runs, because the warning is given during construction.
    MessageCapture capture;
    const Timecode t(hours, minutes, seconds, frames, rate);
    QCOMPARE(describe(t), expected);
    QCOMPARE(capture.warnings().size(), warns ? 1 : 0);
    // The message is compared up to the opening of the rate, so the test depends on the rejected
    // input values but not on how the rate is printed after them.
    if (warns)
        QVERIFY(capture.warnings().first().startsWith(
            QStringLiteral("Timecode::CTOR: invalid initial values for timecode: %1 %2 %3 %4 FrameRate [")
                .arg(hours)
                .arg(minutes)
                .arg(seconds)
                .arg(frames)));
}

// The properties are independent of each other. A null timecode is consistent and zero yet not
// valid, and totalFrames() still gives a number for labels that are not valid.
void TestTimecode::validity_data()
{
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<bool>("null");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("consistent");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<qint64>("count");

    QTest::newRow("null") << Timecode() << true << false << true << true << qint64(0);
    QTest::newRow("zero at 25") << Timecode(fps25) << false << true << true << true << qint64(0);
    QTest::newRow("frames equal to fps") << Timecode(0, 0, 0, 25, fps25) << false << false << false << false
                                         << qint64(25);
    // Minute 1 has no frames 0 and 1 at 29.97 drop-frame. The arithmetic still gives 1800 - 2 =
    // 1798, which is the count of 00:00:59:28, so the label does not survive a trip through its
    // count and is not consistent.
    QTest::newRow("dropped label") << Timecode(0, 1, 0, 0, df2997) << false << false << false << false << qint64(1798);
    // At 59.94 four labels are dropped, 0 to 3, so label 3 is the last missing one: 3600 + 3 - 4 =
    // 3599, the count of 00:00:59:59.
    QTest::newRow("dropped label at 59.94")
        << Timecode(0, 1, 0, 3, df5994) << false << false << false << false << qint64(3599);
    // Every tenth minute keeps its labels. Nine of the first ten minutes after zero drop two each:
    // 18000 - 18 = 17982.
    QTest::newRow("tenth minute kept") << Timecode(0, 10, 0, 0, df2997) << false << true << true << false
                                       << qint64(17982);
    // Ten hours are 600 minutes, of which 540 drop two labels: 1080000 - 1080 = 1078920.
    QTest::newRow("ten hours drop-frame")
        << Timecode(10, 0, 0, 0, df2997) << false << true << true << false << qint64(1078920);
    QTest::newRow("negative field") << Timecode(-1, 0, 0, 0, fps25) << false << false << false << false
                                    << qint64(-90000);
    // Fields and rates from a data stream can name a count beyond 64 bits; it is held at 2^61.
    const int most = std::numeric_limits<int>::max();
    // The product is about 2^31 * 3600 * 2^31, far above 2^63. The expected value shows that the
    // count is limited rather than overflowing, which would be undefined for signed integers.
    QTest::newRow("count beyond 64 bits") << streamedFields(most, 0, 0, 0, FrameRate(most, 1, false)) << false << false
                                          << false << false << (qint64(1) << 61);
    QTest::newRow("count beyond 64 bits, negative") << streamedFields(-most, 0, 0, 0, FrameRate(most, 1, false))
                                                    << false << false << false << false << -(qint64(1) << 61);
}

void TestTimecode::validity()
{
    QFETCH(Timecode, timecode);
    QFETCH(bool, null);
    QFETCH(bool, valid);
    QFETCH(bool, consistent);
    QFETCH(bool, zero);
    QFETCH(qint64, count);

    QCOMPARE(timecode.isNull(), null);
    QCOMPARE(timecode.isValid(), valid);
    QCOMPARE(timecode.isConsistent(), consistent);
    QCOMPARE(timecode.isZero(), zero);
    QCOMPARE(timecode.totalFrames(), count);
}

// Covers the way back from count to label, including counts outside one day. A count is reduced to
// the day first, and in drop-frame the skipped labels are then added back: 1800 becomes 1802,
// which reads 00:01:00:02.
void TestTimecode::fromFrameCount_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("29.97 df 1798") << qint64(1798) << df2997 << "00:00:59:28 @30000/1001 df";
    QTest::newRow("29.97 df 1799") << qint64(1799) << df2997 << "00:00:59:29 @30000/1001 df";
    QTest::newRow("29.97 df 1800") << qint64(1800) << df2997 << "00:01:00:02 @30000/1001 df";
    QTest::newRow("29.97 df 17982") << qint64(17982) << df2997 << "00:10:00:00 @30000/1001 df";
    QTest::newRow("59.94 df 3596") << qint64(3596) << df5994 << "00:00:59:56 @60000/1001 df";
    // Four labels are skipped here instead of two: 3600 + 4 = 3604, which is one minute and frame
    // 4.
    QTest::newRow("59.94 df 3600") << qint64(3600) << df5994 << "00:01:00:04 @60000/1001 df";
    QTest::newRow("-1 at 25") << qint64(-1) << fps25 << "23:59:59:24 @25/1";
    QTest::newRow("-1 at 29.97 df") << qint64(-1) << df2997 << "23:59:59:29 @30000/1001 df";
    QTest::newRow("a day at 25") << qint64(2160000) << fps25 << "00:00:00:00 @25/1";
    QTest::newRow("a day and a frame") << qint64(2160001) << fps25 << "00:00:00:01 @25/1";
    // A drop-frame day is shorter than 24 * 3600 * 30 = 2592000 frames. Of its 1440 minutes 1296
    // drop two labels, which leaves 2592000 - 2592 = 2589408.
    QTest::newRow("a day at 29.97 df") << qint64(2589408) << df2997 << "00:00:00:00 @30000/1001 df";
    // More than a day below zero still lands on the clock.
    QTest::newRow("minus two days and a frame") << qint64(-4320001) << fps25 << "23:59:59:24 @25/1";
    // Three whole days vanish and 1800 frames before midnight remain. The last minute holds 1798
    // frames, so the result lies two frames before 23:59:00:02, at 23:58:59:28.
    QTest::newRow("far below zero, drop-frame")
        << qint64(-3 * 2589408LL - 1800) << df2997 << "23:58:59:28 @30000/1001 df";
    // 2^63 - 1 leaves 55807 after division by the day of 2160000 frames. That is 2232 seconds and
    // 7 frames, or 00:37:12:07.
    QTest::newRow("huge count") << std::numeric_limits<qint64>::max() << fps25 << "00:37:12:07 @25/1";
    // The lowest 64-bit value has no positive counterpart, so it cannot be wrapped by negating it
    // first.
    QTest::newRow("lowest count") << std::numeric_limits<qint64>::min() << df2997 << "01:37:44:00 @30000/1001 df";
    // Rates without whole frames per second have nothing to count.
    QTest::newRow("zero numerator") << qint64(100) << FrameRate(0, 1, false) << "00:00:00:00 @-1/-1";
    // For an unusable rate the result is entirely null: the rate that was passed in does not
    // appear in it, unlike a constructor rejection, which keeps the rate.
    QTest::newRow("negative numerator") << qint64(100) << FrameRate(-25, 1, false) << "00:00:00:00 @-1/-1";
    QTest::newRow("zero denominator") << qint64(100) << FrameRate(25, 0, false) << "00:00:00:00 @-1/-1";
    QTest::newRow("null rate") << qint64(100) << FrameRate() << "00:00:00:00 @-1/-1";
}

void TestTimecode::fromFrameCount()
{
    QFETCH(qint64, count);
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);

    // No row may warn, so the unusable rates above have to give their null result silently.
    MessageCapture capture;
    QCOMPARE(describe(Timecode::fromFrameCount(count, rate)), expected);
    QCOMPARE(capture.warnings(), QStringList());
}

// No stride shares a factor with the whole frames per second of its rate. The samples over the day
// therefore do not keep landing on the same few frame numbers.
void TestTimecode::countingAgreesWithFFmpeg_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("stride");

    QTest::newRow("29.97 drop-frame") << df2997 << 37;
    QTest::newRow("59.94 drop-frame") << df5994 << 71;
    QTest::newRow("29.97 non-drop") << nd2997 << 997;
    QTest::newRow("25") << fps25 << 997;
}

void TestTimecode::countingAgreesWithFFmpeg()
{
    QFETCH(FrameRate, rate);
    QFETCH(int, stride);

    const int fps = rate.nearestWholeFps();
    // The length of a day is the count of its last label plus one, 2589408 at 29.97 drop-frame. It
    // is compared with FFmpeg first, because the stride loop and the wrapping below are both built
    // on it.
    const qint64 day = Timecode(23, 59, 59, fps - 1, rate).totalFrames() + 1;
    QCOMPARE(day, qint64(ffmpegCount(rate, ffmpegStyle(Timecode(23, 59, 59, fps - 1, rate))) + 1));

    // Every count of the first twenty minutes, the frames round every minute boundary of the
    // day, and a stride over the whole day.
    QList<qint64> counts;
    for (qint64 n = 0; n < qint64(fps) * 1200; ++n)
        counts << n;
    for (int minute = 1; minute < 1440; ++minute) {
        // Label 00 of a dropping minute does not exist, so the minute start is counted at the
        // non-drop rate and the labels dropped in earlier minutes are subtracted. For minute 11
        // that is 19800 - 2 * (10 - 1) = 19782, the count of 00:11:00:02. The factor fps / 30
        // makes it four labels a minute at 59.94.
        const qint64 boundary
            = Timecode(minute / 60, minute % 60, 0, 0, FrameRate(rate.numerator(), rate.denominator(), false))
                  .totalFrames()
            - (rate.isDropFrame() ? (fps / 30) * 2 * ((minute - 1) - (minute - 1) / 10) : 0);
        // Six frames on either side cover the gap of four labels at 59.94 and the last frames
        // before it.
        for (qint64 n = boundary - 6; n <= boundary + 6; ++n)
            counts << n;
    }
    // The three parts overlap, so some counts are checked twice, which costs time but does not
    // change the result.
    for (qint64 n = 0; n < day; n += stride)
        counts << n;

    int checked = 0;
    // qAsConst keeps the range loop from detaching the list, which would copy it if it were
    // shared.
    for (const qint64 n : qAsConst(counts)) {
        const Timecode t = Timecode::fromFrameCount(n, rate);
        const QString expected = ffmpegText(rate, n);
        // The comparison is written out with QFAIL so that the message is put together only on a
        // mismatch, not for each of the many thousand counts.
        if (ffmpegStyle(t) != expected)
            QFAIL(qPrintable(QStringLiteral("count %1: %2, FFmpeg %3").arg(n).arg(ffmpegStyle(t), expected)));
        // The label must be valid and lead back to n both through the class and through FFmpeg. A
        // wrong count in one direction could otherwise be hidden by the same mistake in the other.
        if (!t.isValid() || t.totalFrames() != n || ffmpegCount(rate, expected) != n)
            QFAIL(qPrintable(QStringLiteral("count %1 of %2 does not come back").arg(n).arg(expected)));
        ++checked;
    }
    // Guards against a loop that silently checks too little. At 25 the first twenty minutes give
    // exactly 30000 counts, so the strict comparison also demands some from the later loops.
    QVERIFY(checked > 30000);

    // Counts beyond the day and below zero wrap like FFmpeg's 24-hour clock.
    for (const qint64 n : {day - 1, day, day + 1, 2 * day + 1799, qint64(-1), qint64(-1800)}) {
        // The remainder takes the sign of n in C++, so a day is added and the remainder taken
        // again. For -1 this runs -1, day - 1, day - 1, and for day it gives 0. FFmpeg is thus
        // asked only about counts inside one day.
        const qint64 wrapped = ((n % day) + day) % day;
        QCOMPARE(ffmpegStyle(Timecode::fromFrameCount(n, rate)), ffmpegText(rate, wrapped));
    }
}

// The drop flag at 25 has no numbering rule, so counting goes on without dropping: 1500 frames are
// 60 seconds in both directions. The flag itself stays in the rate, as the " df" shows, and the
// two conversions together must leave exactly two warnings.
void TestTimecode::unhandledDropFrameRate()
{
    const FrameRate rate(25, 1, true);
    MessageCapture capture;
    const Timecode t = Timecode::fromFrameCount(1500, rate);
    QCOMPARE(describe(t), QStringLiteral("00:01:00:00 @25/1 df"));
    QCOMPARE(t.totalFrames(), qint64(1500));
    QCOMPARE(capture.warnings(),
        QStringList({"Timecode: unhandled drop-frame rate 25", "Timecode: unhandled drop-frame rate 25"}));
}

// The first part is one chain on the same object, so each expectation depends on the steps before
// it. In the mixed-rate sum below, one second at 25 is 25 frames and one second at 50 is 50, and
// the 75 frames together read as three seconds at 25.
void TestTimecode::arithmetic()
{
    Timecode t(0, 0, 0, 0, fps25);
    --t;
    QCOMPARE(describe(t), QStringLiteral("23:59:59:24 @25/1"));
    ++t;
    QCOMPARE(describe(t), QStringLiteral("00:00:00:00 @25/1"));
    // 90000 frames are 3600 * 25, one hour.
    t.addFrames(90000);
    QCOMPARE(describe(t), QStringLiteral("01:00:00:00 @25/1"));
    t += Timecode(0, 0, 1, 5, fps25);
    QCOMPARE(describe(t), QStringLiteral("01:00:01:05 @25/1"));
    // Taking two hours from just after one o'clock passes zero and continues from the end of the
    // day, at 23 hours.
    t -= Timecode(2, 0, 0, 0, fps25);
    QCOMPARE(describe(t), QStringLiteral("23:00:01:05 @25/1"));

    // The right operand is counted in its own rate, the result is in the left one's.
    QCOMPARE(describe(Timecode(0, 0, 1, 0, fps25) + Timecode(0, 0, 1, 0, fps50)), QStringLiteral("00:00:03:00 @25/1"));
    QCOMPARE(describe(Timecode(0, 0, 0, 0, df2997) - Timecode(0, 0, 0, 1, df2997)),
        QStringLiteral("23:59:59:29 @30000/1001 df"));
    // One step crosses the two missing labels, from count 1799 to 1800, and the next check steps
    // back over them.
    QCOMPARE(describe(Timecode(0, 0, 59, 29, df2997) + 1), QStringLiteral("00:01:00:02 @30000/1001 df"));
    QCOMPARE(describe(Timecode(0, 1, 0, 2, df2997) - 1), QStringLiteral("00:00:59:29 @30000/1001 df"));
    // A null rate gives no frames to count in, so adding to a null timecode leaves it null.
    QCOMPARE(describe(Timecode() + 5), QStringLiteral("00:00:00:00 @-1/-1"));
}

// The difference runs from a to b by the shorter way round the clock and is positive when b lies
// ahead. From 23 to 1 o'clock that is two hours forward, 2 * 90000 = 180000 frames, and not 22
// hours back.
void TestTimecode::diffAndOrder_data()
{
    QTest::addColumn<Timecode>("a");
    QTest::addColumn<Timecode>("b");
    QTest::addColumn<int>("diff");

    QTest::newRow("forward across midnight") << Timecode(23, 0, 0, 0, fps25) << Timecode(1, 0, 0, 0, fps25) << 180000;
    QTest::newRow("backward across midnight") << Timecode(1, 0, 0, 0, fps25) << Timecode(23, 0, 0, 0, fps25) << -180000;
    // At exactly half a day both ways are equally long, and the sign follows the plain order of
    // the hours. Exchanging the operands therefore still reverses the sign, so a < b and b < a
    // cannot both hold.
    QTest::newRow("twelve hours, earlier hours first")
        << Timecode(6, 0, 0, 0, fps25) << Timecode(18, 0, 0, 0, fps25) << 1080000;
    QTest::newRow("twelve hours, later hours first")
        << Timecode(18, 0, 0, 0, fps25) << Timecode(6, 0, 0, 0, fps25) << -1080000;
    QTest::newRow("one frame") << Timecode(10, 0, 0, 0, df2997) << Timecode(10, 0, 0, 1, df2997) << 1;
    QTest::newRow("drop-frame minute") << Timecode(0, 0, 59, 29, df2997) << Timecode(0, 1, 0, 2, df2997) << 1;
    QTest::newRow("equal") << Timecode(10, 0, 0, 0, fps25) << Timecode(10, 0, 0, 0, fps25) << 0;
    // Timecodes whose rates or drop flags differ are not compared at all: the difference is 0
    // whatever the fields say.
    QTest::newRow("rates differ") << Timecode(10, 0, 0, 0, fps25) << Timecode(11, 0, 0, 0, fps30) << 0;
    QTest::newRow("flags differ") << Timecode(10, 0, 0, 0, df2997) << Timecode(11, 0, 0, 0, nd2997) << 0;
    QTest::newRow("both null") << Timecode() << Timecode(1, 0, 0, 0, FrameRate()) << 0;
}

void TestTimecode::diffAndOrder()
{
    QFETCH(Timecode, a);
    QFETCH(Timecode, b);
    QFETCH(int, diff);

    QCOMPARE(Timecode::diff(a, b), diff);
    // The two arguments are a < b and diff > 0; the spacing only looks like template brackets. A
    // difference of 0 makes both <= and >= true and both < and > false, also for rows where the
    // rates differ.
    QCOMPARE(a<b, diff> 0);
    QCOMPARE(a > b, diff < 0);
    QCOMPARE(a <= b, diff >= 0);
    QCOMPARE(a >= b, diff <= 0);
    QCOMPARE(b < a, diff < 0);
}

void TestTimecode::orderIsCircularSoSortByCount()
{
    // The gaps are 12, 10 and 2 hours forward, and the first one is the half-day tie that goes to
    // the earlier hour.
    const Timecode one(1, 0, 0, 0, fps25);
    const Timecode thirteen(13, 0, 0, 0, fps25);
    const Timecode twentyThree(23, 0, 0, 0, fps25);
    // Round the clock each comes before the next: no sort order can be built on this.
    QVERIFY(one < thirteen);
    QVERIFY(thirteen < twentyThree);
    QVERIFY(twentyThree < one);

    QList<Timecode> list {twentyThree, one, thirteen};
    // The comparison uses plain frame counts, which give a strict order. Passing the circular
    // operator < to std::sort would break the ordering it requires, and the behaviour would be
    // undefined.
    std::sort(list.begin(), list.end(),
        [](const Timecode &a, const Timecode &b) { return a.totalFrames() < b.totalFrames(); });
    QCOMPARE(list, (QList<Timecode> {one, thirteen, twentyThree}));
}

void TestTimecode::sequentialAndInclusiveDuration()
{
    // The second timecode has to be the frame right after the first, and midnight counts as such a
    // step. The order of the arguments matters, as the reversed pair shows.
    QVERIFY(Timecode::sequential(Timecode(23, 59, 59, 24, fps25), Timecode(0, 0, 0, 0, fps25)));
    QVERIFY(!Timecode::sequential(Timecode(0, 0, 0, 0, fps25), Timecode(23, 59, 59, 24, fps25)));
    // The tenth minute drops nothing, so 17981 is followed directly by 17982 at label 00.
    QVERIFY(Timecode::sequential(Timecode(0, 9, 59, 29, df2997), Timecode(0, 10, 0, 0, df2997)));

    // Both ends are included, so one frame is added to the distance: t to t is 1, and one second
    // later gives 25 + 1 = 26 frames. When b is the frame just before a, the range is a whole day
    // of 2160000 frames, which wraps to zero.
    const Timecode t(10, 0, 0, 0, fps25);
    QCOMPARE(describe(Timecode::inclusiveDuration(t, t)), QStringLiteral("00:00:00:01 @25/1"));
    QCOMPARE(
        describe(Timecode::inclusiveDuration(t, Timecode(10, 0, 1, 0, fps25))), QStringLiteral("00:00:01:01 @25/1"));
    // b before a counts forward round the clock.
    QCOMPARE(
        describe(Timecode::inclusiveDuration(t, Timecode(9, 59, 59, 24, fps25))), QStringLiteral("00:00:00:00 @25/1"));
    QCOMPARE(
        describe(Timecode::inclusiveDuration(t, Timecode(9, 0, 0, 0, fps25))), QStringLiteral("23:00:00:01 @25/1"));
}

// Formats are given as plain numbers and cast in the test. This fixes the numeric values of the
// enumeration and also allows a number that names no format, such as 8, which gives an empty text.
void TestTimecode::toString_data()
{
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");

    const Timecode ten(10, 0, 0, 5, fps25);
    const Timecode tenDf(10, 0, 0, 5, df2997);
    const Timecode tenNd(10, 0, 0, 5, nd2997);
    QTest::newRow("colon") << ten << 0 << "10:00:00:05";
    QTest::newRow("colon, drop-frame") << tenDf << 0 << "10:00:00:05";
    QTest::newRow("colon, null") << Timecode() << 0 << "--:--:--:--";
    QTest::newRow("colon, negative field") << Timecode(-1, 0, 0, 0, fps25) << 0 << "--:--:--:--";
    // Here the separator before the frames stands for the rate: plus for 24, semicolon for
    // drop-frame, colon for 29.97 without dropping, and slash for the other rates in these rows.
    QTest::newRow("rate separator, 24") << Timecode(10, 0, 0, 5, FrameRate(24, 1, false)) << 1 << "10:00:00+05";
    QTest::newRow("rate separator, 29.97 df") << tenDf << 1 << "10:00:00;05";
    QTest::newRow("rate separator, 29.97 nd") << tenNd << 1 << "10:00:00:05";
    QTest::newRow("rate separator, 25") << ten << 1 << "10:00:00/05";
    QTest::newRow("rate separator, 30") << Timecode(10, 0, 0, 5, fps30) << 1 << "10:00:00/05";
    QTest::newRow("rate separator, null") << Timecode() << 1 << "00:00:00/00";
    QTest::newRow("with rate, 25") << ten << 3 << "10:00:00:05:25/1";
    // At 30000/1001 the plain rate text means drop-frame, and " nd" marks the exception. The
    // reading test expects the same convention.
    QTest::newRow("with rate, drop-frame") << tenDf << 3 << "10:00:00:05:30000/1001";
    QTest::newRow("with rate, non-drop") << tenNd << 3 << "10:00:00:05:30000/1001 nd";
    QTest::newRow("with rate, null") << Timecode() << 3 << "--:--:--:--:--";
    QTest::newRow("display, 25") << ten << 4 << "10:00:00:05";
    QTest::newRow("display, 29.97 df") << tenDf << 4 << "10:00:00;05";
    QTest::newRow("display, 29.97 nd") << tenNd << 4 << "10:00:00:05";
    // Above 30 frames per second the display shows frame pairs, and the separator tells which half
    // is meant. Frame 25 gives 25 / 2 = 12 with a point for the odd frame, frame 24 gives 12 with
    // a colon.
    QTest::newRow("display, 50 odd") << Timecode(0, 0, 0, 25, fps50) << 4 << "00:00:00.12";
    QTest::newRow("display, 50 even") << Timecode(0, 0, 0, 24, fps50) << 4 << "00:00:00:12";
    QTest::newRow("display, 60 odd") << Timecode(0, 0, 0, 59, fps60) << 4 << "00:00:00.29";
    // Drop-frame uses a comma for the odd frame and a semicolon for the even one, so parity and
    // drop-frame can both be read from a single character.
    QTest::newRow("display, 59.94 df odd") << Timecode(0, 0, 0, 25, df5994) << 4 << "00:00:00,12";
    QTest::newRow("display, 59.94 df even") << Timecode(0, 0, 0, 24, df5994) << 4 << "00:00:00;12";
    QTest::newRow("display, 59.94 nd odd") << Timecode(0, 0, 0, 25, nd5994) << 4 << "00:00:00.12";
    QTest::newRow("display, null") << Timecode() << 4 << "--:--:--:--";
    QTest::newRow("uniform, 25") << ten << 5 << "10:00:00:05";
    QTest::newRow("uniform, drop-frame") << tenDf << 5 << "10;00;00;05";
    QTest::newRow("uniform, 59.94 df") << Timecode(10, 0, 0, 5, df5994) << 5 << "10;00;00;05";
    QTest::newRow("uniform, null") << Timecode() << 5 << "";
    // The text is the time in seconds as a reduced fraction: one second and one frame are 26
    // frames, or 26/25. When the denominator reduces to 1 it is left out, as in 50/25, which is
    // written "2s".
    QTest::newRow("fcpx, fraction") << Timecode(0, 0, 1, 1, fps25) << 6 << "26/25s";
    QTest::newRow("fcpx, whole") << Timecode(0, 0, 2, 0, fps25) << 6 << "2s";
    QTest::newRow("fcpx, zero") << Timecode(fps25) << 6 << "0s";
    QTest::newRow("fcpx, one frame at 29.97") << Timecode(0, 0, 0, 1, df2997) << 6 << "1001/30000s";
    QTest::newRow("fcpx, ten hours") << Timecode(10, 0, 0, 0, fps25) << 6 << "36000s";
    // Without a numerator there is no time base: no text, rather than a division by zero.
    QTest::newRow("fcpx, zero numerator") << Timecode(0, 0, 0, 0, FrameRate(0, 1001, false)) << 6 << "";
    // Fields from a data stream can name a time whose count has no 64-bit form: no text.
    QTest::newRow("fcpx, count beyond 64 bits") << streamedFields(
        std::numeric_limits<int>::max(), 0, 0, 0, FrameRate(std::numeric_limits<int>::max(), 1, false))
                                                << 6 << "";
    QTest::newRow("fcpx, large count within 64 bits")
        << streamedFields(1000000, 0, 0, 0, FrameRate(60000, 1001, false)) << 6 << "3600000000s";
    // The last field holds milliseconds instead of frames: frame 4 at 25 is 4 * 40 = 160, padded
    // to three digits.
    QTest::newRow("milliseconds at 25") << Timecode(1, 2, 3, 4, fps25) << 7 << "01:02:03:160";
    QTest::newRow("milliseconds at 1000") << Timecode(1, 2, 3, 45, FrameRate(1000, 1, false)) << 7 << "01:02:03:045";
    QTest::newRow("milliseconds, null") << Timecode() << 7 << "--:--:--:--";
    QTest::newRow("unknown format") << ten << 8 << "";
}

void TestTimecode::toString()
{
    QFETCH(Timecode, timecode);
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(timecode.toString(Timecode::Format(format)), text);
}

void TestTimecode::durationText_data()
{
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<QString>("text");

    QTest::newRow("ten seconds, frames below half") << Timecode(0, 0, 10, 12, fps25) << "10s";
    QTest::newRow("frames above half round up") << Timecode(0, 0, 10, 13, fps25) << "11s";
    // Seconds are written even when they are zero, while a zero minute part is left out.
    QTest::newRow("an hour") << Timecode(1, 0, 0, 0, fps25) << "1h 0s";
    QTest::newRow("minutes and seconds") << Timecode(0, 1, 30, 0, fps25) << "1m 30s";
    QTest::newRow("rounding carries") << Timecode(0, 59, 59, 20, fps25) << "1h 0s";
    // The carry may reach 24 hours here: a duration does not wrap round the clock the way a
    // timecode does.
    QTest::newRow("carry to 24 hours") << Timecode(23, 59, 59, 24, fps25) << "24h 0s";
    QTest::newRow("negative frames borrow") << Timecode(0, 0, 10, -3, fps25) << "9s";
    QTest::newRow("null timecode") << Timecode() << "0s";
    // Half a second of a negative rate would never shrink the frames: no text.
    QTest::newRow("negative rate") << Timecode(0, 0, 10, 0, FrameRate(-25, 1, false)) << "";
}

void TestTimecode::durationText()
{
    QFETCH(Timecode, timecode);
    QFETCH(QString, text);
    QCOMPARE(timecode.toString(Timecode::FormatDuration), text);
}

void TestTimecode::durationOfHugeFrameField()
{
    // A frame field this large only arrives through a data stream; it is counted, not stepped.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(0) << qint32(0) << qint32(0) << qint32(2000000000) << FrameRate(1, 1, false);
    }
    Timecode t;
    QDataStream in(bytes);
    in >> t;
    QCOMPARE(t.toString(Timecode::FormatDuration), QStringLiteral("5h 33m 20s"));
}

// This overload takes exactly four colon-separated fields and leaves the rate to the caller. A
// rate in the text, a semicolon or a negative field gives a null timecode, not a partly filled
// one.
void TestTimecode::fromStringTwoArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "10:00:00:05" << fps25 << "10:00:00:05 @25/1";
    QTest::newRow("drop-frame rate") << "00:01:00:02" << df2997 << "00:01:00:02 @30000/1001 df";
    QTest::newRow("missing") << "--:--:--:--" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("missing with rate") << "--:--:--:--:--" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("empty") << "" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("three parts") << "10:00:00" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("five parts") << "10:00:00:00:25/1" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("negative part") << "10:00:-1:00" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("letters") << "aa:00:00:00" << fps25 << "00:00:00:00 @-1/-1";
    QTest::newRow("semicolon") << "10:00:00;05" << df2997 << "00:00:00:00 @-1/-1";
}

void TestTimecode::fromStringTwoArguments()
{
    QFETCH(QString, text);
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);
    QCOMPARE(describe(Timecode::fromString(text, rate)), expected);
}

// Depending on the format, the rate comes from the argument or from the text. Formats that cannot
// be read back give null together with one warning, while bad text in a readable format gives null
// without any.
void TestTimecode::fromStringWithFormat_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning");

    const QString null = QStringLiteral("00:00:00:00 @-1/-1");
    QTest::newRow("colon") << "10:00:00:05" << 0 << fps25 << "10:00:00:05 @25/1" << QString();
    // A semicolon takes the caller's rate when that is one of the drop-frame rates 29.97 or 59.94.
    // With the other rates tried here it falls back to 30 drop-frame.
    QTest::newRow("semicolon is 30 drop-frame") << "10:00:00;05" << 1 << fps25 << "10:00:00:05 @30/1 df" << QString();
    QTest::newRow("semicolon at 29.97 drop-frame")
        << "10:00:00;05" << 1 << df2997 << "10:00:00:05 @30000/1001 df" << QString();
    QTest::newRow("semicolon at 59.94 drop-frame")
        << "10:01:00;45" << 1 << df5994 << "10:01:00:45 @60000/1001 df" << QString();
    QTest::newRow("semicolon at 59.94 non-drop") << "10:00:00;05" << 1 << nd5994 << "10:00:00:05 @30/1 df" << QString();
    QTest::newRow("semicolon without a rate")
        << "10:00:00;05" << 1 << FrameRate() << "10:00:00:05 @30/1 df" << QString();
    QTest::newRow("slash at 59.94 drop-frame") << "10:00:00/05" << 1 << df5994 << "10:00:00:05 @25/1" << QString();
    // Slash, plus and colon fix the rate as 25, 24 and 30, whatever rate the caller passes.
    QTest::newRow("slash is 25") << "10:00:00/05" << 1 << fps30 << "10:00:00:05 @25/1" << QString();
    QTest::newRow("plus is 24") << "10:00:00+05" << 1 << fps25 << "10:00:00:05 @24/1" << QString();
    QTest::newRow("colon is 30") << "10:00:00:05" << 1 << fps25 << "10:00:00:05 @30/1" << QString();
    QTest::newRow("rate separator, three parts") << "10:00/05" << 1 << fps25 << null << QString();
    QTest::newRow("with rate") << "10:00:00:00:25/1" << 3 << fps30 << "10:00:00:00 @25/1" << QString();
    QTest::newRow("with drop-frame rate")
        << "00:10:00:00:30000/1001" << 3 << fps25 << "00:10:00:00 @30000/1001 df" << QString();
    QTest::newRow("with non-drop rate") << "00:10:00:00:30000/1001 nd" << 3 << fps25 << "00:10:00:00 @30000/1001 nd"
                                        << QString();
    QTest::newRow("with rate, four parts") << "10:00:00:00" << 3 << fps25 << null << QString();
    // A missing rate does not make the text unreadable: the fields are kept with a null rate. This
    // works because frame 0 passes the constructor's check at that rate.
    QTest::newRow("with rate, missing rate") << "10:00:00:00:--" << 3 << fps25 << "10:00:00:00 @-1/-1" << QString();
    QTest::newRow("fcpx") << "36000s" << 6 << fps25 << "10:00:00:00 @25/1" << QString();
    QTest::newRow("fcpx fraction") << "26/25s" << 6 << fps25 << "00:00:01:01 @25/1" << QString();
    // 86401 seconds are one more than a day, so a single second is left on the clock.
    QTest::newRow("fcpx a day wraps") << "86401s" << 6 << fps25 << "00:00:01:00 @25/1" << QString();
    // The three digits are stored as the frame field of a 1000 per second timecode, so 045 becomes
    // frame 45.
    QTest::newRow("milliseconds") << "01:02:03:045" << 7 << fps25 << "01:02:03:45 @1000/1" << QString();
    QTest::newRow("missing text") << "--:--:--:--" << 6 << fps25 << null << QString();
    QTest::newRow("duration") << "10s" << 2 << fps25 << null << "Timecode::fromString: unsupported format: 2";
    QTest::newRow("display") << "10:00:00:00" << 4 << fps25 << null << "Timecode::fromString: unsupported format: 4";
    QTest::newRow("uniform") << "10:00:00:00" << 5 << fps25 << null << "Timecode::fromString: unsupported format: 5";
    QTest::newRow("unknown") << "10:00:00:00" << 9 << fps25 << null << "Timecode::fromString: unsupported format: 9";
}

void TestTimecode::fromStringWithFormat()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);
    QFETCH(QString, warning);

    MessageCapture capture;
    QCOMPARE(describe(Timecode::fromString(text, Timecode::Format(format), rate)), expected);
    // The whole list is compared, so an additional warning fails the test just like a missing one.
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// Texts the plain digit reading does not take (signs, spaces, long or empty fields, other digits)
// read as splitting the text at its separators and reading each field with QString::toInt does:
// the independent reading here.
void TestTimecode::fromStringReadsEveryFieldAsToIntDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    // Each text is tried in each chosen format, also where its separators do not fit, since a
    // rejection has to agree as well. No results are listed: the test works them out itself.
    const char *texts[] = {"10:00:00:05", " 10:00:00:05", "10:00:00:05 ", "10: 00:00:05", "+10:00:00:05", "-0:00:00:05",
        "010:00:00:05", "0000000010:00:00:05", "99999999999:00:00:00", "10:00:00:", ":00:00:05",
        "10:00:00:05:", "10::00:05", "1:2:3:4", "10:00:00;05", "10;00;00;05", "10:00:00/05", "10:00:00+05",
        "10:00:00:05:25/1", "10:00:00:05:30000/1001", "10:00:00:05:25/1:", "10:00:00:05: 25/1", " 10:00:00:05:25/1",
        "01:02:03:045", "01:02:03:45000", "\u0661:00:00:05", "10:00:00:05\n", "2147483647:00:00:00"};
    for (const char *text : texts) {
        // These formats divide the text into separate number fields; the others are either not
        // readable or hold a time in seconds.
        for (int format : {0, 1, 3, 7})
            QTest::addRow("%s as %d", text, format) << QString::fromUtf8(text) << format;
    }
}

void TestTimecode::fromStringReadsEveryFieldAsToIntDoes()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    const FrameRate rate = fps25;
    // Returns false unless there are four parts that are whole, non-negative numbers within int.
    // "-0" passes as 0, while an empty field or 99999999999 fails. The array may be partly filled
    // on failure, but it is used only after true.
    auto fields = [](const QStringList &parts, int out[4]) {
        if (parts.size() != 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            out[i] = parts.at(i).toInt(&ok);
            if (!ok || out[i] < 0)
                return false;
        }
        return true;
    };
    // Stays null unless the fields can be read, which is the result expected for a rejected text.
    // Accepted fields go through the ordinary constructor, so hour 2147483647 is wrapped to 7 on
    // this side too.
    Timecode expected;
    int f[4];
    if (format == 0 || format == 7) {
        if (fields(text.split(QLatin1Char(':')), f))
            expected = Timecode(f[0], f[1], f[2], f[3], format == 0 ? rate : FrameRate(1000, 1, false));
    } else if (format == 1) {
        // The order of the tests decides for a text with more than one kind of separator: slash
        // before semicolon before plus, with colon as the remaining case. The caller's rate is 25
        // here, so a semicolon means 30 drop-frame.
        const FrameRate textRate = text.contains(QLatin1Char('/')) ? FrameRate(25, 1, false)
            : text.contains(QLatin1Char(';'))                      ? FrameRate(FrameRate::Rate30 | FrameRate::DropFrame)
            : text.contains(QLatin1Char('+'))                      ? FrameRate(24, 1, false)
                                                                   : FrameRate(30, 1, false);
        if (fields(text.split(QRegularExpression(QStringLiteral("[:;/+]"))), f))
            expected = Timecode(f[0], f[1], f[2], f[3], textRate);
    } else {
        // The rate is the fifth part and is taken off first, which leaves the four that fields()
        // expects. A trailing colon makes six parts, so such a text is rejected.
        QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() == 5) {
            const QString rateText = parts.takeLast();
            if (fields(parts, f))
                expected = Timecode(f[0], f[1], f[2], f[3], FrameRate::fromRationalString(rateText));
        }
    }
    QCOMPARE(describe(Timecode::fromString(text, Timecode::Format(format), rate)), describe(expected));
}

// A drop-frame label read at its own rate counts the frames FFmpeg counts for it.
void TestTimecode::semicolonReadsAtTheDropFrameRate_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("text");

    for (const char *text : {"00:00:00;00", "00:00:59;59", "00:01:00;04", "00:09:59;59", "00:10:00;00", "01:23:45;50",
             "10:00:00;00", "23:59:59;59"})
        QTest::addRow("59.94 %s", text) << df5994 << text;
    for (const char *text : {"00:01:00;02", "00:10:00;00", "10:00:00;00", "23:59:59;29"})
        QTest::addRow("29.97 %s", text) << df2997 << text;
}

void TestTimecode::semicolonReadsAtTheDropFrameRate()
{
    QFETCH(FrameRate, rate);
    QFETCH(QString, text);

    const Timecode read = Timecode::fromString(text, Timecode::FormatRateSeparator, rate);
    QCOMPARE(read.frameRate(), rate);
    QVERIFY(read.isValid());
    // FFmpeg sees the semicolon and so counts the label as drop-frame. For "00:01:00;04" at 59.94
    // both sides have to give 3600.
    QCOMPARE(read.totalFrames(), qint64(ffmpegCount(rate, text)));
    // The uniform form writes semicolons throughout, while the text has just one, so both are
    // brought to colons first. replace() changes a string in place, so it works on a copy of the
    // text: the next check still needs the semicolon.
    QCOMPARE(read.toString(Timecode::FormatUniformSeparators).replace(';', ':'), QString(text).replace(';', ':'));
    QCOMPARE(TimecodeUtil::timecodeFromString(text, rate), read);
}

void TestTimecode::fcpxRoundTrip()
{
    // This form holds a time in seconds and no frame rate, so the rate must be passed when
    // reading: 1001/30000 * 30000/1001 is exactly one frame. The loop reads each text back at the
    // rate it was written with for the same reason.
    const Timecode t = Timecode::fromString(QStringLiteral("1001/30000s"), Timecode::FormatFCPX, df2997);
    QCOMPARE(describe(t), QStringLiteral("00:00:00:01 @30000/1001 df"));
    QCOMPARE(t.toString(Timecode::FormatFCPX), QStringLiteral("1001/30000s"));
    for (const Timecode &original :
        {Timecode(10, 0, 0, 5, df2997), Timecode(23, 59, 59, 59, df5994), Timecode(1, 2, 3, 4, fps25)})
        QCOMPARE(
            Timecode::fromString(original.toString(Timecode::FormatFCPX), Timecode::FormatFCPX, original.frameRate()),
            original);
}

void TestTimecode::fcpxErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("error");

    QTest::newRow("negative denominator") << "1s" << FrameRate(25, -1, false) << "Invalid framerate";
    // A zero denominator would divide by zero.
    QTest::newRow("zero denominator") << "1s" << FrameRate(25, 0, false) << "Invalid framerate";
    QTest::newRow("no s") << "100" << fps25 << "Timecode missing 's'";
    QTest::newRow("three parts") << "1/2/3s" << fps25 << "Timecode has bad format";
    QTest::newRow("not a number") << "xs" << fps25 << "Timecode has bad format numerator or denominator";
    QTest::newRow("zero denominator in text") << "1/0s" << fps25 << "Timecode has bad format numerator or denominator";
    QTest::newRow("between frames") << "1/3s" << fps25 << "Non-integer frame count! Wrong frame rate?";
    // Terms at the ends of the 64-bit range are computed without overflow.
    QTest::newRow("extreme terms") << "-9223372036854775808/-1s" << df2997
                                   << "Non-integer frame count! Wrong frame rate?";
    QTest::newRow("extreme fraction") << "9223372036854775807/9223372036854775806s" << df2997
                                      << "Non-integer frame count! Wrong frame rate?";
}

void TestTimecode::fcpxErrors()
{
    QFETCH(QString, text);
    QFETCH(FrameRate, rate);
    QFETCH(QString, error);

    MessageCapture capture;
    const Timecode t = Timecode::fromString(text, Timecode::FormatFCPX, rate);
    if (QTest::currentDataTag() == QLatin1String("extreme terms")) {
        // -2^63 / -1 seconds is a whole number of seconds: no error, and no trap.
        QVERIFY(capture.debugs().isEmpty());
        QVERIFY(!t.isNull());
        return;
    }
    QVERIFY(t.isNull());
    // These errors are reported at debug level and must not appear as warnings. The text is
    // compared in full, including both spaces after "err:".
    QCOMPARE(capture.debugs(), QStringList {QStringLiteral("Timecode::fromString(FormatFCPX) err:  ") + error});
    QCOMPARE(capture.warnings(), QStringList());
}

// The input column is used by the "seconds" rows alone. The "time" rows all convert the fixed
// clock time set in the test and carry 1.0 as a filler.
void TestTimecode::timeConversions_data()
{
    QTest::addColumn<QString>("conversion");
    QTest::addColumn<double>("input");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<bool>("round");
    QTest::addColumn<QString>("expected");

    // 1.03 * 25 is 25.75 frames, so truncation gives one second exactly and rounding gives one
    // frame more.
    QTest::newRow("seconds, truncated") << "seconds" << 1.03 << fps25 << false << "00:00:01:00 @25/1";
    QTest::newRow("seconds, rounded") << "seconds" << 1.03 << fps25 << true << "00:00:01:01 @25/1";
    QTest::newRow("seconds at 29.97 df") << "seconds" << 60.06 << df2997 << false << "00:01:00:02 @30000/1001 df";
    QTest::newRow("negative seconds") << "seconds" << -0.04 << fps25 << false << "23:59:59:24 @25/1";
    QTest::newRow("infinite seconds") << "seconds" << qInf() << fps25 << false << "00:00:00:00 @-1/-1";
    QTest::newRow("seconds, null rate") << "seconds" << 1.0 << FrameRate() << false << "00:00:00:00 @-1/-1";
    // The 100 milliseconds of the clock time are 2.5 frames of 40 milliseconds, which become 2 or
    // 3.
    QTest::newRow("time, truncated") << "time" << 1.0 << fps25 << false << "10:20:30:02 @25/1";
    QTest::newRow("time, rounded") << "time" << 1.0 << fps25 << true << "10:20:30:03 @25/1";
    // A frame is taken as 33 whole milliseconds, and 100 / 33 gives 3. With the exact 33.37 the
    // truncated result would be 2.
    QTest::newRow("time at 29.97") << "time" << 1.0 << df2997 << false << "10:20:30:03 @30000/1001 df";
    // Rates without whole milliseconds per frame have nothing to divide by.
    QTest::newRow("time, zero numerator") << "time" << 1.0 << FrameRate(0, 1, false) << false << "00:00:00:00 @-1/-1";
    QTest::newRow("time, 2000 fps") << "time" << 1.0 << FrameRate(2000, 1, false) << false << "00:00:00:00 @-1/-1";
}

void TestTimecode::timeConversions()
{
    QFETCH(QString, conversion);
    QFETCH(double, input);
    QFETCH(FrameRate, rate);
    QFETCH(bool, round);
    QFETCH(QString, expected);

    const QTime time(10, 20, 30, 100);
    const Timecode t = conversion == QLatin1String("seconds") ? Timecode::fromSeconds(float(input), rate, round)
                                                              : Timecode::fromTime(time, rate, round);
    QCOMPARE(describe(t), expected);
}

// The time of day is kept and the frames are rescaled. Frame 25 at 50 is 12.5 frames at 25, so the
// round flag decides between 12 and 13.
void TestTimecode::toFrameRate_data()
{
    QTest::addColumn<Timecode>("timecode");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<bool>("round");
    QTest::addColumn<QString>("expected");

    QTest::newRow("25 to 50") << Timecode(1, 0, 0, 12, fps25) << fps50 << false << "01:00:00:24 @50/1";
    QTest::newRow("50 to 25, truncated") << Timecode(1, 0, 0, 25, fps50) << fps25 << false << "01:00:00:12 @25/1";
    QTest::newRow("50 to 25, rounded") << Timecode(1, 0, 0, 25, fps50) << fps25 << true << "01:00:00:13 @25/1";
    QTest::newRow("same rate") << Timecode(1, 0, 0, 3, df2997) << df2997 << false << "01:00:00:03 @30000/1001 df";
    QTest::newRow("invalid target") << Timecode(1, 0, 0, 3, fps25) << FrameRate() << false << "00:00:00:00 @-1/-1";
}

void TestTimecode::toFrameRate()
{
    QFETCH(Timecode, timecode);
    QFETCH(FrameRate, rate);
    QFETCH(bool, round);
    QFETCH(QString, expected);
    QCOMPARE(describe(timecode.toFrameRate(rate, round)), expected);
}

void TestTimecode::smpte_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<quint32>("written");

    // Each byte holds two decimal digits, from hours at the top to frames at the bottom. In the
    // frame byte 0x40 is the drop bit, so 0x45 means frame 05 with dropping. The bit in the value
    // overrides the flag of the rate passed in, as this row and the next show.
    QTest::newRow("29.97 with the drop bit") << 0x10203045u << nd2997 << "10:20:30:05 @30000/1001 df" << 0x10203045u;
    QTest::newRow("29.97 without the drop bit") << 0x10203005u << df2997 << "10:20:30:05 @30000/1001 nd" << 0x10203005u;
    QTest::newRow("25") << 0x23595924u << fps25 << "23:59:59:24 @25/1" << 0x23595924u;
    // At 50 and 60 frames per second the address counts frame pairs.
    QTest::newRow("50") << 0x00000012u << fps50 << "00:00:00:24 @50/1" << 0x00000012u;
    QTest::newRow("60") << 0x00000029u << fps60 << "00:00:00:58 @60/1" << 0x00000029u;
    // 0x42 is the drop bit plus pair 2, which gives frame 4. An odd frame has no form of its own
    // in this address, so the rows use even ones.
    QTest::newRow("59.94 drop-frame") << 0x01000142u << df5994 << "01:00:01:04 @60000/1001 df" << 0x01000142u;
    QTest::newRow("59.94 non-drop") << 0x00000029u << nd5994 << "00:00:00:58 @60000/1001 nd" << 0x00000029u;
    // Reading accepts a label that drop-frame skips, but writing does not reproduce it and gives
    // 0.
    QTest::newRow("dropped label is written as zero") << 0x00010040u << nd2997 << "00:01:00:00 @30000/1001 df" << 0u;
}

void TestTimecode::smpte()
{
    QFETCH(quint32, value);
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);
    QFETCH(quint32, written);

    const Timecode t = Timecode::fromSMPTE(value, rate);
    QCOMPARE(describe(t), expected);
    QCOMPARE(t.toSMPTE(), written);
    const QByteArray buffer = t.toSMPTE_buffer();
    QCOMPARE(buffer.size(), 4);
    // The buffer starts with the lowest byte, the frames, and ends with the hours, whatever the
    // byte order of the machine.
    QCOMPARE(quint8(buffer[0]), quint8(written));
    QCOMPARE(quint8(buffer[3]), quint8(written >> 24));
}

// The range runs from 0 to maximum inclusive, so one turn is maximum + 1. 185 with maximum 59 is 3
// * 60 + 5, and -121 is -3 * 60 + 59, so the carry is negative below zero. A negative maximum
// leaves the value alone and carries nothing.
void TestTimecode::wrap_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("carry");

    QTest::newRow("inside") << 30 << 59 << 30 << 0;
    QTest::newRow("one turn") << 61 << 59 << 1 << 1;
    QTest::newRow("three turns") << 185 << 59 << 5 << 3;
    QTest::newRow("below zero") << -1 << 59 << 59 << -1;
    QTest::newRow("far below zero") << -121 << 59 << 59 << -3;
    QTest::newRow("hours") << 49 << 23 << 1 << 2;
    QTest::newRow("maximum zero") << 5 << 0 << 0 << 5;
    QTest::newRow("negative maximum") << 5 << -1 << 5 << 0;
}

void TestTimecode::wrap()
{
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(int, expected);
    QFETCH(int, carry);

    int v = value;
    int c = 0;
    // The result is returned and also written back through the pointer. The second call below
    // shows that the carry pointer may be null.
    QCOMPARE(Media::wrap(&v, &c, maximum), expected);
    QCOMPARE(v, expected);
    QCOMPARE(c, carry);
    int w = value;
    QCOMPARE(Media::wrap(&w, nullptr, maximum), expected);
}

void TestTimecode::debugForm()
{
    QString text;
    // The temporary QDebug writes its text when it is destroyed at the end of the statement, so
    // the string is complete on the next line.
    QDebug(&text) << Timecode(10, 0, 0, 5, fps25);
    QCOMPARE(text,
        QStringLiteral("Timecode [ \"10:00:00:05\" , 10 0 0 5 ,  FrameRate [ 25 / 1 , drop: false ] , "
                       "900005 ] "));
}

void TestTimecode::dataStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << Timecode(10, 20, 30, 5, df2997);
    }
    // Fixes the stored format byte for byte: four big-endian 32-bit fields, the numerator 0x7530 =
    // 30000, the denominator 0x3e9 = 1001, and one byte for the drop flag. Changing the order or a
    // width would make existing data unreadable.
    QCOMPARE(bytes.toHex(), QByteArray("0000000a000000140000001e0000000500007530000003e901"));

    Timecode read;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(describe(read), QStringLiteral("10:20:30:05 @30000/1001 df"));

    // Reading applies no checks.
    QByteArray raw;
    {
        QDataStream out(&raw, QIODevice::WriteOnly);
        out << qint32(30) << qint32(75) << qint32(-1) << qint32(99) << fps25;
    }
    Timecode unchecked;
    QDataStream rawIn(raw);
    // The constructor would wrap hour 30 and reject 75 minutes; here all values arrive as written.
    // Code that reads timecodes from a stream has to ask isValid() itself.
    unchecked.fromDataStream(rawIn);
    QCOMPARE(describe(unchecked), QStringLiteral("30:75:-1:99 @25/1"));
    QVERIFY(!unchecked.isValid());
}

void TestTimecode::metaType()
{
    // The lookup is by text at run time, so the type has to be registered under its full name,
    // namespace included.
    QVERIFY(QMetaType::type("Media::Timecode") != QMetaType::UnknownType);
    const QVariant read = streamedVariant(QVariant::fromValue(Timecode(1, 2, 3, 4, df5994)));
    QCOMPARE(read.value<Timecode>(), Timecode(1, 2, 3, 4, df5994));
}

// Supplies a main() with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file rather than in a header.
QTEST_GUILESS_MAIN(TestTimecode)
#include "tst_timecode.moc"
