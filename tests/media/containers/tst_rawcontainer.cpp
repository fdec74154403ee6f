/*
 * Checks a container that presents a folder of numbered files as a video clip, one packet per
 * file. Each test builds a fresh folder, opens a RawContainer on it and pulls packets from its
 * single stream with getData and consumeData, while the container's pos tells which frame file
 * comes next. Frames differ in length and letter, so comparing bytes also proves which file was
 * read. A MessageCapture is created just before the calls whose warnings a test counts, so its
 * place in a test matters.
 */
#include "media/containers/RawContainer.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/Packet.h"

#include "FakeDecoders.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pads to eight decimal digits, so frame 12 becomes "00000012". The numbering rows expect names of
// seven or nine digits to be ignored, so the width has to stay 8.
QString frameName(int frame)
{
    return QStringLiteral("%1").arg(frame, 8, 10, QLatin1Char('0'));
}

// The content of frame n: its own length and bytes, so that any mix-up shows.
QByteArray frameBytes(int frame)
{
    return QByteArray(100 + frame, char('A' + frame));
}

Media::ClipFiles filesFor(const QString &path)
{
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(path);
    return files;
}

// Copies the bytes, so the result can still be compared after consumeData has moved the stream on.
QByteArray bytesOf(const Mem::ConstSection &section)
{
    return QByteArray(section.constCharPtr(), section.size());
}

} // namespace

class TestRawContainer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void numbering_data();
    void numbering();
    void readsFramesInOrder();
    void unreadableFrameIsSkipped_data();
    void unreadableFrameIsSkipped();
    void seekFlushesToTheFrame();
    void seekOutsideTheFrames_data();
    void seekOutsideTheFrames();
    void assumedValues();
    void refusedFolders_data();
    void refusedFolders();
    void oversizedFrameFileIsRefused();
    void decodedThroughTheH264Row();

private:
    // Makes a folder-clip holding frames 0 to count - 1 and answers its path.
    QString makeClip(int count);

    // Held by pointer so that init can put a new directory in its place; destroying the old one
    // removes its files.
    std::unique_ptr<QTemporaryDir> m_temp;
};

// Qt Test calls this before each test function and before each of its data rows, so no run sees
// files left by another.
void TestRawContainer::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

// The folder name is fixed: a second call within one test would write into the same folder, and
// assumedValues expects this name back from clipName. A count of 0 gives an empty folder.
QString TestRawContainer::makeClip(int count)
{
    const QString path = m_temp->filePath(QStringLiteral("clip.qorm-raw-dir"));
    QDir().mkpath(path);
    for (int i = 0; i < count; ++i)
        writeFile(path + QLatin1Char('/') + frameName(i), frameBytes(i));
    return path;
}

// Qt Test pairs this with numbering by the _data suffix, and each QFETCH there must match a
// column's name and type. Frames count from 00000000 upwards; a late start or a gap makes the
// whole count 0, so files 0, 1 and 3 give 0 frames and not 2.
void TestRawContainer::numbering_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("ignored");
    QTest::addColumn<bool>("missing");

    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << frameName(i);
    QTest::newRow("ten frames and a note") << (ten + QStringList {"notes.txt"}) << 10 << 1 << false;
    QTest::newRow("numbering starts at one") << QStringList {"00000001", "00000002"} << 0 << 0 << true;
    QTest::newRow("a gap") << QStringList {"00000000", "00000001", "00000003"} << 0 << 0 << true;
    QTest::newRow("seven digits") << QStringList {"00000000", "0000001"} << 1 << 1 << false;
    QTest::newRow("nine digits") << QStringList {"00000000", "000000001"} << 1 << 1 << false;
    QTest::newRow("extension") << QStringList {"00000000", "00000001.h264"} << 1 << 1 << false;
    // "+0000001" is eight characters long and converts to the number 1, so testing the length or
    // the conversion alone would let it in as a frame.
    QTest::newRow("sign") << QStringList {"00000000", "+0000001"} << 1 << 1 << false;
    QTest::newRow("only other files") << QStringList {"readme"} << 0 << 1 << true;
    QTest::newRow("empty") << QStringList() << 0 << 0 << true;
    // A hidden file is neither a frame nor an extra file: the count stays 1 and no warning is
    // expected.
    QTest::newRow("hidden frame file does not count") << QStringList {"00000000", ".00000001"} << 1 << 0 << false;
}

