// The DV decoder on DV files made by ffmpeg, against ffmpeg's own decoding of them, and its
// reconciliation of the frames' variant with the container's encoding.
#include "media/mainconcept/MainConceptDvDecoder.h"
#include "media/pictures/Picture.h"

#include "KitDecodingMedia.h"
#include "MessageCapture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Media;

namespace {

using Factory = VideoEncoding (*)();

// The frame with its source-control pack's scan bit set to progressive, or its display mode.
QByteArray withSourceControl(QByteArray frame, bool progressive, int displayMode = -1)
{
    // The byte at 5 * 80 + 48 + 5 = 453 starts the pack: five 80-byte DIF blocks are skipped, then
    // 53 bytes of the sixth. The edits below address data bytes counted from there, and no other
    // place in the frame is touched. The frame comes by value, so the caller's packet keeps its
    // bytes.
    const int pack = 5 * 80 + 48 + 5;
    // Clearing the bit says progressive. With false the bit stays as the file has it; it is not
    // forced to interlaced.
    if (progressive)
        frame[pack + 3] = char(frame[pack + 3] & ~0x10);
    // Zero is a real display mode, so -1 is the value that means "leave it". The mode replaces the
    // low three bits and must lie in 0 to 7; the five bits above them survive.
    if (displayMode >= 0)
        frame[pack + 2] = char((frame[pack + 2] & ~0x07) | displayMode);
    return frame;
}

} // namespace

// Test columns carry their values in QVariant, which needs the type declared. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Factory)

class TestMainConceptDvDecoding : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot once, before the others, and pairs each test with the slot of the same
    // name ending in _data.
    void initTestCase();
    void decodesLikeFFmpeg_data();
    void decodesLikeFFmpeg();
    void containerReconciliation_data();
    void containerReconciliation();
    void unreadableFirstFrame();
    void damagedFrameAndSeek();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Holds the DV files that initTestCase writes and the tests then read. The folder goes away
    // with the test object.
    QTemporaryDir m_dir;
};

// Makes seven clips of three frames each. A failed check here makes QtTest skip the tests, since
// they would have no files to read.
void TestMainConceptDvDecoding::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const struct
    {
        const char *name;
        const char *size;
        const char *rate;
        // The pixel format takes part in choosing the DV variant: dv25-pal.dv and dvcpro25-pal.dv
        // share size and rate and differ in 4:2:0 against 4:1:1 chroma alone.
        const char *pixelFormat;
    } fixtures[] = {
        {"dv25-ntsc.dv", "720x480", "30000/1001", "yuv411p"},
        {"dv25-pal.dv", "720x576", "25", "yuv420p"},
        {"dvcpro25-pal.dv", "720x576", "25", "yuv411p"},
        {"dv50-ntsc.dv", "720x480", "30000/1001", "yuv422p"},
        {"dvcprohd-720p.dv", "960x720", "60000/1001", "yuv422p"},
        {"dvcprohd-1080i.dv", "1280x1080", "30000/1001", "yuv422p"},
        {"dvcprohd-1080i50.dv", "1440x1080", "25", "yuv422p"},
    };
    for (const auto &fixture : fixtures) {
        QVERIFY(TestMedia::runTool(ffmpeg,
            {"-v", "error", "-y", "-f", "lavfi", "-i",
                QStringLiteral("testsrc2=size=%1:rate=%2").arg(fixture.size, fixture.rate), "-frames:v", "3",
                "-pix_fmt", fixture.pixelFormat, "-c:v", "dvvideo", "-f", "dv", path(fixture.name)}));
    }
}

