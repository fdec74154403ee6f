/*
 * Checks that an index turns a component and a frame into the right bytes of an MXF file. The
 * helpers at the top make essence, index entries and the expected packets side by side,
 * FileBuilder wraps them into a file in memory, and IndexFile puts an Index over it. Every setter
 * has to come before init(), and every query after it. The message capture is created before the
 * index, so that warnings given during init() can be checked too. Later tests leave the built
 * files and compare real ones with the writer's JSON, with ffprobe's packets and with a sparse
 * copy larger than 5 GiB.
 */
#include "media/mxf/DetailsReader.h"
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"

#include "MessageCapture.h"
#include "MxfFileBuilder.h"
#include "MxfMediaFiles.h"
#include "MxfTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using Mxf::Index;
using namespace MxfTest;

namespace {

// Which of the two sizes is a segment's byte count depends on the wrapping: frame-wrapped edit
// units include key and length and take 121 bytes, while in clip-wrapped essence the frames follow
// each other directly, 100 bytes apart.
const int pictureSize = 100;
// A picture element of pictureSize bytes with its key and length.
const int pictureUnit = pictureSize + 21;

// Frames first to last of picture elements of pictureSize bytes.
QByteArray cbrPictures(int first, int last, QList<QByteArray> *packets = nullptr)
{
    // The last frame is included: 0 to 3 gives four frames, 484 bytes. Packets are appended to the
    // caller's list, which is not cleared. The content is made from the frame number, so that a
    // packet can be told from its neighbour's.
    QByteArray bytes;
    for (int f = first; f <= last; ++f) {
        bytes += element(pictureKey, essenceValue(f, 0, pictureSize));
        if (packets != nullptr)
            *packets << essenceValue(f, 0, pictureSize);
    }
    return bytes;
}

// VBR pictures of 100 + 10f bytes, each frame followed by the given sounds of 40 bytes; the
// entries give each frame's stream offset and, with sounds, where slice 1 begins.
QByteArray vbrFrames(int frames, const QList<QByteArray> &soundKeys, QList<QByteArray> &entries,
    QList<QByteArray> &packets, quint8 flags = 0x00)
{
    // Entries and packets are appended, not replaced. Packets come in the order frame by frame
    // and, within a frame, picture first and then the sounds, which is the order packets() reads
    // them back in.
    QByteArray bytes;
    for (int f = 0; f < frames; ++f) {
        const QByteArray picture = element(pictureKey, essenceValue(f, 0, 100 + 10 * f));
        QList<quint32> slices;
        if (!soundKeys.isEmpty())
            slices << quint32(picture.size());
        // Has to come before the picture is added, because the size of the bytes so far is the
        // frame's stream offset. Without sounds, frame 2 starts at 121 + 131 = 252. With sounds,
        // slice 1 of that frame begins 141 bytes after its start, past the picture of 120 bytes
        // with its key and length.
        entries << indexEntry(0, 0, flags, quint64(bytes.size()), slices);
        bytes += picture;
        packets << essenceValue(f, 0, 100 + 10 * f);
        for (int c = 0; c < soundKeys.size(); ++c) {
            bytes += element(soundKeys.at(c), essenceValue(f, c + 1, 40));
            packets << essenceValue(f, c + 1, 40);
        }
    }
    return bytes;
}

// A segment with no entries: frame positions follow from multiplying by the byte count. A duration
// of 0 leaves the segment open, and the number of frames must then come from elsewhere.
Segment cbr(qint64 start, qint64 duration, quint32 byteCount)
{
    Segment s;
    s.start = start;
    s.duration = duration;
    s.editUnitByteCount = byteCount;
    return s;
}

// Leaves the byte count at the default of Segment, so the entries are what places the frames. The
// duration is given apart from the entries, which lets tests have the two disagree.
Segment vbr(qint64 start, qint64 duration, const QList<QByteArray> &entries, const QList<QByteArray> &deltas = {})
{
    Segment s;
    s.start = start;
    s.duration = duration;
    s.entries = entries;
    s.deltas = deltas;
    return s;
}

// An index over its own memory file.
struct IndexFile
{
    // The index gets a pointer to the file inside mxf, so the two live and stay together. An
    // external duration of 0 means that none is set; init() is left to the test, which may need
    // further setters first.
    IndexFile(const QByteArray &bytes, Mxf::WrappingType wrapping = Mxf::FrameWrapped, int external = 0)
        : mxf(bytes)
        , index(&mxf.file, wrapping)
    {
        if (external > 0)
            index.setExternalDuration(external);
    }
    // Must stay above index: members are constructed in the order of declaration, and the index is
    // given the address of mxf.file.
    MemoryFile mxf;
    Index index;
};

using MxfMediaFiles::bytes;
using MxfMediaFiles::json;

using MxfMediaFiles::indexEntryArrays;

} // namespace

// Most tests build a file, call init() and then query the index. The pairs with a _data slot run
// once for each row of it.
class TestMxfIndex : public QObject
{
    Q_OBJECT

private slots:
    void packets_data();
    void packets();
    void offsets_data();
    void offsets();
    void genericContainerToFileOffsets();
    void extraEssenceOffset_data();
    void extraEssenceOffset();
    void initialisation_data();
    void initialisation();
    void frameTypes_data();
    void frameTypes();
    void displayOffsetsAndKeyFrames();
    void componentsOutsideTheLayout();
    void sliceThatALaterSegmentLacks();
    void clipWrappedEntriesOutOfOrder();
    void nothingAtTheFrameCount_data();
    void nothingAtTheFrameCount();
    void segmentTableGivesTheWalksAnswers_data();
    void segmentTableGivesTheWalksAnswers();
    void indexPacketReader();
    void writerFiles_data();
    void writerFiles();
    void ffmpegFiles_data();
    void ffmpegFiles();
    void damagedEntryArrays_data();
    void damagedEntryArrays();
    void sparseFilesPast4GiB_data();
    void sparseFilesPast4GiB();
};