void TestRawContainer::numbering()
{
    QFETCH(QStringList, names);
    QFETCH(int, frames);
    QFETCH(int, ignored);
    QFETCH(bool, missing);

    // Starts empty, so that the row alone decides the names. The folder made after them is
    // numbered by their count: 00000000 in the empty row, where taking it for a frame would give 1
    // instead of 0. Where a file already has that name, as in the gap row, mkdir fails and the
    // file stays.
    const QString path = makeClip(0);
    for (const QString &name : names)
        QVERIFY(writeFile(path + QLatin1Char('/') + name, "x"));
    // A folder with a frame's name is no frame.
    QDir(path).mkdir(frameName(int(names.size())));

    MessageCapture capture;
    Media::RawContainer container(filesFor(path));
    // Initializing succeeds even when no frame is usable: the clip then has one stream of 0
    // frames. Only the warning tells the difference, whereas refusedFolders expects a folder that
    // doesn't exist to fail here.
    QVERIFY(container.initialize());
    QVERIFY(container.initialized());
    QCOMPARE(container.frameCount(), frames);
    QCOMPARE(container.videoStreamCount(), 1);
    QCOMPARE(container.videoStream(0)->frameCount(), frames);
    QCOMPARE(capture.count(QtWarningMsg, "RawDir: ignoring extra file"), ignored);
    QCOMPARE(capture.count(QtWarningMsg, "RawDir: missing frames"), missing ? 1 : 0);
}

void TestRawContainer::readsFramesInOrder()
{
    const QString path = makeClip(3);
    Media::RawContainer container(filesFor(path));
    QVERIFY(container.initialize());
    Media::VideoStream *stream = container.videoStream(0);
    QCOMPARE(stream->containerPos().streamIndex(), 0);

    for (int frame = 0; frame < 3; ++frame) {
        // pos names the next frame file to read, not the one being consumed. For frame 1 it is 1
        // before the read; then 10 of the 101 bytes are consumed, 91 remain, and pos is already 2.
        QCOMPARE(container.pos(), frame);
        // A packet consumed in two steps.
        QCOMPARE(bytesOf(stream->getData()), frameBytes(frame));
        stream->consumeData(10);
        QCOMPARE(bytesOf(stream->getData()), frameBytes(frame).mid(10));
        QCOMPARE(container.pos(), frame + 1);
        stream->consumeData(frameBytes(frame).size() - 10);
        // A packet can still be fetched whole by its index once its last byte is consumed.
        QCOMPARE(bytesOf(stream->getPacketByIndex(frame)), frameBytes(frame));
    }
    MessageCapture capture;
    QVERIFY(stream->getData().isNull() || stream->getData().size() == 0);
    // The end of the frames is no fault: nothing past the last frame is opened.
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(container.pos(), 3);
}

// A frame file that cannot be read (empty, or not a file one may open) is one lost frame,
// warned about: the clip goes on with the frames after it.
void TestRawContainer::unreadableFrameIsSkipped_data()
{
    QTest::addColumn<int>("lost");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty first frame") << 0 << true << "RawDir: empty frame file";
    QTest::newRow("empty middle frame") << 2 << true << "RawDir: empty frame file";
    QTest::newRow("empty last frame") << 4 << true << "RawDir: empty frame file";
    QTest::newRow("unreadable middle frame") << 1 << false << "RawDir: couldn't open";
}

void TestRawContainer::unreadableFrameIsSkipped()
{
    QFETCH(int, lost);
    QFETCH(bool, empty);
    QFETCH(QString, warning);
    const QString path = makeClip(5);
    const QString lostFile = path + QLatin1Char('/') + frameName(lost);
    if (empty) {
        writeFile(lostFile, QByteArray());
    } else {
        QVERIFY(QFile::setPermissions(lostFile, QFileDevice::Permissions()));
    }
    // Opened after the file is spoiled, yet the count must still be 5: a frame is counted by its
    // name, not by whether it can be read.
    Media::RawContainer container(filesFor(path));
    QVERIFY(container.initialize());
    QCOMPARE(container.frameCount(), 5);
    Media::VideoStream *stream = container.videoStream(0);
    QList<QByteArray> read;
    MessageCapture capture;
    // A null or empty section ends the loop, so a lost frame has to be passed over inside getData.
    // Were it delivered as an empty section, reading would stop there and the later frames would
    // be absent from the list.
    for (;;) {
        const Mem::ConstSection data = stream->getData();
        if (data.isNull() || data.size() == 0)
            break;
        read << bytesOf(data);
        stream->consumeData(data.size());
    }
    QList<QByteArray> expected;
    for (int frame = 0; frame < 5; ++frame) {
        if (frame != lost)
            expected << frameBytes(frame);
    }
    // A file one may not read is read anyway by a privileged user: then it is just an empty frame.
    if (!empty && QFileInfo(lostFile).isReadable())
        QSKIP("running with rights that read any file");
    QCOMPARE(read, expected);
    QVERIFY(capture.mentions(warning));
    QCOMPARE(capture.warnings().size(), 1);
    // Seeking past the lost frame reads the frames after it.
    QVERIFY(container.seek(lost == 4 ? 3 : lost + 1));
    QCOMPARE(bytesOf(stream->getData()), frameBytes(lost == 4 ? 3 : lost + 1));
}

