/*
 * Checks Media::FrameRate against fixed tables of expected values, so a change in how rates are
 * built, compared, printed, parsed, hashed or streamed shows up as a failing row. Qt Test pairs a
 * function ending in _data with the test of the same name: the first fills a table, and the second
 * runs once per row and fetches its columns by name. Rates are often compared as text through
 * terms(), which shows numerator, denominator and drop-frame flag together. Tests of parsing also
 * hold a MessageCapture during the call, because the warning printed is part of the expected
 * result.
 */
#include "media/core/FrameRate.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QVariant>
#include <QtTest>

using Media::FrameRate;

namespace {

// Prints the terms as the accessors return them, with no reduction here, so 25/1 and 50/2 stay
// distinct in a comparison. The null rate shows as "-1/-1", and a set drop-frame flag adds " df"
// whatever the terms are.
QString terms(const FrameRate &rate)
{
    return QStringLiteral("%1/%2%3").arg(rate.numerator()).arg(rate.denominator()).arg(rate.isDropFrame() ? " df" : "");
}

} // namespace

// Qt Test runs the private slots in the order declared. The class has no data members and no init
// or cleanup slots, so a test can be run alone or moved without upsetting another. A new table
// must keep the name of its test plus _data, or the test runs without rows.
class TestFrameRate : public QObject
{
    Q_OBJECT

private slots:
    void presets_data();
    void presets();
    void initReplacesValue();
    void queries_data();
    void queries();
    void flagComparisons();
    void textForms_data();
    void textForms();
    void fromRationalString_data();
    void fromRationalString();
    void rationalRoundTrip_data();
    void rationalRoundTrip();
    void fromNumberString_data();
    void fromNumberString();
    void fromFps_data();
    void fromFps();
    void timeConversion_data();
    void timeConversion();
    void normalize_data();
    void normalize();
    void hash_data();
    void hash();
    void debugForm();
    void dataStream();
    void metaType();
};

// The code is one bit for the rate, optionally combined with 0x8000 for the drop-frame flag:
// 0x8010 is 0x8000 | 16, so it gives the terms of code 16 with the flag set. wholeFps is the
// rounded rate, and 0 marks a code that yields no rate.
void TestFrameRate::presets_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("wholeFps");

    // 23000/1001 is about 22.98, so its nearest whole rate is 23, while code 2 gives about 23.98
    // and rounds to 24. The two codes must not be merged.
    QTest::newRow("23000/1001, not 24000/1001") << 1 << "23000/1001" << 23;
    QTest::newRow("24000/1001") << 2 << "24000/1001" << 24;
    QTest::newRow("24") << 4 << "24/1" << 24;
    QTest::newRow("25") << 8 << "25/1" << 25;
    QTest::newRow("30000/1001") << 16 << "30000/1001" << 30;
    QTest::newRow("30") << 32 << "30/1" << 30;
    QTest::newRow("50") << 64 << "50/1" << 50;
    QTest::newRow("60000/1001") << 128 << "60000/1001" << 60;
    QTest::newRow("60") << 256 << "60/1" << 60;
    QTest::newRow("29.97 drop-frame") << 0x8010 << "30000/1001 df" << 30;
    QTest::newRow("59.94 drop-frame") << 0x8080 << "60000/1001 df" << 60;
    // The flag is stored as given, even on a rate that does not support drop-frame counting.
    QTest::newRow("30 with the flag") << 0x8020 << "30/1 df" << 30;
    QTest::newRow("no code") << 0 << "-1/-1" << 0;
    // 3 is 1 | 2. Two rate bits at once match no preset, so the result is the null rate and not
    // the first or the last of the two.
    QTest::newRow("two codes") << 3 << "-1/-1" << 0;
    QTest::newRow("unknown bit") << 512 << "-1/-1" << 0;
    // The flag bit is handled apart from the rate bits: with no rate the terms are null, yet the
    // flag is still kept.
    QTest::newRow("flag alone") << 0x8000 << "-1/-1 df" << 0;
}

void TestFrameRate::presets()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QFETCH(int, wholeFps);

    const FrameRate rate(code);
    QCOMPARE(terms(rate), expected);
    QCOMPARE(rate.nearestWholeFps(), wholeFps);
    // No preset rounds to 0, so wholeFps also serves as the expected validity and the table needs
    // no column for it.
    QCOMPARE(rate.isValid(), wholeFps != 0);
    QCOMPARE(rate.isNull(), wholeFps == 0);
}