// The packets of a row stand frame by frame, so component c of frame f is at f * components + c.
// The number of frames is not a column; it follows from the length of the list.
void TestMxfIndex::packets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("wrapping");
    QTest::addColumn<int>("external");
    QTest::addColumn<int>("components");
    QTest::addColumn<QByteArrayList>("packets");

    QByteArrayList packets;
    QByteArray essence = cbrPictures(0, 5, &packets);
    // The segment's duration is 0, so the six frames are known only from the external duration.
    QTest::newRow("CBR, one open segment and the clip's duration")
        << FileBuilder().header().body(0, essence).footer({cbr(0, 0, pictureUnit)}).build() << int(Mxf::FrameWrapped)
        << 6 << 1 << packets;
    // The second partition's body offset continues where the first one's essence ends, at 4 * 121
    // = 484. Frame 4 has that offset in the essence, yet lies further on in the file, behind the
    // second partition pack.
    QTest::newRow("CBR, two body partitions") << FileBuilder()
                                                     .header()
                                                     .body(0, cbrPictures(0, 3))
                                                     .body(4 * pictureUnit, cbrPictures(4, 5))
                                                     .footer({cbr(0, 6, pictureUnit)})
                                                     .build()
                                              << int(Mxf::FrameWrapped) << 0 << 1 << packets;
    // Here the index is spread over the body partitions and the footer has none, so segments must
    // be gathered from all partitions. The second one starts at frame 4.
    QTest::newRow("CBR, a segment in each body partition")
        << FileBuilder()
               .header()
               .body(0, cbrPictures(0, 3), {cbr(0, 4, pictureUnit)})
               .body(4 * pictureUnit, cbrPictures(4, 5), {cbr(4, 2, pictureUnit)})
               .footer()
               .build()
        << int(Mxf::FrameWrapped) << 0 << 1 << packets;
    // The 8 bytes of run-in move the whole file back, and with this wrapping type the index must
    // still arrive at the same packets.
    QTest::newRow("CBR, Sony custom offsets 8 bytes short")
        << FileBuilder().runIn(QByteArray(8, '\0')).header().body(0, essence).footer({cbr(0, 6, pictureUnit)}).build()
        << int(Mxf::SonyCustomWrapped) << 0 << 1 << packets;

    QByteArray rawFrames;
    for (const QByteArray &packet : packets)
        rawFrames += packet;
    // One key and length stand before all six frames, so the byte count is 100 and not 121.
    QTest::newRow("CBR, clip-wrapped")
        << FileBuilder().header().body(0, element(pictureKey, rawFrames)).footer({cbr(0, 6, pictureSize)}).build()
        << int(Mxf::ClipWrapped) << 0 << 1 << packets;

    // A system item and essence indexed as one component: the first edit unit's elements name
    // the components.
    QByteArray units;
    QByteArrayList unitPackets;
    for (int f = 0; f < 4; ++f) {
        units += element(systemItemKey, essenceValue(f, 0, 30)) + element(pictureKey, essenceValue(f, 1, 100))
            + element(soundKey, essenceValue(f, 2, 40));
        unitPackets << essenceValue(f, 0, 30) << essenceValue(f, 1, 100) << essenceValue(f, 2, 40);
    }
    // The byte count is the sum of the three elements with their 21 bytes of key and length each:
    // 30, 100 and 40 bytes of content give 51 + 121 + 61 = 233. Three components must be found
    // although no delta entry tells them apart.
    QTest::newRow("CBR, system item and essence without delta entries")
        << FileBuilder().header().body(0, units).footer({cbr(0, 4, 51 + 121 + 61)}).build() << int(Mxf::FrameWrapped)
        << 0 << 3 << unitPackets;

    QByteArrayList entries;
    QByteArrayList vbrPackets;
    const QByteArray vbrEssence = vbrFrames(6, {}, entries, vbrPackets);
    QTest::newRow("VBR, one component")
        << FileBuilder().header().body(0, vbrEssence).footer({vbr(0, 6, entries)}).build() << int(Mxf::FrameWrapped)
        << 0 << 1 << vbrPackets;

    QByteArrayList sliceEntries;
    QByteArrayList slicePackets;
    essence = vbrFrames(5, {soundKey, sound2Key}, sliceEntries, slicePackets);
    // The picture is in slice 0; both sounds are in slice 1, the second one 61 bytes in, behind
    // the 40 bytes of the first and its key and length. Frames 0 and 1 take 243 and 253 bytes, so
    // in frame 2 the second sound lies at 496 + 141 + 61 = 698.
    const QByteArrayList deltas {deltaEntry(-1, 0, 0), deltaEntry(0, 1, 0), deltaEntry(0, 1, 61)};
    QTest::newRow("VBR, picture and two sounds in two slices")
        << FileBuilder().header().body(0, essence).footer({vbr(0, 5, sliceEntries, deltas)}).build()
        << int(Mxf::FrameWrapped) << 0 << 3 << slicePackets;

    // Every frame listed twice, the segment twice as long as the clip.
    QByteArrayList doubled;
    // Twelve entries for six frames: entries 2f and 2f + 1 both describe frame f. The external
    // duration of 6, half of the segment's 12, must still lead to one packet for each frame.
    for (const QByteArray &e : entries)
        doubled << e << e;
    QTest::newRow("VBR, doubled entries")
        << FileBuilder().header().body(0, vbrEssence).footer({vbr(0, 12, doubled)}).build() << int(Mxf::FrameWrapped)
        << 6 << 1 << vbrPackets;

    // Clip-wrapped: one element holds every frame; entries count from its value.
    QByteArray raw;
    QByteArrayList rawEntries;
    QByteArrayList rawPackets;
    // The offsets come out as 0, 50, 120, 210 and 320. An entry gives only where a frame starts,
    // so its size is the distance to the next one; the last frame, 130 bytes long, has to end with
    // the element.
    for (int f = 0; f < 5; ++f) {
        rawEntries << indexEntry(0, 0, 0, quint64(raw.size()));
        rawPackets << essenceValue(f, 0, 50 + 20 * f);
        raw += rawPackets.last();
    }
    QTest::newRow("VBR, clip-wrapped")
        << FileBuilder().header().body(0, element(pictureKey, raw)).footer({vbr(0, 5, rawEntries)}).build()
        << int(Mxf::ClipWrapped) << 0 << 1 << rawPackets;

    // The clip's duration covers more frames than the segments do: a segment of 3 frames and one
    // of -3 sum to 0, so the duration counts. Frames past the first segment have no packet.
    QByteArrayList covered;
    // vbrFrames() appends, so the entries of the earlier rows are taken out first.
    entries.clear();
    essence = vbrFrames(6, {}, entries, covered);
    // The three empty packets keep the list at six, which makes packets() expect a frame count of
    // 6 and an empty result for frames 3 to 5.
    QByteArrayList firstThree = covered.mid(0, 3) + QByteArrayList {QByteArray(), QByteArray(), QByteArray()};
    QTest::newRow("VBR, frames past the last segment")
        << FileBuilder().header().body(0, essence).footer({vbr(0, 3, entries.mid(0, 3)), vbr(3, -3, {})}).build()
        << int(Mxf::FrameWrapped) << 6 << 1 << firstThree;
}

void TestMxfIndex::packets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, wrapping);
    QFETCH(int, external);
    QFETCH(int, components);
    QFETCH(QByteArrayList, packets);

    // Created before the index so that it also holds the warnings of init(); the count taken
    // further down is what tells old warnings from new ones.
    MessageCapture capture;
    IndexFile file(bytes, Mxf::WrappingType(wrapping), external);
    QVERIFY(file.index.init());
    const int frames = packets.size() / components;
    QCOMPARE(file.index.frameCount(), frames);
    QCOMPARE(file.index.componentCount(), components);
    // No row sets an edit rate, so this is the one the builder writes into its segments.
    QCOMPARE(file.index.editRateNumerator(), 25);
    QCOMPARE(file.index.editRateDenominator(), 1);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < components; ++c)
            QCOMPARE(file.index.getPacket(c, f), packets.at(f * components + c));
    }
    // Past either end there is no packet, and nothing to say about it.
    const int warnings = capture.warnings().size();
    QVERIFY(file.index.getPacket(0, -1).isEmpty());
    QVERIFY(file.index.getPacket(0, frames).isEmpty());
    QCOMPARE(capture.warnings().size(), warnings);
}