// "container" is the encoding handed to the decoder, "expected" the one it must report after
// seeing the first frame, and "options" bring ffmpeg's output into the layout of the decoder's
// pictures. Rows with a misc encoding need the variant found from the frame; the others name it
// already.
void TestMainConceptDvDecoding::decodesLikeFFmpeg_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Factory>("container");
    QTest::addColumn<Factory>("expected");
    QTest::addColumn<QStringList>("options");

    const QStringList yuyv {"-pix_fmt", "yuyv422"};
    QTest::newRow("DV25 NTSC") << "dv25-ntsc.dv" << Factory(&VideoEncoding::miscDvCodec)
                               << Factory(&VideoEncoding::dv25Ntsc) << yuyv;
    // 4:2:0 chroma has to be stretched to 4:2:2 before the sums can match. With interl=1 ffmpeg
    // does so within each field; stretching whole frames would mix lines of the two fields and
    // give other bytes.
    QTest::newRow("DV25 PAL, 4:2:0 chroma by field")
        << "dv25-pal.dv" << Factory(&VideoEncoding::miscDvCodec) << Factory(&VideoEncoding::dv25PalConsumer)
        << QStringList {"-vf", "scale=interl=1", "-pix_fmt", "yuyv422"};
    QTest::newRow("DVCPRO25 PAL") << "dvcpro25-pal.dv" << Factory(&VideoEncoding::dv25PalPro)
                                  << Factory(&VideoEncoding::dv25PalPro) << yuyv;
    QTest::newRow("DV50 NTSC") << "dv50-ntsc.dv" << Factory(&VideoEncoding::miscDvCodec)
                               << Factory(&VideoEncoding::dv50Ntsc) << yuyv;
    QTest::newRow("DVCPRO HD 720p") << "dvcprohd-720p.dv" << Factory(&VideoEncoding::miscDv100Codec)
                                    << Factory(&VideoEncoding::dv100Ntsc720p) << yuyv;
    QTest::newRow("DVCPRO HD 1080i") << "dvcprohd-1080i.dv" << Factory(&VideoEncoding::miscDv100Codec)
                                     << Factory(&VideoEncoding::dv100Ntsc1080i) << yuyv;
    QTest::newRow("DVCPRO HD 1080i50") << "dvcprohd-1080i50.dv" << Factory(&VideoEncoding::dv100Pal1080i)
                                       << Factory(&VideoEncoding::dv100Pal1080i) << yuyv;
}

// Runs the decoder's full course: initialize, inspect the first packet, decode the three packets
// in order, flush. The checksums gathered on the way are compared as one list, so a wrong order or
// a missing picture fails too.
void TestMainConceptDvDecoding::decodesLikeFFmpeg()
{
    QFETCH(QString, file);
    QFETCH(Factory, container);
    QFETCH(Factory, expected);
    QFETCH(QStringList, options);
    Packets packets = readPackets(path(file));
    QCOMPARE(packets.size(), 3);
    MainConceptDvDecoder decoder(container());
    QCOMPARE(decoder.initialize(), 1);
    Mem::BlockRef first = holderOf(packets[0].data);
    // The value -1 shows that inspecting the first packet leaves the count unwritten. That packet
    // is not consumed, and the loop below starts with it again.
    int used = -1;
    QCOMPARE(decoder.initializeWithData(first.constSection(), used), 2);
    QCOMPARE(used, -1);
    // The variant is settled before the first picture is decoded.
    QCOMPARE(decoder.encoding().internalName(), expected().internalName());
    QStringList sums;
    for (Packet &packet : packets) {
        Mem::BlockRef holder = holderOf(packet.data);
        int errors = 0;
        // The result 2 goes with a finished picture and a packet used to its last byte; a packet
        // that cannot be decoded gives 0, as damagedFrameAndSeek checks.
        QCOMPARE(decoder.decodeSomeData(holder.constSection(), used, errors), 2);
        QCOMPARE(used, packet.data.size());
        QVERIFY(decoder.haveFrame());
        // Taking the picture empties the decoder, so haveFrame turns false until the next packet
        // is decoded.
        const Picture picture = decoder.frame();
        QVERIFY(!decoder.haveFrame());
        QCOMPARE(picture.fullSize(), expected().encodedSize());
        sums << checksum(picture);
    }
    QVERIFY(decoder.flush());
    QCOMPARE(sums, ffmpegChecksums(path(file), options));
}