// init() must overwrite the flag as well as the terms: the rate starts as 29.97 with the flag set,
// and after Rate25 it has to equal 25/1 without it. 7 is 1 | 2 | 4, which is no single preset, so
// the old 25/1 must give way to the null rate and not linger.
void TestFrameRate::initReplacesValue()
{
    FrameRate rate(0x8010);
    rate.init(FrameRate::Rate25);
    QCOMPARE(rate, FrameRate(25, 1, false));
    rate.init(7);
    QCOMPARE(rate, FrameRate());
}

void TestFrameRate::queries_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("supportsDropFrame");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<bool>("pal");
    QTest::addColumn<double>("fps");

    QTest::newRow("25") << FrameRate(25, 1, false) << true << false << true << true << 25.0;
    QTest::newRow("50") << FrameRate(50, 1, false) << true << false << true << true << 50.0;
    // supportsDropFrame() follows from the terms and not from the flag: 30000/1001 answers true
    // with the flag off, and the 30/1 row below answers false with the flag on.
    QTest::newRow("29.97 without flag") << FrameRate(30000, 1001, false) << true << true << false << false
                                        << 30000.0 / 1001;
    QTest::newRow("59.94 with flag") << FrameRate(60000, 1001, true) << true << true << false << false
                                     << 60000.0 / 1001;
    QTest::newRow("30 with flag") << FrameRate(30, 1, true) << true << false << true << false << 30.0;
    QTest::newRow("23.98") << FrameRate(24000, 1001, false) << true << false << false << false << 24000.0 / 1001;
    // A zero on either side makes the rate null, and fps() then gives 0.0 instead of dividing by
    // zero.
    QTest::newRow("0/1001 is null") << FrameRate(0, 1001, false) << false << false << false << false << 0.0;
    QTest::newRow("zero denominator") << FrameRate(25, 0, false) << false << false << false << false << 0.0;
    // The default rate is -1/-1, whose quotient is 1. It is therefore invalid but still counts as
    // an integer rate of 1.0 fps, so code that needs a real rate has to ask isValid() and cannot
    // judge by fps().
    QTest::newRow("null") << FrameRate() << false << false << true << false << 1.0;
}

void TestFrameRate::queries()
{
    QFETCH(FrameRate, rate);
    QFETCH(bool, valid);
    QFETCH(bool, supportsDropFrame);
    QFETCH(bool, integer);
    QFETCH(bool, pal);
    QFETCH(double, fps);

    QCOMPARE(rate.isValid(), valid);
    QCOMPARE(rate.isNull(), !valid);
    QCOMPARE(rate.supportsDropFrame(), supportsDropFrame);
    QCOMPARE(rate.isIntegerFrameRate(), integer);
    QCOMPARE(rate.isPal(), pal);
    // QCOMPARE on doubles allows a tiny relative difference, which suits quotients such as 30000.0
    // / 1001. An expected 0.0 matches nothing but zero.
    QCOMPARE(rate.fps(), fps);
}

// Equality takes in the flag, compareIgnoringDropFrameFlag() looks at the terms alone, and
// differOnlyInDropFrameFlag() needs equal terms and unequal flags. Hence the last one is false for
// a rate against itself, and also for 30000/1001 df against 60000/1001, where terms and flag both
// differ.
void TestFrameRate::flagComparisons()
{
    const FrameRate drop(30000, 1001, true);
    const FrameRate nonDrop(30000, 1001, false);
    QVERIFY(drop != nonDrop);
    QVERIFY(!(drop == nonDrop));
    QVERIFY(drop.compareIgnoringDropFrameFlag(nonDrop));
    QVERIFY(drop.differOnlyInDropFrameFlag(nonDrop));
    QVERIFY(!drop.differOnlyInDropFrameFlag(drop));
    QVERIFY(!drop.compareIgnoringDropFrameFlag(FrameRate(60000, 1001, true)));
    QVERIFY(!drop.differOnlyInDropFrameFlag(FrameRate(60000, 1001, false)));
}