// An external duration of 0 means none. Offset and size are both -1 where the index has no answer.
void TestMxfIndex::offsets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("external");
    QTest::addColumn<int>("frame");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");

    // One short element is enough, although the offsets run far past it:
    // offsetInGenericContainer() is checked here for what follows from the segments, and no packet
    // is read.
    const QByteArray essence = element(pictureKey, QByteArray(64, 'x'));
    QTest::newRow("one open segment covers every frame")
        << FileBuilder().header().body(0, essence).footer({cbr(0, 0, 1000)}).build() << 250 << 7 << 7000LL << 1000LL;
    // The position adds up whole segments before the one the frame is in: frame 15 is at 10 * 100
    // + 5 * 200 = 2000. The rows on either side of frame 10 make sure that the boundary belongs to
    // the second segment.
    const QByteArray twoSegments
        = FileBuilder().header().body(0, essence).footer({cbr(0, 10, 100), cbr(10, 20, 200)}).build();
    QTest::newRow("second of two CBR segments") << twoSegments << 0 << 15 << 2000LL << 200LL;
    QTest::newRow("last frame of the first segment") << twoSegments << 0 << 9 << 900LL << 100LL;
    QTest::newRow("first frame of the second segment") << twoSegments << 0 << 10 << 1000LL << 200LL;
    QTest::newRow("last frame") << twoSegments << 0 << 29 << 4800LL << 200LL;
    // Segments without frames are passed over.
    QTest::newRow("a segment of no frames between two")
        << FileBuilder().header().body(0, essence).footer({cbr(0, 10, 100), cbr(10, 0, 300), cbr(10, 20, 200)}).build()
        << 0 << 15 << 2000LL << 200LL;
    // Byte counts are unsigned 32-bit: 3 GiB edit units place frame 2 at 6 GiB.
    QTest::newRow("edit units of 3 GiB")
        << FileBuilder().header().body(0, essence).footer({cbr(0, 10, 0xC0000000u)}).build() << 0 << 2 << 0x180000000LL
        << 0xC0000000LL;
    // The durations 10 and -10 add up to 0, so the external duration of 20 sets the frame count.
    // Frame 12 is then within the count, but no segment covers it.
    QTest::newRow("frame past the segments")
        << FileBuilder().header().body(0, essence).footer({cbr(0, 10, 100), cbr(10, -10, 300)}).build() << 20 << 12
        << -1LL << -1LL;
}

void TestMxfIndex::offsets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, external);
    QFETCH(int, frame);
    QFETCH(qint64, offset);
    QFETCH(qint64, size);

    MessageCapture capture;
    IndexFile file(bytes, Mxf::FrameWrapped, external);
    QVERIFY(file.index.init());
    // With a byte count in each segment and no entries, the index has to regard itself as
    // constant; the offsets below rest on that.
    QVERIFY(file.index.isCbr());
    const Index::OffsetAndSize range = file.index.offsetInGenericContainer(0, frame);
    QCOMPARE(range.offset, offset);
    QCOMPARE(range.size, size);
    // One component: the byte count is the constant packet size, where an int holds it.
    if (size > std::numeric_limits<int>::max())
        QVERIFY(file.index.constantEditUnitByteCount().isAbsent());
}

void TestMxfIndex::genericContainerToFileOffsets()
{
    // Body offsets 0 and 5000, essence at file offsets 1000 and 9000.
    const QByteArray bytes
        = FileBuilder()
              .header()
              .add(FileBuilder::Body, 1, 0, {cbr(0, 0, 100)}, element(pictureKey, QByteArray(5000, 'a')), 1000)
              .add(FileBuilder::Body, 1, 5000, {}, element(pictureKey, QByteArray(100, 'b')), 9000)
              .footer()
              .build();
    MessageCapture capture;
    // The open segment gets its 60 frames from outside. At 100 bytes an edit unit, frame 50 is at
    // offset 5000, the first byte of the second partition. The element there takes 121 bytes with
    // its key and length, yet the packet expected is its full value of 100 bytes, so the length
    // comes from the element and not from the byte count.
    IndexFile file(bytes, Mxf::FrameWrapped, 60);
    QVERIFY(file.index.init());
    // The partition is chosen by body offset alone: 4999 still belongs to the first and 5000 to
    // the second. The first element is 5021 bytes long with its key and length, which must not
    // stretch the range of its partition.
    QCOMPARE(file.index.partitionForOffset(0), 0);
    QCOMPARE(file.index.partitionForOffset(4999), 0);
    QCOMPARE(file.index.partitionForOffset(5000), 1);
    QCOMPARE(file.index.genericContainerOffsetToFileOffset(0), 1000LL);
    QCOMPARE(file.index.genericContainerOffsetToFileOffset(4999), 5999LL);
    QCOMPARE(file.index.genericContainerOffsetToFileOffset(5000), 9000LL);
    // An offset keeps its distance from the start of its partition: 5100 is 100 past the body
    // offset 5000, so 100 past file offset 9000.
    QCOMPARE(file.index.genericContainerOffsetToFileOffset(5100), 9100LL);
    // Frame 50 is the element of the second partition.
    QCOMPARE(file.index.getPacket(0, 50), QByteArray(100, 'b'));
    QCOMPARE(file.index.getComponentKey(0).toByteArray(), pictureKey);
}

// The shift is how far the start of the essence must move in the file for the given extra offset.
void TestMxfIndex::extraEssenceOffset_data()
{
    QTest::addColumn<bool>("constant");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("shift");

    QTest::newRow("CBR moves the essence start") << true << 512 << 512;
    QTest::newRow("VBR ignores it") << false << 512 << 0;
}

void TestMxfIndex::extraEssenceOffset()
{
    QFETCH(bool, constant);
    QFETCH(int, offset);
    QFETCH(int, shift);

    // 512 bytes lie before the frames, counted in the essence.
    QByteArrayList packets;
    // The leading element is 491 bytes of content and 21 of key and length, 512 in all, so frame f
    // starts at 512 + 121f.
    const QByteArray essence = element(soundKey, QByteArray(512 - 21, 'p')) + cbrPictures(0, 3, &packets);
    QByteArrayList entries;
    for (int f = 0; f < 4; ++f)
        entries << indexEntry(0, 0, 0, quint64(512 + f * pictureUnit));
    // The VBR entries already count the 512 bytes in. Adding the extra offset to them would move
    // every frame twice, while the CBR segment knows only multiples of 121 and needs it.
    const Segment segment = constant ? cbr(0, 4, pictureUnit) : vbr(0, 4, entries);
    MessageCapture capture;
    IndexFile file(FileBuilder().header().body(0, essence).footer({segment}).build());
    // Has to be set before init(), like the external duration.
    file.index.setExtraEssenceOffset(offset);
    QVERIFY(file.index.init());
    const long long start = file.index.genericContainerOffsetToFileOffset(0);
    // The same file without the extra offset. Taking the difference leaves just the shift,
    // whatever the length of the header.
    IndexFile plain(FileBuilder().header().body(0, essence).footer({segment}).build());
    QVERIFY(plain.index.init());
    QCOMPARE(start - plain.index.genericContainerOffsetToFileOffset(0), (long long)shift);
    if (constant) {
        for (int f = 0; f < 4; ++f)
            QCOMPARE(file.index.getPacket(0, f), packets.at(f));
    } else {
        // The entry of frame 2 says 512 + 242 = 754 and has to be used as it is.
        QCOMPARE(file.index.getPacket(0, 2), packets.at(2));
    }
}

