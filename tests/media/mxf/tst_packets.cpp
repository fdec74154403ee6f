/*
 * Checks three packet readers against essence built in memory and against media files whose layout
 * is described in JSON. One reader cuts frames of a constant size, one walks KLV elements from
 * frame to frame, and one finds Sony custom groups by the distance between them. The helpers build
 * the bytes, and expected packets come from essenceValue() with the same frame and component
 * numbers, so a packet from the wrong place shows as a mismatch. The KLV walk remembers how far it
 * got, so the order of getPacket() calls in its tests matters.
 */
#include "media/mxf/DumbKlvPacketReader.h"
#include "media/mxf/DumbPacketReader.h"
#include "media/mxf/OpSonyCustomKlvPacketReader.h"

#include "MessageCapture.h"
#include "MxfFileBuilder.h"
#include "MxfMediaFiles.h"
#include "MxfTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace MxfTest;

namespace {

// Bytes whose every position can be told apart.
QByteArray counting(int size)
{
    // The factor 31 is odd, so 256 neighbouring bytes all differ, and i / 256 shifts the next
    // block so that it is no copy of the one before: byte 0 is 0 and byte 256 is 1.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 256) & 0xFF);
    return bytes;
}

// Content packages of picture, sound and a second sound; frame dropFrame loses its component
// dropComponent, and frame foreignFrame holds a data element after its picture. The header
// partition and fill items stand around them.
QByteArray packages(int frames, int dropFrame = -1, int dropComponent = -1, int foreignFrame = -1)
{
    // The fill behind the header means that the first essence element does not directly follow the
    // partition pack; the walk has to step over it.
    QByteArray bytes = FileBuilder().header().build() + fill(40);
    const QList<QByteArray> keys {pictureKey, soundKey, sound2Key};
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < keys.size(); ++c) {
            // The defaults of -1 match no frame, since f counts from 0, so packages(10) is a
            // complete run.
            if (f == dropFrame && c == dropComponent)
                continue;
            // Pictures grow by a byte per frame (frame 3 has 83 bytes) while sounds stay at 30, so
            // a frame's place can't be had by multiplying and must be found by walking.
            bytes += element(keys.at(c), essenceValue(f, c, c == 0 ? 80 + f : 30));
            if (f == foreignFrame && c == 0)
                bytes += element(hex("060e2b34010201010d01030117010100"), QByteArray(12, 'd'));
        }
        // In a run of ten this puts fill behind frames 3 and 7, between two content packages.
        if (f % 4 == 3)
            bytes += fill(25);
    }
    return bytes;
}

// Sony custom groups of a picture and a sound element, one after the other.
QByteArray groups(int count)
{
    // Each group has the same sizes and no fill lies between them, so the distance from one group
    // to the next is constant. The Sony custom reader depends on that to reach later groups.
    QByteArray bytes = FileBuilder().header().build();
    for (int g = 0; g < count; ++g)
        bytes += element(pictureKey, essenceValue(g, 0, 500)) + element(soundKey, essenceValue(g, 1, 200));
    return bytes;
}

QJsonObject expectedOf(const QString &name)
{
    return MxfMediaFiles::json(name + ".expected.json");
}

QByteArray mediaFile(const QString &name)
{
    return MxfMediaFiles::bytes(name + ".mxf");
}

// The bytes of a writer's element: [key offset, value length], the value behind a four-byte
// length.
QByteArray valueOf(const QByteArray &bytes, const QJsonValue &element)
{
    // The element is a two-number array from the JSON description, not the element's bytes.
    const QJsonArray pair = element.toArray();
    // 21 is the 16-byte key plus a 5-byte length field: one byte that tells how many length bytes
    // follow, then four of them.
    return bytes.mid(pair.at(0).toInt() + 21, pair.at(1).toInt());
}

} // namespace

// QtTest runs the private slots as tests; a slot named like a test with _data behind it supplies
// that test's rows. Tests without such a slot run once.
class TestMxfPackets : public QObject
{
    Q_OBJECT

private slots:
    void constantSize_data();
    void constantSize();
    void klvWalk();
    void klvWalkFrameLackingAnElement_data();
    void klvWalkFrameLackingAnElement();
    void klvWalkWithoutEssence();
    void sonyCustomGroups_data();
    void sonyCustomGroups();
    void writerFilesWithoutIndex_data();
    void writerFilesWithoutIndex();
    void writerSonyCustomFiles_data();
    void writerSonyCustomFiles();
};