void TestFrameRate::textForms_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fpsText");
    QTest::addColumn<QString>("progressive");
    QTest::addColumn<QString>("interlaced");
    QTest::addColumn<QString>("rational");

    QTest::newRow("25") << FrameRate(25, 1, false) << "25 fps"
                        << "25"
                        << "p25"
                        << "i50"
                        << "25/1";
    // In the rational text, drop-frame is the unmarked case for 29.97 and 59.94, and the non-drop
    // form carries " nd". The other texts are the same for both forms, so they cannot be used to
    // restore the flag.
    QTest::newRow("29.97 drop-frame") << FrameRate(30000, 1001, true) << "29.97 fps"
                                      << "29.97"
                                      << "p29.97"
                                      << "i59.94"
                                      << "30000/1001";
    QTest::newRow("29.97 non-drop") << FrameRate(30000, 1001, false) << "29.97 fps"
                                    << "29.97"
                                    << "p29.97"
                                    << "i59.94"
                                    << "30000/1001 nd";
    QTest::newRow("59.94 non-drop") << FrameRate(60000, 1001, false) << "59.94 fps"
                                    << "59.94"
                                    << "p59.94"
                                    << "i119.88"
                                    << "60000/1001 nd";
    // The field rate is doubled before it is rounded: 2 * 24000 / 1001 is 47.952 and prints as
    // 47.95, whereas doubling the rounded 23.98 would print 47.96.
    QTest::newRow("23.98 never marked") << FrameRate(24000, 1001, false) << "23.98 fps"
                                        << "23.98"
                                        << "p23.98"
                                        << "i47.95"
                                        << "24000/1001";
    // Two decimals are the limit, not a fixed width: 61/2 prints as 30.5 and its double as 61,
    // with no trailing zeros.
    QTest::newRow("30.5") << FrameRate(61, 2, false) << "30.5 fps"
                          << "30.5"
                          << "p30.5"
                          << "i61"
                          << "61/2";
    QTest::newRow("100") << FrameRate(100, 1, false) << "100 fps"
                         << "100"
                         << "p100"
                         << "i200"
                         << "100/1";
    // The null rate reads like a real 1 fps in the fps texts, and -1/-1 in the rational text is
    // what gives it away.
    QTest::newRow("null") << FrameRate() << "1 fps"
                          << "1"
                          << "p1"
                          << "i2"
                          << "-1/-1";
    QTest::newRow("zero denominator") << FrameRate(25, 0, false) << "0 fps"
                                      << "0"
                                      << "p0"
                                      << "i0"
                                      << "25/0";
}

void TestFrameRate::textForms()
{
    QFETCH(FrameRate, rate);
    QFETCH(QString, text);
    QFETCH(QString, fpsText);
    QFETCH(QString, progressive);
    QFETCH(QString, interlaced);
    QFETCH(QString, rational);

    QCOMPARE(rate.toString(), text);
    QCOMPARE(rate.toFpsString(), fpsText);
    // The argument is true for progressive: "p" with the frame rate. With false the text is "i"
    // with the field rate, twice as high.
    QCOMPARE(rate.toFielddRateString(true), progressive);
    QCOMPARE(rate.toFielddRateString(false), interlaced);
    QCOMPARE(rate.toRationalString(), rational);
}

void TestFrameRate::fromRationalString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning");

    // The whole warning is compared, including the quotation marks around the text. The two
    // messages separate a wrong number of parts from parts that are not integers.
    const QString malformed = QStringLiteral("FrameRate::fromRationalString: found a malformed string: ");
    const QString nonIntegers = QStringLiteral("FrameRate::fromRationalString: string contains non-integers: ");
    // Text without a mark sets the drop-frame flag for 30000/1001 and 60000/1001, mirroring
    // toRationalString(). The "nd" mark clears it and is accepted in either case.
    QTest::newRow("29.97 reads as drop-frame") << "30000/1001"
                                               << "30000/1001 df" << QString();
    QTest::newRow("nd mark") << "30000/1001 nd"
                             << "30000/1001" << QString();
    QTest::newRow("ND in capitals") << "60000/1001 ND"
                                    << "60000/1001" << QString();
    QTest::newRow("59.94") << "60000/1001"
                           << "60000/1001 df" << QString();
    QTest::newRow("23.98 is never drop-frame") << "24000/1001"
                                               << "24000/1001" << QString();
    QTest::newRow("25") << "25/1"
                        << "25/1" << QString();
    // "--" is a legal way to say that there is no rate. It gives the same null rate as a malformed
    // text, but without a warning and with ok set to true.
    QTest::newRow("missing rate") << "--"
                                  << "-1/-1" << QString();
    QTest::newRow("one part") << "25"
                              << "-1/-1" << malformed + "\"25\"";
    QTest::newRow("three parts") << "1/2/3"
                                 << "-1/-1" << malformed + "\"1/2/3\"";
    QTest::newRow("empty") << ""
                           << "-1/-1" << malformed + "\"\"";
    QTest::newRow("letters") << "a/b"
                             << "-1/-1" << nonIntegers + "\"a/b\"";
    // "25/" does split into two parts, so it passes the count and fails on the empty second
    // number, which is why the other message is expected.
    QTest::newRow("empty denominator") << "25/"
                                       << "-1/-1" << nonIntegers + "\"25/\"";
}

