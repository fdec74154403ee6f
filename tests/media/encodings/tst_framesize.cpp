/*
 * Checks VideoEncoding::frameEncodedSize, the bytes of one encoded frame, against fixed tables and
 * against FFmpeg. The data functions pass factory functions as columns, and the test functions
 * call them to get a fresh encoding for each row. Three outcomes are kept apart: a known size, a
 * silent 0 for a complete encoding or rate without a size, and a 0 with a warning for an
 * incomplete encoding. MessageCapture tells the last two apart. The FFmpeg tests compare the same
 * numbers with libavcodec's DV profiles and with a frame that the ffmpeg tool really encodes.
 */
#include "MessageCapture.h"
#include "media/core/FrameRate.h"
#include "media/encodings/VideoEncoding.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/dv_profile.h>
}

using Media::FrameFormat;
using Media::FrameGeometry;
using Media::FrameRate;
using Media::VideoEncoding;

using Factory = VideoEncoding (*)();
// Qt Test stores column values in QVariant-like typed storage, so the function pointer type must
// be known to the meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Factory)

namespace {

// One expected size, paired with the factory that makes the encoding; the row's test name comes
// from the encoding itself.
struct FixedRow
{
    Factory factory;
    int bytes;
};

// Bytes per frame of the fixed-size encodings, whatever the rate.
const FixedRow fixedRows[] = {
    {&VideoEncoding::dv25Ntsc, 120000},
    {&VideoEncoding::dv50Ntsc, 240000},
    {&VideoEncoding::dv100Ntsc1080i, 480000},
    {&VideoEncoding::dv100Ntsc720p, 240000},
    {&VideoEncoding::dv25PalConsumer, 144000},
    {&VideoEncoding::dv25PalPro, 144000},
    {&VideoEncoding::dv50Pal, 288000},
    {&VideoEncoding::dv100Pal1080i, 576000},
    {&VideoEncoding::dv100Pal720p, 288000},
    {&VideoEncoding::imx30Ntsc, 126976},
    {&VideoEncoding::imx40Ntsc, 167936},
    {&VideoEncoding::imx50Ntsc, 208896},
    {&VideoEncoding::imx30Pal, 151552},
    {&VideoEncoding::imx40Pal, 200704},
    {&VideoEncoding::imx50Pal, 253952},
    {&VideoEncoding::dnx185mbit1080i50, 917504},
    {&VideoEncoding::dnx185Xmbit1080i50, 917504},
    {&VideoEncoding::dnx220mbit1080i60, 917504},
    {&VideoEncoding::dnx220Xmbit1080i60, 917504},
    {&VideoEncoding::dnx175mbit1080p23976, 917504},
    {&VideoEncoding::dnx175Xmbit1080p23976, 917504},
    {&VideoEncoding::dnx175Xmbit1080p24, 917504},
    {&VideoEncoding::dnx185mbit1080p25, 917504},
    {&VideoEncoding::dnx185Xmbit1080p25, 917504},
    {&VideoEncoding::dnx220mbit1080p30, 917504},
    {&VideoEncoding::dnx220Xmbit1080p30, 917504},
    {&VideoEncoding::dnx220Xmbit1080p2997, 917504},
    {&VideoEncoding::dnx120mbit1080i50, 606208},
    {&VideoEncoding::dnx145mbit1080i60, 606208},
    {&VideoEncoding::dnx115mbit1080p23976, 606208},
    {&VideoEncoding::dnx120mbit1080p25, 606208},
    {&VideoEncoding::dnx145mbit1080p30, 606208},
    {&VideoEncoding::dnx240mbit1080p50, 606208},
    {&VideoEncoding::dnx85mbitTr1080i50, 417792},
    {&VideoEncoding::dnx100mbitTr1080i60, 417792},
    {&VideoEncoding::dnx80mbitTr1080p23976, 417792},
    {&VideoEncoding::dnx85mbitTr1080p25, 417792},
    {&VideoEncoding::dnx100mbitTr1080p30, 417792},
    {&VideoEncoding::dnx165mbitTr1080p50, 417792},
    {&VideoEncoding::dnx200mbitTr1080p60, 417792},
    {&VideoEncoding::dnx36mbit1080p23976, 188416},
    {&VideoEncoding::dnx36mbit1080p25, 188416},
    {&VideoEncoding::dnx45mbit1080p30, 188416},
    {&VideoEncoding::dnx75mbit1080p50, 188416},
    {&VideoEncoding::dnx90mbit1080p60, 188416},
    {&VideoEncoding::dnx90mbit720p23976, 458752},
    {&VideoEncoding::dnx90Xmbit720p23976, 458752},
    {&VideoEncoding::dnx90mbit720p25, 458752},
    {&VideoEncoding::dnx90Xmbit720p25, 458752},
    {&VideoEncoding::dnx110mbit720p30, 458752},
    {&VideoEncoding::dnx110Xmbit720p30, 458752},
    {&VideoEncoding::dnx110Xmbit720p2997, 458752},
    {&VideoEncoding::dnx175mbit720p50, 458752},
    {&VideoEncoding::dnx175Xmbit720p50, 458752},
    {&VideoEncoding::dnx220mbit720p60, 458752},
    {&VideoEncoding::dnx220Xmbit720p60, 458752},
    {&VideoEncoding::dnx220Xmbit720p5994, 458752},
    {&VideoEncoding::dnx60mbit720p23976, 303104},
    {&VideoEncoding::dnx60mbit720p25, 303104},
    {&VideoEncoding::dnx75mbit720p30, 303104},
    {&VideoEncoding::dnx115mbit720p50, 303104},
    {&VideoEncoding::dnx145mbit720p60, 303104},
    {&VideoEncoding::dnx40mbitTr720p23976, 212992},
    {&VideoEncoding::dnx45mbitTr720p25, 212992},
    {&VideoEncoding::dnx50mbitTr720p30, 212992},
    {&VideoEncoding::dnx85mbitTr720p50, 212992},
    {&VideoEncoding::dnx100mbitTr720p60, 212992},
};

// Translates the packing into the pixel format that the DV profile lookup takes. A packing without
// a case gives AV_PIX_FMT_NONE, which matches no profile, so a DV row with such a packing fails at
// the null check instead of being compared with a wrong profile.
AVPixelFormat avPixelFormat(FrameFormat::PixelPacking packing)
{
    switch (packing) {
    case FrameFormat::PackingYUV411P:
        return AV_PIX_FMT_YUV411P;
    case FrameFormat::PackingYUV420P:
        return AV_PIX_FMT_YUV420P;
    case FrameFormat::PackingYUV422P:
        return AV_PIX_FMT_YUV422P;
    case FrameFormat::PackingUYVY10:
        return AV_PIX_FMT_YUV422P10LE;
    default:
        return AV_PIX_FMT_NONE;
    }
}

} // namespace

