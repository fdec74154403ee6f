// Video and sound sample descriptions: the fields, palettes and extension atoms of a video track,
// and the versions and extension atoms of a sound track, with the lookups that depend on them.
#include "media/mov/AudioTrack.h"
#include "media/mov/VideoTrack.h"
#include "media/pictures/ColorMatrix.h"

#include "AtomBytes.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace AtomBytes;
using Media::FrameFormat;

namespace {

// A video description's part after its common header: version, reserved fields, size, the
// fields up to the depth, the depth and the colour table id, then the rest.
QByteArray visual(int version, int width, int height, int depth, int tableId, const QByteArray &rest = {})
{
    // The part is 70 bytes: version at 0, width at 16, height at 18, depth at 66 and table id at
    // 68. Rows that cut it with left() depend on these offsets, so 19 ends in the middle of the
    // height, 64 inside the 46 skipped bytes and 68 just before the table id. The quint16 casts
    // make -1 and 0xffff the same table id, the one that asks for a default table.
    return be16(quint16(version)) + QByteArray(14, '\0') + be16(quint16(width)) + be16(quint16(height))
        + QByteArray(46, '\0') + be16(quint16(depth)) + be16(quint16(tableId)) + rest;
}

// A stored colour table: seed, flags, the size field and the entries (value, red, green, blue;
// each 8-bit level in both bytes of its 16-bit field).
QByteArray storedTable(int sizeField, const QList<QList<int>> &entries)
{
    // The size field is the index of the last entry, one less than the count: 2 stands for three
    // entries. It is passed apart from the entries so that a row can claim more than it stores.
    QByteArray bytes = be32(7) + be16(0x8000) + be16(quint16(sizeField));
    for (const QList<int> &e : entries) {
        // Multiplying by 0x101 repeats the byte, so 128 becomes 0x8080 and either half of the
        // field gives the level back. The entry's value is doubled in the same way, which is why a
        // stored entry 2 is expected to have 2 as its fourth byte.
        for (int v : e)
            bytes += be16(quint16(v * 0x101));
    }
    return bytes;
}

// The track header's matrix of the four rotation elements, as the track keeps it (byte order
// reversed).
QByteArray keptMatrix(qint32 a, qint32 b, qint32 c, qint32 d)
{
    // The file order is a, b, 0, c, d, 0, 0, 0 and 0x40000000, 36 bytes in all. Reversing the
    // whole run turns the order of the elements round as well as the bytes in them: the last
    // element comes first, and a ends up in the final four bytes, low byte first.
    QByteArray file = be32(quint32(a)) + be32(quint32(b)) + be32(0) + be32(quint32(c)) + be32(quint32(d)) + be32(0)
        + be32(0) + be32(0) + be32(0x40000000);
    std::reverse(file.begin(), file.end());
    return file;
}

// The result of the read is kept beside the track, so a test can also look at what a refused
// description left in it.
struct Video
{
    std::unique_ptr<Mov::VideoTrack> track {new Mov::VideoTrack};
    bool read = false;
};

// The device lives in the local Contents and is gone on return, so the getters that tests call
// later have to answer from what the track took in while reading. Contents also puts 64 sentinel
// bytes after the part, outside the reader's section, so the end-of-section warnings come from the
// section's end and not the device's.
Video readVideo(const QByteArray &part)
{
    Video video;
    Contents contents(part);
    video.read = video.track->readStsdTypeSpecificPart(contents.reader);
    return video;
}

// Takes the atoms that stand inside an "stbl", one after another, without the "stbl" header
// itself.
std::unique_ptr<Mov::SampleTable> sampleTable(const QByteArray &children)
{
    BufferDevice buffer(children);
    return Mov::SampleTable::readFromStbl(Binary::Reader::bigEndian(&buffer.buffer));
}

// A track of the kind over the tables, timed as the track reading does.
template<typename Kind>
std::unique_ptr<Kind> timedTrack(
    const QByteArray &code, const QByteArray &part, const QByteArray &tables, int timescale, bool *accepted = nullptr)
{
    // The order follows the real track reading: the sample table goes in before the description is
    // read, because the format code in its "stsd" decides how a sound description is judged, and
    // init() comes last, when table, header and movie values are all there.
    std::unique_ptr<Kind> track(new Kind);
    // The "stsd" entry holds the code and no format part. The part goes to the track through a
    // reader of its own below, so a cut or damaged part can't upset the reading of the table.
    track->setSampleTable(sampleTable(atom("stsd", stsd({stsdEntry(code)})) + tables));
    Contents contents(part);
    const bool read = track->readStsdTypeSpecificPart(contents.reader);
    if (accepted)
        *accepted = read;
    // The media's duration is its samples', as writers give it.
    const qint64 duration = track->sampleTable()->totalTime();
    // The duration is in units of the media timescale: five samples of 1001 give 5005 at 30000
    // units per second. As no edit list is set on the track, the edit durations that the tests
    // compare come from the media alone.
    track->setMediaHeader(std::unique_ptr<Mov::MediaHeader>(new Mov::MediaHeader(timescale, duration)));
    track->setMovieValues(600, 0);
    track->setIndex(0);
    // The result is dropped, and a refused description doesn't stop the function either: the rows
    // for refused sound go on to check the fields of that same track.
    track->init();
    return track;
}

// Tells an absent ratio from one that is present but invalid: the first gives "absent", the second
// prints its terms, as in "-1:-1".
QString ratio(const Maybe<Media::AspectRatio> &aspect)
{
    if (!aspect)
        return "absent";
    return QString("%1:%2").arg(aspect.value().numerator()).arg(aspect.value().denominator());
}

// A sound description's part, version 0 or 1 (the version-1 fields when given).
QByteArray sound(int version, int channels, int sampleSize, int compressionId, quint32 rate,
    const QList<qint32> &version1 = {}, const QByteArray &rest = {})
{
    // These 20 bytes are common to versions 0 and 1. The rate is 16.16 fixed point, so 48000 is
    // stored as 0xbb800000, and a rate of 65536 or more would lose its upper bits in the shift;
    // the 96 kHz row uses version 2 for that. A compression id of -2 is written as 0xfffe.
    QByteArray bytes = be16(quint16(version)) + be16(0) + be32(0) + be16(quint16(channels)) + be16(quint16(sampleSize))
        + be16(quint16(compressionId)) + be16(0) + be32(rate << 16);
    // The four fields are samples per packet, bytes per packet, bytes per frame and bytes per
    // sample. For 24-bit stereo that is {1, 3, 6, 2}, where 6 bytes per frame over 2 channels
    // gives 3 bytes per sample. A shorter list makes a part that ends inside them.
    for (qint32 field : version1)
        bytes += be32(quint32(field));
    return bytes + rest;
}

QByteArray sound2(double rate, quint32 channels, quint32 bits, quint32 flags, quint32 framesPerPacket = 1,
    const QByteArray &rest = {})
{
    // The rate is stored as the bits of a 64-bit floating-point number. memcpy takes the bits
    // over, where a cast to quint64 would convert the value and lose the half of 48000.5.
    quint64 rateBits = 0;
    memcpy(&rateBits, &rate, sizeof(rateBits));
    // The fields at the places of versions 0 and 1 hold fixed values: 3 channels, 16 bits,
    // compression id -2 and a rate of 1.0. A reading that took them for the real ones would show
    // at once, since the rows expect other channel counts and rates, and "lpcm" as uncompressed.
    // The true values follow after the size field of 72.
    return be16(2) + be16(0) + be32(0) + be16(3) + be16(16) + be16(0xfffe) + be16(0) + be32(0x10000) + be32(72)
        + be64(rateBits) + be32(channels) + be32(0x7f000000) + be32(bits) + be32(flags) + be32(0)
        + be32(framesPerPacket) + rest;
}

// An "esds" atom with an audio specific configuration word.
QByteArray esds(quint16 configuration)
{
    // One operand of the first + has to be a QByteArray: char(5) + char(2) would be the int 7 and
    // not two bytes. The result is tag 5, length 2 and the configuration word, four bytes.
    const QByteArray specific = char(5) + QByteArray(1, char(2)) + be16(configuration);
    // Thirteen fixed bytes (object type 0x40, the stream type byte, three bytes of buffer size and
    // two bit rates) and the four of the specific information make 17.
    const QByteArray config
        = char(0x40) + QByteArray(1, char(0x15)) + QByteArray(3, '\0') + be32(0) + be32(0) + specific;
    // Each descriptor length is written as a single byte. That holds for lengths below 128, as the
    // high bit of a length byte says that another follows; here they are 17 and 22.
    const QByteArray es = be16(1) + char(0) + char(4) + char(config.size()) + config;
    return atom("esds", full() + char(3) + char(es.size()) + es);
}

// Samples of one size and duration in one chunk.
QByteArray samples(int count, int duration, int size = 10)
{
    // The "stsc" row says that from chunk 1 on a chunk has count samples, and "stco" gives one
    // chunk at 1000. Sample n therefore starts at 1000 + n * size: with size 77, sample 2 is at
    // 1154.
    return atom("stts", table({{count, duration}})) + atom("stsc", table({{1, count, 1}}))
        + atom("stsz", stsz(size, count)) + atom("stco", table({{1000}}));
}

// The studio-range colour of an entry, worked out here apart from the picture kit.
QList<int> entryColours(const Media::ColorTable::Entry &e)
{
    // The order of the values has to match expectedColours(), as the two lists are compared
    // element by element.
    return {e.red, e.green, e.blue, e.extra, e.y, e.cb, e.cr};
}

QList<int> expectedColours(int r, int g, int b, int extra)
{
    // Factors are in 1/1024, and the arithmetic shift rounds down, also below zero. Pure red (255,
    // 0, 0) gives Y 67065 >> 10 = 65, plus 16 is 81; Cb -38760 >> 10 = -38, plus 128 is 90; Cr
    // 114750 >> 10 = 112, plus 128 is 240.
    return {r, g, b, extra, (((263 * r + 516 * g + 100 * b) >> 10) + 16) & 0xff,
        (((450 * b - 152 * r - 298 * g) >> 10) + 128) & 0xff, (((450 * r - 377 * g - 73 * b) >> 10) + 128) & 0xff};
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestDescriptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot with the _data ending to fill the table for the slot of the same name,
    // which then runs once per row. The two are tied by name, so they have to be renamed together.
    void videoFields_data();
    void videoFields();
    void colourTables_data();
    void colourTables();
    void aspectRatios_data();
    void aspectRatios();
    void fieldOrders_data();
    void fieldOrders();
    void orientations_data();
    void orientations();
    void configurations();
    void syncTypesAndDisplayDeltas();
    void videoTiming();
    void soundDescriptions_data();
    void soundDescriptions();
    void soundDescriptorAndWave();
    void compressedFrames();
};

void TestDescriptions::videoFields_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("warnings");