void TestFrameRate::fromRationalString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, warning);

    MessageCapture capture;
    QCOMPARE(terms(FrameRate::fromRationalString(text)), expected);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});

    // The quiet form reads alike and says in ok what the warning would have said.
    capture.clear();
    // Starting from false means that the rows that succeed can pass only if the call really writes
    // to ok.
    bool ok = false;
    QCOMPARE(terms(FrameRate::fromRationalString(text, &ok)), expected);
    QCOMPARE(ok, warning.isEmpty());
    QVERIFY(capture.warnings().isEmpty());
}

// Both forms of 29.97 and 59.94 are needed here, since for them the flag has to survive through
// the presence or absence of " nd". The writer and the reader must change together, or one form
// comes back as the other.
void TestFrameRate::rationalRoundTrip_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::newRow("29.97 drop") << FrameRate(30000, 1001, true);
    QTest::newRow("29.97 non-drop") << FrameRate(30000, 1001, false);
    QTest::newRow("59.94 drop") << FrameRate(60000, 1001, true);
    QTest::newRow("59.94 non-drop") << FrameRate(60000, 1001, false);
    QTest::newRow("23.98") << FrameRate(24000, 1001, false);
    QTest::newRow("25") << FrameRate(25, 1, false);
    QTest::newRow("60") << FrameRate(60, 1, false);
}

void TestFrameRate::rationalRoundTrip()
{
    QFETCH(FrameRate, rate);
    QCOMPARE(FrameRate::fromRationalString(rate.toRationalString()), rate);
}

void TestFrameRate::fromNumberString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("23.98") << "23.98"
                           << "24000/1001" << false;
    QTest::newRow("23.976") << "23.976"
                            << "24000/1001" << false;
    QTest::newRow("24") << "24"
                        << "24/1" << false;
    QTest::newRow("25") << "25"
                        << "25/1" << false;
    // 29.970 comes back with the drop-frame flag, but 59.940 further down comes back without it.
    // fromRationalString() differs, as it sets the flag for both.
    QTest::newRow("29.970") << "29.970"
                            << "30000/1001 df" << false;
    QTest::newRow("30") << "30"
                        << "30/1" << false;
    QTest::newRow("50") << "50"
                        << "50/1" << false;
    QTest::newRow("59.940") << "59.940"
                            << "60000/1001" << false;
    QTest::newRow("60") << "60"
                        << "60/1" << false;
    // A whole number outside the known texts is still used as n/1, but it is reported.
    QTest::newRow("48") << "48"
                        << "48/1" << true;
    QTest::newRow("not a number") << "fast"
                                  << "0/1" << true;
    // The known texts are matched as written and not by value, so "25.0" misses "25" and ends as
    // 0/1 with a warning, like a word would.
    QTest::newRow("25.0 is not 25") << "25.0"
                                    << "0/1" << true;
}

void TestFrameRate::fromNumberString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    MessageCapture capture;
    QCOMPARE(terms(FrameRate::fromNumberString(text)), expected);
    const QStringList expectedWarnings {QStringLiteral("Frame Rate, unknown string value  \"%1\"").arg(text)};
    QCOMPARE(capture.warnings(), warns ? expectedWarnings : QStringList());
}

