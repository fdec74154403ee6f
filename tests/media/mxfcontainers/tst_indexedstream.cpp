/*
 * Drives an indexed MXF stream with a scripted packet reader that hands out named packets, fails
 * on request and records which packets and key frames it was asked for. Callers use shown frame
 * numbers, the reader uses stored ones, and the MXF offset is the difference between them. A read
 * fetches the packet at the current position, moves the position on and keeps the bytes until they
 * are consumed; recent packets stay available by index until a seek drops them. The tests
 * therefore check both the bytes returned and the reader's record, which reveals repeated or
 * needless reads. The GOP searches are tested on their own, since they need no packet to be read
 * first.
 */
#include "media/mxfcontainers/IndexedMxfStream.h"

#include "MessageCapture.h"
#include "ScriptedPacketReader.h"

#include <QtTest>

using Media::IndexedMxfStream;
using MxfContainersTest::ScriptedPacketReader;

namespace {

// A null section becomes an empty array, so the end of the stream, a failed read and a packet no
// longer held all compare equal to QByteArray().
QByteArray bytesOf(const Mem::ConstSection &section)
{
    return section.isNull() ? QByteArray() : section.copyToByteArray();
}

// Reads one whole frame the way a decoder does: the bytes, then consumes them.
QByteArray readFrame(IndexedMxfStream &stream)
{
    // If part of the frame was consumed earlier, this returns only the rest of it. The bytes are
    // copied before the consume, so the result does not depend on what the stream then does with
    // its buffer.
    const Mem::ConstSection section = stream.mxfGetData();
    const QByteArray bytes = bytesOf(section);
    if (!bytes.isEmpty())
        stream.mxfConsumeData(bytes.size());
    return bytes;
}

// A stream that rewrites every packet before it is buffered.
class UpperCaseStream : public IndexedMxfStream
{
public:
    using IndexedMxfStream::IndexedMxfStream;
    // The packet is changed in place through the reference; there is no return value to pass on.
    void mxfAdaptPacket(QByteArray &packet) override { packet = packet.toUpper(); }
};

// A stream made without a reader that is given one later.
class LateReaderStream : public IndexedMxfStream
{
public:
    // Starts with no reader and component 0. The using declaration below makes setPacketReader()
    // public, so that a test can supply the reader afterwards.
    LateReaderStream()
        : IndexedMxfStream(nullptr, 0)
    {
    }
    using IndexedMxfStream::setPacketReader;
};

} // namespace

// Test data travels through QVariant, which has to know the type before the gopStarts table can
// hold a key frame rule in a column.
Q_DECLARE_METATYPE(std::function<bool(int)>)

class TestIndexedMxfStream : public QObject
{
    Q_OBJECT

private slots:
    void framesAfterAnOffset();
    void seekRange_data();
    void seekRange();
    void partialConsumption();
    void packetWindow();
    void unreadableFrame();
    void seekEmptiesTheBuffer();
    void gopStarts_data();
    void gopStarts();
    void gopSearchesStayInsideTheFrames();
    void displayDelta();
    void adaptedPackets();
    void withoutAReader();
};

// With an offset of 10, shown frame 0 is stored frame 10, and 100 stored frames leave 90 to show.
// The packets are named for component 1, the index given to the stream, and the stored frame.
void TestIndexedMxfStream::framesAfterAnOffset()
{
    ScriptedPacketReader reader(100);
    IndexedMxfStream stream(&reader, 1);
    stream.setMxfOffset(10);
    QCOMPARE(stream.mxfFrameCount(), 90);
    QVERIFY(stream.mxfSeek(0));
    QCOMPARE(stream.mxfPos(), 0);
    QCOMPARE(readFrame(stream), ScriptedPacketReader::named(1, 10));
    QCOMPARE(stream.mxfPos(), 1);
    QCOMPARE(readFrame(stream), ScriptedPacketReader::named(1, 11));
    // One request for each frame read: neither the offset nor the seek costs an extra packet.
    QCOMPARE(reader.packetsAsked, (QList<int> {10, 11}));
    QCOMPARE(stream.mxfAvCodecContext(), nullptr);
}