// The frames column counts only for rows that initialise. A warning is matched as a part of the
// message, and an empty one means that the row checks none.
void TestMxfIndex::initialisation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("external");
    QTest::addColumn<bool>("initialises");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("warning");

    QByteArrayList entries;
    QByteArrayList packets;
    const QByteArray vbrEssence = vbrFrames(6, {}, entries, packets);
    const QByteArray cbrEssence = cbrPictures(0, 5);
    QTest::newRow("not an MXF file") << QByteArray(300, 'x') << 0 << false << 0 << "failed to find any partition";
    // There is an index segment here but no essence for it to refer to, so init() must refuse.
    QTest::newRow("no body partition") << FileBuilder().header().footer({cbr(0, 6, 121)}).build() << 0 << false << 0
                                       << "Mxf::Index: failed to find any body partitions";
    QTest::newRow("no index segment") << FileBuilder().header().body(0, cbrEssence).footer().build() << 0 << false << 0
                                      << "Mxf::Index: no index segments found";
    // Duration 0 leaves only a CBR segment open. For VBR it gives no frame count, even though the
    // segment lists six entries.
    QTest::newRow("VBR without a duration")
        << FileBuilder().header().body(0, vbrEssence).footer({vbr(0, 0, entries)}).build() << 0 << false << 0
        << "Mxf::Index: failed to find any frames";
    // This row and the next together say which duration wins when they differ: the shorter one.
    // Given 4 against 6 the count is 4, and given 8 against 6 it stays 6; both give a warning but
    // still initialise.
    QTest::newRow("clip's duration shorter than the segments")
        << FileBuilder().header().body(0, vbrEssence).footer({vbr(0, 6, entries)}).build() << 4 << true << 4
        << "Mxf::Index: external duration 4 doesn't match found durations 6";
    QTest::newRow("clip's duration longer than the segments")
        << FileBuilder().header().body(0, vbrEssence).footer({vbr(0, 6, entries)}).build() << 8 << true << 6
        << "Mxf::Index: external duration 8 doesn't match found durations 6";
    // Nothing contradicts the external duration when the segments sum to 0, so it is taken as it
    // is, even though the essence holds six frames.
    QTest::newRow("clip's duration and no segment duration")
        << FileBuilder().header().body(0, cbrEssence).footer({cbr(0, 0, 121)}).build() << 9 << true << 9 << QString();
    // The footer's pack and segment follow the essence: (file size - essence start) / 121.
    const QByteArray guessed = FileBuilder().header().body(0, cbrEssence).footer({cbr(0, 0, 121)}).build();
    // Six frames are written, but the division also covers the bytes behind the essence, so the
    // count may come out higher. It is worked out from the built file because the footer's size is
    // the builder's business.
    QTest::newRow("CBR frames counted from the file size")
        << guessed << 0 << true << int((guessed.size() - guessed.indexOf(pictureKey)) / 121)
        << "Mxf::Index: guessing frame count from file size";
}

void TestMxfIndex::initialisation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, external);
    QFETCH(bool, initialises);
    QFETCH(int, frames);
    QFETCH(QString, warning);

    MessageCapture capture;
    IndexFile file(bytes, Mxf::FrameWrapped, external);
    // A refusal is checked like a success; the warning below is looked for in both cases.
    QCOMPARE(file.index.init(), initialises);
    if (initialises)
        QCOMPARE(file.index.frameCount(), frames);
    if (!warning.isEmpty())
        QVERIFY2(anyContains(capture.warnings(), warning), qPrintable(capture.warnings().join('\n')));
}

void TestMxfIndex::frameTypes_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("type");

    // Bits 5 and 4 of the flags; the codes are unknown 0, I 1, B 2, P 3.
    QTest::newRow("00: I") << 0x00 << 1;
    QTest::newRow("10: P") << 0x20 << 3;
    QTest::newRow("11: B") << 0x30 << 2;
    QTest::newRow("01: B") << 0x10 << 2;
    // Only two bits may decide: 0xC3 is 1100 0011 and has 00 in bits 5 and 4, and 0xDF is 1101
    // 1111 and has 01 there.
    QTest::newRow("other bits do not count: I") << 0xC3 << 1;
    QTest::newRow("other bits do not count: B") << 0xDF << 2;
}

void TestMxfIndex::frameTypes()
{
    QFETCH(int, flags);
    QFETCH(int, type);

    QByteArrayList entries;
    QByteArrayList packets;
    // The same flags go into all three entries, so each frame must report the same type.
    const QByteArray essence = vbrFrames(3, {}, entries, packets, quint8(flags));
    MessageCapture capture;
    IndexFile file(FileBuilder().header().body(0, essence).footer({vbr(0, 3, entries)}).build());
    QVERIFY(file.index.init());
    for (int f = 0; f < 3; ++f)
        QCOMPARE(file.index.frameType(f), type);

    // A CBR segment has no entries and so no flags to read; the type stays 0, unknown.
    IndexFile constant(FileBuilder().header().body(0, cbrPictures(0, 2)).footer({cbr(0, 3, pictureUnit)}).build());
    QVERIFY(constant.index.init());
    QCOMPARE(constant.index.frameType(1), 0);
}

void TestMxfIndex::displayOffsetsAndKeyFrames()
{
    // Stored I P B B, shown I B B P: entry i is shown at i + its temporal offset.
    const QList<qint8> temporal {0, 2, -1, -1, 0, 2, -1, -1};
    // How far back the key frame of each entry lies: 0 for the key frame itself, -3 for the third
    // frame after it. There are two groups of four frames.
    const QList<qint8> keyFrame {0, -1, -2, -3, 0, -1, -2, -3};
    QByteArrayList entries;
    QByteArray essence;
    for (int f = 0; f < temporal.size(); ++f) {
        entries << indexEntry(temporal.at(f), keyFrame.at(f), 0, quint64(essence.size()));
        essence += element(pictureKey, essenceValue(f, 0, 60));
    }
    MessageCapture capture;
    IndexFile file(FileBuilder().header().body(0, essence).footer({vbr(0, 8, entries)}).build());
    QVERIFY(file.index.init());
    // displayOffset() answers the reverse question of the temporal offset: how far from position f
    // the entry shown there is stored. Entry 2 has temporal offset -1 and is shown at 1, so
    // position 1 gives 2 - 1 = 1. Entry 1 is shown at 3, so position 3 gives 1 - 3 = -2.
    const QList<int> expected {0, 1, 1, -2, 0, 1, 1, -2};
    for (int f = 0; f < expected.size(); ++f) {
        QCOMPARE(file.index.displayOffset(f), expected.at(f));
        QCOMPARE(file.index.isKeyFrame(f), keyFrame.at(f) == 0);
    }
    // Must stay ahead of the query for frame 9, which adds a warning.
    QVERIFY(capture.warnings().isEmpty());
    // Frame 9 is no entry's display position; a frame outside the index counts as a key frame.
    QCOMPARE(file.index.displayOffset(9), 0);
    QVERIFY(anyContains(capture.warnings(), "Mxf::Index::displayOffset: did not find an offset to 9"));
    // The index holds frames 0 to 7, so 8 and -1 are the nearest ones outside it.
    QVERIFY(file.index.isKeyFrame(8));
    QVERIFY(file.index.isKeyFrame(-1));

    // Without entries there is no reordering: each frame is shown where it is stored and counts as
    // a key frame.
    IndexFile constant(FileBuilder().header().body(0, cbrPictures(0, 2)).footer({cbr(0, 3, pictureUnit)}).build());
    QVERIFY(constant.index.init());
    QCOMPARE(constant.index.displayOffset(1), 0);
    QVERIFY(constant.index.isKeyFrame(1));
}

void TestMxfIndex::componentsOutsideTheLayout()
{
    QByteArrayList entries;
    QByteArrayList packets;
    const QByteArray essence = vbrFrames(3, {soundKey, sound2Key}, entries, packets);
    // Three components, numbered 0 to 2: the picture, then the two sounds of slice 1, the second
    // 61 bytes behind the first.
    const QByteArrayList deltas {deltaEntry(-1, 0, 0), deltaEntry(0, 1, 0), deltaEntry(0, 1, 61)};
    MessageCapture capture;
    IndexFile file(FileBuilder().header().body(0, essence).footer({vbr(0, 3, entries, deltas)}).build());
    QVERIFY(file.index.init());
    QCOMPARE(file.index.getComponentKey(0).toByteArray(), pictureKey);
    QCOMPARE(file.index.getComponentKey(2).toByteArray(), sound2Key);
    // Not component 0's packet or key: none at all.
    for (int component : {-1, 3, 100}) {
        QVERIFY(file.index.getPacket(component, 1).isEmpty());
        QVERIFY(file.index.getComponentKey(component).isNull());
    }
    // The position alone lies at the start of the content package, with the warning.
    QCOMPARE(file.index.offsetInGenericContainer(3, 1).offset, file.index.offsetInGenericContainer(0, 1).offset);
    QVERIFY(anyContains(capture.warnings(), "Mxf::Index: no delta for component 3"));
    // Frames differ in size here, so no single byte count can be given.
    QVERIFY(file.index.constantEditUnitByteCount().isAbsent());

    // The entries are borrowed from the frame-wrapped file and do not fit this clip, which does
    // not matter because only the component key is asked for.
    IndexFile clip(
        FileBuilder().header().body(0, element(pictureKey, QByteArray(300, 'c'))).footer({vbr(0, 3, entries)}).build(),
        Mxf::ClipWrapped);
    QVERIFY(clip.index.init());
    // One key stands in front of the whole clip, so there is none to be found at a component's
    // position. The answer is a null key and a warning.
    QVERIFY(clip.index.getComponentKey(0).isNull());
    QVERIFY(anyContains(capture.warnings(), "Mxf::Index::getComponentKey called for clip-wrapped"));
}