void TestFrameRate::fromFps_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("warns");

    QTest::newRow("23.976") << 23.976 << "24000/1001" << false;
    // 23.0 is taken as 24000/1001, not as 23/1 or as the 23000/1001 that preset code 1 gives.
    QTest::newRow("23 is included") << 23.0 << "24000/1001" << false;
    QTest::newRow("24") << 24.0 << "24/1" << false;
    QTest::newRow("25") << 25.0 << "25/1" << false;
    // Rounding would make this 29, yet 28.9 gives 25/1 without a warning: the values between the
    // known rates are gathered into ranges.
    QTest::newRow("28.9") << 28.9 << "25/1" << false;
    QTest::newRow("29.97") << 29.97 << "30000/1001 df" << false;
    QTest::newRow("30") << 30.0 << "30/1" << false;
    // 48 is a known value here and gives no warning, although the text "48" does in
    // fromNumberString().
    QTest::newRow("48") << 48.0 << "48/1" << false;
    QTest::newRow("50") << 50.0 << "50/1" << false;
    QTest::newRow("59.94") << 59.94 << "60000/1001" << false;
    QTest::newRow("60") << 60.0 << "60/1" << false;
    // Values outside the known ranges are rounded to a whole rate with a warning: 12.5 becomes
    // 13/1 and 40.2 becomes 40/1.
    QTest::newRow("12.5 rounds halves up") << 12.5 << "13/1" << true;
    QTest::newRow("31 to 47") << 40.2 << "40/1" << true;
    QTest::newRow("120") << 120.0 << "120/1" << true;
    // NaN and 1e12 have no int value (the largest is 2147483647), so they must be refused before
    // any conversion and give the null rate.
    QTest::newRow("not a number") << qQNaN() << "-1/-1" << true;
    QTest::newRow("beyond int") << 1e12 << "-1/-1" << true;
}

void TestFrameRate::fromFps()
{
    QFETCH(double, fps);
    QFETCH(QString, expected);
    QFETCH(bool, warns);

    MessageCapture capture;
    QCOMPARE(terms(FrameRate::fromFps(fps)), expected);
    QCOMPARE(capture.warnings().size(), warns ? 1 : 0);
    // The count was compared first, and a failed QCOMPARE leaves the function, so first() is not
    // called on an empty list. The rest of the message is left open.
    if (warns)
        QVERIFY(capture.warnings().first().startsWith("Frame Rate, unknown framerate value  "));
}

// Nanotime counts units of 100 ns: one frame at 25 fps is 40 ms, or 400000 units. At 29.97 a frame
// lasts 33.3666... ms; the fraction is cut, giving 33 ms and 333666 units. Seconds follow the
// whole milliseconds, so they are 0.033 and not 0.03337.
void TestFrameRate::timeConversion_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("nanotime");

    QTest::newRow("one frame at 29.97") << FrameRate(30000, 1001, true) << 1 << qint64(33) << 0.033 << qint64(333666);
    QTest::newRow("one frame at 25") << FrameRate(25, 1, false) << 1 << qint64(40) << 0.04 << qint64(400000);
    // 2160000 frames are 25 * 86400. The nanotime of 864000000000 is far beyond 32 bits, so the
    // product has to be formed in 64 bits.
    QTest::newRow("a day at 25") << FrameRate(25, 1, false) << 2160000 << qint64(86400000) << 86400.0
                                 << qint64(864000000000);
    QTest::newRow("negative frames") << FrameRate(25, 1, false) << -1 << qint64(-40) << -0.04 << qint64(-400000);
    // 16,783,433 ms has no single-precision form: seconds are counted in double.
    QTest::newRow("beyond float precision")
        << FrameRate(30000, 1001, false) << 503000 << qint64(16783433) << 16783.433 << qint64(167834333333);
    // Without a numerator there is no frame duration to divide by.
    QTest::newRow("zero numerator") << FrameRate(0, 1001, false) << 25 << qint64(0) << 0.0 << qint64(0);
    QTest::newRow("zero over zero") << FrameRate(0, 0, false) << 25 << qint64(0) << 0.0 << qint64(0);
    // A null rate is not refused: its quotient of 1 turns 2 frames into 2 seconds.
    QTest::newRow("null rate") << FrameRate() << 2 << qint64(2000) << 2.0 << qint64(20000000);
}

void TestFrameRate::timeConversion()
{
    QFETCH(FrameRate, rate);
    QFETCH(int, frames);
    QFETCH(qint64, milliseconds);
    QFETCH(double, seconds);
    QFETCH(qint64, nanotime);

    QCOMPARE(rate.toMilliseconds(frames), milliseconds);
    QCOMPARE(rate.toSeconds(frames), seconds);
    QCOMPARE(rate.toNanotime(frames), nanotime);
}

