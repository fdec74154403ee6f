/*
 * Checks the text conversions of proxy quality and proxy type, and the value class that ties a
 * container position, an encoding and a descriptor together. The conversion tests are table
 * driven: a _data method fills rows, and the method of the same base name fetches them one row per
 * run. Enum values travel through the tables as plain int and are cast at the point of use. A
 * MessageCapture is created before the conversions run, so a row can also state which warnings it
 * expects. The later tests build VideoStreamInfo objects directly and compare encodings by id or
 * pixel packing.
 */
#include "media/streams/ProxyQuality.h"
#include "media/streams/VideoStreamInfo.h"

#include "MessageCapture.h"

#include <QtTest>

using namespace Media;

class TestVideoStreamInfo : public QObject
{
    Q_OBJECT

private slots:
    void qualityTexts_data();
    void qualityTexts();
    void qualityFromText_data();
    void qualityFromText();
    void proxyTypeTexts_data();
    void proxyTypeTexts();
    void proxyTypeFromText_data();
    void proxyTypeFromText();
    void videoStreamInfo();
    void preferredBitDepth();
    void metaType();
};

// The numbers are written out instead of taken from the enum, so reordering the enumerators fails
// here even when both conversions still agree with each other.
void TestVideoStreamInfo::qualityTexts_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("text");

    QTest::newRow("high") << 0 << "high";
    QTest::newRow("medium") << 1 << "medium";
    QTest::newRow("low") << 2 << "low";
    QTest::newRow("custom") << 3 << "custom";
}

void TestVideoStreamInfo::qualityTexts()
{
    QFETCH(int, quality);
    QFETCH(QString, text);

    MessageCapture capture;
    // Each row makes a round trip: 2 must give "low", and "low" must give 2 again.
    QCOMPARE(stringFromQuality(Quality(quality)), text);
    QCOMPARE(int(qualityFromString(text)), quality);
    // Read before the two values without a text are converted, so it covers the round trip alone.
    QVERIFY(capture.warnings().isEmpty());
    // One value above the range and one below zero, so a check of just one bound is caught.
    QCOMPARE(stringFromQuality(Quality(7)), QStringLiteral("unknown"));
    QCOMPARE(stringFromQuality(Quality(-1)), QStringLiteral("unknown"));
}

// Letter case is ignored, and text that is not recognised falls back to 1, medium, with a warning.
// "unknown" is refused as well, so Quality(7) does not survive a round trip: it is written as
// "unknown" and read back as 1.
void TestVideoStreamInfo::qualityFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("warning");

    QTest::newRow("capitals") << "HIGH" << 0 << QString();
    QTest::newRow("capital L") << "Low" << 2 << QString();
    QTest::newRow("mixed") << "cUsToM" << 3 << QString();
    QTest::newRow("empty") << "" << 1 << "Quality string  \"\"  not recognised";
    QTest::newRow("best") << "best" << 1 << "Quality string  \"best\"  not recognised";
    QTest::newRow("unknown text itself") << "unknown" << 1 << "Quality string  \"unknown\"  not recognised";
}

void TestVideoStreamInfo::qualityFromText()
{
    QFETCH(QString, text);
    QFETCH(int, quality);
    QFETCH(QString, warning);

    MessageCapture capture;
    QCOMPARE(int(qualityFromString(text)), quality);
    // The whole list is compared, so a second warning fails too. A row without a warning needs an
    // empty list, not a list holding one empty string.
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

// ProxyTypeNone has no row: its text is null, so it cannot make the round trip.
void TestVideoStreamInfo::proxyTypeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");

    QTest::newRow("streaming") << 1 << "streaming";
    QTest::newRow("editing") << 2 << "editing";
    QTest::newRow("all") << 3 << "all";
}

void TestVideoStreamInfo::proxyTypeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(stringFromProxyType(ProxyType(type)), text);
    QCOMPARE(int(proxyTypeFromString(text)), type);
    QVERIFY(capture.warnings().isEmpty());

    // None and values without a text are written back empty.
    QVERIFY(stringFromProxyType(ProxyTypeNone).isNull());
    // isNull() is stricter than isEmpty(): a text that is empty but not null would fail.
    QVERIFY(stringFromProxyType(ProxyType(9)).isNull());
}

