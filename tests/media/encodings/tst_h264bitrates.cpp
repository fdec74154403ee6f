/*
 * Checks the default H.264 bit rates and how calcBitRate scales them to a frame rate. There are
 * two layers: one default for each quality, and a table of rates by quality and frame size that
 * takes its values from the first layer when it is built. Every test function works on this same
 * process-wide state, so those that change a rate which later ones read put it back. tableRate()
 * reads the state through calcBitRate, and MessageCapture checks which changes and fallbacks are
 * reported.
 */
#include "MessageCapture.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"

#include <QtTest>

using Media::BitRate;
using Media::FrameGeometry;
using Media::FrameRate;
using Media::FrameSize;
using Media::Quality;
using Media::VideoEncoding;

namespace {

// The defaults are meant for 25 fps, so at this rate the scaling factor is 1 and calcBitRate gives
// back the stored number.
const FrameRate rate25(25, 1, false);

// The table's rate for a size, read back through the calculation at 25 fps.
double tableRate(Quality quality, int width, int height)
{
    VideoEncoding encoding = VideoEncoding::h264();
    encoding.setGeometry(FrameGeometry::simple(width, height));
    // -1 can't be mistaken for a stored rate, so a refused calculation shows up as a failed
    // comparison in the caller.
    if (!encoding.calcBitRate(rate25, quality))
        return -1;
    return encoding.bitRate().value().asDoubleMbit();
}

const QList<FrameSize> tableSizes
    = {FrameSize::palSD(), FrameSize::ntscSD(), FrameSize::fullHD(), FrameSize::hd720(), FrameSize::ultraHD()};

} // namespace

// The defaults are process-wide and built once, so the order of these functions matters:
// the first one runs before the table exists.
class TestH264BitRates : public QObject
{
    Q_OBJECT

private slots:
    void perQualityDefaultBeforeTheTable();
    void unknownQualities();
    void perSizeRates();
    void customQuality();
    void calcBitRate_data();
    void calcBitRate();
    void calcBitRateLeavesOtherEncodingsAlone();
    void calcBitRateWithoutSize();
    void calcBitRateNeverSetsZero();
};

void TestH264BitRates::perQualityDefaultBeforeTheTable()
{
    MessageCapture capture;
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityMedium, BitRate::fromMbit(1.5)));
    QCOMPARE(capture.debugs(),
        QStringList(
            {"VideoEncoding::setH264DefaultBitRate: changed the default bit rate for \"medium\" quality of H.264 "
             "; now is 1.5 Mb/s"}));
    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityMedium).asIntBit(), 1500000);

    // The 1.5 set above was copied to every size when the table was built; high and low show their
    // built-in defaults of 3.2 and 0.4.
    for (const FrameSize &size : tableSizes) {
        QCOMPARE(tableRate(Media::QualityHigh, size.width(), size.height()), 3.2);
        QCOMPARE(tableRate(Media::QualityMedium, size.width(), size.height()), 1.5);
        QCOMPARE(tableRate(Media::QualityLow, size.width(), size.height()), 0.4);
    }

    // Once the table exists a new default no longer reaches it.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityMedium, BitRate::fromMbit(0.8)));
    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityMedium).asIntBit(), 800000);
    QCOMPARE(tableRate(Media::QualityMedium, 1920, 1080), 1.5);

    // Overwrites the 1.5 size by size, since the new per-quality default can't reach these
    // entries. Later functions rely on medium being 0.8 everywhere.
    for (const FrameSize &size : tableSizes)
        QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityMedium, size, BitRate::fromMbit(0.8)));
    QCOMPARE(tableRate(Media::QualityMedium, 1920, 1080), 0.8);
    QVERIFY(capture.warnings().isEmpty());
}

// The overload without a size knows only high, medium and low. It refuses QualityCustom, which
// prints as 3, although the overload with a size accepts it in customQuality(). A refused call
// returns false, or a rate of 0 from the getter, and warns without changing anything.
void TestH264BitRates::unknownQualities()
{
    MessageCapture capture;
    QVERIFY(!VideoEncoding::setH264DefaultBitRate(Media::QualityCustom, BitRate::fromMbit(9)));
    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityCustom).asDoubleMbit(), 0.0);
    QVERIFY(!VideoEncoding::setH264DefaultBitRate(Quality(7), BitRate::fromMbit(9)));
    QVERIFY(!VideoEncoding::setH264DefaultBitRate(Quality(9), FrameSize::fullHD(), BitRate::fromMbit(9)));
    QCOMPARE(capture.warnings(),
        QStringList({"VideoEncoding::setH264DefaultBitRate: unknown quality ( 3 )",
            "VideoEncoding::getH264DefaultBitRate: unknown quality ( 3 )",
            "VideoEncoding::setH264DefaultBitRate: unknown quality ( 7 )",
            "VideoEncoding::setH264DefaultBitRate: quality 9 is unknown"}));
    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityHigh).asIntBit(), 3200000);
    QVERIFY(capture.debugs().isEmpty());
}