void TestMxfPackets::constantSize_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("frame");
    // -1: no packet.
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("warning");

    // The text expected where the length is no multiple of the frame size. 1000 / 300 gives 3
    // whole frames and leaves 100 bytes that belong to no packet.
    const QString divides = "Mxf::DumbPacketReader: frame size does not divide length";
    QTest::newRow("first frame") << 4096LL << 1000LL << 300 << 3 << 0 << 4096LL << divides;
    // Frame 2 starts at 4096 + 2 * 300 = 4696.
    QTest::newRow("last frame") << 4096LL << 1000LL << 300 << 3 << 2 << 4696LL << divides;
    QTest::newRow("past the last frame: the bytes after the essence are none")
        << 4096LL << 1000LL << 300 << 3 << 3 << -1LL << divides;
    // 900 is exactly three frames of 300, so this row also shows that a fitting length is accepted
    // without a warning, and that a negative frame gives an empty packet silently.
    QTest::newRow("before the first frame") << 4096LL << 900LL << 300 << 3 << -1 << -1LL << QString();
    // The test file has 6000 bytes, so the 300 bytes from 5800 would end at 6100. A partly
    // available frame is given as an empty packet, not as a short one.
    QTest::newRow("a frame the file lacks")
        << 5800LL << 600LL << 300 << 2 << 0 << -1LL << "Mxf::DumbPacketReader: failed to read 300 bytes at 5800";
    QTest::newRow("a frame size below 1: no frames") << 4096LL << 1000LL << -300 << 0 << 0 << -1LL << divides;
    // Just the start of the message is compared, so the row holds whether the reader fails when
    // seeking or when reading.
    QTest::newRow("a start past the file")
        << 7000LL << 600LL << 300 << 2 << 1 << -1LL << "Mxf::DumbPacketReader: failed to";
}

void TestMxfPackets::constantSize()
{
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(int, frameSize);
    QFETCH(int, frames);
    QFETCH(int, frame);
    QFETCH(qint64, at);
    QFETCH(QString, warning);

    const QByteArray bytes = counting(6000);
    GuardedBuffer device(bytes);
    // Created before the reader so that messages from its constructor are caught too.
    MessageCapture capture;
    Mxf::DumbPacketReader reader(&device, start, length, frameSize);
    QCOMPARE(reader.frameCount(), frames);
    QCOMPARE(reader.componentCount(), 1);
    // The size is handed back as it was given, even the -300 of the row without frames.
    QCOMPARE(reader.constantPacketSize(), Maybe<int>(frameSize));
    QVERIFY(!reader.haveGopInfo());
    // Component 5 does not exist, as there is just one, yet the packet is expected: this reader
    // takes no notice of the component number.
    const QByteArray packet = reader.getPacket(5, frame);
    QCOMPARE(packet, at < 0 ? QByteArray() : bytes.mid(int(at), frameSize));
    if (warning.isEmpty())
        QVERIFY(capture.warnings().isEmpty());
    else
        QVERIFY2(anyContains(capture.warnings(), warning), qPrintable(capture.warnings().join('\n')));
    // A single read may be as large as a frame or 16 KiB, whichever is more, so a small frame must
    // not lead to reading the whole essence at once.
    QVERIFY(device.largestRead() <= qMax(frameSize, 16 * 1024));

    // Essence of a constant size is cut without looking at keys, so a request for one gives a null
    // key and a warning.
    QVERIFY(reader.getComponentKey(0).isNull());
    QVERIFY(anyContains(capture.warnings(), "DumbPacketReader::componentKey called"));
}