class TestFrameSize : public QObject
{
    Q_OBJECT

private slots:
    void fixedSizes_data();
    void fixedSizes();
    void avcIntraSizes_data();
    void avcIntraSizes();
    void encodingsWithoutSize_data();
    void encodingsWithoutSize();
    void changedCopiesHaveNoSize();
    void incompleteEncodingsHaveNoSize();
    void dvAgainstFFmpegProfiles_data();
    void dvAgainstFFmpegProfiles();
    void dnxhdAgainstFFmpegEncoder_data();
    void dnxhdAgainstFFmpegEncoder();
};

void TestFrameSize::fixedSizes_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<int>("bytes");
    // The internal name becomes the row's tag, so a failure names the encoding and not a table
    // index.
    for (const FixedRow &row : fixedRows)
        QTest::newRow(qPrintable(row.factory().internalName())) << row.factory << row.bytes;
}

void TestFrameSize::fixedSizes()
{
    QFETCH(Factory, factory);
    QFETCH(int, bytes);
    MessageCapture capture;
    const VideoEncoding encoding = factory();
    // The default-constructed rate is included on purpose: a fixed size must come back even when
    // the rate is invalid. 48 fps is included because the rate-dependent encodings have no size
    // for it.
    for (const FrameRate &rate :
        {FrameRate(), FrameRate(25, 1, false), FrameRate(30000, 1001, true), FrameRate(48, 1, false)})
        QCOMPARE(encoding.frameEncodedSize(rate), bytes);
    // Catalogue copies match as well.
    QCOMPARE(VideoEncoding::fromIntId(encoding.intId()).frameEncodedSize(FrameRate()), bytes);
    // DNxHD entries carry the same count themselves.
    if (encoding.byteCount().isPresent())
        QCOMPARE(encoding.byteCount().value(), bytes);
    // All comparisons above have to succeed without a warning, which also shows that every
    // encoding in the table is complete enough to be matched.
    QVERIFY(capture.warnings().isEmpty());
}

