/*
 * Tests a decoder that turns JPEG data into pictures, either one image for a progressive frame or
 * two images woven into one frame as its fields. The ffmpeg tool makes the input images and also
 * decodes one of them for comparison. Packets go in through a small decode() helper, and the
 * finished picture is taken out with frame(). The tests share one temporary directory and reuse
 * its file names, so they must run one after another.
 */
#include "media/decoders/JfifDecoder.h"
#include "util/mem/BlockRef.h"

#include "HostilePictures.h"
#include "MessageCapture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One JPEG image made by the ffmpeg tool from a test source; empty on failure.
QByteArray makeJpeg(const QString &dir, const QString &source, int width, int height)
{
    // Each call overwrites the same file, which does no harm because the bytes are read back
    // before returning.
    const QString path = dir + "/frame.jpg";
    QProcess ffmpeg;
    // The size is joined on with a colon, so source must already carry an option: "color=c=red"
    // becomes "color=c=red:size=64x24".
    ffmpeg.start(ZUREDI_FFMPEG,
        {"-v", "error", "-y", "-f", "lavfi", "-i", QString("%1:size=%2x%3").arg(source).arg(width).arg(height),
            "-frames:v", "1", "-q:v", "2", "-f", "mjpeg", path});
    // waitForFinished() also returns false when the tool could not be started or ran past 60
    // seconds, so those cases give an empty result too.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// libavcodec's mjpeg decoder, through the ffmpeg tool, as 32-bit BGRA pixels.
QByteArray decodeWithFfmpeg(const QString &dir, const QByteArray &jpeg)
{
    const QString in = dir + "/reference.jpg";
    const QString out = dir + "/reference.bgra";
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return QByteArray();
    // Closing writes out what is still buffered. Without it the tool could read a file that is cut
    // short.
    file.close();
    QProcess ffmpeg;
    ffmpeg.start(
        ZUREDI_FFMPEG, {"-v", "error", "-y", "-i", in, "-pix_fmt", "bgra", "-f", "rawvideo", "-frames:v", "1", out});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile result(out);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

Media::VideoEncoding jfif(int width, int height, Media::FrameFormat::Dominance dominance)
{
    // Starts from a ready-made encoding and replaces only its size and field order, so that tests
    // can use small pictures.
    Media::VideoEncoding encoding = Media::VideoEncoding::jfif2To1SepPal();
    encoding.setGeometry(Media::FrameGeometry::simple(width, height), true);
    encoding.setDominance(dominance, true);
    return encoding;
}

int decode(Media::JfifDecoder &decoder, QByteArray &packet, int &used)
{
    // The block only refers to the packet's bytes, so the packet must stay alive and unchanged
    // during the call. The result is 2 when a frame was made and 0 when decoding failed, and the
    // count of dropped data is not passed on.
    Mem::BlockRef holder = Mem::BlockRef::unowned(packet.data(), packet.size());
    int dropped = 0;
    return decoder.decodeSomeData(holder.section(), used, dropped);
}

// The colour of a line's first pixel, as B, G, R.
QByteArray firstPixel(const Media::Picture &picture, int line)
{
    // Copies three of the pixel's four bytes and leaves out alpha.
    return QByteArray(picture.yPlane().line(line).charPtr(), 3);
}

} // namespace

class TestJfifDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests, and a failure here skips them all, since each
    // needs the directory for its images.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void progressiveFrameMatchesLibavcodec();
    void fieldsAreWoven_data();
    void fieldsAreWoven();
    void badPackets_data();
    void badPackets();
    void seekingDropsTheFrame();

private:
    QTemporaryDir m_dir;
};

void TestJfifDecoder::progressiveFrameMatchesLibavcodec()
{
    QByteArray jpeg = makeJpeg(m_dir.path(), "testsrc=rate=25", 96, 64);
    QVERIFY(!jpeg.isEmpty());
    const QByteArray reference = decodeWithFfmpeg(m_dir.path(), jpeg);
    QCOMPARE(reference.size(), 96 * 64 * 4);

    Media::JfifDecoder decoder(jfif(96, 64, Media::FrameFormat::DominanceProgressive));
    QCOMPARE(decoder.initialize(), 2);
    int used = 0;
    QCOMPARE(decode(decoder, jpeg, used), 2);
    QCOMPARE(used, jpeg.size());
    QVERIFY(decoder.haveFrame());
    // Taking the frame also removes it from the decoder, as the next check shows.
    const Media::Picture picture = decoder.frame();
    QVERIFY(!decoder.haveFrame());
    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingBGRA);
    QCOMPARE(picture.dominance(), Media::FrameFormat::DominanceProgressive);
    QCOMPARE(picture.displaySize(), Media::FrameSize(96, 64));

    // Two JPEG decoders differ in their IDCT and chroma up-sampling: a few levels at most.
    int worst = 0;
    for (int line = 0; line < 64; ++line) {
        // The picture's lines are reached through line(), because they may have padding between
        // them. The reference has none, so its line starts at line * 384 bytes.
        const auto *ours = picture.yPlane().line(line).ucharPtr();
        const auto *theirs = reinterpret_cast<const uchar *>(reference.constData()) + line * 96 * 4;
        for (int x = 0; x < 96; ++x) {
            // Only blue, green and red are compared, not alpha.
            for (int c = 0; c < 3; ++c)
                worst = qMax(worst, qAbs(int(ours[x * 4 + c]) - int(theirs[x * 4 + c])));
        }
    }
    qInfo() << "largest difference from libavcodec's mjpeg decoder:" << worst;
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
}