// A packet read ahead before the seek must not be delivered after it.
void TestRawContainer::seekFlushesToTheFrame()
{
    const QString path = makeClip(5);
    Media::RawContainer container(filesFor(path));
    QVERIFY(container.initialize());
    Media::VideoStream *stream = container.videoStream(0);
    QCOMPARE(bytesOf(stream->getData()), frameBytes(0));

    QVERIFY(container.seek(3));
    QCOMPARE(container.pos(), 3);
    QCOMPARE(bytesOf(stream->getData()), frameBytes(3));
    // The index is the frame's number in the clip and does not restart at 0 after a seek. Index 0
    // now gives nothing, because the seek dropped the packet read before it.
    QCOMPARE(bytesOf(stream->getPacketByIndex(3)), frameBytes(3));
    QCOMPARE(stream->getPacketByIndex(0).size(), 0);

    stream->consumeData(frameBytes(3).size());
    QVERIFY(container.seek(1));
    QCOMPARE(bytesOf(stream->getData()), frameBytes(1));
}

void TestRawContainer::seekOutsideTheFrames_data()
{
    // With four frames, positions 0 to 3 can be sought. Position 4 is refused, although reading to
    // the end does leave pos at the frame count.
    QTest::addColumn<int>("frame");
    QTest::newRow("before the first") << -1;
    QTest::newRow("the frame count") << 4;
    QTest::newRow("far past") << 1000;
}

void TestRawContainer::seekOutsideTheFrames()
{
    QFETCH(int, frame);
    Media::RawContainer container(filesFor(makeClip(4)));
    QVERIFY(container.initialize());
    // Starting from 2 lets the later check tell a position left alone from one reset to 0 or moved
    // to the nearest valid frame.
    QVERIFY(container.seek(2));

    MessageCapture capture;
    QVERIFY(!container.seek(frame));
    QCOMPARE(
        capture.warnings(), QStringList {QStringLiteral("RawStream: seek to non-existent position %1").arg(frame)});
    QCOMPARE(container.pos(), 2);
    QVERIFY(container.seek(3));
}

void TestRawContainer::assumedValues()
{
    const QString path = makeClip(2);
    Media::RawContainer container(filesFor(path));
    QVERIFY(container.initialize());

    MessageCapture capture;
    // The size is left out of the comparison; only the rest of the encoding has to match.
    QVERIFY(container.videoEncoding().equalsWithoutSize(Media::VideoEncoding::h264()));
    QCOMPARE(container.frameRate(), Media::FrameRate(25, 1, false));
    const Maybe<Media::AspectRatio> aspect = container.displayAspectRatio();
    QVERIFY(aspect);
    QCOMPARE(aspect.value(), Media::AspectRatio(-1, -1, Media::AspectRatio::Display));
    QVERIFY(!container.seekAudio(0));
    // The list is compared in order, so it follows the order of the four calls above. Moving or
    // repeating one of them means changing the list too.
    QCOMPARE(capture.warnings(),
        (QStringList {"TODO assuming h264", "TODO assuming 25/1", "TODO Raw Container displayAspectRatio",
            "TODO RawContainer::seekAudio"}));

    QCOMPARE(container.clipName(), QStringLiteral("clip.qorm-raw-dir"));
    QCOMPARE(container.audioStreamCount(), 0);
    QCOMPARE(container.dataStreamCount(), 0);
    QVERIFY(!container.audioStream(0));
    QVERIFY(container.audioEncoding() == Media::AudioEncoding());
    QVERIFY(container.tapeName().isEmpty());
    QVERIFY(container.comments().isEmpty());
    QVERIFY(!container.creationTime().isValid());
    QVERIFY(!container.modificationTime().isValid());
    QVERIFY(container.startTimecode().isNull());
    // Frame 1 is its own starting point in both directions: decoding it needs no earlier frame,
    // and the search forward does not go on to a later one.
    QCOMPARE(container.gopStartToDecode(1).value(), 1);
    QCOMPARE(container.gopStartAtOrAfter(1), 1);
}