void TestH264BitRates::perSizeRates()
{
    MessageCapture capture;
    // 1440 x 1080 is in the 1080 class: the full-HD pair changes and keeps its size.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityLow, FrameSize(1440, 1080), BitRate::fromMbit(1)));
    QCOMPARE(capture.debugs(),
        QStringList({"VideoEncoding::setH264DefaultBitRate: changed the default bit rate for \"low\" quality of "
                     "\"H.264\" with frame size 1440x1080 ; now is 1 Mb/s"}));
    QCOMPARE(tableRate(Media::QualityLow, 1920, 1080), 1.0);
    QCOMPARE(tableRate(Media::QualityLow, 1280, 720), 0.4);

    // Anything wider than 1920 is Ultra HD.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityLow, FrameSize(2048, 1080), BitRate::fromMbit(2)));
    QCOMPARE(tableRate(Media::QualityLow, 3840, 2160), 2.0);
    QCOMPARE(tableRate(Media::QualityLow, 4096, 2160), 2.0);

    // A size in no class is appended and can never be found again: the per-quality default serves.
    capture.clear();
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityLow, FrameSize(1280, 1080), BitRate::fromMbit(5)));
    QCOMPARE(capture.debugs(),
        QStringList({"VideoEncoding::setH264DefaultBitRate: added default bit rate for \"low\" quality of \"H.264\" "
                     "with frame size 1280x1080 ; now is 5 Mb/s"}));
    QCOMPARE(tableRate(Media::QualityLow, 1280, 1080), 0.4);

    // Puts back 0.4 for the two classes changed above, because calcBitRate_data() expects low
    // quality at 1920x1080 to start from it. The 1280x1080 entry can stay, as no lookup reaches
    // it.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityLow, FrameSize::fullHD(), BitRate::fromMbit(0.4)));
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityLow, FrameSize::ultraHD(), BitRate::fromMbit(0.4)));
    QVERIFY(capture.warnings().isEmpty());
}

void TestH264BitRates::customQuality()
{
    MessageCapture capture;
    // No custom list yet: the medium list stands in.
    QCOMPARE(tableRate(Media::QualityCustom, 720, 576), 0.8);
    QCOMPARE(capture.warnings(),
        QStringList({"VideoEncoding::calcBitRate: can't find default bit rates for quality \"custom\" for \"AVC "
                     "H264\" ; defaults to medium quality"}));
    capture.clear();

    // The first custom rate creates the custom list, and from here on the medium list no longer
    // stands in for it.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityCustom, FrameSize::palSD(), BitRate::fromMbit(2.5)));
    QCOMPARE(capture.debugs(),
        QStringList({"VideoEncoding::setH264DefaultBitRate: added default bit rate for \"custom\" quality of \"H.264\" "
                     "with frame size 720x576 ; now is 2.5 Mb/s"}));
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityCustom, FrameSize::fullHD(), BitRate::fromMbit(6)));
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityCustom, FrameSize(720, 608), BitRate::fromMbit(3)));
    // Lookups go by size class, not by equal dimensions: 720x592 gets the 3.0 set for 720x608 and
    // not the earlier 2.5 of 720x576, and 1440x1080 gets the full-HD rate.
    QCOMPARE(tableRate(Media::QualityCustom, 720, 592), 3.0);
    QCOMPARE(tableRate(Media::QualityCustom, 1440, 1080), 6.0);
    // Custom has no per-quality default of its own: medium's.
    QCOMPARE(tableRate(Media::QualityCustom, 1280, 720), 0.8);
    // Falling back for a single size is silent once a custom list exists; only a missing list is
    // reported.
    QVERIFY(capture.warnings().isEmpty());
}