    // arg() returns a new string and leaves the template as it is, so the same one serves several
    // rows.
    const QString versionWarning("Mov::VideoTrack: version not 0 or 1 but %1");
    const QString mismatch(
        "mismatch between resolution id specified on 'stsd' and 'ARES' atoms\n  stsd %1 \n  ARES: %2");
    // The contents are 16 bytes: the tag again, a word of 1, the resolution id at offset 8 and the
    // width.
    const auto ares = [](quint32 id) { return atom("ARES", QByteArray("ARES") + be32(1) + be32(id) + be32(1920)); };
    QTest::newRow("version 0") << visual(0, 720, 576, 24, -1) << true << 0 << QStringList();
    // An unusual version is warned about but kept, and the description is still accepted.
    QTest::newRow("resolution id as version")
        << visual(1235, 720, 576, 24, -1) << true << 1235 << QStringList {versionWarning.arg(1235)};
    QTest::newRow("ARES agrees") << visual(1235, 720, 576, 24, -1, ares(1235)) << true << 1235
                                 << QStringList {versionWarning.arg(1235)};
    // The id of the "ARES" atom replaces the one in the version field. The warnings come in
    // reading order: first the version, then the mismatch found when the atom is reached.
    QTest::newRow("ARES differs") << visual(1235, 720, 576, 24, -1, ares(1237)) << true << 1237
                                  << QStringList {versionWarning.arg(1235), mismatch.arg(1235).arg(1237)};
    // Version 1 is an ordinary version and no resolution id, so the atom's id takes its place
    // without a mismatch warning. The same goes for -1 two rows on, where the version warning
    // stands alone.
    QTest::newRow("version 1, then ARES") << visual(1, 720, 576, 24, -1, ares(1253)) << true << 1253 << QStringList();
    // The field is read as signed: 0xffff comes back as -1.
    QTest::newRow("version -1") << visual(0xffff, 720, 576, 24, -1) << true << -1
                                << QStringList {versionWarning.arg(-1)};
    QTest::newRow("version -1, then ARES")
        << visual(0xffff, 720, 576, 24, -1, ares(1253)) << true << 1253 << QStringList {versionWarning.arg(-1)};
    // Ten bytes end two bytes into the id. The atom then changes nothing: the version stays 0 and
    // the description is accepted all the same.
    QTest::newRow("ARES too short") << visual(0, 720, 576, 24, -1, atom("ARES", QByteArray(10, '\0'))) << true << 0
                                    << QStringList {"Reader: at end of section"};
    // Zero words between the atoms are filler.
    QTest::newRow("ARES after filler") << visual(0, 720, 576, 24, -1, be32(0) + be32(0) + ares(1253)) << true << 1253
                                       << QStringList();
    // The 46 bytes to skip start at 20 and would end at 66, past the 64 there are. The part is
    // refused, but the version read before that point stays in the track, as it does in the next
    // row.
    QTest::newRow("no depth") << visual(0, 720, 576, 24, -1).left(64) << false << 0
                              << QStringList {"Reader::skipBytes - not enough bytes in section want 46 at 20 end 64"};
    QTest::newRow("no height") << visual(0, 720, 576, 24, -1).left(19) << false << 0
                               << QStringList {"Reader: at end of section"};
    // With no bytes at all the version is -1, which is how a track that has read none differs from
    // one that read version 0.
    QTest::newRow("empty") << QByteArray() << false << -1 << QStringList {"Reader: at end of section"};
}

void TestDescriptions::videoFields()
{
    QFETCH(QByteArray, part);
    QFETCH(bool, read);
    QFETCH(int, version);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    const Video video = readVideo(part);
    QCOMPARE(video.read, read);
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(video.track->version(), version);
    // A refused part may have stopped before the size or depth, so these are compared for accepted
    // ones alone. The palette is empty because 24 bits is not an indexed depth.
    if (read) {
        QCOMPARE(video.track->width(), 720);
        QCOMPARE(video.track->height(), 576);
        QCOMPARE(video.track->bitsPerSample(), 24);
        QVERIFY(video.track->colorTable().isEmpty());
    }
}