void TestRawContainer::refusedFolders_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warning");
    QTest::newRow("http") << "http://example.com/clip.qorm-raw-dir"
                          << "RawContainer: not a file url";
    QTest::newRow("missing folder") << "file:///nonexistent/clip.qorm-raw-dir"
                                    << "RawContainer: doesn't exist: \"/nonexistent/clip.qorm-raw-dir\"";
}

void TestRawContainer::refusedFolders()
{
    QFETCH(QString, url);
    QFETCH(QString, warning);
    Media::ClipFiles files;
    files.setPrimary(QUrl(url));
    Media::RawContainer container(files);

    MessageCapture capture;
    QVERIFY(!container.initialize());
    QCOMPARE(capture.warnings(), QStringList {warning});
    QVERIFY(!container.initialized());
    // A refused folder leaves no stream at all, unlike an existing empty folder, which still has
    // one stream of 0 frames. The position stays 0, and even seeking to 0 fails.
    QCOMPARE(container.videoStreamCount(), 0);
    QCOMPARE(container.frameCount(), 0);
    QCOMPARE(container.pos(), 0);
    QVERIFY(!container.seek(0));
}

// A frame file larger than any packet is refused before its packet is allocated.
void TestRawContainer::oversizedFrameFileIsRefused()
{
    const QString path = makeClip(2);
    QFile big(path + QLatin1Char('/') + frameName(1));
    QVERIFY(big.open(QIODevice::ReadWrite));
    // One byte too many: this size plus the packet padding comes to the largest int plus 1, so the
    // padded length no longer fits an int.
    QVERIFY(big.resize(qint64(std::numeric_limits<int>::max()) - Media::OwnedPacket::padding + 1));
    big.close();

    Media::RawContainer container(filesFor(path));
    QVERIFY(container.initialize());
    Media::VideoStream *stream = container.videoStream(0);
    QCOMPARE(bytesOf(stream->getData()), frameBytes(0));
    stream->consumeData(frameBytes(0).size());

    MessageCapture capture;
    // The refused frame is the last one, so skipping it leaves nothing to deliver and the stream
    // reports its end.
    QCOMPARE(stream->getData().size(), 0);
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("RawDir: failed to read \"%1\"").arg(big.fileName())});
    QVERIFY(!capture.mentions("OwnedPacket"));
    // The refused frame is passed over like any unreadable one.
    QCOMPARE(container.pos(), 2);
}

// The selection gives the folder's assumed H.264 encoding the decoder in the H.264 row, which
// is fed every frame file in order.
void TestRawContainer::decodedThroughTheH264Row()
{
    QList<int> packetSizes;
    // The maker returns a bare pointer, which the unique_ptr below takes over from
    // createVideoDecoder.
    Media::DecoderSelection::setVideoMaker(
        Media::DecoderSelection::H264Row, [](const Media::VideoDecoderRequest &request) -> Media::VideoDecoder * {
            return new Fakes::FakeVideoDecoder(request.encoding);
        });
    Media::RawContainer container(filesFor(makeClip(6)));
    QVERIFY(container.initialize());
    Media::VideoStream *stream = container.videoStream(0);

    MessageCapture capture;
    std::unique_ptr<Media::VideoDecoder> decoder(Media::DecoderSelection::createVideoDecoder(&container, stream));
    // The registered maker is shared by the whole program, so it is removed for the sake of later
    // tests, but not before the decoder has been created with it.
    Media::DecoderSelection::clear();
    QVERIFY(decoder);
    QVERIFY(decoder->containerEncoding().equalsWithoutSize(Media::VideoEncoding::h264()));
    QCOMPARE(decoder->initialize(), 2);
    int frames = 0;
    // The decoder reports how much it used and exactly that much is consumed. Had it taken less
    // than a packet, the rest would come round again and the sizes checked below would no longer
    // be 100 + frame.
    for (Mem::ConstSection data = stream->getData(); data.size() > 0; data = stream->getData()) {
        int used = 0;
        int dropped = 0;
        QCOMPARE(decoder->decodeSomeData(data, used, dropped), 2);
        packetSizes << used;
        stream->consumeData(used);
        QVERIFY(decoder->haveFrame());
        decoder->frame();
        ++frames;
    }
    QCOMPARE(frames, 6);
    QCOMPARE(packetSizes, (QList<int> {100, 101, 102, 103, 104, 105}));
}

// Runs the tests without a GUI application. The .moc include below is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRawContainer)
#include "tst_rawcontainer.moc"