void TestFrameRate::normalize_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<QString>("expected");

    // Common approximations are snapped to the exact fraction: 2997/100 is 29.97 and 30000/1001 is
    // about 29.97003. The drop-frame flag passes through unchanged.
    QTest::newRow("29.97 approximated") << FrameRate(2997, 100, true) << "30000/1001 df";
    QTest::newRow("23.976 approximated") << FrameRate(23976, 1000, false) << "24000/1001";
    QTest::newRow("59.94 approximated") << FrameRate(5994, 100, false) << "60000/1001";
    QTest::newRow("whole fraction") << FrameRate(50, 2, false) << "25/1";
    QTest::newRow("already canonical") << FrameRate(25, 1, false) << "25/1";
    QTest::newRow("zero numerator") << FrameRate(0, 5, false) << "0/1001";
    // Terms that give no usable rate become 0/1001 so that the denominator is never left at zero,
    // and the flag is kept even then.
    QTest::newRow("zero denominator") << FrameRate(25, 0, true) << "0/1001 df";
    QTest::newRow("negative fraction kept") << FrameRate(-7, 2, false) << "-7/2";
    // A minus sign is tolerated in the numerator, as in -7/2 above, but a negative denominator
    // sends the rate to 0/1001.
    QTest::newRow("negative denominator") << FrameRate(7, -2, false) << "0/1001";
    // normalize() takes away the null marker, since -1/-1 becomes 1/1. Code that cares about a
    // missing rate must ask isNull() beforehand.
    QTest::newRow("null becomes 1/1") << FrameRate() << "1/1";
}

void TestFrameRate::normalize()
{
    QFETCH(FrameRate, rate);
    QFETCH(QString, expected);
    rate.normalize();
    QCOMPARE(terms(rate), expected);
}

void TestFrameRate::hash_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<uint>("hash");

    QTest::newRow("25") << FrameRate(25, 1, false) << 2500u;
    // The hash is the rate in hundredths, with 0x8000 added for drop-frame: 30000/1001 gives 2997,
    // and the flag makes it 35765. The two forms are unequal, and this keeps their hashes apart
    // too. A zero denominator hashes to 0 even with the flag set.
    QTest::newRow("29.97 drop") << FrameRate(30000, 1001, true) << (2997u | 0x8000u);
    QTest::newRow("29.97 non-drop") << FrameRate(30000, 1001, false) << 2997u;
    QTest::newRow("zero denominator") << FrameRate(25, 0, true) << 0u;
}

void TestFrameRate::hash()
{
    QFETCH(FrameRate, rate);
    QFETCH(uint, hash);
    QCOMPARE(qHash(rate), hash);
}

void TestFrameRate::debugForm()
{
    QString text;
    QDebug(&text) << FrameRate(30000, 1001, true);
    // The space at the end belongs to the expected form.
    QCOMPARE(text, QStringLiteral("FrameRate [ 30000 / 1001 , drop: true ] "));
}

void TestFrameRate::dataStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << FrameRate(30000, 1001, true);
    }
    // Two big-endian 32-bit integers and one byte: 0x7530 is 30000, 0x3e9 is 1001, and 01 is the
    // flag. Data already stored depends on this layout, so the order and widths must stay.
    QCOMPARE(bytes.toHex(), QByteArray("00007530000003e901"));

    // The target differs from the streamed rate in numerator, denominator and flag, so a field
    // that is not read shows up.
    FrameRate read(25, 1, false);
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(read, FrameRate(30000, 1001, true));
    QCOMPARE(in.status(), QDataStream::Ok);
}

void TestFrameRate::metaType()
{
    // A streamed QVariant stores a custom type by name, so this exact name has to be known to the
    // meta-type system when it is read back, and the type needs registered stream operators.
    QVERIFY(QMetaType::type("Media::FrameRate") != QMetaType::UnknownType);
    const QVariant value = QVariant::fromValue(FrameRate(60000, 1001, false));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QVariant read;
    QDataStream in(bytes);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.value<FrameRate>(), FrameRate(60000, 1001, false));
}

// The guiless main needs no display. The moc file has to be included below because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFrameRate)
#include "tst_framerate.moc"