void TestMxfPackets::klvWalk()
{
    GuardedBuffer device(packages(10));
    MessageCapture capture;
    Mxf::DumbKlvPacketReader reader(&device, 10);
    QCOMPARE(reader.componentCount(), 3);
    QCOMPARE(reader.frameCount(), 10);
    // The pictures differ in size from frame to frame, so no constant packet size can be stated.
    QVERIFY(reader.constantPacketSize().isAbsent());
    QVERIFY(!reader.haveGopInfo());
    QCOMPARE(reader.getComponentKey(0).toByteArray(), pictureKey);
    QCOMPARE(reader.getComponentKey(2).toByteArray(), sound2Key);
    QVERIFY(reader.getComponentKey(3).isNull());
    QVERIFY(reader.getComponentKey(-1).isNull());

    // The first packet asked for is the third component, so the walk must pass the picture and the
    // first sound of frame 0 and still remember them.
    QCOMPARE(reader.getPacket(2, 0), essenceValue(0, 2, 30));
    QCOMPARE(reader.getPacket(0, 1), essenceValue(1, 0, 81));
    // Has to stand before the refused request below, which brings the first warning into the
    // capture.
    QVERIFY(capture.warnings().isEmpty());
    // Frames 0 and 1 are known: frame 5 lies too far ahead, frame 2 is the next one.
    QVERIFY(reader.getPacket(0, 5).isEmpty());
    QVERIFY(anyContains(capture.warnings(), "DumbKlvPacketReader: can't seek ahead to 0 5"));
    // The refused request must not have moved the walk: frame 2 is still the next one and can be
    // found.
    QCOMPARE(reader.getPacket(1, 2), essenceValue(2, 1, 30));
    // Mixes frames already found with new ones. From frame 3 on, each frame is the successor of
    // the last known one, which is the one step ahead that the walk allows.
    for (int f = 0; f < 10; ++f) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(reader.getPacket(c, f), essenceValue(f, c, c == 0 ? 80 + f : 30));
    }
    // Found frames are read again without walking.
    QCOMPARE(reader.getPacket(1, 3), essenceValue(3, 1, 30));

    // The two numbers just outside the valid range of 0 to 9; the warning names both the number
    // and the count, as in "bad frame num 10 of 10".
    for (int frame : {-1, 10}) {
        QVERIFY(reader.getPacket(0, frame).isEmpty());
        QVERIFY(anyContains(capture.warnings(), QString("DumbKlvPacketReader: bad frame num %1 of 10").arg(frame)));
    }
    // A component the packages lack: none, without walking the file.
    QVERIFY(reader.getPacket(3, 4).isEmpty());
    QVERIFY(reader.getPacket(-1, 4).isEmpty());
}

void TestMxfPackets::klvWalkFrameLackingAnElement_data()
{
    QTest::addColumn<int>("dropComponent");
    QTest::addColumn<int>("foreignFrame");

    // A foreign frame of -1 means that no data element is added.
    QTest::newRow("second sound") << 2 << -1;
    QTest::newRow("first sound") << 1 << -1;
    // The foreign element lies in an otherwise complete frame. The reader has to pass it without
    // taking it for the first sound and without losing the second sound behind it.
    QTest::newRow("first sound, and an element of another key in frame 3") << 1 << 3;
}

void TestMxfPackets::klvWalkFrameLackingAnElement()
{
    QFETCH(int, dropComponent);
    QFETCH(int, foreignFrame);

    // Frame 7 lacks an element: that packet is empty, and the elements after it, in frame 7 and
    // later, keep their places.
    GuardedBuffer device(packages(10, 7, dropComponent, foreignFrame));
    MessageCapture capture;
    Mxf::DumbKlvPacketReader reader(&device, 10);
    for (int f = 0; f < 10; ++f) {
        for (int c = 0; c < 3; ++c) {
            // Just one of the 30 packets is expected to be empty. With the first sound dropped,
            // frame 7 goes from picture to second sound, and that second sound must not be served
            // as component 1.
            const QByteArray expected
                = f == 7 && c == dropComponent ? QByteArray() : essenceValue(f, c, c == 0 ? 80 + f : 30);
            QCOMPARE(reader.getPacket(c, f), expected);
        }
    }
    QVERIFY(anyContains(capture.warnings(), "DumbKlvPacketReader: key didn't match expected"));
}

void TestMxfPackets::klvWalkWithoutEssence()
{
    // A header and fill without essence leave nothing to learn the components from, so the count
    // is 0 and requests give empty results, although the reader was told of 5 frames.
    GuardedBuffer device(FileBuilder().header().build() + fill(60));
    MessageCapture capture;
    Mxf::DumbKlvPacketReader reader(&device, 5);
    QCOMPARE(reader.componentCount(), 0);
    QVERIFY(reader.getPacket(0, 0).isEmpty());
    QVERIFY(reader.getComponentKey(0).isNull());
}

void TestMxfPackets::sonyCustomGroups_data()
{
    // In these rows served is the smaller of the stored groups and the duration divided by
    // perGroup, rounded up: 125 / 50 needs 3 groups, and 4 stored groups with a duration of 100
    // serve 2.
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("perGroup");
    // Groups with packets: the first ones, read from the file.
    QTest::addColumn<int>("served");

    QTest::newRow("125 frames in groups of 50") << 3 << 125 << 50 << 3;
    QTest::newRow("150 frames in groups of 50") << 3 << 150 << 50 << 3;
    QTest::newRow("groups of 60") << 4 << 240 << 60 << 4;
    QTest::newRow("one group") << 1 << 40 << 50 << 1;
    // No second group gives no stride: groups beyond the first have no packets.
    QTest::newRow("one group, a duration of three") << 1 << 125 << 50 << 1;
    QTest::newRow("two groups of three stored") << 2 << 150 << 50 << 2;
    QTest::newRow("more groups stored than the duration names") << 4 << 100 << 50 << 2;
}