void TestDescriptions::colourTables_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tableDepth");
    // Entries as index, red, green, blue and fourth byte.
    QTest::addColumn<QList<QList<int>>>("entries");
    QTest::addColumn<QStringList>("debugs");
    QTest::addColumn<QStringList>("warnings");

    // A stored table answers 0 as its own depth; a default table answers the depth that it was
    // made for, as the rows below expect.
    const QByteArray threeStored = storedTable(2, {{0, 255, 0, 0}, {1, 0, 128, 0}, {2, 17, 34, 51}});
    QTest::newRow("stored, depth 8") << visual(0, 8, 8, 8, 0, threeStored) << 3 << 0
                                     << QList<QList<int>> {{0, 255, 0, 0, 0}, {1, 0, 128, 0, 1}, {2, 17, 34, 51, 2}}
                                     << QStringList() << QStringList();
    // Depths 33 to 40 are the grey ones, 32 plus the bits per pixel. A stored table is taken at 33
    // too, although the last but one row expects no default table for that depth. The size field 0
    // means one entry.
    QTest::newRow("stored, grey depth 33") << visual(0, 8, 8, 33, 0, storedTable(0, {{0, 9, 9, 9}})) << 1 << 0
                                           << QList<QList<int>> {{0, 9, 9, 9, 0}} << QStringList() << QStringList();
    // One more than 0xffff is 0 in 16 bits, and the expected table is empty, not one of 65536
    // entries. No warning is given for it.
    QTest::newRow("stored size 0xFFFF") << visual(0, 8, 8, 8, 0, storedTable(0xffff, {})) << 0 << 0
                                        << QList<QList<int>>() << QStringList() << QStringList();
    // The size field promises four entries and one is stored. The table keeps its promised length,
    // so pixel values up to 3 still find an entry; the ones not stored are black with fourth byte
    // 0, not their index.
    QTest::newRow("stored, cut short") << visual(0, 8, 8, 8, 0, storedTable(3, {{0, 1, 2, 3}})) << 4 << 0
                                       << QList<QList<int>> {{0, 1, 2, 3, 0}, {1, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}
                                       << QStringList()
                                       << QStringList {"Mov::ColorTable: stored table cut short at 1 of 4 entries"};
    // Making a default table writes one debug message with the depth. The text is compared
    // exactly, so the two spaces before the number count.
    QTest::newRow("default, depth 1") << visual(0, 8, 8, 1, 0xffff) << 2 << 1
                                      << QList<QList<int>> {{0, 255, 255, 255, 0}, {1, 0, 0, 0, 0}}
                                      << QStringList {"pallete for  1"} << QStringList();
    QTest::newRow("default, depth 2") << visual(0, 8, 8, 2,
        0xffff) << 4 << 2 << QList<QList<int>> {{0, 0x93, 0x65, 0x5e, 0}, {2, 0xdf, 0xd0, 0xab, 0}, {3, 0, 0, 0, 0}}
                                      << QStringList {"pallete for  2"} << QStringList();
    QTest::newRow("default, depth 4") << visual(0, 8, 8, 4, 0xffff) << 16 << 4
                                      << QList<QList<int>> {{0, 0xff, 0xfb, 0xff, 0}, {9, 0x47, 0x48, 0x37, 0},
                                             {14, 0x8a, 0x7c, 0x77, 0}, {15, 0, 0, 0, 0}}
                                      << QStringList {"pallete for  4"} << QStringList();
    // The entries picked are the edges of the table's runs: a cube of six levels per colour from
    // white at 0 down to 0x000033 at 214, then ten-step ramps of red from 215, green from 225,
    // blue from 235 and grey from 245 to 254, and black at 255.
    QTest::newRow("default, depth 8") << visual(0, 8, 8, 8, 0xffff) << 256 << 8
                                      << QList<QList<int>> {{0, 0xff, 0xff, 0xff, 0}, {1, 0xff, 0xff, 0xcc, 0},
                                             {214, 0, 0, 0x33, 0}, {215, 0xee, 0, 0, 0}, {225, 0, 0xee, 0, 0},
                                             {235, 0, 0, 0xee, 0}, {245, 0xee, 0xee, 0xee, 0},
                                             {254, 0x11, 0x11, 0x11, 0}, {255, 0, 0, 0, 0}}
                                      << QStringList {"pallete for  8"} << QStringList();
    // Two bits of grey give four levels, 0x55 apart, from white down to black: 255, 0xaa, 0x55, 0.
    // The default grey tables have 255 as the fourth byte, where the default colour tables have 0.
    // Depth 36 steps by 0x11 and depth 40 by 1 in the same way.
    QTest::newRow("default, grey depth 34")
        << visual(0, 8, 8, 34, 0xffff) << 4 << 34
        << QList<QList<int>> {{0, 255, 255, 255, 255}, {1, 0xaa, 0xaa, 0xaa, 255}, {3, 0, 0, 0, 255}}
        << QStringList {"pallete for  34"} << QStringList();
    QTest::newRow("default, grey depth 36")
        << visual(0, 8, 8, 36, 0xffff) << 16 << 36 << QList<QList<int>> {{1, 0xee, 0xee, 0xee, 255}, {15, 0, 0, 0, 255}}
        << QStringList {"pallete for  36"} << QStringList();
    QTest::newRow("default, grey depth 40") << visual(0, 8, 8, 40, 0xffff) << 256 << 40
                                            << QList<QList<int>> {{1, 0xfe, 0xfe, 0xfe, 255}, {255, 0, 0, 0, 255}}
                                            << QStringList {"pallete for  40"} << QStringList();
    // Table id 0 announces a stored table, but none follows here. That no warning is expected
    // shows that the id isn't acted on at a depth without a palette.
    QTest::newRow("depth 24") << visual(0, 8, 8, 24, 0) << 0 << 0 << QList<QList<int>>() << QStringList()
                              << QStringList();
    QTest::newRow("depth 33 default") << visual(0, 8, 8, 33, 0xffff) << 0 << 0 << QList<QList<int>>() << QStringList()
                                      << QStringList();
    // Without a table id the default table of the depth.
    QTest::newRow("no table id") << visual(0, 8, 8, 8, 0).left(68) << 256 << 8 << QList<QList<int>>()
                                 << QStringList {"pallete for  8"} << QStringList {"Reader: at end of section"};
}

void TestDescriptions::colourTables()
{
    QFETCH(QByteArray, part);
    QFETCH(int, count);
    QFETCH(int, tableDepth);
    QFETCH(QList<QList<int>>, entries);
    QFETCH(QStringList, debugs);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    const Video video = readVideo(part);
    QVERIFY(video.read);
    const Media::ColorTable palette = video.track->colorTable();
    QCOMPARE(palette.entryCount(), count);
    QCOMPARE(palette.depth(), tableDepth);
    // The first number is the index, the other four are red, green, blue and the fourth byte. A
    // row with an empty list is still checked by its count and depth and by the loop below.
    for (const QList<int> &e : entries)
        QCOMPARE(entryColours(palette.entry(e[0])), expectedColours(e[1], e[2], e[3], e[4]));
    // Every entry's YCbCr is its colour's.
    for (const Media::ColorTable::Entry &e : palette.entries())
        QCOMPARE(entryColours(e), expectedColours(e.red, e.green, e.blue, e.extra));
    QCOMPARE(capture.debugs(), debugs);
    QCOMPARE(capture.warnings(), warnings);
}