void TestMxfIndex::sliceThatALaterSegmentLacks()
{
    // The first segment's entries say where slice 1 starts; the second's hold no slice offsets.
    QByteArrayList entries;
    QByteArrayList packets;
    const QByteArray essence = vbrFrames(4, {soundKey}, entries, packets);
    QByteArrayList later;
    // An entry without slices is 11 bytes: one each for temporal offset, key frame offset and
    // flags, and eight for the stream offset. Cutting there removes the slice offset and leaves
    // the frame's start as it was.
    for (int f = 2; f < 4; ++f)
        later << entries.at(f).left(11);
    const QByteArrayList deltas {deltaEntry(-1, 0, 0), deltaEntry(0, 1, 0)};
    MessageCapture capture;
    // The second segment has a delta entry for the picture only, in agreement with its shorter
    // entries.
    IndexFile file(FileBuilder()
                       .header()
                       .body(0, essence)
                       .footer({vbr(0, 2, entries.mid(0, 2), deltas), vbr(2, 2, later, {deltaEntry(-1, 0, 0)})})
                       .build());
    QVERIFY(file.index.init());
    // The first segment sets the number of components, and the second, which describes only one,
    // does not lower it.
    QCOMPARE(file.index.componentCount(), 2);
    // With two components, component c of frame f is packets[2f + c]: the sound of frame 1 is
    // number 3 and the picture of frame 2 is number 4.
    QCOMPARE(file.index.getPacket(1, 1), packets.at(3));
    QCOMPARE(file.index.getPacket(0, 2), packets.at(4));
    // The picture of these frames is still found, but the sound must come back empty and not as
    // the bytes at the frame's start, which are the picture's.
    QVERIFY(file.index.getPacket(1, 2).isEmpty());
    QVERIFY(file.index.getPacket(1, 3).isEmpty());
}

void TestMxfIndex::clipWrappedEntriesOutOfOrder()
{
    // Frames 1 and 2 have their offsets swapped, in a clip of 300 bytes.
    const QByteArrayList entries {indexEntry(0, 0, 0, 0), indexEntry(0, 0, 0, 200), indexEntry(0, 0, 0, 100)};
    MessageCapture capture;
    IndexFile file(
        FileBuilder().header().body(0, element(pictureKey, QByteArray(300, 'c'))).footer({vbr(0, 3, entries)}).build(),
        Mxf::ClipWrapped);
    QVERIFY(file.index.init());
    // The last frame has no next entry and runs to the end of the clip: from 100 to 300, so 200
    // bytes.
    const Index::OffsetAndSize last = file.index.offsetInGenericContainer(0, 2);
    QCOMPARE(last.offset, 100LL);
    QCOMPARE(last.size, 200LL);
    // Frame 1 would run from 200 back to 100. A negative size gives no range at all, -1 for both
    // values, and the warning names the two offsets.
    const Index::OffsetAndSize wrong = file.index.offsetInGenericContainer(0, 1);
    QCOMPARE(wrong.offset, -1LL);
    QCOMPARE(wrong.size, -1LL);
    QVERIFY(anyContains(capture.warnings(), "Mxf::Index: out of order entries 0 1 200 100"));
    QVERIFY(file.index.getPacket(0, 1).isEmpty());
    // Frame 0 is not affected by its neighbours: it runs from 0 to 200.
    QCOMPARE(file.index.getPacket(0, 0), QByteArray(200, 'c'));

    // Stream offsets at either end of the 64-bit range: no size, no packet.
    const QByteArrayList extreme {indexEntry(0, 0, 0, 10), indexEntry(0, 0, 0, 0x7FFFFFFFFFFFFFF0ULL),
        indexEntry(0, 0, 0, 0x8FFFFFFFFFFFFFFFULL)};
    IndexFile far(
        FileBuilder().header().body(0, element(pictureKey, QByteArray(300, 'c'))).footer({vbr(0, 3, extreme)}).build(),
        Mxf::ClipWrapped);
    // Impossible offsets do not make init() fail; they are refused when a frame is asked for.
    // Frame 0 would reach far past the 300 bytes, and the offset of frame 2 is negative when read
    // as a signed number.
    QVERIFY(far.index.init());
    for (int f = 0; f < 3; ++f)
        QVERIFY(far.index.getPacket(0, f).isEmpty());
}

// The lastOffset column is the stream offset of the last frame that counts, which shows that the
// index still answers right up to its end.
void TestMxfIndex::nothingAtTheFrameCount_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("wrapping");
    QTest::addColumn<int>("external");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qint64>("lastOffset");

    QByteArrayList entries;
    QByteArrayList packets;
    const QByteArray essence = vbrFrames(6, {}, entries, packets);
    const QByteArray sixListed = FileBuilder().header().body(0, essence).footer({vbr(0, 6, entries)}).build();
    // Frame f is a picture element of 121 + 10f bytes: frame 3 starts at 393, frame 5 at 705.
    QTest::newRow("VBR, every frame listed") << sixListed << int(Mxf::FrameWrapped) << 0 << 6 << 705LL;
    // The external duration cuts the count to 4, though entries for frames 4 and 5 exist. Those
    // must not be handed out.
    QTest::newRow("VBR, the segment lists more frames than the clip has")
        << sixListed << int(Mxf::FrameWrapped) << 4 << 4 << 393LL;
    QByteArray raw;
    QByteArrayList rawEntries;
    for (int f = 0; f < 5; ++f) {
        // Clip-wrapped offsets count from the element's value, without key and length. The first
        // two frames take 50 and 70 bytes, so frame 2, the last of three, starts at 120.
        rawEntries << indexEntry(0, 0, 0, quint64(raw.size()));
        raw += essenceValue(f, 0, 50 + 20 * f);
    }
    QTest::newRow("VBR clip-wrapped, the segment lists more frames than the clip has")
        << FileBuilder().header().body(0, element(pictureKey, raw)).footer({vbr(0, 5, rawEntries)}).build()
        << int(Mxf::ClipWrapped) << 3 << 3 << 120LL;
}