void TestFrameSize::avcIntraSizes_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("bytes");
    // The last argument marks drop-frame counting. Only 29.97 sets it here, and it must not change
    // the size found.
    const FrameRate r23976(24000, 1001, false), r24(24, 1, false), r25(25, 1, false), r2997(30000, 1001, true),
        r30(30, 1, false), r50(50, 1, false), r5994(60000, 1001, false), r60(60, 1, false), r48(48, 1, false);
    // Each column covers a family of rates: 23.976 shares at24 with 24, 29.97 shares at30 with 30,
    // and 59.94 shares at60 with 60. A 0 means that no size is known for that family. The size
    // follows the family and not the bit rate alone: avc50 1080p has 280576 bytes at 25 fps, about
    // 56.1 Mbit/s, and the smaller 232448 at 30 fps, about 55.8 Mbit/s.
    struct
    {
        const char *name;
        Factory factory;
        int at24, at25, at30, at50, at60;
    } const rows[] = {
        {"avc50 1080i", &VideoEncoding::avcIntra50Mbit1080i, 0, 280576, 232448, 0, 0},
        {"avc50 1080p", &VideoEncoding::avcIntra50Mbit1080p, 232448, 280576, 232448, 280576, 232448},
        {"avc50 720p", &VideoEncoding::avcIntra50Mbit720p, 116224, 140288, 116224, 140288, 116224},
        {"avc100 1080i", &VideoEncoding::avcIntra100Mbit1080i, 0, 568320, 472064, 0, 0},
        {"avc100 1080p", &VideoEncoding::avcIntra100Mbit1080p, 472064, 568320, 472064, 568320, 472064},
        {"avc100 720p", &VideoEncoding::avcIntra100Mbit720p, 236032, 284160, 236032, 284160, 236032},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s 23.976", row.name) << row.factory << r23976 << row.at24;
        QTest::addRow("%s 24", row.name) << row.factory << r24 << row.at24;
        QTest::addRow("%s 25", row.name) << row.factory << r25 << row.at25;
        QTest::addRow("%s 29.97", row.name) << row.factory << r2997 << row.at30;
        QTest::addRow("%s 30", row.name) << row.factory << r30 << row.at30;
        QTest::addRow("%s 50", row.name) << row.factory << r50 << row.at50;
        QTest::addRow("%s 59.94", row.name) << row.factory << r5994 << row.at60;
        QTest::addRow("%s 60", row.name) << row.factory << r60 << row.at60;
        // A valid rate outside the families and an invalid rate both give 0, and avcIntraSizes()
        // expects neither of them to warn.
        QTest::addRow("%s 48", row.name) << row.factory << r48 << 0;
        QTest::addRow("%s invalid", row.name) << row.factory << FrameRate() << 0;
    }
}

void TestFrameSize::avcIntraSizes()
{
    QFETCH(Factory, factory);
    QFETCH(FrameRate, rate);
    QFETCH(int, bytes);
    MessageCapture capture;
    QCOMPARE(factory().frameEncodedSize(rate), bytes);
    QVERIFY(capture.warnings().isEmpty());
}

// These encodings are complete but have no frame size to look up. Some of them still know a byte
// count: dnx440mbit1080p60 gives 0 here, while dnxhdAgainstFFmpegEncoder() compares its
// byteCount() with a real frame.
void TestFrameSize::encodingsWithoutSize_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::newRow("dv100 ntsc 1080p") << &VideoEncoding::dv100Ntsc1080p;
    QTest::newRow("dv100 pal 1080p") << &VideoEncoding::dv100Pal1080p;
    QTest::newRow("dvcprohd 720p") << &VideoEncoding::miscDvhdCodec;
    QTest::newRow("dnx 290mbit 1080p60") << &VideoEncoding::dnx290mbit1080p60;
    QTest::newRow("dnx 440mbit 1080p60") << &VideoEncoding::dnx440mbit1080p60;
    QTest::newRow("dnx 440Xmbit 1080p60") << &VideoEncoding::dnx440Xmbit1080p60;
    QTest::newRow("xavclong50 1080i") << &VideoEncoding::avcLong50Mbit1080i;
    QTest::newRow("xdcam-hd 422 cbr 1080i") << &VideoEncoding::xdcamHd422Cbr1080i;
    QTest::newRow("1:1 8bit PAL") << &VideoEncoding::avidUncompressedPalSdInterlaced;
}

void TestFrameSize::encodingsWithoutSize()
{
    QFETCH(Factory, factory);
    MessageCapture capture;
    for (const FrameRate &rate : {FrameRate(), FrameRate(25, 1, false), FrameRate(60, 1, false)})
        QCOMPARE(factory().frameEncodedSize(rate), 0);
    // Silence is what separates this case from incompleteEncodingsHaveNoSize(), where the result
    // is also 0.
    QVERIFY(capture.warnings().isEmpty());
}