void TestDescriptions::aspectRatios_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QString>("displayAspect");
    QTest::addColumn<QString>("pixelAspect");
    QTest::addColumn<QStringList>("warnings");

    // The spacings are taken as signed numbers so that a row can store a negative one; 1 and -1
    // differ in the bytes as they do in the file.
    const auto pasp = [](qint32 h, qint32 v) { return atom("pasp", be32(quint32(h)) + be32(quint32(v))); };
    QTest::newRow("HD without pasp") << visual(0, 1920, 1080, 24, -1) << "16:9"
                                     << "none" << QStringList();
    // Known frame sizes have a display ratio of their own: 720 by 576 reduces to 5:4, yet 4:3 is
    // expected. A size that isn't known, such as 320 by 200 below, gives its plain reduced ratio.
    QTest::newRow("PAL without pasp") << visual(0, 720, 576, 24, -1) << "4:3"
                                      << "none" << QStringList();
    QTest::newRow("other size without pasp") << visual(0, 320, 200, 24, -1) << "8:5"
                                             << "none" << QStringList();
    // A size of zero gives a ratio that is present but invalid, not an absent one.
    QTest::newRow("no size") << visual(0, 0, 0, 24, -1) << "-1:-1"
                             << "none" << QStringList();
    // The pixel ratio is reduced, and the display ratio is not just the product: 720 * 10 to 576 *
    // 11 is 25:22, while 4:3 is expected for this spacing.
    QTest::newRow("20:22 reduces to 10:11") << visual(0, 720, 576, 24, -1, pasp(20, 22)) << "4:3"
                                            << "10:11" << QStringList();
    QTest::newRow("59:54") << visual(0, 720, 576, 24, -1, pasp(59, 54)) << "4:3"
                           << "59:54" << QStringList();
    QTest::newRow("4:3") << visual(0, 1440, 1080, 24, -1, pasp(4, 3)) << "16:9"
                         << "4:3" << QStringList();
    // The product would be 28800:15840, or 20:11, close to 16:9 but not equal to it. The expected
    // answer is the standard ratio.
    QTest::newRow("40:33") << visual(0, 720, 480, 24, -1, pasp(40, 33)) << "16:9"
                           << "40:33" << QStringList();
    QTest::newRow("118:81") << visual(0, 720, 576, 24, -1, pasp(118, 81)) << "16:9"
                            << "118:81" << QStringList();
    QTest::newRow("113:118") << visual(0, 720, 576, 24, -1, pasp(113, 118)) << "16:9"
                             << "113:118" << QStringList();
    QTest::newRow("1:1 at 1920x1080") << visual(0, 1920, 1080, 24, -1, pasp(1, 1)) << "16:9"
                                      << "1:1" << QStringList();
    // Here the product itself is the answer: 1280 * 3 to 720 * 2 is 3840:1440, which reduces to
    // 8:3.
    QTest::newRow("3:2 at 1280x720") << visual(0, 1280, 720, 24, -1, pasp(3, 2)) << "8:3"
                                     << "3:2" << QStringList();
    // Formed in 64 bits: width times the horizontal spacing passes 2^31.
    QTest::newRow("large terms") << visual(0, 30000, 1000, 24, -1, pasp(99991, 3)) << "999910:1"
                                 << "99991:3" << QStringList();
    // The display ratio can't be formed without a height, but the pixel ratio doesn't depend on
    // the size and stays.
    QTest::newRow("no height") << visual(0, 1280, 0, 24, -1, pasp(3, 2)) << "-1:-1"
                               << "3:2" << QStringList();
    // A spacing that isn't positive is dropped with a warning, and the display ratio comes from
    // the frame size as if there had been no "pasp" atom.
    QTest::newRow("zero spacing") << visual(0, 1280, 720, 24, -1, pasp(5, 0)) << "16:9"
                                  << "none" << QStringList {"Mov::VideoTrack: pixel aspect ratio ignored 5 0"};
    QTest::newRow("negative spacing") << visual(0, 1280, 720, 24, -1, pasp(-1, 1)) << "16:9"
                                      << "none" << QStringList {"Mov::VideoTrack: pixel aspect ratio ignored -1 1"};
    QTest::newRow("pasp cut short") << visual(0, 1280, 720, 24, -1, atom("pasp", be32(3))) << "16:9"
                                    << "none" << QStringList {"Reader: at end of section"};
}

void TestDescriptions::aspectRatios()
{
    QFETCH(QByteArray, part);
    QFETCH(QString, displayAspect);
    QFETCH(QString, pixelAspect);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    const Video video = readVideo(part);
    QVERIFY(video.read);
    QCOMPARE(ratio(video.track->displayAspectRatio()), displayAspect);
    // QCOMPARE leaves the function when it fails, and no row expects "absent", so value() is
    // reached with a ratio present. The type has to be Display for the invalid ratio as well.
    QCOMPARE(video.track->displayAspectRatio().value().type(), Media::AspectRatio::Display);
    const Rational pixel = video.track->pixelAspectRatio();
    // With no valid "pasp" atom the track still returns some Rational; havePixelAspectRatio()
    // tells whether it means anything.
    QCOMPARE(video.track->havePixelAspectRatio() ? QString("%1:%2").arg(pixel.numerator()).arg(pixel.denominator())
                                                 : QString("none"),
        pixelAspect);
    QCOMPARE(capture.warnings(), warnings);
}

void TestDescriptions::fieldOrders_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("ordering");
    QTest::addColumn<int>("temporal");
    QTest::addColumn<int>("physical");
    QTest::addColumn<QStringList>("warnings");

    // Stands for an empty Maybe in the two dominance columns; the other numbers there are the
    // enumerators' values.
    const int absent = -1;
    // With one field per frame the order has no meaning: 7 is not a known order, yet it brings no
    // warning.
    QTest::newRow("1 field") << 1 << 7 << 1 << 1 << QStringList();
    QTest::newRow("2, 0") << 2 << 0 << 1 << 1 << QStringList();
    QTest::newRow("2, 1") << 2 << 1 << 3 << 1 << QStringList();
    QTest::newRow("2, 9") << 2 << 9 << 3 << 1 << QStringList();
    // Orders 6 and 14 have the same temporal dominance and differ in the physical one; orders 1
    // and 9 agree in both.
    QTest::newRow("2, 6") << 2 << 6 << 4 << 2 << QStringList();
    QTest::newRow("2, 14") << 2 << 14 << 4 << 1 << QStringList();
    QTest::newRow("2, 5") << 2 << 5 << absent << absent
                          << QStringList {"Mov::VideoTrack: order not 0, 1, 6, 9 or 14 but 5"};
    // The count is judged first. Order 1 would be fine, but with a count of 3 both dominances are
    // absent, and there is one warning.
    QTest::newRow("3, 1") << 3 << 1 << absent << absent << QStringList {"Mov::VideoTrack: dominance not 1 or 2 but 3"};
    // The count byte is read as signed, so 0xff is reported as -1.
    QTest::newRow("-1, 1") << 0xff << 1 << absent << absent
                           << QStringList {"Mov::VideoTrack: dominance not 1 or 2 but -1"};
}

void TestDescriptions::fieldOrders()
{
    QFETCH(int, count);
    QFETCH(int, ordering);
    QFETCH(int, temporal);
    QFETCH(int, physical);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    // The "fiel" atom holds two bytes, the field count and the order. A bad pair leaves both
    // dominances absent but doesn't refuse the description, as the check below shows for all rows.
    const Video video
        = readVideo(visual(0, 1920, 1080, 24, -1, atom("fiel", QByteArray(1, char(count)) + char(ordering))));
    QVERIFY(video.read);
    QCOMPARE(video.track->temporalDominance(),
        temporal < 0 ? Maybe<FrameFormat::Dominance>()
                     : Maybe<FrameFormat::Dominance>(FrameFormat::Dominance(temporal)));
    QCOMPARE(video.track->physicalDominance(),
        physical < 0 ? Maybe<FrameFormat::PhysicalDominance>()
                     : Maybe<FrameFormat::PhysicalDominance>(FrameFormat::PhysicalDominance(physical)));
    QCOMPARE(capture.warnings(), warnings);
}

void TestDescriptions::orientations_data()
{
    QTest::addColumn<QByteArray>("matrix");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("warnings");

    // 1.0 in the 16.16 fixed point of the matrix.
    const qint32 one = 0x10000;
    QTest::newRow("identity") << keptMatrix(one, 0, 0, one) << 0 << QStringList();
    // A quarter turn has a and d at zero and b and c at opposite signs; the sign of b tells 90
    // from 270.
    QTest::newRow("90") << keptMatrix(0, one, -one, 0) << 1 << QStringList();
    QTest::newRow("180") << keptMatrix(-one, 0, 0, -one) << 2 << QStringList();
    QTest::newRow("270") << keptMatrix(0, -one, one, 0) << 3 << QStringList();
    // A matrix has to be one of the four pure rotations. Scaling or mirroring gives an absent
    // orientation, without a warning.
    QTest::newRow("scaled by 2") << keptMatrix(2 * one, 0, 0, 2 * one) << -1 << QStringList();
    QTest::newRow("mirrored") << keptMatrix(-one, 0, 0, one) << -1 << QStringList();
    // A track that was never given a matrix has an empty one. That is told apart from an
    // unsuitable matrix by its warning.
    QTest::newRow("no track header") << QByteArray() << -1
                                     << QStringList {"getOrientation: invalid matrix data size: 0"};
}

void TestDescriptions::orientations()
{
    QFETCH(QByteArray, matrix);
    QFETCH(int, orientation);
    QFETCH(QStringList, warnings);

    Mov::VideoTrack track;
    // The orientation comes from the matrix alone, so no description has to be read. The capture
    // starts after the matrix is set and thus holds what getOrientation() itself writes.
    track.setMatrix(matrix);
    MessageCapture capture;
    QCOMPARE(track.getOrientation(),
        orientation < 0 ? Maybe<FrameFormat::Orientation>()
                        : Maybe<FrameFormat::Orientation>(FrameFormat::Orientation(orientation)));
    QCOMPARE(capture.warnings(), warnings);
}