void TestIndexedMxfStream::seekRange_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("accepted");

    // Frames before the first shown one can be reached as long as they are stored: -10 + 10 is
    // stored frame 0, while -11 would be stored frame -1. At the other end 89 is stored frame 99,
    // the last of 100.
    QTest::newRow("first stored frame") << -10 << true;
    QTest::newRow("before it") << -11 << false;
    QTest::newRow("first shown frame") << 0 << true;
    QTest::newRow("last frame") << 89 << true;
    QTest::newRow("the end") << 90 << false;
    // The extremes guard the range check against wrapping: the highest int plus the offset of 10
    // does not fit an int, and a wrapped sum must not pass as a valid frame.
    QTest::newRow("the lowest int") << std::numeric_limits<int>::min() << false;
    QTest::newRow("the highest int") << std::numeric_limits<int>::max() << false;
}

void TestIndexedMxfStream::seekRange()
{
    QFETCH(int, frame);
    QFETCH(bool, accepted);

    ScriptedPacketReader reader(100);
    IndexedMxfStream stream(&reader, 0);
    stream.setMxfOffset(10);
    // Moves away from the start first, so that a refused seek has a position to preserve: it must
    // still be 5 afterwards.
    QVERIFY(stream.mxfSeek(5));
    QCOMPARE(stream.mxfSeek(frame), accepted);
    QCOMPARE(stream.mxfPos(), accepted ? frame : 5);
    if (accepted)
        QCOMPARE(readFrame(stream), ScriptedPacketReader::named(0, frame + 10));
}

// The packet text has 19 bytes. Consuming 10 leaves the 9 bytes "0 frame 0", and consuming those 9
// lets the next call fetch frame 1.
void TestIndexedMxfStream::partialConsumption()
{
    ScriptedPacketReader reader(3);
    IndexedMxfStream stream(&reader, 0);
    QCOMPARE(bytesOf(stream.mxfGetData()), QByteArray("component 0 frame 0"));
    stream.mxfConsumeData(10);
    QCOMPARE(bytesOf(stream.mxfGetData()), QByteArray("0 frame 0"));
    // The position already names the next frame to fetch, although part of frame 0 is still
    // waiting to be consumed.
    QCOMPARE(stream.mxfPos(), 1);
    stream.mxfConsumeData(9);
    QCOMPARE(bytesOf(stream.mxfGetData()), QByteArray("component 0 frame 1"));
    // Asking for data again while some is left returns the buffered bytes; the reader is not asked
    // twice for the same frame.
    QCOMPARE(reader.packetsAsked, (QList<int> {0, 1}));
    // The first of these two reads takes frame 1, which was fetched above but not consumed; the
    // second takes frame 2, the last.
    readFrame(stream);
    readFrame(stream);
    // The end of the stream, without a warning.
    MessageCapture messages;
    QVERIFY(stream.mxfGetData().isNull());
    QCOMPARE(stream.mxfPos(), 3);
    QVERIFY(messages.warnings().isEmpty());
    // At the end the stream answers by itself: the reader is never asked for a fourth packet.
    QCOMPARE(reader.packetsAsked.size(), 3);
}

// The stream keeps the last 60 packets it read. After frames 0 to 69 have been read, 10 to 69 are
// held and 0 to 9 have been dropped.
void TestIndexedMxfStream::packetWindow()
{
    ScriptedPacketReader reader(100);
    IndexedMxfStream stream(&reader, 0);
    for (int frame = 0; frame < 70; ++frame)
        QCOMPARE(readFrame(stream), ScriptedPacketReader::named(0, frame));
    for (int frame = 0; frame < 75; ++frame) {
        const QByteArray expected = frame >= 10 && frame < 70 ? ScriptedPacketReader::named(0, frame) : QByteArray();
        QCOMPARE(bytesOf(stream.mxfGetPacketByIndex(frame)), expected);
    }
    QVERIFY(stream.mxfGetPacketByIndex(-1).isNull());
    // Looking up a packet by index does not fetch it: frames 70 to 74 came back empty, and the
    // count of requests is still the 70 reads.
    QCOMPARE(reader.packetsAsked.size(), 70);

    // Shown frame numbers: with an offset of 5, shown frame 60 is stored frame 65.
    stream.setMxfOffset(5);
    QCOMPARE(bytesOf(stream.mxfGetPacketByIndex(60)), ScriptedPacketReader::named(0, 65));
    // Adding the offset of 5 to the highest int would overflow, so this lookup has to be refused
    // without wrapping round to a held frame.
    QVERIFY(stream.mxfGetPacketByIndex(std::numeric_limits<int>::max()).isNull());
}