// The frame count is one past the last frame: no entry and no offset there, whatever the
// segments list beyond it.
void TestMxfIndex::nothingAtTheFrameCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, wrapping);
    QFETCH(int, external);
    QFETCH(int, frames);
    QFETCH(qint64, lastOffset);

    MessageCapture capture;
    IndexFile file(bytes, Mxf::WrappingType(wrapping), external);
    QVERIFY(file.index.init());
    QCOMPARE(file.index.frameCount(), frames);
    // The frame before the limit is checked first, through the entry and through the offset, so
    // that a refusal below cannot come from an index that answers nothing.
    QCOMPARE(file.index.entryForContentPackage(frames - 1).streamOffset(), lastOffset);
    QCOMPARE(file.index.offsetInGenericContainer(0, frames - 1).offset, lastOffset);
    // "No entry" is a default-constructed one, so it is compared with that and not with a number
    // written out here.
    QCOMPARE(file.index.entryForContentPackage(frames).streamOffset(), Mxf::IndexEntry().streamOffset());
    const Index::OffsetAndSize past = file.index.offsetInGenericContainer(0, frames);
    QCOMPARE(past.offset, -1LL);
    QCOMPARE(past.size, -1LL);
    QVERIFY(anyContains(
        capture.warnings(), QStringLiteral("Mxf::Index: the index does not describe frame %1").arg(frames)));
    QVERIFY(file.index.getPacket(0, frames).isEmpty());
}

void TestMxfIndex::segmentTableGivesTheWalksAnswers_data()
{
    QTest::addColumn<bool>("constant");
    QTest::newRow("CBR") << true;
    QTest::newRow("VBR") << false;
}

// Compares the lookup in the index with a plain walk over the segments, for every frame of 60
// segments of varying length.
void TestMxfIndex::segmentTableGivesTheWalksAnswers()
{
    QFETCH(bool, constant);

    // Segments of 0 to 6 frames with their own byte counts or entries.
    QList<Segment> segments;
    quint32 seed = 12345;
    qint64 start = 0;
    for (int s = 0; s < 60; ++s) {
        // A generator with a fixed seed gives the same segments on each run. The unsigned product
        // wraps around by design of the language, and the upper bits are used because the lower
        // ones repeat quickly.
        seed = seed * 1103515245 + 12345;
        const int duration = int((seed >> 16) % 7);
        QByteArrayList entries;
        // Each stream offset carries both the frame and the segment: frame 25 in segment 7 gives
        // 25007. With 60 segments the two parts cannot run into each other.
        for (int f = 0; f < duration; ++f)
            entries << indexEntry(qint8(f % 3), 0, 0, quint64(1000 * (start + f) + s));
        // The byte count also differs from segment to segment, so a frame placed in the wrong one
        // shows in its size.
        segments << (constant ? cbr(start, duration, 100 + s) : vbr(start, duration, entries));
        start += duration;
    }
    MessageCapture capture;
    IndexFile file(FileBuilder().header().body(0, element(pictureKey, QByteArray(64, 'x'))).footer(segments).build());
    QVERIFY(file.index.init());
    QCOMPARE(qint64(file.index.frameCount()), start);

    // The walk from the first segment on every query.
    for (int frame = 0; frame < start; ++frame) {
        int s = 0;
        qint64 rest = frame;
        qint64 offset = 0;
        // With >= a segment of no frames is passed over. For durations 3, 0 and 4, frame 5 leaves
        // rest 2 after the first, keeps it through the second, and ends as frame 2 of the third.
        // The loop ends within the list because the frame is smaller than the sum of all
        // durations.
        while (rest >= segments.at(s).duration) {
            rest -= segments.at(s).duration;
            offset += segments.at(s).duration * segments.at(s).editUnitByteCount;
            ++s;
        }
        int segment = -1;
        int inSegment = -1;
        // Both results are handed back through the arguments. They start as -1, which is no valid
        // answer, so a call that sets neither would fail.
        file.index.segmentAndFrame(frame, segment, inSegment);
        QCOMPARE(segment, s);
        QCOMPARE(qint64(inSegment), rest);
        if (constant) {
            const Index::OffsetAndSize range = file.index.offsetInGenericContainer(0, frame);
            QCOMPARE(range.offset, offset + rest * segments.at(s).editUnitByteCount);
            QCOMPARE(range.size, qint64(segments.at(s).editUnitByteCount));
        } else {
            QCOMPARE(file.index.entryForContentPackage(frame).streamOffset(), 1000 * qint64(frame) + s);
        }
    }
}

// The reader is given a pointer to an initialised index, and its answers are held against what the
// index tests above expect of the same files.
void TestMxfIndex::indexPacketReader()
{
    MessageCapture capture;
    IndexFile constant(FileBuilder().header().body(0, cbrPictures(0, 2)).footer({cbr(0, 3, pictureUnit)}).build());
    QVERIFY(constant.index.init());
    Mxf::IndexPacketReader reader(&constant.index);
    // Holds for a CBR index as well, where each frame is a key frame shown in its stored place.
    QVERIFY(reader.haveGopInfo());
    QCOMPARE(reader.frameCount(), 3);
    QCOMPARE(reader.componentCount(), 1);
    // The constant size is the edit unit of 121 bytes, key and length included, whereas
    // getPacket() below returns the 100 bytes of content.
    QCOMPARE(reader.constantPacketSize(), Maybe<int>(pictureUnit));
    QCOMPARE(reader.getComponentKey(0).toByteArray(), pictureKey);
    QCOMPARE(reader.getPacket(0, 2), essenceValue(2, 0, pictureSize));
    QVERIFY(reader.isKeyFrame(1));
    QCOMPARE(reader.displayOffset(1), 0);

    QByteArrayList entries;
    QByteArrayList packets;
    // vbrFrames() fills the entries while body()'s argument is evaluated, and footer() then uses
    // them. This depends on the calls of a chain being evaluated from left to right, arguments
    // included, which C++ guarantees from C++17 on.
    IndexFile variable(
        FileBuilder().header().body(0, vbrFrames(3, {}, entries, packets)).footer({vbr(0, 3, entries)}).build());
    QVERIFY(variable.index.init());
    QVERIFY(Mxf::IndexPacketReader(&variable.index).constantPacketSize().isAbsent());

    QByteArray units;
    for (int f = 0; f < 2; ++f)
        units += element(systemItemKey, essenceValue(f, 0, 30)) + element(pictureKey, essenceValue(f, 1, 100));
    // The byte count of 51 + 121 = 172 covers two elements, so it is not the size of any packet
    // and the reader must not offer it as one.
    IndexFile several(FileBuilder().header().body(0, units).footer({cbr(0, 2, 51 + 121)}).build());
    QVERIFY(several.index.init());
    Mxf::IndexPacketReader severalReader(&several.index);
    QCOMPARE(severalReader.componentCount(), 2);
    QVERIFY(severalReader.constantPacketSize().isAbsent());
    QCOMPARE(severalReader.getComponentKey(1).toByteArray(), pictureKey);
}

void TestMxfIndex::writerFiles_data()
{
    QTest::addColumn<QString>("name");
    // The components the index sees: a CBR segment without delta entries indexes one.
    QTest::addColumn<int>("components");
    // From this frame on, the segment lacks the slices of the components after the first: they
    // have no packet.
    QTest::addColumn<int>("slicesLackingFrom");

    // A value of -1 in the last column means that no frame lacks its slices.
    QTest::newRow("doubled entries") << "mxf_klv_index_doubled_entries" << 2 << -1;
    QTest::newRow("doubled duration") << "mxf_klv_index_doubled_duration" << 2 << -1;
    QTest::newRow("multi-slice deltas") << "mxf_klv_index_multi_slice" << 3 << 4;
    QTest::newRow("durations past 32 bits") << "mxf_klv_index_duration_wrap" << 1 << -1;
    QTest::newRow("sets out of order") << "mxf_klv_sets_out_of_order" << 2 << -1;
    QTest::newRow("cyclic partition links") << "mxf_klv_partition_cycle" << 2 << -1;
    QTest::newRow("no random index pack") << "mxf_klv_rip_none" << 2 << -1;
}