// Expected values are the stored rate times the frame rate rounded to a whole number, divided by
// 25. For 29.97 fps at low quality that is 30 / 25 * 0.4 = 0.48, and for 23.976 at medium 24 / 25
// * 0.8 = 0.768. A half rounds up, so 12.5 fps counts as 13. Qualities are passed as numbers: 0 is
// high, 1 medium and 2 low.
void TestH264BitRates::calcBitRate_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("mbit");
    QTest::newRow("1080 low 29.97") << 1920 << 1080 << FrameRate(30000, 1001, false) << 2 << 0.48;
    QTest::newRow("1080 low 29.97 DF") << 1920 << 1080 << FrameRate(30000, 1001, true) << 2 << 0.48;
    QTest::newRow("1080 high 50") << 1920 << 1080 << FrameRate(50, 1, false) << 0 << 6.4;
    QTest::newRow("720 medium 23.976") << 1280 << 720 << FrameRate(24000, 1001, false) << 1 << 0.768;
    QTest::newRow("NTSC 486 high 59.94") << 720 << 486 << FrameRate(60000, 1001, false) << 0 << 7.68;
    // This size and 640x360 below belong to no class, so they use the per-quality default, without
    // a warning.
    QTest::newRow("1280x1080 medium 25") << 1280 << 1080 << FrameRate(25, 1, false) << 1 << 0.8;
    QTest::newRow("odd size high 12.5") << 640 << 360 << FrameRate(25, 2, false) << 0 << 13 / 25.0 * 3.2;
}

void TestH264BitRates::calcBitRate()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(FrameRate, rate);
    QFETCH(int, quality);
    QFETCH(double, mbit);
    MessageCapture capture;
    VideoEncoding encoding = VideoEncoding::h264();
    encoding.setGeometry(FrameGeometry::simple(width, height));
    QVERIFY(encoding.calcBitRate(rate, Quality(quality)));
    QCOMPARE(encoding.bitRate().value().asDoubleMbit(), mbit);
    QVERIFY(capture.warnings().isEmpty());
}

// A calculation that doesn't apply returns false, leaves the bit rate as it was and reports
// nothing at any level. That covers other codecs, even one without a bit rate such as hevc(), and
// rates that are invalid or have a zero denominator.
void TestH264BitRates::calcBitRateLeavesOtherEncodingsAlone()
{
    MessageCapture capture;
    VideoEncoding dv = VideoEncoding::dv25Ntsc();
    QVERIFY(!dv.calcBitRate(rate25, Media::QualityHigh));
    QCOMPARE(dv.bitRate().value().asDoubleMbit(), 25.0);

    VideoEncoding hevc = VideoEncoding::hevc();
    hevc.setGeometry(FrameGeometry::simple(1920, 1080));
    QVERIFY(!hevc.calcBitRate(rate25, Media::QualityHigh));
    QVERIFY(hevc.bitRate().isAbsent());

    VideoEncoding h264 = VideoEncoding::h264();
    h264.setGeometry(FrameGeometry::simple(1920, 1080));
    QVERIFY(!h264.calcBitRate(FrameRate(), Media::QualityHigh));
    QVERIFY(!h264.calcBitRate(FrameRate(25, 0, false), Media::QualityHigh));
    QVERIFY(h264.bitRate().isAbsent());
    QVERIFY(capture.all().isEmpty());
}

void TestH264BitRates::calcBitRateWithoutSize()
{
    MessageCapture capture;
    VideoEncoding h264 = VideoEncoding::h264();
    // A missing frame size is no reason to refuse: the per-quality default is used and the call
    // succeeds. Unlike an unlisted size, it is reported with a warning.
    QVERIFY(h264.calcBitRate(rate25, Media::QualityHigh));
    QCOMPARE(h264.bitRate().value().asDoubleMbit(), 3.2);
    QCOMPARE(capture.warnings(),
        QStringList({"VideoEncoding::calcBitRate: can't find default bit rates for quality \"high\" for \"AVC H264\" "
                     "because doesn't have encoded frame size ; defaults to 3.2 Mb/s @25fps"}));
}

void TestH264BitRates::calcBitRateNeverSetsZero()
{
    // Both layers have to be zero for this case, since a zero in the table alone falls back to the
    // per-quality default.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityHigh, FrameSize::fullHD(), BitRate()));
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityHigh, BitRate()));
    VideoEncoding h264 = VideoEncoding::h264();
    h264.setGeometry(FrameGeometry::simple(1920, 1080));
    h264.setBitRate(BitRate::fromMbit(7));
    // With nothing but zeros to use, the call returns false and the 7 Mbit set before must
    // survive.
    QVERIFY(!h264.calcBitRate(rate25, Media::QualityHigh));
    QCOMPARE(h264.bitRate().value().asDoubleMbit(), 7.0);

    // Only the per-quality default is restored. The full-HD entry is still zero, so the 3.2 below
    // comes from the fallback.
    QVERIFY(VideoEncoding::setH264DefaultBitRate(Media::QualityHigh, BitRate::fromMbit(3.2)));
    QVERIFY(h264.calcBitRate(rate25, Media::QualityHigh));
    QCOMPARE(h264.bitRate().value().asDoubleMbit(), 3.2);
}

QTEST_GUILESS_MAIN(TestH264BitRates)
#include "tst_h264bitrates.moc"