// A failed read does not move the position, so each further call tries the same frame again and
// logs the same warning again. The caller gets past the frame by seeking.
void TestIndexedMxfStream::unreadableFrame()
{
    ScriptedPacketReader reader(10);
    reader.failing = {5};
    IndexedMxfStream stream(&reader, 1);
    QVERIFY(stream.mxfSeek(4));
    QCOMPARE(readFrame(stream), ScriptedPacketReader::named(1, 4));
    MessageCapture messages;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(stream.mxfGetData().isNull());
        QCOMPARE(stream.mxfPos(), 5);
    }
    // The message names the component, then the frame. No offset is set here, so the shown and
    // stored numbers are the same.
    const QString failed = QStringLiteral("IndexedMxfStream: failed to read packet 1 5");
    QCOMPARE(messages.warnings(), (QStringList {failed, failed}));
    QCOMPARE(reader.packetsAsked, (QList<int> {4, 5, 5}));
    QVERIFY(stream.mxfSeek(6));
    QCOMPARE(readFrame(stream), ScriptedPacketReader::named(1, 6));
}

void TestIndexedMxfStream::seekEmptiesTheBuffer()
{
    ScriptedPacketReader reader(10);
    IndexedMxfStream stream(&reader, 0);
    for (int frame = 0; frame < 4; ++frame)
        readFrame(stream);
    // Half a frame read, then a seek: the rest of it is gone, and so are the frames before.
    QVERIFY(!stream.mxfGetData().isNull());
    // Three bytes of frame 4 are gone at this point. If the seek left the rest in the buffer, the
    // next read would begin with them and not with frame 1.
    stream.mxfConsumeData(3);
    QVERIFY(stream.mxfSeek(1));
    QVERIFY(stream.mxfGetPacketByIndex(0).isNull());
    QVERIFY(stream.mxfGetPacketByIndex(3).isNull());
    QCOMPARE(readFrame(stream), ScriptedPacketReader::named(0, 1));
    // The packets held by index are gathered afresh after the seek, beginning with the first frame
    // read.
    QCOMPARE(bytesOf(stream.mxfGetPacketByIndex(1)), ScriptedPacketReader::named(0, 1));
}