void TestDescriptions::configurations()
{
    // The last "avcC" or "hvcC" counts; an "esds" gives the object type; other atoms, and the
    // colour range atom, change nothing.
    const QByteArray es = be16(1) + char(0) + char(4) + char(13) + char(0x20) + char(0x11) + QByteArray(11, '\0');
    // The atoms are in a telling order: "hvcC" comes after "avcC", so "second" has to win, and
    // "free" and "ACLR" stand between atoms that count, so the reading must step over them
    // correctly to reach the "esds".
    const QByteArray rest = atom("avcC", "first") + atom("ACLR", QByteArray("ACLR") + be32(1) + be32(2) + be32(0))
        + atom("hvcC", "second") + atom("free", "x") + atom("esds", full() + char(3) + char(es.size()) + es);
    MessageCapture capture;
    const Video video = readVideo(visual(0, 64, 48, 24, -1, rest));
    QVERIFY(video.read);
    QCOMPARE(video.track->decoderSpecificConfig(), QByteArray("second"));
    QCOMPARE(video.track->mpeg4ObjectProfileIndication(), Maybe<quint8>(0x20));
    QVERIFY(!video.track->temporalDominance());
    // The decoder configuration in this "esds" ends after its 13 fixed bytes. Its specific
    // information is therefore empty and a reader meets its end once, but the object type 0x20 is
    // kept and the description accepted.
    QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});
    QVERIFY(video.track->esDescriptor()->decoderSpecificInfo().isEmpty());

    // The decoder specific information (an MPEG-4 visual stream's VOL header) is kept as stored;
    // one that claims more than the atom holds, cut to what it holds.
    const QByteArray vol = QByteArray::fromHex("000001b001000001b5");
    // The stored information is 9 bytes long; the second pass claims 29. The lengths around it are
    // made from the real bytes (24 for the configuration, 29 for the descriptor), so the innermost
    // one alone says too much.
    for (int claimed : {vol.size(), vol.size() + 20}) {
        const QByteArray config
            = char(0x20) + QByteArray(1, char(0x11)) + QByteArray(11, '\0') + char(5) + char(claimed) + vol;
        const QByteArray descriptor = be16(1) + char(0) + char(4) + char(config.size()) + config;
        capture.clear();
        const Video described = readVideo(
            visual(0, 64, 48, 24, -1, atom("esds", full() + char(3) + char(descriptor.size()) + descriptor)));
        QVERIFY(described.read);
        QCOMPARE(described.track->mpeg4ObjectProfileIndication(), Maybe<quint8>(0x20));
        QCOMPARE(described.track->esDescriptor()->decoderSpecificInfo(), vol);
    }
}

void TestDescriptions::syncTypesAndDisplayDeltas()
{
    // Four frames of 100 units: sync frames 1 and 3, a partial sync frame 2; composition offsets
    // 200, 0, 100 and 300 (earliest composition time 100).
    const QByteArray tables = atom("stts", table({{4, 100}})) + atom("stsc", table({{1, 4, 1}}))
        + atom("stsz", stsz(10, 4)) + atom("stco", table({{1000}})) + atom("stss", table({{1}, {3}}))
        + atom("stps", table({{2}})) + atom("ctts", table({{1, 200}, {1, 0}, {1, 100}, {1, 300}}));
    // The "stss" and "stps" tables number samples from 1, the track's frames count from 0: rows 1
    // and 3 are frames 0 and 2, and the partial sync sample 2 is frame 1.
    const auto track = timedTrack<Mov::VideoTrack>("avc1", visual(0, 64, 48, 24, -1), tables, 2500);
    MessageCapture capture;
    QVERIFY(track->haveSyncInfo());
    QVERIFY(track->haveDisplayDeltas());
    // 2 is a sync frame, 1 a partial sync frame and 0 neither.
    QCOMPARE((QList<int> {
                 track->frameSyncType(0), track->frameSyncType(1), track->frameSyncType(2), track->frameSyncType(3)}),
        (QList<int> {2, 1, 2, 0}));
    // A delta is the display position less the decoding position, in frames. The frames decode at
    // 0, 100, 200 and 300 and are shown at 200, 100, 300 and 600. Counted from the earliest, 100,
    // that makes positions 1, 0, 2 and 5, hence 1, -1, 0 and 2.
    QCOMPARE((QList<qint64> {
                 track->displayDelta(0), track->displayDelta(1), track->displayDelta(2), track->displayDelta(3)}),
        (QList<qint64> {1, -1, 0, 2}));
    // Compared before the calls that go out of range, so the two warnings expected further down
    // are theirs alone.
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(track->frameSyncType(4), 0);
    QCOMPARE(track->displayDelta(-1), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Mov::Track::findEditedSample: out of range 4 4", "Mov::Track::findEditedSample: out of range -1 4"}));

    // Without the tables: every frame a sync frame, no deltas, with warnings.
    capture.clear();
    const auto plain = timedTrack<Mov::VideoTrack>("avc1", visual(0, 64, 48, 24, -1), samples(4, 100), 2500);
    QVERIFY(!plain->haveSyncInfo());
    QCOMPARE(plain->frameSyncType(1), 2);
    // Frame 9 doesn't exist, but without a sync table the number isn't looked at and the answer is
    // the same as for frame 1. Each such call warns again.
    QCOMPARE(plain->frameSyncType(9), 2);
    QCOMPARE(plain->displayDelta(1), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {"Mov::VideoTrack::frameSyncType: no sync info available",
            "Mov::VideoTrack::frameSyncType: no sync info available", "Mov::VideoTrack::displayDelta: not available"}));
}

void TestDescriptions::videoTiming()
{
    MessageCapture capture;
    const auto constant = timedTrack<Mov::VideoTrack>("avc1", visual(0, 64, 48, 24, -1), samples(5, 1001, 77), 30000);
    QCOMPARE(constant->frameCount(), 5);
    QCOMPARE(constant->frameSize(), 77);
    QCOMPARE(constant->sampleDuration(), 1001.0);
    QCOMPARE(constant->editDuration(), 5005.0);
    // The rate is the media timescale over the sample's duration, not reduced: 30000 over 1001
    // here, and a denominator of 300 for the long sample of the varying track below.
    QCOMPARE(constant->frameRate(0).numerator(), 30000);
    QCOMPARE(constant->frameRate(0).denominator(), 1001);
    QCOMPARE(constant->fps(), 30000.0 / 1001);
    QCOMPARE(constant->getFramePosInUnits(3), 3003);
    // Frame 3 covers the units from 3003 up to 4004, so a position inside a frame gives that
    // frame.
    QCOMPARE(constant->getFramePosFromUnit(3100), 3);
    QCOMPARE(section(constant->findFrame(2)), QString("1154+77"));

    // Durations 100, 100, 300: the mean duration, the sample's own start times.
    const QByteArray varying = atom("stts", table({{2, 100}, {1, 300}})) + atom("stsc", table({{1, 3, 1}}))
        + atom("stsz", stsz(10, 3)) + atom("stco", table({{1000}}));
    const auto vfr = timedTrack<Mov::VideoTrack>("avc1", visual(0, 64, 48, 24, -1), varying, 1000);
    QVERIFY(vfr->isVFR());
    // 500 units over 3 samples. The frame positions aren't worked out from this mean: frame 2
    // starts at 100 + 100 = 200, where twice the mean would be 333.
    QCOMPARE(vfr->sampleDuration(), 500.0 / 3);
    QCOMPARE(vfr->editDuration(), 500.0);
    QCOMPARE(vfr->frameCount(), 3);
    // 500 units at 1000 per second are half a second, which holds three frames.
    QCOMPARE(vfr->fps(), 3 / 0.5);
    QCOMPARE(vfr->getFramePosInUnits(2), 200);
    QCOMPARE(vfr->getFramePosFromUnit(250), 2);
    // The end of the last frame is no longer part of it: 499 would be the last unit with a frame,
    // and 500 gives -1.
    QCOMPARE(vfr->getFramePosFromUnit(500), -1);
    QCOMPARE(vfr->frameRate(2).denominator(), 300);
    QCOMPARE(capture.warnings(), QStringList());

    // No samples: nothing divides by zero.
    Mov::VideoTrack empty;
    // This track has an empty time table, no media header and no init(), so the getters have to
    // cope with a track that was never timed.
    empty.setSampleTable(sampleTable(atom("stts", table({}))));
    QCOMPARE(empty.sampleDuration(), 0.0);
    QCOMPARE(empty.fps(), 0.0);
    QCOMPARE(empty.getFramePosFromUnit(10), -1);
}