void TestMxfPackets::sonyCustomGroups()
{
    QFETCH(int, stored);
    QFETCH(int, duration);
    QFETCH(int, perGroup);
    QFETCH(int, served);

    GuardedBuffer device(groups(stored));
    MessageCapture capture;
    // Gets the duration in frames and the frames per group; how many groups are really stored is
    // for the reader to find out from the file.
    Mxf::OpSonyCustomKlvPacketReader reader(&device, duration, perGroup);
    QCOMPARE(reader.componentCount(), 2);
    // The frame count stays the full duration, although getPacket() is asked for groups: 125
    // frames, but packets 0 to 2.
    QCOMPARE(reader.frameCount(), duration);
    QCOMPARE(reader.getComponentKey(1).toByteArray(), soundKey);
    for (int g = 0; g < served; ++g) {
        QCOMPARE(reader.getPacket(0, g), essenceValue(g, 0, 500));
        QCOMPARE(reader.getPacket(1, g), essenceValue(g, 1, 200));
    }
    // The first two groups past the served ones and a negative one must give empty packets, for
    // both components.
    for (int g : {served, served + 1, -1}) {
        QVERIFY(reader.getPacket(0, g).isEmpty());
        QVERIFY(reader.getPacket(1, g).isEmpty());
    }
    QVERIFY(reader.getPacket(2, 0).isEmpty());
    QVERIFY(reader.getPacket(-1, 0).isEmpty());
}

void TestMxfPackets::writerFilesWithoutIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unindexed OP1a") << "mxf_klv_unindexed_op1a";
    QTest::newRow("frame 7 lacks its second sound") << "mxf_klv_unindexed_missing_element";
}

// The KLV walk over the writer's files: every element it wrote, an element it left out empty.
void TestMxfPackets::writerFilesWithoutIndex()
{
    QFETCH(QString, name);

    const QJsonObject expected = expectedOf(name);
    const QJsonArray frames = expected.value("frames").toArray();
    // An empty list would leave the loop below without a single comparison, so the test stops here
    // if the description holds no frames.
    QVERIFY(!frames.isEmpty());
    const QByteArray bytes = mediaFile(name);
    GuardedBuffer device(bytes);
    MessageCapture capture;
    Mxf::DumbKlvPacketReader reader(&device, expected.value("duration").toInt());
    QCOMPARE(reader.componentCount(), 3);
    QCOMPARE(reader.frameCount(), frames.size());
    for (int f = 0; f < frames.size(); ++f) {
        const QJsonArray elements = frames.at(f).toArray();
        // The writer lists a frame's elements in order, without the one it left out.
        QList<QByteArray> values;
        for (const QJsonValue &element : elements)
            values << valueOf(bytes, element);
        // The empty packet goes to the end because the element left out is the last of its frame,
        // the second sound. A file lacking an earlier element would need the gap put at its own
        // place.
        if (elements.size() < 3)
            values << QByteArray();
        for (int c = 0; c < 3; ++c)
            QCOMPARE(reader.getPacket(c, f), values.at(c));
    }
}

void TestMxfPackets::writerSonyCustomFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("125 frames in groups of 50") << "mxf_klv_sony_custom_groups";
    QTest::newRow("one group") << "mxf_klv_sony_custom_one_group";
}

void TestMxfPackets::writerSonyCustomFiles()
{
    QFETCH(QString, name);

    const QJsonObject expected = expectedOf(name);
    const QJsonArray groups = expected.value("groups").toArray();
    // As with the frames above, without groups the loop would compare nothing.
    QVERIFY(!groups.isEmpty());
    const QByteArray bytes = mediaFile(name);
    GuardedBuffer device(bytes);
    MessageCapture capture;
    Mxf::OpSonyCustomKlvPacketReader reader(
        &device, expected.value("duration").toInt(), expected.value("frames_per_group").toInt());
    QCOMPARE(reader.componentCount(), 2);
    for (int g = 0; g < groups.size(); ++g) {
        for (int c = 0; c < 2; ++c)
            QCOMPARE(reader.getPacket(c, g), valueOf(bytes, groups.at(g).toArray().at(c)));
    }
    // The group count is the first number past the end; the one-group file thus asks for group 1.
    QVERIFY(reader.getPacket(0, groups.size()).isEmpty());
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included here,
// behind the class definition.
QTEST_GUILESS_MAIN(TestMxfPackets)
#include "tst_packets.moc"