// The start to decode is one key frame earlier than the last key frame at or before the frame, or
// the first key frame if there is no earlier one. The search forward accepts the frame itself and
// gives the frame count when nothing follows. Frame, start and nextKeyFrame are shown numbers,
// while the key frame rules take stored ones.
void TestIndexedMxfStream::gopStarts_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("gopInfo");
    QTest::addColumn<std::function<bool(int)>>("keyFrame");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("startFound");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("nextKeyFrame");

    const std::function<bool(int)> every12 = [](int f) { return f % 12 == 0; };
    const std::function<bool(int)> at0And100 = [](int f) { return f == 0 || f == 100; };
    const std::function<bool(int)> every150 = [](int f) { return f % 150 == 0; };
    const std::function<bool(int)> none = [](int) { return false; };
    const std::function<bool(int)> all = [](int) { return true; };

    // Without GOP information both searches give back the frame itself, although the rule here has
    // key frames.
    QTest::newRow("no GOP information") << 100 << false << every12 << 0 << 17 << true << 17 << 17;
    // The last key frame at or before 30 is 24, and the one before that is 12. Forward, the next
    // is 36.
    QTest::newRow("every 12: frame 30") << 100 << true << every12 << 0 << 30 << true << 12 << 36;
    QTest::newRow("every 12: a key frame") << 100 << true << every12 << 0 << 24 << true << 12 << 24;
    QTest::newRow("every 12: the first GOP") << 100 << true << every12 << 0 << 5 << true << 0 << 12;
    QTest::newRow("every 12: after a key frame") << 100 << true << every12 << 0 << 13 << true << 0 << 24;
    // Back from 97 come 96 and then 84. The next key frame would be 108, beyond the 100 frames, so
    // the frame count is the answer.
    QTest::newRow("every 12: the last GOP") << 100 << true << every12 << 0 << 97 << true << 84 << 100;
    // Shown 20 is stored 30. Going back finds stored 24, then 12, which is shown 2; going forward
    // finds stored 36, which is shown 26.
    QTest::newRow("every 12 stored, offset 10") << 100 << true << every12 << 10 << 20 << true << 2 << 26;
    QTest::newRow("offset 10: the first stored frame") << 100 << true << every12 << 10 << -10 << true << -10 << -10;
    // Nothing is stored at or before this frame, so there is no start, yet the search forward
    // still finds stored frame 0, shown as -10.
    QTest::newRow("offset 10: before it") << 100 << true << every12 << 10 << -11 << false << 0 << -10;
    QTest::newRow("every frame a key frame") << 100 << true << all << 0 << 50 << true << 49 << 50;
    // Key frames 100 frames apart: the search goes past the 60 frames before and the 30 after.
    QTest::newRow("at 0 and 100: frame 150") << 200 << true << at0And100 << 0 << 150 << true << 0 << 200;
    QTest::newRow("at 0 and 100: frame 50") << 200 << true << at0And100 << 0 << 50 << true << 0 << 100;
    QTest::newRow("at 0 and 100: frame 1") << 200 << true << at0And100 << 0 << 1 << true << 0 << 100;
    QTest::newRow("150-frame GOPs: in the second") << 400 << true << every150 << 0 << 299 << true << 0 << 300;
    // Back from 310 come 300 and 150. The next multiple of 150 is 450, past the end, so the result
    // is 400.
    QTest::newRow("150-frame GOPs: in the third") << 400 << true << every150 << 0 << 310 << true << 150 << 400;
    QTest::newRow("150-frame GOPs: in the first") << 400 << true << every150 << 0 << 149 << true << 0 << 150;
    QTest::newRow("150-frame GOPs: just after one") << 400 << true << every150 << 0 << 151 << true << 0 << 300;
    // When startFound is false the start column is not compared.
    QTest::newRow("no key frames") << 100 << true << none << 0 << 80 << false << 0 << 100;
}

void TestIndexedMxfStream::gopStarts()
{
    QFETCH(int, frames);
    QFETCH(bool, gopInfo);
    QFETCH(std::function<bool(int)>, keyFrame);
    QFETCH(int, offset);
    QFETCH(int, frame);
    QFETCH(bool, startFound);
    QFETCH(int, start);
    QFETCH(int, nextKeyFrame);

    ScriptedPacketReader reader(frames, gopInfo);
    reader.keyFrame = keyFrame;
    IndexedMxfStream stream(&reader, 0);
    stream.setMxfOffset(unsigned(offset));
    const Maybe<int> found = stream.gopStartToDecode(frame);
    QCOMPARE(found.isPresent(), startFound);
    if (startFound)
        QCOMPARE(found.value(), start);
    QCOMPARE(stream.gopStartAtOrAfter(frame), nextKeyFrame);
    // Without GOP information the reader must not be questioned about key frames at all.
    if (!gopInfo)
        QVERIFY(reader.keyFramesAsked.isEmpty());
}