// Unlike a quality, an unrecognised proxy type falls back to 0 and not to a usable default.
void TestVideoStreamInfo::proxyTypeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("warning");

    QTest::newRow("capitals") << "ALL" << 3 << QString();
    QTest::newRow("mixed") << "Streaming" << 1 << QString();
    QTest::newRow("proxy") << "proxy" << 0 << "Proxy type string  \"proxy\"  not recognised";
    QTest::newRow("empty") << "" << 0 << "Proxy type string  \"\"  not recognised";
}

void TestVideoStreamInfo::proxyTypeFromText()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, warning);

    MessageCapture capture;
    QCOMPARE(int(proxyTypeFromString(text)), type);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

void TestVideoStreamInfo::videoStreamInfo()
{
    const VideoStreamInfo empty;
    QVERIFY(!empty.containerPos().isValid());
    QVERIFY(empty.encoding().isNull());
    QVERIFY(!empty.descriptor().isValid());

    const ContainerPos pos(QUrl::fromLocalFile("/media/clip.mxf"), 1);
    VideoStreamInfo info(pos, VideoEncoding::dv25PalPro());
    QCOMPARE(info.containerPos().file(), pos.file());
    QCOMPARE(info.containerPos().streamIndex(), 1);
    QCOMPARE(info.encoding().intId(), VideoEncoding::dv25PalPro().intId());
    QVERIFY(!info.descriptor().isValid());

    VideoDescriptor descriptor;
    descriptor.setMxfData(QVariantMap {{"StoredWidth", 720}});
    descriptor.setMasterMobId("master");
    info.setDescriptor(descriptor);
    info.setEncoding(VideoEncoding::proResHq());
    info.setContainerPos(ContainerPos(QUrl::fromLocalFile("/media/other.mov"), 0));
    // The encoding and the position were set after the descriptor, so this also shows that neither
    // setter resets it.
    QCOMPARE(info.descriptor().toJSON(), descriptor.toJSON());
    QCOMPARE(info.encoding().intId(), VideoEncoding::proResHq().intId());
    QCOMPARE(info.containerPos().file(), QUrl::fromLocalFile("/media/other.mov"));

    // Getters hand out copies.
    VideoEncoding copy = info.encoding();
    copy.setPixelPacking(FrameFormat::PackingUYVY10, true);
    // If encoding() shared its state with the copy, the packing set just above would show up here.
    QCOMPARE(info.encoding().pixelPacking(), VideoEncoding::proResHq().pixelPacking());
}

void TestVideoStreamInfo::preferredBitDepth()
{
    // With a null encoding there is nothing to deepen: the call must not turn it into a valid one.
    VideoStreamInfo null;
    MessageCapture capture;
    null.setPreferredBitDepth(BitDepth10);
    QVERIFY(null.encoding().isNull());
    QCOMPARE(null.encoding().pixelPacking(), FrameFormat::PackingInvalid);

    // H.264 has a deeper form, so asking for ten bits swaps its packing for the ten-bit 4:2:2 one.
    VideoStreamInfo h264(ContainerPos(), VideoEncoding::h264());
    h264.setPreferredBitDepth(BitDepth10);
    QCOMPARE(h264.encoding().pixelPacking(), FrameFormat::PackingYUV422P10);

    // Eight bits asked for, or an encoding without a deeper form: unchanged.
    VideoStreamInfo eight(ContainerPos(), VideoEncoding::h264());
    eight.setPreferredBitDepth(BitDepth8);
    QCOMPARE(eight.encoding().pixelPacking(), VideoEncoding::h264().pixelPacking());
    VideoStreamInfo dv(ContainerPos(), VideoEncoding::dv25PalPro());
    dv.setPreferredBitDepth(BitDepth10);
    QCOMPARE(dv.encoding().pixelPacking(), VideoEncoding::dv25PalPro().pixelPacking());
}

void TestVideoStreamInfo::metaType()
{
    // QMetaType::type() looks a type up by name and answers 0 for an unregistered one, so the name
    // must be registered with its namespace, exactly as spelled here.
    QCOMPARE(QMetaType::type("Media::VideoStreamInfo"), qMetaTypeId<VideoStreamInfo>());
    const QVariant variant = QVariant::fromValue(VideoStreamInfo(ContainerPos(), VideoEncoding::dv25PalPro()));
    // value() returns a default-constructed object when the types do not match, and its null
    // encoding would fail this comparison.
    QCOMPARE(variant.value<VideoStreamInfo>().encoding().intId(), VideoEncoding::dv25PalPro().intId());
}

QTEST_GUILESS_MAIN(TestVideoStreamInfo)
#include "tst_videostreaminfo.moc"