void TestDescriptions::soundDescriptions_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<int>("bytesPerSample"); // -1 absent
    QTest::addColumn<int>("setsPerFrame");
    QTest::addColumn<QString>("flags"); // v1 big-endian, LPCM big-endian, LPCM float: "-" absent
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("v0 twos") << QByteArray("twos") << sound(0, 2, 16, 0, 48000) << true << 2 << 48000 << false << 2 << 0
                             << "---" << QStringList();
    // Compression id -2 marks the sound as compressed, which an uncompressed format of version 0
    // can't be. The channels and the rate that were read stay in the refused track.
    QTest::newRow("v0 sowt compressed") << QByteArray("sowt") << sound(0, 2, 16, -2, 48000) << false << 2 << 48000
                                        << true << -1 << 0 << "---"
                                        << QStringList {"Mov::AudioTrack: version 0 audio but compressed"};
    QTest::newRow("v0 no channels") << QByteArray("twos") << sound(0, 0, 16, 0, 48000) << false << 0 << 48000 << false
                                    << -1 << 0 << "---" << QStringList {"Mov::AudioTrack: bad channel count 0"};
    // A stored rate of 0 isn't taken over: 48000 is expected, the same as after a description that
    // was refused before its rate.
    QTest::newRow("v0 rate 0") << QByteArray("twos") << sound(0, 1, 16, 0, 0) << true << 1 << 48000 << false << 2 << 0
                               << "---" << QStringList();
    // The 14 bytes include the channel count of 1, but 0 is expected: the common fields reach the
    // track after all of them could be read, not one by one.
    QTest::newRow("v0 cut short") << QByteArray("twos") << sound(0, 1, 16, 0, 0).left(14) << false << 0 << 48000
                                  << false << -1 << 0 << "---" << QStringList {"Reader: at end of section"};
    QTest::newRow("v1 in24") << QByteArray("in24") << sound(1, 2, 16, 0, 48000, {1, 3, 6, 2}) << true << 2 << 48000
                             << false << 3 << 0 << "1--" << QStringList();
    // 8 bytes per frame can't be shared by 3 channels, so the width comes from the format code:
    // "in24" means 3 bytes. The oddity costs a warning, not the track.
    QTest::newRow("v1 in24, 3 channels") << QByteArray("in24") << sound(1, 3, 16, 0, 48000, {1, 3, 8, 2}) << true << 3
                                         << 48000 << false << 3 << 0 << "1--"
                                         << QStringList {
                                                "Mov::AudioTrack: bytes per frame 8 not divisible by channel count 3"};
    // The fields give 6 / 2 = 3 bytes per sample, "twos" means 2, and the format code wins. The
    // two fields that disagree are reported one by one.
    QTest::newRow("v1 twos of 3 bytes") << QByteArray("twos") << sound(1, 2, 16, 0, 48000, {1, 3, 6, 2}) << true << 2
                                        << 48000 << false << 2 << 0 << "1--"
                                        << QStringList {"Mov::AudioTrack: calculated bytes per sample 3 doesn't match "
                                                        "expected value from fourcc \"twos\"",
                                               "Mov::AudioTrack: bytes per packet 3 doesn't match expected from "
                                               "fourcc \"twos\""};
    QTest::newRow("v1 samples per packet 2")
        << QByteArray("fl32") << sound(1, 1, 16, 0, 48000, {2, 4, 4, 4}) << true << 1 << 48000 << false << 4 << 0
        << "1--" << QStringList {"Mov::AudioTrack: bad samples per packet for uncompressed 2"};
    QTest::newRow("v1 lpcm") << QByteArray("lpcm") << sound(1, 2, 16, 0, 44100, {1, 2, 4, 2}) << true << 2 << 44100
                             << false << 2 << 0 << "1--" << QStringList();
    // With a code that isn't known there is no way to tell how the samples are laid out, so the
    // track is refused. The version 1 byte order has been set by then.
    QTest::newRow("v1 unknown uncompressed")
        << QByteArray("abcd") << sound(1, 2, 16, 0, 48000, {1, 2, 4, 2}) << false << 2 << 48000 << false << -1 << 0
        << "1--" << QStringList {"Mov::AudioTrack: don't know uncompressed format \"abcd\""};
    // For compressed sound the samples per packet become the sample sets per frame, 1152 here.
    // Byte order has no meaning for it and stays absent.
    QTest::newRow("v1 compressed") << QByteArray(".mp3") << sound(1, 2, 16, -2, 44100, {1152, 0, 0, 2}) << true << 2
                                   << 44100 << true << -1 << 1152 << "---" << QStringList();
    QTest::newRow("v1 without its fields")
        << QByteArray("in24") << sound(1, 2, 16, 0, 48000, {1, 3}) << false << 2 << 48000 << false << -1 << 0 << "---"
        << QStringList {"Reader: at end of section"};
    // The rate is rounded to the nearest whole number, 48000.5 to 48001. Flag 1 is floating point
    // and flag 2 big-endian, so 3 sets both, and 24 bits make 3 bytes.
    QTest::newRow("v2 lpcm") << QByteArray("lpcm") << sound2(48000.5, 2, 24, 3) << true << 2 << 48001 << false << 3 << 0
                             << "-11" << QStringList();
    // Flags 4 (signed integer) and 8 (packed) leave the two bits that are read clear. The answers
    // are then false, not absent, as version 2 does state them.
    QTest::newRow("v2 lpcm, 96 kHz little-endian") << QByteArray("lpcm") << sound2(96000, 1, 16, 0xc) << true << 1
                                                   << 96000 << false << 2 << 0 << "-00" << QStringList();
    QTest::newRow("v2 compressed") << QByteArray("aac ") << sound2(48000, 2, 0, 0, 1024) << true << 2 << 48000 << true
                                   << -1 << 1024 << "-00" << QStringList();
    QTest::newRow("v2 no channels") << QByteArray("lpcm") << sound2(48000, 0, 16, 0) << false << 0 << 48000 << false
                                    << -1 << 0 << "---" << QStringList {"Mov::AudioTrack: bad channel count 0"};
    QTest::newRow("v2 channels past 2^31")
        << QByteArray("lpcm") << sound2(48000, 0x80000000u, 16, 0) << false << int(0x80000000u) << 48000 << false << -1
        << 0 << "---" << QStringList {"Mov::AudioTrack: bad channel count -2147483648"};
    // The rate is judged before the channels are stored, so their count is still 0. A value that
    // isn't finite, is negative or is past the range of an int must not reach the conversion,
    // whose result C++ leaves undefined.
    QTest::newRow("v2 rate not a number")
        << QByteArray("lpcm") << sound2(std::numeric_limits<double>::quiet_NaN(), 2, 16, 0) << false << 0 << 48000
        << false << -1 << 0 << "---" << QStringList {"Mov::AudioTrack: bad sample rate nan"};
    QTest::newRow("v2 rate infinite") << QByteArray("lpcm") << sound2(std::numeric_limits<double>::infinity(), 2, 16, 0)
                                      << false << 0 << 48000 << false << -1 << 0 << "---"
                                      << QStringList {"Mov::AudioTrack: bad sample rate inf"};
    QTest::newRow("v2 rate huge") << QByteArray("lpcm") << sound2(1e12, 2, 16, 0) << false << 0 << 48000 << false << -1
                                  << 0 << "---" << QStringList {"Mov::AudioTrack: bad sample rate 1e+12"};
    QTest::newRow("v2 rate negative") << QByteArray("lpcm") << sound2(-8000, 2, 16, 0) << false << 0 << 48000 << false
                                      << -1 << 0 << "---" << QStringList {"Mov::AudioTrack: bad sample rate -8000"};
    // A sample set of more bytes than an int holds.
    QTest::newRow("v2 huge sample sets") << QByteArray("lpcm") << sound2(48000, 0x7fffffff, 64, 0) << false
                                         << 0x7fffffff << 48000 << false << 8 << 0 << "-00"
                                         << QStringList {"Mov::AudioTrack: bad sample set size 2147483647 8"};
    QTest::newRow("v3") << QByteArray("twos") << (be16(3) + QByteArray(30, '\0')) << false << 0 << 48000 << false << -1
                        << 0 << "---" << QStringList {"Mov::AudioTrack: unknown sample desc version 3"};
    // Version 0 has no field for the sample sets per frame. The 1024 in this row and those after
    // it is the duration of the samples that the test gives to the track.
    QTest::newRow("mp4a") << QByteArray("mp4a") << sound(0, 1, 16, 0, 48000) << true << 1 << 48000 << true << -1 << 1024
                          << "---" << QStringList();
    // The configuration word is read as 5, 4 and 4 bits: 0x1210 is object type 2, frequency index
    // 4 (44100 Hz) and channel configuration 2. These replace the 1 channel and 48000 of the
    // description.
    QTest::newRow("mp4a and esds") << QByteArray("mp4a") << sound(0, 1, 16, 0, 48000, {}, esds(0x1210)) << true << 2
                                   << 44100 << true << -1 << 1024 << "---" << QStringList();
    // 0x1238 has channel configuration 7, which stands for 8 channels: the number isn't a count at
    // that value.
    QTest::newRow("mp4a, esds of 8 channels") << QByteArray("mp4a") << sound(0, 1, 16, 0, 48000, {}, esds(0x1238))
                                              << true << 8 << 44100 << true << -1 << 1024 << "---" << QStringList();
    // 0x1790 has frequency index 15, which says that the frequency follows in 24 bits. The two
    // bytes don't hold it, so the description's 48000 stays, while channel configuration 2 is
    // used.
    QTest::newRow("mp4a, esds without frequency") << QByteArray("mp4a") << sound(0, 1, 16, 0, 48000, {}, esds(0x1790))
                                                  << true << 2 << 48000 << true << -1 << 1024 << "---" << QStringList();
    QTest::newRow("ac-3") << QByteArray("ac-3") << sound(0, 6, 16, 0, 48000) << true << 6 << 48000 << true << -1 << 1024
                          << "---" << QStringList();
    // The description of an MP4 says 2 channels; "dac3" and "dec3" give the stream's. dac3:
    // fscod 0, bsid 8, bsmod 0, then acmod and lfeon.
    const auto dac3 = [](int mode, int lfe) {
        // The second byte holds the low two bits of bsmod, three of acmod, then lfeon. Mode 7 with
        // the low-frequency channel gives 0x3c: five channels and one, so 6.
        return atom("dac3", QByteArray::fromHex("10") + char((mode << 3) | (lfe << 2)) + QByteArray::fromHex("00"));
    };
    QTest::newRow("ac-3, dac3 of 3/2 and LFE") << QByteArray("ac-3") << sound(0, 2, 16, 0, 48000, {}, dac3(7, 1))
                                               << true << 6 << 48000 << true << -1 << 1024 << "---" << QStringList();
    QTest::newRow("ac-3, dac3 of mono") << QByteArray("ac-3") << sound(0, 2, 16, 0, 48000, {}, dac3(1, 0)) << true << 1
                                        << 48000 << true << -1 << 1024 << "---" << QStringList();
    // Mode 0 is two independent mono channels and counts as 2, though mode 1 is a single one.
    QTest::newRow("ac-3, dac3 of dual mono") << QByteArray("ac-3") << sound(0, 2, 16, 0, 48000, {}, dac3(0, 0)) << true
                                             << 2 << 48000 << true << -1 << 1024 << "---" << QStringList();
    // One byte ends before acmod. The description's count stays and the track is accepted.
    QTest::newRow("ac-3, dac3 too short")
        << QByteArray("ac-3") << sound(0, 2, 16, 0, 48000, {}, atom("dac3", QByteArray::fromHex("10"))) << true << 2
        << 48000 << true << -1 << 1024 << "---"
        << QStringList {"Mov::AudioTrack: dac3 atom too short, channel count 2 kept"};
    // dec3: data rate and one independent substream, then its fscod, bsid, asvc, bsmod, acmod,
    // lfeon, dependent substreams and their channel locations.
    const auto dec3 = [](int mode, int lfe, int dependents, int locations) {
        // The first byte after the fixed three ends in acmod and lfeon; the next has the number of
        // dependent substreams above the top bit of the nine channel location bits.
        QByteArray bytes = QByteArray::fromHex("0e0020") + char((mode << 1) | lfe)
            + char((dependents << 1) | ((locations >> 8) & 1));
        // The byte with the other eight location bits is there when a dependent substream is.
        if (dependents > 0)
            bytes += char(locations & 0xff);
        return atom("dec3", bytes);
    };
    QTest::newRow("ec-3, dec3 of 3/2 and LFE") << QByteArray("ec-3") << sound(0, 2, 16, 0, 48000, {}, dec3(7, 1, 0, 0))
                                               << true << 6 << 48000 << true << -1 << 1024 << "---" << QStringList();
    // Mode 7 and the low-frequency channel make 6. Location bit 1 stands for a pair of speakers,
    // not one, and brings it to 8.
    QTest::newRow("ec-3, dec3 of 7.1: back surrounds in a dependent substream")
        << QByteArray("ec-3") << sound(0, 2, 16, 0, 48000, {}, dec3(7, 1, 1, 0x002)) << true << 8 << 48000 << true << -1
        << 1024 << "---" << QStringList();
    QTest::newRow("ec-3, dec3 of mono") << QByteArray("ec-3") << sound(0, 2, 16, 0, 48000, {}, dec3(1, 0, 0, 0)) << true
                                        << 1 << 48000 << true << -1 << 1024 << "---" << QStringList();
    QTest::newRow("ec-3, dec3 too short")
        << QByteArray("ec-3") << sound(0, 2, 16, 0, 48000, {}, atom("dec3", QByteArray::fromHex("0e0020"))) << true << 2
        << 48000 << true << -1 << 1024 << "---"
        << QStringList {"Mov::AudioTrack: dec3 atom too short, channel count 2 kept"};
    // The last byte, 0x02, announces one dependent substream, and the atom ends there. The 6
    // channels of the independent substream are still used.
    QTest::newRow("ec-3, dec3 without its channel locations")
        << QByteArray("ec-3") << sound(0, 2, 16, 0, 48000, {}, atom("dec3", QByteArray::fromHex("0e00200f02"))) << true
        << 6 << 48000 << true << -1 << 1024 << "---"
        << QStringList {"Mov::AudioTrack: dec3 atom too short for its channel locations"};
}

