/*
 * Feeds bit rate overrides into the in-memory settings store, runs the H.264 default loader, and
 * checks which overrides took effect and which were reported. Results are read both from the
 * per-quality defaults and from rates calculated for concrete frame sizes. The order is fixed:
 * configuration paths are redirected before the settings instance is first requested, overrides
 * are stored before the loader runs, and the loader runs before the first rate is calculated.
 */
#include "MessageCapture.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

using Media::FrameGeometry;
using Media::FrameRate;
using Media::FrameSize;
using Media::Quality;
using Media::VideoEncoding;

namespace {

// Gives the rate in Mbit/s for one size at 25 fps. A failed calculation yields -1, which no
// expected value here equals, so it shows up as a plain mismatch.
double tableRate(Quality quality, const FrameSize &size)
{
    VideoEncoding encoding = VideoEncoding::h264();
    encoding.setGeometry(FrameGeometry::simple(size.width(), size.height()));
    if (!encoding.calcBitRate(FrameRate(25, 1, false), quality))
        return -1;
    return encoding.bitRate().value().asDoubleMbit();
}

// Values go in as text, so malformed ones reach the loader's own parsing.
void setOverride(const char *path, const QString &value)
{
    Settings::instance()->setValue(Settings::Key(path), value, Settings::MemoryStore);
}

} // namespace

// Runs in a process of its own: the loader must find the H.264 table not yet built.
class TestH264Settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loaderAppliesUsableValuesOnly();

private:
    QTemporaryDir m_dir;
};

void TestH264Settings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
    Settings::setConfFile(m_dir.filePath("settings.conf"));
    QVERIFY(Settings::instance());
}

void TestH264Settings::loaderAppliesUsableValuesOnly()
{
    setOverride("h264/high-quality-bitrate", "1600000");
    // Neither a typo nor zero nor an out-of-range count may become a 0 bit/s default.
    setOverride("h264/medium-quality-bitrate", "fast");
    setOverride("h264/low-quality-bitrate", "0");
    setOverride("h264/HD/low-quality-bitrate", "3000000000");
    setOverride("h264/HD/medium-quality-bitrate", "");
    // A value with a unit suffix is usable too: the SD sizes are expected at 1.0 Mbit/s below.
    setOverride("h264/SD/medium-quality-bitrate", "1000KiB");
    setOverride("h264/UHD/high-quality-bitrate", "8000000");

    MessageCapture capture;
    VideoEncoding::initH264DefaultBitRates();
    QCOMPARE(capture.warnings(),
        QStringList({"VideoEncoding::initH264DefaultBitRates: ignoring bit rate setting \"h264/low-quality-bitrate\" "
                     "value \"0\"",
            "FileSize::fromString: failed to parse: \"fast\"",
            "VideoEncoding::initH264DefaultBitRates: ignoring bit rate setting \"h264/medium-quality-bitrate\" value "
            "\"fast\"",
            "VideoEncoding::initH264DefaultBitRates: ignoring bit rate setting \"h264/HD/low-quality-bitrate\" value "
            "\"3000000000\""}));
    capture.clear();

    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityHigh).asIntBit(), 1600000);
    // The refused overrides leave these two defaults at 800000 and 400000 bit/s.
    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityMedium).asIntBit(), 800000);
    QCOMPARE(VideoEncoding::getH264DefaultBitRate(Media::QualityLow).asIntBit(), 400000);

    // The table was built from the changed per-quality defaults; group keys override their sizes.
    const QList<FrameSize> hd = {FrameSize::fullHD(), FrameSize::hd720()};
    const QList<FrameSize> sd = {FrameSize::palSD(), FrameSize::ntscSD()};
    for (const FrameSize &size : hd + sd)
        QCOMPARE(tableRate(Media::QualityHigh, size), 1.6);
    QCOMPARE(tableRate(Media::QualityHigh, FrameSize::ultraHD()), 8.0);
    for (const FrameSize &size : sd)
        QCOMPARE(tableRate(Media::QualityMedium, size), 1.0);
    for (const FrameSize &size : hd + QList<FrameSize>({FrameSize::ultraHD()}))
        QCOMPARE(tableRate(Media::QualityMedium, size), 0.8);
    // HD stays at 0.4 as well: its own low-quality key was refused, so the per-quality default
    // still applies.
    for (const FrameSize &size : hd + sd + QList<FrameSize>({FrameSize::ultraHD()}))
        QCOMPARE(tableRate(Media::QualityLow, size), 0.4);
    // Calculating the rates must not report the refused settings a second time.
    QVERIFY(capture.warnings().isEmpty());
}

QTEST_GUILESS_MAIN(TestH264Settings)
#include "tst_h264settings.moc"