// A displayMode of -1 keeps the file's own mode. The result is 2 when the decoder accepts the
// frame and 0 when it refuses it, and an empty aspect means the ratio is not checked.
void TestMainConceptDvDecoding::containerReconciliation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<Factory>("container");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("published"); // the internal name of the encoding the decoder goes on with
    QTest::addColumn<QString>("aspect");

    QTest::newRow("1080 said progressive, container 1080i50: the container's scan")
        << "dvcprohd-1080i50.dv" << true << -1 << Factory(&VideoEncoding::dv100Pal1080i) << 2 << "dv100 pal 1080i"
        << "16:9";
    QTest::newRow("1080i50, container 1080p25")
        << "dvcprohd-1080i50.dv" << false << -1 << Factory(&VideoEncoding::dv100Pal1080p) << 2 << "dv100 pal 1080p"
        << "16:9";
    QTest::newRow("1080i, container 1080p30")
        << "dvcprohd-1080i.dv" << false << -1 << Factory(&VideoEncoding::dv100Ntsc1080p) << 2 << "dv100 ntsc 1080p"
        << "16:9";
    QTest::newRow("1080 said progressive, container 1080i")
        << "dvcprohd-1080i.dv" << true << -1 << Factory(&VideoEncoding::dv100Ntsc1080i) << 2 << "dv100 ntsc 1080i"
        << "16:9";
    // The same edited frame as in the row before, but a generic container has no scan of its own
    // to impose. The frame's bit then decides, and 1080i becomes 1080p.
    QTest::newRow("1080 said progressive, generic container")
        << "dvcprohd-1080i.dv" << true << -1 << Factory(&VideoEncoding::miscDv100Codec) << 2 << "dv100 ntsc 1080p"
        << "16:9";
    QTest::newRow("the container's own variant: nothing published")
        << "dv25-ntsc.dv" << false << -1 << Factory(&VideoEncoding::dv25Ntsc) << 2 << "dv25 ntsc"
        << "";
    // The display mode in the frame sets the aspect ratio of standard definition: mode 2 gives
    // 16:9 here, and mode 0 in the next row gives 4:3 for the same file.
    QTest::newRow("SD 16:9 display mode")
        << "dv25-pal.dv" << false << 2 << Factory(&VideoEncoding::miscDvCodec) << 2 << "dv25 pal consumer"
        << "16:9";
    QTest::newRow("SD 4:3") << "dv25-pal.dv" << false << 0 << Factory(&VideoEncoding::miscDvCodec) << 2
                            << "dv25 pal consumer"
                            << "4:3";
    // Unlike a differing scan, a differing variant is an error. The decoder refuses the DV50 frame
    // and its encoding stays the container's.
    QTest::newRow("a variant the container contradicts")
        << "dv50-ntsc.dv" << false << -1 << Factory(&VideoEncoding::dv25Ntsc) << 0 << "dv25 ntsc"
        << "";
    QTest::newRow("PAL frames, NTSC container")
        << "dvcpro25-pal.dv" << false << -1 << Factory(&VideoEncoding::dv25Ntsc) << 0 << "dv25 ntsc"
        << "";
}

void TestMainConceptDvDecoding::containerReconciliation()
{
    QFETCH(QString, file);
    QFETCH(bool, progressive);
    QFETCH(int, displayMode);
    QFETCH(Factory, container);
    QFETCH(int, result);
    QFETCH(QString, published);
    QFETCH(QString, aspect);
    Packets packets = readPackets(path(file));
    QVERIFY(!packets.isEmpty());
    QByteArray first = withSourceControl(packets[0].data, progressive, displayMode);
    MainConceptDvDecoder decoder(container());
    QCOMPARE(decoder.initialize(), 1);
    Mem::BlockRef holder = holderOf(first);
    int used = 0;
    MessageCapture capture;
    QCOMPARE(decoder.initializeWithData(holder.constSection(), used), result);
    QCOMPARE(decoder.encoding().internalName(), published);
    // value(0) yields an empty string when nothing was logged, so a missing warning fails the
    // check instead of reading past the list.
    if (result == 0)
        QVERIFY(capture.warnings().value(0).startsWith(QStringLiteral("MainConceptDvDecoder: expected")));
    // The ratio is compared as text, so it has to be held as 16 and 9 themselves and not as a
    // multiple of them.
    if (!aspect.isEmpty()) {
        const Maybe<AspectRatio> ratio = decoder.encoding().displayAspectRatio();
        QVERIFY(ratio.isPresent());
        QCOMPARE(QStringLiteral("%1:%2").arg(ratio.value().numerator()).arg(ratio.value().denominator()), aspect);
    }
    // An accepted frame must also decode, to a picture of the size that the published encoding
    // states. The packet inspected above is passed again.
    if (result == 2) {
        int errors = 0;
        QCOMPARE(decoder.decodeSomeData(holder.constSection(), used, errors), 2);
        QCOMPARE(decoder.frame().fullSize(), decoder.encoding().encodedSize());
    }
}