void TestIndexedMxfStream::gopSearchesStayInsideTheFrames()
{
    // Past the last frame and before the first, the searches keep to their windows of 60 frames
    // back and 30 ahead rather than walking the whole range.
    ScriptedPacketReader reader(100, true);
    IndexedMxfStream stream(&reader, 0);
    QVERIFY(stream.gopStartToDecode(1000).isAbsent());
    // Frames 1000 down to 940, both included, make 61 questions.
    QCOMPARE(reader.keyFramesAsked.size(), 61);
    QCOMPARE(reader.keyFramesAsked.first(), 1000);
    QCOMPARE(reader.keyFramesAsked.last(), 940);

    reader.keyFramesAsked.clear();
    stream.setMxfOffset(5);
    // The frame count is given in shown numbers: 100 stored frames less the offset of 5.
    QCOMPARE(stream.gopStartAtOrAfter(-1000), 95);
    QCOMPARE(reader.keyFramesAsked.size(), 30);
    QCOMPARE(stream.gopStartAtOrAfter(std::numeric_limits<int>::max()), 95);
    QVERIFY(stream.gopStartToDecode(std::numeric_limits<int>::max()).isAbsent());
    // Still 30, so the two calls with the highest int asked nothing. Adding the offset to that
    // frame would overflow, and they have to answer before any search.
    QCOMPARE(reader.keyFramesAsked.size(), 30);
}

void TestIndexedMxfStream::displayDelta()
{
    ScriptedPacketReader withGops(100, true);
    IndexedMxfStream stream(&withGops, 0);
    stream.setMxfOffset(4);
    // The reader's offset of stored frame 10 (10 % 3 - 1).
    QCOMPARE(stream.mxfDisplayDelta(6), 0);
    QCOMPARE(stream.mxfDisplayDelta(7), 1);
    QCOMPARE(stream.mxfDisplayDelta(8), -1);
    // Where pictures decoded from a stored frame are first shown: the frame plus its delta.
    QCOMPARE(stream.firstShownFrame(6), 6);
    // Shown 7 is stored 11, whose delta is 11 % 3 - 1 = 1, so it is first shown at 8. Shown 8 is
    // stored 12 with delta -1, which gives 7.
    QCOMPARE(stream.firstShownFrame(7), 8);
    QCOMPARE(stream.firstShownFrame(8), 7);
    // Frame -1 (stored frame 3, delta -1) would be shown before the first frame: the first one.
    QCOMPARE(stream.firstShownFrame(0), 0);
    QCOMPARE(stream.firstShownFrame(-1), 0);

    ScriptedPacketReader withoutGops(100);
    IndexedMxfStream plain(&withoutGops, 0);
    QCOMPARE(plain.mxfDisplayDelta(7), 0);
    QCOMPARE(plain.firstShownFrame(7), 7);
}

void TestIndexedMxfStream::adaptedPackets()
{
    ScriptedPacketReader reader(3);
    UpperCaseStream stream(&reader, 0);
    QCOMPARE(readFrame(stream), QByteArray("COMPONENT 0 FRAME 0"));
    // The packet held for lookup is the rewritten one, so both ways of reaching a frame give the
    // same bytes.
    QCOMPARE(bytesOf(stream.mxfGetPacketByIndex(0)), QByteArray("COMPONENT 0 FRAME 0"));
}

// With no reader the stream acts as an empty one: no frames, no data, and even frame 0 is refused.
// The GOP searches return the frame they were given, as they do without GOP information.
void TestIndexedMxfStream::withoutAReader()
{
    LateReaderStream stream;
    QCOMPARE(stream.mxfFrameCount(), 0);
    QVERIFY(stream.mxfGetData().isNull());
    QVERIFY(!stream.mxfSeek(0));
    QCOMPARE(stream.gopStartToDecode(3).value(), 3);
    QCOMPARE(stream.gopStartAtOrAfter(3), 3);
    QCOMPARE(stream.mxfDisplayDelta(3), 0);

    ScriptedPacketReader reader(2);
    stream.setPacketReader(&reader);
    QCOMPARE(stream.mxfFrameCount(), 2);
    // A reader supplied late takes effect at once: reading begins at frame 0 without a seek.
    QCOMPARE(readFrame(stream), ScriptedPacketReader::named(0, 0));
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_GUILESS_MAIN(TestIndexedMxfStream)
#include "tst_indexedstream.moc"