// The size belongs to an exact description, not to the id that a changed copy may still carry. A
// different geometry must therefore lose the size, because the known number would no longer
// describe the frame.
void TestFrameSize::changedCopiesHaveNoSize()
{
    VideoEncoding dv = VideoEncoding::dv50Pal();
    dv.setGeometry(FrameGeometry::plusTopPadding(Media::FrameSize::palSD(), 16), true);
    QCOMPARE(dv.frameEncodedSize(FrameRate(25, 1, false)), 0);

    VideoEncoding avc = VideoEncoding::avcIntra100Mbit1080p();
    // Only the height differs from the 1080 lines of the original, by 8, and that is enough to
    // turn 568320 into 0.
    avc.setGeometry(FrameGeometry::simple(1920, 1088), true);
    QCOMPARE(avc.frameEncodedSize(FrameRate(25, 1, false)), 0);

    // Packing and dominance are not part of the match.
    VideoEncoding dnx = VideoEncoding::dnx36mbit1080p25();
    dnx.setPixelPacking(FrameFormat::PackingRGB, true);
    dnx.setDominance(FrameFormat::DominanceTopFieldFirst, true);
    QCOMPARE(dnx.frameEncodedSize(FrameRate(25, 1, false)), 188416);
}

void TestFrameSize::incompleteEncodingsHaveNoSize()
{
    MessageCapture capture;
    for (const VideoEncoding &encoding : {VideoEncoding(), VideoEncoding::dnxhd(), VideoEncoding::dnxhrHqx_10(),
             VideoEncoding::avcIntraHigh422Unconstrained(), VideoEncoding::miscDvCodec()}) {
        // Cleared for each encoding, so that every one of them has to produce a warning of its own
        // and cannot pass on the messages of the one before.
        capture.clear();
        QCOMPARE(encoding.frameEncodedSize(FrameRate(25, 1, false)), 0);
        const QStringList warnings = capture.warnings();
        QVERIFY(!warnings.isEmpty());
        // An encoding may be compared with several candidates and warn each time. Turning the list
        // into a set drops the repeats, so the test fixes the text of the warning but not the
        // number of comparisons.
        QCOMPARE(QSet<QString>(warnings.begin(), warnings.end()),
            QSet<QString>({"Encoding::exactlyEquals on incomplete encodings"}));
    }
}

void TestFrameSize::dvAgainstFFmpegProfiles_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<FrameRate>("rate");
    // Rates count frames, not fields, so the 1080i rows use 29.97 or 25. The 720p rows need the
    // doubled rates to find their profile in FFmpeg.
    const FrameRate ntsc(30000, 1001, false), ntsc720(60000, 1001, false), pal(25, 1, false), pal720(50, 1, false);
    QTest::newRow("dv25 ntsc") << &VideoEncoding::dv25Ntsc << ntsc;
    QTest::newRow("dv50 ntsc") << &VideoEncoding::dv50Ntsc << ntsc;
    QTest::newRow("dv100 ntsc 1080i") << &VideoEncoding::dv100Ntsc1080i << ntsc;
    QTest::newRow("dv100 ntsc 720p") << &VideoEncoding::dv100Ntsc720p << ntsc720;
    QTest::newRow("dv25 pal consumer") << &VideoEncoding::dv25PalConsumer << pal;
    QTest::newRow("dv25 pal pro") << &VideoEncoding::dv25PalPro << pal;
    QTest::newRow("dv50 pal") << &VideoEncoding::dv50Pal << pal;
    QTest::newRow("dv100 pal 1080i") << &VideoEncoding::dv100Pal1080i << pal;
    QTest::newRow("dv100 pal 720p") << &VideoEncoding::dv100Pal720p << pal720;
}

void TestFrameSize::dvAgainstFFmpegProfiles()
{
    QFETCH(Factory, factory);
    QFETCH(FrameRate, rate);
    const VideoEncoding encoding = factory();
    // FFmpeg picks the profile from the size, pixel format and frame rate together. The pixel
    // format matters for PAL SD, where 25 and 50 Mbit share 720x576 at 25 fps but have frames of
    // 144000 and 288000 bytes. The lookup returns null when nothing fits, so the pointer is
    // checked before use.
    const AVDVProfile *profile = av_dv_codec_profile2(encoding.encodedSize().width(), encoding.encodedSize().height(),
        avPixelFormat(encoding.pixelPacking()), AVRational {rate.numerator(), rate.denominator()});
    QVERIFY(profile);
    QCOMPARE(encoding.frameEncodedSize(rate), profile->frame_size);
}