// The same garbage is tried twice: without a container's encoding there is nothing to fall back on
// and the result is 0, with one the result is 2.
void TestMainConceptDvDecoding::unreadableFirstFrame()
{
    QByteArray garbage(120000, '\x11');
    Mem::BlockRef holder = holderOf(garbage);
    int used = 0;
    {
        // The braces matter: with round brackets, decoder(VideoEncoding()) would be parsed as the
        // declaration of a function.
        MainConceptDvDecoder decoder {VideoEncoding()};
        QCOMPARE(decoder.initialize(), 1);
        MessageCapture capture;
        QCOMPARE(decoder.initializeWithData(holder.constSection(), used), 0);
        QVERIFY(capture.warnings().contains(QStringLiteral("MainConceptDvDecoder: DVGetInfoEx failed")));
    }
    // With a container's encoding the decoder goes on with it.
    MainConceptDvDecoder decoder(VideoEncoding::dv25Ntsc());
    QCOMPARE(decoder.initialize(), 1);
    QCOMPARE(decoder.initializeWithData(holder.constSection(), used), 2);
    QCOMPARE(decoder.encoding().internalName(), VideoEncoding::dv25Ntsc().internalName());
    Packets packets = readPackets(path("dv25-ntsc.dv"));
    // The second packet is the first real one this decoder sees. A DV frame depends on no other,
    // so it must match ffmpeg's picture at index 1.
    Mem::BlockRef good = holderOf(packets[1].data);
    int errors = 0;
    QCOMPARE(decoder.decodeSomeData(good.constSection(), used, errors), 2);
    QCOMPARE(checksum(decoder.frame()), ffmpegChecksums(path("dv25-ntsc.dv"), {"-pix_fmt", "yuyv422"}).value(1));
}

// Shows that a bad packet costs no more than its own picture, and that a seek discards a waiting
// one.
void TestMainConceptDvDecoding::damagedFrameAndSeek()
{
    Packets packets = readPackets(path("dv50-ntsc.dv"));
    MainConceptDvDecoder decoder(VideoEncoding::miscDvCodec());
    QCOMPARE(decoder.initialize(), 1);
    Mem::BlockRef first = holderOf(packets[0].data);
    int used = 0;
    int errors = 0;
    QCOMPARE(decoder.initializeWithData(first.constSection(), used), 2);
    // The damaged packet has the length of a real one, so its content alone is wrong.
    QByteArray damaged(packets[0].data.size(), '\x07');
    Mem::BlockRef bad = holderOf(damaged);
    MessageCapture capture;
    // Reset so that the check after the failed call can tell that the count was not written.
    used = -1;
    QCOMPARE(decoder.decodeSomeData(bad.constSection(), used, errors), 0);
    QCOMPARE(used, -1);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.warnings().contains(QStringLiteral("MainConceptDvDecoder: decode error 0")));
    // A packet that fails as a whole is told by the result 0 and the warning, not by the error
    // count.
    QCOMPARE(errors, 0);
    // Decoding goes on with the third packet without a new initialize or initializeWithData.
    Mem::BlockRef good = holderOf(packets[2].data);
    QCOMPARE(decoder.decodeSomeData(good.constSection(), used, errors), 2);
    QCOMPARE(checksum(decoder.frame()), ffmpegChecksums(path("dv50-ntsc.dv"), {"-pix_fmt", "yuyv422"}).value(2));
    // A seek drops the picture not yet taken.
    QCOMPARE(decoder.decodeSomeData(good.constSection(), used, errors), 2);
    // Proves that a picture was waiting; without this the check after notifySeeked could pass for
    // nothing.
    QVERIFY(decoder.haveFrame());
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());
}

// Runs with a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMainConceptDvDecoding)
#include "tst_mainconceptdvdecoding.moc"