void TestJfifDecoder::fieldsAreWoven_data()
{
    QTest::addColumn<int>("dominance");
    QTest::addColumn<bool>("redOnEvenLines");
    QTest::newRow("top field first") << int(Media::FrameFormat::DominanceTopFieldFirst) << true;
    QTest::newRow("bottom field first") << int(Media::FrameFormat::DominanceBottomFieldFirst) << false;
}

void TestJfifDecoder::fieldsAreWoven()
{
    QFETCH(int, dominance);
    QFETCH(bool, redOnEvenLines);
    // Each image is one field of 24 lines, and together they fill a frame of 48. Red comes first
    // in the packet, so it is the first field in time whichever lines that field occupies.
    QByteArray packet = makeJpeg(m_dir.path(), "color=c=red", 64, 24) + makeJpeg(m_dir.path(), "color=c=blue", 64, 24);
    QVERIFY(packet.size() > 100);
    Media::JfifDecoder decoder(jfif(64, 48, Media::FrameFormat::Dominance(dominance)));
    int used = 0;
    QCOMPARE(decode(decoder, packet, used), 2);
    QCOMPARE(used, packet.size());
    const Media::Picture picture = decoder.frame();
    QCOMPARE(int(picture.dominance()), dominance);
    for (int line = 0; line < 48; ++line) {
        const QByteArray bgr = firstPixel(picture, line);
        // Wide limits, because JPEG and the colour conversion do not return pure red or blue
        // exactly.
        const bool red = uchar(bgr[2]) > 200 && uchar(bgr[0]) < 60;
        const bool blue = uchar(bgr[0]) > 200 && uchar(bgr[2]) < 60;
        QVERIFY2((line % 2 == 0) == redOnEvenLines ? red : blue, qPrintable(QString::number(line)));
    }
}

void TestJfifDecoder::badPackets_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("dominance");
    QTest::addColumn<QString>("warning");

    const QByteArray field = makeJpeg(m_dir.path(), "color=c=red", 64, 24);
    const QByteArray frame = makeJpeg(m_dir.path(), "color=c=red", 64, 48);
    QVERIFY(!field.isEmpty() && !frame.isEmpty());
    const int top = Media::FrameFormat::DominanceTopFieldFirst;
    // The first field loads and uses up the packet, so it is the search for the second that fails.
    QTest::newRow("one field only") << field << top << "JfifDecoder: failed to load second field";
    QTest::newRow("not a JPEG, fields") << QByteArray(300, 'x') << top << "JfifDecoder: failed to load first field";
    QTest::newRow("not a JPEG, progressive") << QByteArray(300, 'x') << int(Media::FrameFormat::DominanceProgressive)
                                             << "JfifDecoder::decodeSomeData: Failed to decode data";
    // Whole frames where fields belong would be woven past the frame's end.
    QTest::newRow("fields too tall") << frame + frame << top << "do not fit the frame";
    // The first field has the right height but is 96 pixels wide in a frame of 64, so width has to
    // be checked as well. The second field is a good one.
    QTest::newRow("fields too wide") << makeJpeg(m_dir.path(), "color=c=red", 96, 24) + field << top
                                     << "do not fit the frame";
    // A whole frame is read header first too: a tiny packet declaring a huge picture is not
    // decoded into gigabytes.
    const int progressive = Media::FrameFormat::DominanceProgressive;
    // At four bytes a pixel this would take about 2.1 GB, so the size must be judged from the
    // header before memory is set aside.
    QTest::newRow("frame declaring 23000 x 23000")
        << HostilePictures::jpegDeclaring(QSize(23000, 23000)) << progressive << "picture refused: a side above 16384";
    // Two lines more than the encoding's 48 are enough to be refused, even though the image itself
    // is sound.
    QTest::newRow("frame larger than the encoding's")
        << makeJpeg(m_dir.path(), "color=c=red", 64, 50) << progressive << "picture refused: larger than 64 x 48";
}

void TestJfifDecoder::badPackets()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, dominance);
    QFETCH(QString, warning);
    Media::JfifDecoder decoder(jfif(64, 48, Media::FrameFormat::Dominance(dominance)));
    MessageCapture capture;
    // Starts at a value no decode would report, so the check below proves that a failed call
    // leaves it untouched.
    int used = -1;
    QCOMPARE(decode(decoder, packet, used), 0);
    QCOMPARE(used, -1);
    QVERIFY(!decoder.haveFrame());
    QVERIFY2(capture.mentions(warning), qPrintable(capture.all().join('\n')));
    // Every failure logs this general warning in addition to the one naming the cause.
    QVERIFY(capture.mentions("JfifDecoder::decodeSomeData: Failed to decode data"));
}

void TestJfifDecoder::seekingDropsTheFrame()
{
    QByteArray jpeg = makeJpeg(m_dir.path(), "testsrc=rate=25", 64, 48);
    Media::JfifDecoder decoder(jfif(64, 48, Media::FrameFormat::DominanceProgressive));
    int used = 0;
    QCOMPARE(decode(decoder, jpeg, used), 2);
    QVERIFY(decoder.haveFrame());
    // A frame decoded before a seek belongs to the old position and must not be shown at the new
    // one.
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());
    QVERIFY(decoder.frame().isNull());
    // The same packet decodes again, so a seek drops the frame but leaves the decoder ready for
    // use.
    QCOMPARE(decode(decoder, jpeg, used), 2);
    QVERIFY(decoder.haveFrame());
}

QTEST_MAIN(TestJfifDecoder)
#include "tst_jfifdecoder.moc"