void TestDescriptions::soundDescriptions()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, part);
    QFETCH(bool, read);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(bool, compressed);
    QFETCH(int, bytesPerSample);
    QFETCH(int, setsPerFrame);
    QFETCH(QString, flags);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    bool accepted = false;
    const auto track = timedTrack<Mov::AudioTrack>(code, part, samples(4, 1024), 48000, &accepted);
    QCOMPARE(accepted, read);
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(track->channelCount(), channels);
    QCOMPARE(track->channelCountInStream(), channels);
    QCOMPARE(track->sampleRate(), rate);
    QCOMPARE(track->isCompressed(), compressed);
    QCOMPARE(track->bytesPerSingleSample(), bytesPerSample < 0 ? Maybe<int>() : Maybe<int>(bytesPerSample));
    QCOMPARE(track->audioSampleSetsPerFrame(), setsPerFrame);
    // Turns one character of the flags column into the expected value: '-' is an empty Maybe, '1'
    // true, and '0' false.
    const auto flag = [&](int i) { return flags[i] == '-' ? Maybe<bool>() : Maybe<bool>(flags[i] == '1'); };
    QCOMPARE(track->v1BigEndian(), flag(0));
    QCOMPARE(track->lpcmBigEndian(), flag(1));
    QCOMPARE(track->lpcmFloat(), flag(2));
    // Uncompressed sound answers every size with that of a sample set.
    if (read && !compressed) {
        // The product fits an int because the row with 0x7fffffff channels of 8 bytes expects a
        // refusal and doesn't get here. The sizes stored in the tests' "stsz" are 10, so the track
        // has to have replaced them.
        QCOMPARE(track->sampleTable()->sampleSize(), channels * bytesPerSample);
        QCOMPARE(track->bytesPerSampleSet(), Maybe<int>(channels * bytesPerSample));
    }
}