// Files of the KLV writer: each frame's elements where the writer put them.
void TestMxfIndex::writerFiles()
{
    QFETCH(QString, name);
    QFETCH(int, components);
    QFETCH(int, slicesLackingFrom);

    // The JSON lists the elements of each frame as pairs of key offset and value length. Its
    // duration goes to the index as the external one, as the header metadata would give it.
    const QJsonObject expected = json(name + ".expected.json");
    const QJsonArray frames = expected.value("frames").toArray();
    QVERIFY(!frames.isEmpty());
    MessageCapture capture;
    IndexFile file(bytes(name + ".mxf"), Mxf::FrameWrapped, expected.value("duration").toInt());
    QVERIFY(file.index.init());
    QCOMPARE(file.index.frameCount(), frames.size());
    QCOMPARE(file.index.editRateNumerator(), expected.value("edit_rate").toArray().at(0).toInt());
    QCOMPARE(file.index.componentCount(), components);
    for (int f = 0; f < frames.size(); ++f) {
        const QJsonArray elements = frames.at(f).toArray();
        // The JSON may list more elements than the index has components; only the first ones are
        // then compared.
        for (int c = 0; c < components; ++c) {
            if (slicesLackingFrom >= 0 && f >= slicesLackingFrom && c > 0) {
                QVERIFY(file.index.getPacket(c, f).isEmpty());
                continue;
            }
            // The offset from the index is followed to the element in the file, so that a wrong
            // one shows as a different key offset and not just as different bytes.
            const Mxf::KeyValue item = file.index.getEssenceKeyValue(file.index.offsetInGenericContainer(c, f));
            // Read as double, since toInt() would give 0 for an offset that does not fit an int.
            QCOMPARE(item.keyOffset(), qint64(elements.at(c).toArray().at(0).toDouble()));
            QCOMPARE(item.valueLength(), qint64(elements.at(c).toArray().at(1).toDouble()));
            QCOMPARE(file.index.getPacket(c, f).size(), elements.at(c).toArray().at(1).toInt());
        }
    }
}

void TestMxfIndex::ffmpegFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wrapping");
    // ffmpeg hands D-10 sound on as PCM, not as the AES3 element's bytes.
    QTest::addColumn<bool>("soundSizes");

    QTest::newRow("OP1a DNxHD and PCM") << "mxf_op1a_dnxhd_pcm" << int(Mxf::FrameWrapped) << true;
    QTest::newRow("OP1a DNxHD and four PCM") << "mxf_op1a_dnxhd_4pcm_tc" << int(Mxf::FrameWrapped) << true;
    QTest::newRow("D-10 and PCM") << "mxf_d10_pcm" << int(Mxf::FrameWrapped) << false;
    QTest::newRow("D-10 and AES3") << "mxf_d10_aes3_tc" << int(Mxf::FrameWrapped) << false;
    QTest::newRow("long-GOP MPEG-2") << "mxf_op1a_mpeg2_long_gop" << int(Mxf::FrameWrapped) << true;
    QTest::newRow("XDCAM-like, several body partitions")
        << "mxf_xdcam_mpeg2_422_long_gop_tc" << int(Mxf::FrameWrapped) << true;
    // ffmpeg's OP-Atom segment carries two delta entries, both 0: two components at one place.
    // (Its OP-Atom sound is indexed per sample, which ffprobe groups into packets per frame.)
    QTest::newRow("OP-Atom DNxHD") << "mxf_opatom_dnxhd" << int(Mxf::ClipWrapped) << true;
    QTest::newRow("OP-Atom DNxHD with timecode") << "mxf_opatom_dnxhd_tc" << int(Mxf::ClipWrapped) << true;
}

// Files of ffmpeg against ffprobe's packets: where each lies, its size, whether it is a key
// frame. A packet's pos is its element's key offset, or for clip-wrapped essence its first byte.
void TestMxfIndex::ffmpegFiles()
{
    QFETCH(QString, name);
    QFETCH(int, wrapping);
    QFETCH(bool, soundSizes);

    const QJsonArray probed = json(name + ".ffprobe.json").value("packets").toArray();
    QVERIFY(!probed.isEmpty());
    // ffprobe writes pos and size as strings, hence the conversion. Packets are found by position
    // because the index and ffprobe need not list the components in the same order.
    QMap<qint64, QJsonObject> byPosition;
    QList<QJsonObject> pictures;
    for (const QJsonValue &value : probed) {
        const QJsonObject packet = value.toObject();
        byPosition.insert(packet.value("pos").toString().toLongLong(), packet);
        if (packet.value("codec_type").toString() == "video")
            pictures << packet;
    }

    MessageCapture capture;
    IndexFile file(bytes(name + ".mxf"), Mxf::WrappingType(wrapping));
    QVERIFY(file.index.init());
    // A set, because two components may lie at one place and must count as one packet.
    QSet<qint64> found;
    for (int f = 0; f < file.index.frameCount(); ++f) {
        for (int c = 0; c < file.index.componentCount(); ++c) {
            const Index::OffsetAndSize range = file.index.offsetInGenericContainer(c, f);
            qint64 position = file.index.genericContainerOffsetToFileOffset(range.offset);
            qint64 size = range.size;
            // Clip-wrapped frames have no key of their own, so the range itself gives position and
            // size. Otherwise the element at the range is read, and its key offset and value
            // length are what ffprobe reports.
            if (wrapping != Mxf::ClipWrapped) {
                const Mxf::KeyValue item = file.index.getEssenceKeyValue(range);
                // System items are not packets to ffprobe.
                if (!item.key().isEssenceDictionary())
                    continue;
                position = item.keyOffset();
                size = item.valueLength();
            }
            QVERIFY2(byPosition.contains(position),
                qPrintable(QString("frame %1 component %2 at %3").arg(f).arg(c).arg(position)));
            const QJsonObject packet = byPosition.value(position);
            if (soundSizes || packet.value("codec_type").toString() == "video")
                QCOMPARE(size, packet.value("size").toString().toLongLong());
            QCOMPARE(qint64(file.index.getPacket(c, f).size()), size);
            found.insert(position);
        }
    }
    // The loop shows that each packet of the index is known to ffprobe; equal counts show that the
    // index left none of ffprobe's out.
    QCOMPARE(found.size(), probed.size());
    // Both lists are in stored order, so picture f is frame f of the index. ffprobe marks a key
    // frame with a K in the flags.
    for (int f = 0; f < pictures.size(); ++f)
        QCOMPARE(file.index.isKeyFrame(f), pictures.at(f).value("flags").toString().contains('K'));
}

void TestMxfIndex::damagedEntryArrays_data()
{
    QTest::addColumn<QByteArray>("header");
    // The frames the index still describes; -1 when it describes none.
    QTest::addColumn<int>("described");

    // The header of an entry array is two big-endian 32-bit numbers, the count of entries and the
    // size of one. Four bytes replace just the count and leave the size as it was; the row with
    // eight sets the size to 0 as well.
    QTest::newRow("five entries of a longer segment") << QByteArray::fromHex("00000005") << 5;
    QTest::newRow("no entries") << QByteArray::fromHex("00000000") << -1;
    QTest::newRow("2^31 - 1 entries of no bytes") << QByteArray::fromHex("7fffffff00000000") << -1;
    QTest::newRow("2^32 - 1 entries") << QByteArray::fromHex("ffffffff") << -1;
}

