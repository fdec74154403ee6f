// The encoding matcher over files that ffmpeg made, read as the MXF containers read them: the
// details reader, the index and its packet reader, the index's edit rate. ffprobe's account of
// each file (NAME.ffprobe.json beside it) gives the rate independently.
#include "media/mxf/DetailsReader.h"
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"
#include "media/mxfcontainers/MxfEncoding.h"

#include "MessageCapture.h"
#include "MxfMediaFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

using V = Media::VideoEncoding;

// Qt Test calls ffmpegFiles() once for each row that ffmpegFiles_data() adds, so a further fixture
// needs a row and its files on disk, not new code.
class TestMxfEncodingFiles : public QObject
{
    Q_OBJECT

private slots:
    void ffmpegFiles_data();
    void ffmpegFiles();
};

void TestMxfEncodingFiles::ffmpegFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("clipWrapped");
    // Empty: no encoding.
    QTest::addColumn<QString>("expected");

    // The expected names come from the encoding objects and are not typed as text, so renaming an
    // encoding leaves the table valid, while a match on the wrong encoding still fails.
    QTest::newRow("DNxHD at 23.976") << "mxf_op1a_dnxhd_2398" << false << V::dnx36mbit1080p23976().internalName();
    QTest::newRow("DNxHD at 25") << "mxf_op1a_dnxhd_pcm" << false << V::dnx36mbit1080p25().internalName();
    QTest::newRow("DNxHD at 29.97") << "mxf_op1a_dnxhd_2997" << false << V::dnx45mbit1080p30().internalName();
    QTest::newRow("DNxHD at 50") << "mxf_op1a_dnxhd_50" << false << V::dnx75mbit1080p50().internalName();
    QTest::newRow("DNxHD at 59.94") << "mxf_op1a_dnxhd_5994" << false << V::dnx90mbit1080p60().internalName();
    QTest::newRow("OP-Atom DNxHD") << "mxf_opatom_dnxhd" << true << V::dnx36mbit1080p25().internalName();
    QTest::newRow("D-10") << "mxf_d10_pcm" << false << V::imx50Pal().internalName();
    QTest::newRow("long-GOP MPEG-2 4:2:2")
        << "mxf_xdcam_mpeg2_422_long_gop_tc" << false << V::mpeg2Generic422LongGopPalSd().internalName();
    QTest::newRow("long-GOP MPEG-2 4:2:0")
        << "mxf_op1a_mpeg2_long_gop" << false << V::mpeg2Generic420LongGopPalSd().internalName();
    QTest::newRow("DV 25 625/50") << "mxf_op1a_dv25_pal" << false << V::dv25PalConsumer().internalName();
    QTest::newRow("DV 25 525/60") << "mxf_op1a_dv25_ntsc" << false << V::dv25Ntsc().internalName();
    QTest::newRow("DV 50 625/50") << "mxf_op1a_dv50_pal" << false << V::dv50Pal().internalName();
    QTest::newRow("ProRes") << "mxf_op1a_prores" << false << QString();
}

void TestMxfEncodingFiles::ffmpegFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, clipWrapped);
    QFETCH(QString, expected);

    QFile device(MxfMediaFiles::path(name + ".mxf"));
    QVERIFY(device.open(QIODevice::ReadOnly));
    QString probedRate;
    // Sound streams have an r_frame_rate as well, so codec_type decides which one counts. With
    // several video streams the last would win.
    for (const QJsonValue stream : MxfMediaFiles::json(name + ".ffprobe.json").value("streams").toArray()) {
        if (stream.toObject().value("codec_type") == QStringLiteral("video"))
            probedRate = stream.toObject().value("r_frame_rate").toString();
    }
    QVERIFY(!probedRate.isEmpty());

    const Mxf::DetailsReader details(&device, false);
    QVERIFY(details.haveVideo());
    Mxf::File file(&device);
    // The row states the wrapping; it is not worked out from the file. A positive duration from
    // the details is handed to the index before init(), while zero or less is kept back.
    Mxf::Index index(&file, clipWrapped ? Mxf::ClipWrapped : Mxf::FrameWrapped);
    if (details.duration() > 0)
        index.setExternalDuration(details.duration());
    QVERIFY(index.init());
    const Mxf::IndexPacketReader reader(&index);
    // The two rates are compared as text, so equal values in different terms would fail: 50/2 is
    // not 25/1. The index has to give the same numerator and denominator as ffprobe.
    QCOMPARE(QStringLiteral("%1/%2").arg(index.editRateNumerator()).arg(index.editRateDenominator()), probedRate);
    const Media::FrameRate rate(index.editRateNumerator(), index.editRateDenominator(), false);

    // Capturing has to begin before the matcher is constructed, or a message logged by its
    // constructor would be missed.
    MessageCapture messages;
    const Media::MxfEncoding match(details, rate, reader.constantPacketSize());
    QCOMPARE(match.get().internalName(), expected);
    // The message must appear exactly when no encoding is expected: the ProRes row needs it, and a
    // row with a name fails if it is logged.
    QCOMPARE(messages.mentions(QStringLiteral("MxfContainer: no encoding for")), expected.isEmpty());
}

QTEST_GUILESS_MAIN(TestMxfEncodingFiles)
#include "tst_encodingfiles.moc"