void TestDescriptions::soundDescriptorAndWave()
{
    MessageCapture capture;
    // As QuickTime writes it: the format, the atoms, a terminator atom of type 0.
    const auto wave
        = [](const QByteArray &inner) { return atom("wave", atom("frma", "in24") + inner + be32(8) + be32(0)); };
    // Version 1 sound is big-endian unless an "enda" atom says otherwise, so a result of false
    // below proves that the atom was found.
    const QByteArray v1 = sound(1, 2, 16, 0, 48000, {1, 3, 6, 2});
    // "enda" in a "wave" atom: its low byte 1 is little-endian, 0 big-endian.
    auto little = timedTrack<Mov::AudioTrack>("in24", v1 + wave(atom("enda", be16(1))), samples(4, 1), 48000);
    QCOMPARE(little->v1BigEndian(), Maybe<bool>(false));
    // 0x100 isn't zero as a whole, but its low byte is. The result shows that the low byte
    // decides.
    auto big = timedTrack<Mov::AudioTrack>("in24", v1 + wave(atom("enda", be16(0x100))), samples(4, 1), 48000);
    QCOMPARE(big->v1BigEndian(), Maybe<bool>(true));
    // One byte is too short for the value, so the big-endian default stays.
    auto cut = timedTrack<Mov::AudioTrack>("in24", v1 + wave(atom("enda", "x")), samples(4, 1), 48000);
    QCOMPARE(cut->v1BigEndian(), Maybe<bool>(true));
    QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});

    // "wave" atoms nest: the reading stops at a depth that no description needs.
    capture.clear();
    QByteArray nested = atom("enda", be16(1));
    // The innermost atom asks for little-endian. Twelve levels are past the limit, so it is not
    // reached and the order stays big-endian.
    for (int i = 0; i < 12; ++i)
        nested = atom("wave", nested);
    auto deep = timedTrack<Mov::AudioTrack>("in24", v1 + nested, samples(4, 1), 48000);
    QCOMPARE(deep->v1BigEndian(), Maybe<bool>(true));
    QCOMPARE(capture.warnings(), QStringList {"Mov::AudioTrack: wave atoms nested too deep"});

    // Varying durations of compressed frames are reported, not refused.
    capture.clear();
    const QByteArray varying = atom("stts", table({{1, 1024}, {1, 960}, {1, 1024}})) + atom("stsc", table({{1, 3, 1}}))
        + atom("stsz", stsz(0, 3, {10, 20, 30})) + atom("stco", table({{500}}));
    auto vfr = timedTrack<Mov::AudioTrack>("mp4a", sound(0, 2, 16, 0, 48000), varying, 48000);
    QCOMPARE(vfr->audioSampleSetsPerFrame(), 1024);
    QVERIFY(vfr->isVFR());
    QCOMPARE(vfr->frameCount(), 3);
    // 1024 + 960 + 1024. The count is the sum of the durations, where three frames of 1024 would
    // make 3072.
    QCOMPARE(vfr->audioSampleSetCount(), 3008);
    QCOMPARE(vfr->editDuration(), 3008.0);
    // The second frame covers the sample sets 1024 to 1983. It lies after the first frame's 10
    // bytes, at 510.
    QCOMPARE(section(vfr->findCompressedFrame(1500)), QString("510+20"));
    QCOMPARE(vfr->audioSampleSetsForSample(1500), 960);
    // A sample set past the end has a length of 0, and no warning is added.
    QCOMPARE(vfr->audioSampleSetsForSample(5000), 0);
    QCOMPARE(capture.warnings(), QStringList {"Mov::AudioTrack: samples have different durations"});

    // Only the last frame shorter is the end of coded sound, not varying durations.
    capture.clear();
    const QByteArray shortLast = atom("stts", table({{2, 1024}, {1, 960}})) + atom("stsc", table({{1, 3, 1}}))
        + atom("stsz", stsz(0, 3, {10, 20, 30})) + atom("stco", table({{500}}));
    auto ending = timedTrack<Mov::AudioTrack>("mp4a", sound(0, 2, 16, 0, 48000), shortLast, 48000);
    // The frames last 1024, 1024 and 960. A shorter last one leaves the track at a constant 1024
    // per frame.
    QVERIFY(!ending->isVFR());
    QCOMPARE(ending->audioSampleSetsPerFrame(), 1024);
    QCOMPARE(ending->frameCount(), 3);
    QVERIFY(capture.warnings().isEmpty());

    // A short-form description read before the track had samples (an empty header of a movie in
    // fragments) takes its frame's sample sets from the first sample, once there is one.
    capture.clear();
    auto waiting = timedTrack<Mov::AudioTrack>("mp4a", sound(0, 2, 16, 0, 48000), atom("stts", table({})), 48000);
    // There is no first sample yet to take the number from. The search for a frame then has to
    // answer null and not divide by 0.
    QCOMPARE(waiting->audioSampleSetsPerFrame(), 0);
    QCOMPARE(section(waiting->findCompressedFrame(0)), QString("null"));
}

void TestDescriptions::compressedFrames()
{
    // Frames of 1152 sample sets: the frame that holds a sample set.
    MessageCapture capture;
    const QByteArray four = atom("stts", table({{4, 1152}})) + atom("stsc", table({{1, 4, 1}}))
        + atom("stsz", stsz(0, 4, {100, 110, 120, 130})) + atom("stco", table({{2000}}));
    auto mp3 = timedTrack<Mov::AudioTrack>(".mp3", sound(1, 2, 16, -2, 44100, {1152, 0, 0, 2}), four, 44100);
    QCOMPARE(mp3->frameCount(), 4);
    QCOMPARE(mp3->audioSampleSetCount(), 4608);
    QCOMPARE(section(mp3->findCompressedFrame(0)), QString("2000+100"));
    // 2303 is the last sample set of the second frame, as 2 * 1152 is 2304. The frame starts after
    // the 100 bytes of the first.
    QCOMPARE(section(mp3->findCompressedFrame(2303)), QString("2100+110"));
    QCOMPARE(section(mp3->findCompressedFrame(4607)), QString("2330+130"));
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(section(mp3->findCompressedFrame(4608)), QString("null"));
    // Whole-number division of -1 by 1152 would give frame 0. The expected warning names -1, so a
    // negative position is kept out of the first frame.
    QCOMPARE(section(mp3->findCompressedFrame(-1)), QString("null"));
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Mov::Track::findEditedSample: out of range 4 4", "Mov::Track::findEditedSample: out of range -1 4"}));

    // A description that gives no sample sets per frame has no frames to find.
    capture.clear();
    // The samples last 1152 units each, but a version 1 description states its own number, and its
    // 0 is not replaced by theirs.
    auto none = timedTrack<Mov::AudioTrack>(".mp3", sound(1, 2, 16, -2, 44100, {0, 0, 0, 2}), four, 44100);
    QCOMPARE(none->audioSampleSetsPerFrame(), 0);
    QCOMPARE(section(none->findCompressedFrame(0)), QString("null"));
    QCOMPARE(section(none->findCompressedFrame(5000)), QString("null"));
    QCOMPARE(capture.warnings(), QStringList());

    // Uncompressed: sample sets back to back from the first.
    auto pcm = timedTrack<Mov::AudioTrack>("twos", sound(0, 2, 16, 0, 48000), samples(100, 1, 4), 48000);
    int found = 0;
    // A sample set is 2 channels of 2 bytes, so set 10 starts at 1000 + 40 and twenty of them take
    // 80 bytes. The number of sets found comes back through the last argument.
    QCOMPARE(section(pcm->findUncompressedFrames(10, 20, found)), QString("1040+80"));
    QCOMPARE(found, 20);
    QCOMPARE(pcm->audioSampleSetCount(), 100);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDescriptions)
#include "tst_descriptions.moc"