void TestFrameSize::dnxhdAgainstFFmpegEncoder_data()
{
    QTest::addColumn<Factory>("factory");
    // The rate stays text because it goes unchanged into the ffmpeg filter description, which
    // accepts both "25" and "30000/1001". For interlaced rows it is the frame rate, so 1080i60 is
    // written as 30000/1001.
    QTest::addColumn<QString>("rate");
    // Rows whose raster, scan and bit rate the FFmpeg encoder knows.
    QTest::newRow("dnx 185mbit 1080i50") << &VideoEncoding::dnx185mbit1080i50 << "25";
    QTest::newRow("dnx 145mbit 1080i60") << &VideoEncoding::dnx145mbit1080i60 << "30000/1001";
    QTest::newRow("dnx 185Xmbit 1080p25") << &VideoEncoding::dnx185Xmbit1080p25 << "25";
    QTest::newRow("dnx 36mbit 1080p25") << &VideoEncoding::dnx36mbit1080p25 << "25";
    QTest::newRow("dnx 100mbit tr 1080p30") << &VideoEncoding::dnx100mbitTr1080p30 << "30";
    QTest::newRow("dnx 75mbit 720p30") << &VideoEncoding::dnx75mbit720p30 << "30000/1001";
    QTest::newRow("dnx 220mbit 720p60") << &VideoEncoding::dnx220mbit720p60 << "60";
    QTest::newRow("dnx 90Xmbit 720p25") << &VideoEncoding::dnx90Xmbit720p25 << "25";
    QTest::newRow("dnx 440mbit 1080p60") << &VideoEncoding::dnx440mbit1080p60 << "60";
}

void TestFrameSize::dnxhdAgainstFFmpegEncoder()
{
    QFETCH(Factory, factory);
    QFETCH(QString, rate);
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    // A missing tool skips the row instead of failing it, so the suite still runs on machines
    // without ffmpeg.
    if (ffmpeg.isEmpty())
        QSKIP("the ffmpeg tool is not installed");

    const VideoEncoding encoding = factory();
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString output = dir.filePath("frame.dnxhd");
    // Encodes one frame of a generated test picture. FFmpeg's DNxHD encoder accepts only certain
    // combinations of size, scan, bit depth and bit rate, so these values are taken from the
    // encoding under test. A combination it doesn't know ends in a failed exit code below.
    QStringList arguments = {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
        QStringLiteral("testsrc=size=%1x%2:rate=%3")
            .arg(encoding.encodedSize().width())
            .arg(encoding.encodedSize().height())
            .arg(rate),
        "-frames:v", "1", "-pix_fmt", encoding.pixelPacking() == FrameFormat::PackingUYVY10 ? "yuv422p10le" : "yuv422p",
        "-c:v", "dnxhd", "-b:v", QStringLiteral("%1M").arg(encoding.bitRate().value().asDoubleMbit()), "-threads", "1"};
    // Interlaced DCT is what makes the encoder choose an interlaced variant; without the flag the
    // 1080i rows would be encoded as progressive.
    if (encoding.dominance().value() == FrameFormat::DominanceTopFieldFirst)
        arguments << "-flags"
                  << "+ildct";
    // The rawvideo muxer writes the packet without a container around it, so the length of the
    // file is exactly the length of the encoded frame.
    arguments << "-f"
              << "rawvideo" << output;

    QProcess process;
    process.start(ffmpeg, arguments);
    // Also false when the process could not start or is still running after a minute.
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        process.readAllStandardError().constData());
    const qint64 size = QFile(output).size();

    // This check holds for every row, including those that frameEncodedSize() has no size for.
    QCOMPARE(size, qint64(encoding.byteCount().value()));
    // fromRationalString() is given a numerator and a denominator in all cases: "25" becomes
    // "25/1", while "30000/1001" is passed as it is.
    const int tableSize
        = encoding.frameEncodedSize(FrameRate::fromRationalString(rate.contains('/') ? rate : rate + "/1"));
    // The table may have no entry, as for the 440 Mbit row, where it returns 0; when it has one,
    // it must agree with the real frame.
    if (tableSize != 0)
        QCOMPARE(qint64(tableSize), size);
}

QTEST_GUILESS_MAIN(TestFrameSize)
#include "tst_framesize.moc"