// ffmpeg's long-GOP file, whose segments list every frame, with their entry arrays' headers
// patched: frames past the entries are refused with a warning, never read as another frame's;
// an index of no entries is no index. The frames it still describes are ffprobe's packets.
void TestMxfIndex::damagedEntryArrays()
{
    QFETCH(QByteArray, header);
    QFETCH(int, described);

    const QString name = QStringLiteral("mxf_op1a_mpeg2_long_gop");
    QByteArray damaged = bytes(name + ".mxf");
    const QList<int> arrays = indexEntryArrays(damaged);
    QVERIFY(!arrays.isEmpty());
    // The patch replaces as many bytes as it brings, so the file keeps its length and the other
    // positions in the list stay right.
    for (int at : arrays)
        damaged.replace(at, header.size(), header);
    QList<QJsonObject> pictures;
    for (const QJsonValue &value : json(name + ".ffprobe.json").value("packets").toArray()) {
        if (value.toObject().value("codec_type").toString() == "video")
            pictures << value.toObject();
    }
    // More than the five frames of the first row, or there would be no frame left for the index to
    // refuse.
    QVERIFY(pictures.size() > 5);

    MessageCapture capture;
    IndexFile file(damaged);
    if (described < 0) {
        QVERIFY(!file.index.init());
        QVERIFY(capture.contains("Mxf::Index: the index segments give neither a byte count nor entries"));
        return;
    }
    QVERIFY(file.index.init());
    // The count comes from the durations of the segments and not from the patched arrays, so the
    // frames without an entry still exist and are refused one by one.
    QCOMPARE(file.index.frameCount(), pictures.size());
    // The picture is looked up by its key, since it need not be the first component. If there is
    // none, the number ends one past the last component and its packets come back empty.
    int picture = 0;
    while (picture < file.index.componentCount() && !file.index.getComponentKey(picture).isPictureEssence())
        ++picture;
    for (int f = 0; f < file.index.frameCount(); ++f) {
        const QByteArray packet = file.index.getPacket(picture, f);
        // Frames up to the patched count must be ffprobe's packets in place and size. From there
        // on both the empty packet and the warning naming the frame are required.
        if (f < described) {
            const Index::OffsetAndSize range = file.index.offsetInGenericContainer(picture, f);
            QCOMPARE(
                file.index.getEssenceKeyValue(range).keyOffset(), pictures.at(f).value("pos").toString().toLongLong());
            QCOMPARE(qint64(packet.size()), pictures.at(f).value("size").toString().toLongLong());
        } else {
            QVERIFY2(packet.isEmpty(), qPrintable(QString::number(f)));
            QVERIFY(capture.contains(QString("Mxf::Index: the index does not describe frame %1").arg(f)));
        }
    }
}

void TestMxfIndex::sparseFilesPast4GiB_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wrapping");

    QTest::newRow("OP1a DNxHD and PCM, essence in the header partition")
        << "mxf_op1a_dnxhd_pcm" << int(Mxf::FrameWrapped);
    QTest::newRow("OP1a long-GOP MPEG-2") << "mxf_op1a_mpeg2_long_gop" << int(Mxf::FrameWrapped);
    QTest::newRow("OP1a, several body partitions") << "mxf_xdcam_mpeg2_422_long_gop_tc" << int(Mxf::FrameWrapped);
    QTest::newRow("OP-Atom DNxHD") << "mxf_opatom_dnxhd" << int(Mxf::ClipWrapped);
}

// ffmpeg's files with 4.5 GiB of fill in front of the essence (and its index, where both share
// the header partition) and 0.5 GiB in front of the footer, kept sparse: the header and the index as ffmpeg wrote them,
// every offset past 4 GiB. Every packet read from the end backwards, then the first and the last again, is the
// original's (ffprobe's packets, moved by the holes, say where the last picture lies).
void TestMxfIndex::sparseFilesPast4GiB()
{
    QFETCH(QString, name);
    QFETCH(int, wrapping);

    const QByteArray original = bytes(name + ".mxf");
    QVERIFY(!original.isEmpty());
    // The holes are 9 * 2^29 bytes, 4.5 GiB, and 2^29 bytes, 0.5 GiB. Both positions refer to the
    // original file.
    const QList<SparseMxf::Hole> holes {{SparseMxf::essenceHoleOffset(original), 9LL << 29},
        {SparseMxf::firstPartitionOffset(original, 0x04), 1LL << 29}};
    // Makes sure that both places were found and that the holes are in rising order before a file
    // of this size is set up.
    QVERIFY(holes.at(0).at > 0 && holes.at(1).at > holes.at(0).at);
    // Deletes the directory with the large copy when the test ends, also when a check fails and
    // returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name + ".sparse.mxf");
    QVERIFY(SparseMxf::writeSparseCopy(original, holes, path));

    QFile device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // The holes alone come to 5 GiB, so the copy must be larger than that by the size of the
    // original.
    QVERIFY(device.size() > 5LL << 30);
    // The duration of the header metadata, as the containers give it.
    const int duration = Mxf::DetailsReader(&device, false).duration();
    QVERIFY(duration > 0);
    // The index works through this file and the file through the device, so they are declared in
    // the order device, file, index and are destroyed the other way round.
    Mxf::File large(&device);
    Index index(&large, Mxf::WrappingType(wrapping));
    index.setExternalDuration(duration);
    // The original in memory gets the same wrapping and duration, and serves as the measure for
    // the copy.
    IndexFile small(original, Mxf::WrappingType(wrapping), duration);
    QVERIFY(small.index.init());
    QVERIFY(index.init());
    QCOMPARE(index.frameCount(), small.index.frameCount());
    QCOMPARE(index.componentCount(), small.index.componentCount());
    const int last = index.frameCount() - 1;
    QList<int> frames;
    for (int f = last; f >= 0; --f)
        frames << f;
    // After the backward pass this jumps across the whole essence twice, from the first frame to
    // the last, so that answers cannot depend on frames being asked for in order.
    frames << 0 << last;
    for (int f : frames) {
        for (int c = 0; c < index.componentCount(); ++c) {
            const qint64 at = index.genericContainerOffsetToFileOffset(index.offsetInGenericContainer(c, f).offset);
            const qint64 was
                = small.index.genericContainerOffsetToFileOffset(small.index.offsetInGenericContainer(c, f).offset);
            // shifted() moves a position of the original by the holes in front of it: essence
            // between the two holes moves by 4.5 GiB.
            QCOMPARE(at, SparseMxf::shifted(was, holes));
            QVERIFY(at > 4LL << 30);
            const QByteArray packet = index.getPacket(c, f);
            // Checked before the digests, because two empty packets would have equal ones.
            QVERIFY(!packet.isEmpty());
            QCOMPARE(QCryptographicHash::hash(packet, QCryptographicHash::Md5),
                QCryptographicHash::hash(small.index.getPacket(c, f), QCryptographicHash::Md5));
        }
    }

    // Each video packet overwrites the one before, so the last in ffprobe's order remains, as a
    // position in the original file.
    qint64 lastPicture = -1;
    for (const QJsonValue &value : json(name + ".ffprobe.json").value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        if (packet.value("codec_type").toString() == "video")
            lastPicture = packet.value("pos").toString().toLongLong();
    }
    QVERIFY(lastPicture > 0);
    qint64 position = -1;
    // Stops at the first component that is a picture. Clip-wrapped essence has no key to tell by
    // and takes the first component, with the position of its first byte, as ffprobe counts it
    // there.
    for (int c = 0; c < index.componentCount() && position < 0; ++c) {
        const Index::OffsetAndSize range = index.offsetInGenericContainer(c, last);
        if (wrapping == Mxf::ClipWrapped)
            position = index.genericContainerOffsetToFileOffset(range.offset);
        else if (index.getEssenceKeyValue(range).key().isPictureEssence())
            position = index.getEssenceKeyValue(range).keyOffset();
    }
    // The expected position comes from ffprobe and the holes and not from the index of the
    // original, so an error common to both indexes would still show here.
    QCOMPARE(position, SparseMxf::shifted(lastPicture, holes));
}

QTEST_GUILESS_MAIN(TestMxfIndex)
#include "tst_index.moc"
