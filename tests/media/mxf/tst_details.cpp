/*
 * Tests Mxf::Reader and DetailsReader from the choice of the metadata partition up to the
 * descriptors handed on for streams. The helpers in the unnamed namespace write single metadata
 * sets, op1aSets() joins them into linked packages, and headerOnly(), headerAndFooter(),
 * sonyFile() and headerWithIndex() wrap those in partitions. Sets refer to one another by small
 * numbers that uid() and umid() turn into identifiers, so a number used in a reference must match
 * the set it points to. The last two tests read media files from disk and compare the answers with
 * ffprobe's output or with an expected JSON file.
 */
#include "media/mxf/AudioEssenceDescriptor.h"
#include "media/mxf/DetailsReader.h"
#include "media/mxf/Package.h"
#include "media/mxf/Reader.h"
#include "media/mxf/Track.h"
#include "media/mxf/TwoByteTag.h"
#include "media/mxf/VideoEssenceDescriptor.h"

#include "MessageCapture.h"
#include "MxfMediaFiles.h"
#include "MxfTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using Mxf::Key;
using Mxf::OperationalPattern;
using Mxf::TwoByteTag;
using namespace MxfTest;

// Types used as test columns have to be known to QVariant, since QTest::addColumn() and QFETCH
// pass values by meta type.
Q_DECLARE_METATYPE(Mxf::OperationalPattern)
Q_DECLARE_METATYPE(Maybe<int>)
Q_DECLARE_METATYPE(Maybe<bool>)

namespace {

// Fifteen fixed bytes and the number as the last one, so numbers have to lie between 0 and 255 to
// stay distinct. Packages use 0xF0 + number, which keeps them clear of the tracks, sequences and
// components numbered below that.
QByteArray uid(int n)
{
    return hex("a0a1a2a3a4a5a6a7a8a9aaabacadae") + QByteArray(1, char(n));
}

// 15 + 16 + 1 = 32 bytes, of which only the last differs between packages.
QByteArray umid(int n)
{
    return hex("060a2b340101010501010d20130000") + QByteArray(16, '\x42') + QByteArray(1, char(n));
}

// The text the stream descriptors carry for umid(n), written out independently.
QString umidText(int n)
{
    // The number becomes two hex digits: for 3 the text ends in "4203".
    return QStringLiteral("060a2b340101010501010d2013-000042-4242424242424242-424242424242-42%1")
        .arg(n, 2, 16, QLatin1Char('0'));
}

// An array of 16-byte references; two numbers give 8 + 32 = 40 bytes, and an empty list a valid
// array with a count of 0.
QByteArray uids(const QList<int> &numbers)
{
    QByteArray elements;
    for (int n : numbers)
        elements += uid(n);
    return array(quint32(numbers.size()), 16, elements);
}

// The last two of the four big-endian bytes: 25 gives 00 19.
QByteArray be16(quint16 value)
{
    return be32(value).right(2);
}

QByteArray rational(quint32 numerator, quint32 denominator)
{
    return be32(numerator) + be32(denominator);
}

// Big-endian code units without a terminator: "clip" becomes 00 63 00 6c 00 69 00 70. The
// enclosing entry's length says where the text ends.
QByteArray utf16(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes += be16(c.unicode());
    return bytes;
}

// klv() picks the shortest length form here, a single byte for values under 128 bytes. A partition
// pack is one of these, which the tests that cut or patch a pack rely on.
QByteArray set(const Key &key, const QByteArray &entries)
{
    return klv(key.toByteArray(), entries);
}

// Like entry(), but with the tag taken from the reader's own constants. Sets that call entry()
// with a number spell the tag out independently.
QByteArray tagged(TwoByteTag tag, const QByteArray &value)
{
    return entry(tag.value(), value);
}

// An operational pattern label whose item and package complexity are the two bytes given.
QByteArray patternLabel(const char *complexity)
{
    // 12 + 2 + 2 = 16 bytes, with the complexity bytes at positions 12 and 13; patternReadOnce()
    // overwrites them there.
    return hex("060e2b34040101010d010201") + hex(complexity) + hex("0000");
}

// The defaults describe a closed header at offset 0 with essence, an OP1a label and no footer or
// index, so a test sets only what differs.
struct Pack
{
    Key key = Key::closedCompleteHeader();
    quint64 thisPartition = 0;
    quint64 previous = 0;
    quint64 footer = 0;
    quint32 bodySid = 1;
    QByteArray label = patternLabel("0101");
    quint64 indexByteCount = 0;
};

// The value is 88 bytes long: 64 bytes of numbers, the 16-byte label and an empty array of 8
// bytes. With the key and a one-byte length the whole pack takes 105 bytes, its value starts at
// byte 17 and its label at byte 81.
QByteArray pack(const Pack &p)
{
    return set(p.key,
        be16(1) + be16(3) + be32(1) + be64(p.thisPartition) + be64(p.previous) + be64(p.footer) + be64(0)
            + be64(p.indexByteCount) + be32(0) + be64(0) + be32(p.bodySid) + p.label + array(0, 16, {}));
}

// The number feeds both identifiers: package 3 gets uid(0xF3) as its set identifier and umid(3) as
// its package ID. The tests recognise a package by the latter.
QByteArray material(int number, const QList<int> &trackRefs, const QString &name = QStringLiteral("clip"))
{
    return set(Key::materialPackage(),
        entry(0x3C0A, uid(0xF0 + number)) + tagged(TwoByteTag::packageId(), umid(number))
            + tagged(TwoByteTag::packageName(), utf16(name)) + tagged(TwoByteTag::trackRefs(), uids(trackRefs)));
}

// A null name leaves the name entry out, while an empty but non-null one would be written as an
// entry of length 0.
QByteArray source(int number, const QList<int> &trackRefs, const QString &name = QString())
{
    return set(Key::sourcePackage(),
        entry(0x3C0A, uid(0xF0 + number)) + tagged(TwoByteTag::packageId(), umid(number))
            + (name.isNull() ? QByteArray() : tagged(TwoByteTag::packageName(), utf16(name)))
            + tagged(TwoByteTag::trackRefs(), uids(trackRefs)));
}

// The number serves both as the set's identifier and as the track ID. The sequence is only a
// reference, so a track may point to a sequence that the file does not contain.
QByteArray track(int number, int sequence, qint64 origin = 0)
{
    return set(Key::track(),
        entry(0x3C0A, uid(number)) + tagged(TwoByteTag::trackId(), be32(quint32(number)))
            + tagged(TwoByteTag::trackOrigin(), be64(quint64(origin)))
            + tagged(TwoByteTag::trackSequence(), uid(sequence)));
}

// The components are references too, kept in the order given.
QByteArray sequence(int number, const QList<int> &components)
{
    return set(Key::sequence(), entry(0x3C0A, uid(number)) + entry(0x1001, uids(components)));
}

// Position and length are written as 64-bit values, which lets tests pass negative numbers or ones
// beyond 32 bits.
QByteArray clip(int number, qint64 start, qint64 duration)
{
    return set(Key::sourceClip(),
        entry(0x3C0A, uid(number)) + tagged(TwoByteTag::sourceClipStartPosition(), be64(quint64(start)))
            + tagged(TwoByteTag::duration(), be64(quint64(duration))));
}

// The rounded base is fixed at 25, so a start of 90000 is one hour: 90000 / 25 = 3600 seconds.
QByteArray timecode(int number, qint64 start, bool dropFrame)
{
    return set(Key::timecodeComponent(),
        entry(0x3C0A, uid(number)) + tagged(TwoByteTag::timecodeRoundedTimecodeBase(), be16(25))
            + tagged(TwoByteTag::timecodeStartTimecode(), be64(quint64(start)))
            + tagged(TwoByteTag::timecodeDropFrame(), QByteArray(1, dropFrame ? '\1' : '\0')));
}

// Fixed at 25 frames a second, 16:9 and a component depth of 10, which the details test expects
// back. A duration of 0 makes the reader fall back on the clip's duration in an OP1a file.
QByteArray picture(qint64 duration, int width = 1920, int height = 1080)
{
    return set(Key::cdciEssenceDescriptor(),
        tagged(TwoByteTag::descriptorDuration(), be64(quint64(duration)))
            + tagged(TwoByteTag::descriptorSampleRate(), rational(25, 1))
            + tagged(TwoByteTag::descriptorStoredWidth(), be32(quint32(width)))
            + tagged(TwoByteTag::descriptorStoredHeight(), be32(quint32(height)))
            + tagged(TwoByteTag::descriptorAspectRatio(), rational(16, 9))
            + tagged(TwoByteTag::descriptorComponentDepth(), be32(10)));
}

// The values are written unchecked, as 32-bit patterns: -1 channels goes out as FFFFFFFF. That is
// how the bounds tests get counts and rates the reader has to refuse.
QByteArray sound(int channels, quint32 rateNumerator = 48000, quint32 rateDenominator = 1, quint32 bits = 24)
{
    return set(Key::waveAudioDescriptor(),
        tagged(TwoByteTag::descriptorChannelCount(), be32(quint32(channels)))
            + tagged(TwoByteTag::descriptorQuantizationBits(), be32(bits))
            + tagged(TwoByteTag::descriptorAudioSamplingRate(), rational(rateNumerator, rateDenominator)));
}

// Names the package that holds the essence by its package ID; the reader finds the essence package
// through this link.
QByteArray essenceContainerData(int linked)
{
    return set(Key::essenceContainerData(), entry(0x2701, umid(linked)));
}

const QByteArray pictureElement = hex("060e2b34010201010d01030115010501");

// With the default 32 bytes the length fits in one byte, so the value starts 17 bytes after the
// key's start and the element takes 49 bytes.
QByteArray element(int size = 32)
{
    return klv(pictureElement, QByteArray(size, '\x11'));
}

QByteArray joined(const QList<QByteArray> &parts)
{
    QByteArray bytes;
    for (const QByteArray &part : parts)
        bytes += part;
    return bytes;
}

using Sets = QList<QByteArray>;

// Material package 3 (timecode track when asked) playing source package 1, which holds the
// descriptors and is named by the essence container data; tape package 2 holds a timecode.
Sets op1aSets(const Sets &descriptors, qint64 clipStart = 0, qint64 clipDuration = 250, bool materialTimecode = true)
{
    // The order matters to callers: the material package is item 0, and with a material timecode
    // the source package is item 7. Without it, the material package still refers to track 21, for
    // which no set is written.
    Sets sets {material(3, {11, 21}), track(11, 12), sequence(12, {13}), clip(13, 0, 250)};
    if (materialTimecode)
        sets << track(21, 22) << sequence(22, {23}) << timecode(23, 90000, false);
    // The origins 2 and 7 differ so that the track origin test can tell the two tracks apart.
    // Track 41 names sequence 42, which is not written.
    sets << source(1, {31, 41}) << track(31, 32, 2) << sequence(32, {33}) << clip(33, clipStart, clipDuration)
         << track(41, 42, 7);
    // Neither the package nor the descriptors hold a reference to the other, so their place after
    // package 1 and before package 2 is all that ties them to it.
    sets << descriptors;
    // The tape timecode differs from the material one in both value and drop-frame flag (108000
    // and true against 90000 and false), so a test can see which of the two was used.
    sets << source(2, {51}, QStringLiteral("tape")) << track(51, 52) << sequence(52, {53}) << timecode(53, 108000, true)
         << essenceContainerData(1);
    return sets;
}

// A header partition holding the sets and one essence element, found by its own pack.
QByteArray headerOnly(const Sets &sets, const QByteArray &label = patternLabel("0101"))
{
    // The footer offset stays 0, so there is no other partition to follow. The element is always
    // the last thing in the file.
    Pack p;
    p.label = label;
    return pack(p) + joined(sets) + element();
}

// A header partition (with essence unless its body SID is 0) and a footer, each with its own sets.
// A footer that names itself as the previous partition ends the backward walk before the header.
QByteArray headerAndFooter(const Key &headerKey, const Sets &headerSets, const Key &footerKey, const Sets &footerSets,
    quint32 bodySid = 1, bool footerLinksItself = false)
{
    Pack header;
    header.key = headerKey;
    header.bodySid = bodySid;
    const QByteArray headerBody = joined(headerSets) + (bodySid == 0 ? QByteArray() : element());
    // The pack's fields have fixed widths, so its size is already right before the footer offset
    // is filled in.
    const quint64 footerOffset = quint64(pack(header).size() + headerBody.size());
    header.footer = footerOffset;
    Pack footer;
    footer.key = footerKey;
    footer.thisPartition = footerOffset;
    // 0 is the header's offset. Pointing at the footer itself closes a loop in which the header is
    // never reached.
    footer.previous = footerLinksItself ? footerOffset : 0;
    footer.footer = footerOffset;
    footer.bodySid = 0;
    return pack(header) + headerBody + pack(footer) + joined(footerSets);
}

// The Sony custom layout: eight bytes before the header, and partition offsets in the packs
// counted from the header.
QByteArray sonyFile(const Sets &sets)
{
    const QByteArray runIn(8, '\x5a');
    Pack header;
    header.label = patternLabel("4001");
    const QByteArray headerBody = joined(sets) + element();
    // The run-in is left out of the sum, so the footer really lies 8 bytes further into the device
    // than this number. The footer's previous offset keeps its default 0, which means the header.
    const quint64 footerOffset = quint64(pack(header).size() + headerBody.size());
    header.footer = footerOffset;
    Pack footer;
    footer.key = Key::closedCompleteFooter();
    footer.thisPartition = footerOffset;
    footer.footer = footerOffset;
    footer.bodySid = 0;
    footer.label = header.label;
    return runIn + pack(header) + headerBody + pack(footer);
}

// One edit unit of 32 bytes, the size of element()'s value, and no entry arrays. It takes 17 + 60
// = 77 bytes.
QByteArray indexSegment()
{
    return set(Key::indexTableSegment(),
        entry(0x3F0B, rational(25, 1)) + entry(0x3F0C, be64(0)) + entry(0x3F0D, be64(1)) + entry(0x3F05, be32(32))
            + entry(0x3F06, be32(2)) + entry(0x3F07, be32(1)));
}

// A header partition with an index segment between its sets and its essence.
QByteArray headerWithIndex(const Sets &sets)
{
    Pack p;
    // The pack states the segment's real size, key and length included.
    p.indexByteCount = quint64(indexSegment().size());
    return pack(p) + joined(sets) + indexSegment() + element();
}

// The device is declared first because the reader's constructor gets its address; members are
// built in that order and destroyed in reverse, so the device outlives the reader.
struct Details
{
    explicit Details(const QByteArray &bytes)
        : device(bytes)
        , reader(&device, false)
    {
    }
    GuardedBuffer device;
    Mxf::DetailsReader reader;
};

// Restricts captured messages to this logging category, so warnings from Qt or other parts do not
// disturb the comparisons.
const QString category = QStringLiteral("zuredi.media.mxf");

#ifdef ZUREDI_MEDIA_FILES_DIR
// Guarded because the directory macro exists only in builds with media files.
QString mediaFile(const QString &name)
{
    return MxfMediaFiles::path(name);
}
#endif

} // namespace

// Slots ending in _data fill the rows for the test of the same name. Each test builds its own
// device and reader, so they do not depend on the order in which they run.
class TestMxfDetails : public QObject
{
    Q_OBJECT

private slots:
    void pattern_data();
    void pattern();
    void patternReadOnce();
    void metadataPartition_data();
    void metadataPartition();
    void details_data();
    void details();
    void audio_data();
    void audio();
    void soundBounds_data();
    void soundBounds();
    void trackOrigin_data();
    void trackOrigin();
    void streamDescriptors();
    void unpackagedDescriptors();
    void compact();
    void ffmpegFiles_data();
    void ffmpegFiles();
    void klvWriterFiles_data();
    void klvWriterFiles();
};

// The two complexity bytes decide the pattern: 0101 is OP1a, 0102 OP1b, 4001 the Sony one, and 10
// with any second byte OP-Atom. Other pairs, such as 0201 and 4002, are Unknown, as are files that
// do not begin with a complete header pack.
void TestMxfDetails::pattern_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<OperationalPattern>("expected");

    const Sets sets = op1aSets({picture(0)});
    QTest::newRow("OP1a") << headerOnly(sets, patternLabel("0101")) << OperationalPattern::Op1a;
    QTest::newRow("OP1b") << headerOnly(sets, patternLabel("0102")) << OperationalPattern::Op1b;
    QTest::newRow("OP-Atom") << headerOnly(sets, patternLabel("1000")) << OperationalPattern::OpAtom;
    QTest::newRow("OP-Atom, any package byte") << headerOnly(sets, patternLabel("10ff")) << OperationalPattern::OpAtom;
    QTest::newRow("Sony custom") << headerOnly(sets, patternLabel("4001")) << OperationalPattern::OpSonyCustom;
    QTest::newRow("OP2a") << headerOnly(sets, patternLabel("0201")) << OperationalPattern::Unknown;
    QTest::newRow("Sony, other package byte") << headerOnly(sets, patternLabel("4002")) << OperationalPattern::Unknown;
    Pack body;
    body.key = Key::closedCompleteBody();
    QTest::newRow("first triplet a body pack") << pack(body) + joined(sets) + element() << OperationalPattern::Unknown;
    // Cut inside the label: the pack is shorter than 80 bytes.
    const QByteArray cutPack = klv(Key::closedCompleteHeader().toByteArray(), pack(Pack()).mid(17, 72));
    // mid(17, 72) drops the key and the one-byte length and keeps 72 of the 88 value bytes, so
    // only 8 of the label's 16 bytes are left.
    QTest::newRow("pack too short for a label") << cutPack + joined(sets) << OperationalPattern::Unknown;
    QTest::newRow("empty file") << QByteArray() << OperationalPattern::Unknown;
}

void TestMxfDetails::pattern()
{
    QFETCH(QByteArray, bytes);
    QFETCH(OperationalPattern, expected);

    GuardedBuffer device(bytes);
    Mxf::Reader reader(&device);
    // Asked before parse(): the pattern is available without reading the metadata.
    QCOMPARE(reader.operationalPattern(), expected);

    MessageCapture messages;
    reader.parse();
    const bool unhandled
        = messages.warnings(category).contains(QStringLiteral("Mxf::Reader: unhandled operational pattern"));
    // The warning has to appear for Unknown and must be absent for all other patterns.
    QCOMPARE(unhandled, expected == OperationalPattern::Unknown);
    // With an unknown pattern parse() gives up early: no partition, package or descriptor is set,
    // although the files in most of these rows do hold complete sets.
    if (expected == OperationalPattern::Unknown) {
        QVERIFY(!reader.metadataPartition());
        QVERIFY(!reader.materialPackage());
        QVERIFY(!reader.essencePackage());
        QVERIFY(!reader.tapePackage());
        QVERIFY(reader.importSettings().isEmpty());
        QVERIFY(!reader.hasAudioDescriptors());
        QCOMPARE(reader.firstEssenceOffset(), 0LL);
    } else {
        QVERIFY(reader.materialPackage());
        // The essence package is the one that the essence container data names, package 1, and not
        // the tape package.
        QCOMPARE(reader.essencePackage()->uid().bytesAsHexString(), umidText(1));
    }
}

// Shows that a reader keeps the pattern it found first, by changing the label underneath it.
void TestMxfDetails::patternReadOnce()
{
    GuardedBuffer device(headerOnly(op1aSets({}), patternLabel("1000")));
    Mxf::Reader reader(&device);
    QCOMPARE(reader.operationalPattern(), OperationalPattern::OpAtom);
    // Key and length take 17 bytes, the label starts at byte 64 of the value, and its bytes 12 and
    // 13 hold the complexity. The label turns from OP-Atom (1000) into OP1a (0101).
    device.bytes()[17 + 64 + 12] = '\x01';
    device.bytes()[17 + 64 + 13] = '\x01';
    // Moves the device away from the start. The new reader below still finds the label, so it
    // cannot depend on the device's current position.
    device.seek(200);
    QCOMPARE(reader.operationalPattern(), OperationalPattern::OpAtom);
    QCOMPARE(Mxf::Reader(&device).operationalPattern(), OperationalPattern::Op1a);
}

// Header and footer carry different clip names, so the name that comes back tells which partition
// the metadata was read from. A closed header wins; an open header gives way to a closed footer
// but not to an open one.
void TestMxfDetails::metadataPartition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<bool>("noMetadata");

    const Sets header {material(3, {}, QStringLiteral("header"))};
    const Sets footer {material(3, {}, QStringLiteral("footer"))};
    QTest::newRow("closed header, closed footer")
        << headerAndFooter(Key::closedCompleteHeader(), header, Key::closedCompleteFooter(), footer) << "header"
        << false;
    QTest::newRow("open header, closed footer")
        << headerAndFooter(Key::openCompleteHeader(), header, Key::closedCompleteFooter(), footer) << "footer" << false;
    QTest::newRow("open header, open footer")
        << headerAndFooter(Key::openIncompleteHeader(), header, Key::openCompleteFooter(), footer) << "header" << false;
    // The lambda is called on the spot, just to build a pack with a changed key inside the row.
    QTest::newRow("header alone, open") << [&] {
        Pack p;
        p.key = Key::openIncompleteHeader();
        return pack(p) + joined(header) + element();
    }() << "header" << false;
    // The footer names itself as the previous partition, so the header is not found even though it
    // is closed, and the closed footer is used in its place.
    QTest::newRow("only a closed footer found")
        << headerAndFooter(Key::closedCompleteHeader(), header, Key::closedCompleteFooter(), footer, 1, true)
        << "footer" << false;
    // An open footer does not serve as a fallback for a header that was not found: there is no
    // metadata at all.
    QTest::newRow("only an open footer found")
        << headerAndFooter(Key::closedCompleteHeader(), header, Key::openCompleteFooter(), footer, 1, true) << QString()
        << true;
}

void TestMxfDetails::metadataPartition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, clipName);
    QFETCH(bool, noMetadata);

    // Set up before the reader so that warnings logged during its construction are captured too.
    MessageCapture messages;
    Details details(bytes);
    QCOMPARE(details.reader.clipName(), clipName);
    QCOMPARE(messages.warnings(category).contains(QStringLiteral("Mxf::Reader: no metadata partition")), noMetadata);
    // Without metadata the accessors still have to answer, with empty results.
    if (noMetadata) {
        QVERIFY(details.reader.importSettings().isEmpty());
        QVERIFY(!details.reader.haveVideo());
        QVERIFY(details.reader.audioDescriptors().isEmpty());
    }
}

// Each row changes one thing in the packages of op1aSets(), whose material timecode starts at
// 90000 and whose tape timecode starts at 108000. The values not listed as columns are the same
// for all rows and are checked in the test itself.
void TestMxfDetails::details_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<OperationalPattern>("pattern");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("width");
    QTest::addColumn<Maybe<int>>("depth");
    QTest::addColumn<long long>("startTimecode");
    QTest::addColumn<Maybe<bool>>("dropFrame");
    QTest::addColumn<QString>("clipName");
    QTest::addColumn<QString>("tapeName");

    const Maybe<int> ten(10);
    const Maybe<bool> noDrop(false);
    const Maybe<bool> drop(true);
    // The descriptor's duration is 0, so the 250 frames come from the source package's clip.
    QTest::newRow("OP1a, duration from the essence clip")
        << headerOnly(op1aSets({picture(0), sound(2)})) << OperationalPattern::Op1a << 250 << 25 << 1920 << ten
        << 90000LL << noDrop << "clip"
        << "tape";
    // Here the descriptor's 100 frames are used although the clip still says 250.
    QTest::newRow("OP-Atom, duration from the descriptor")
        << headerOnly(op1aSets({picture(100, 1280, 720)}), patternLabel("1000")) << OperationalPattern::OpAtom << 100
        << 25 << 1280 << ten << 90000LL << noDrop << "clip"
        << "tape";
    QTest::newRow("Sony custom") << sonyFile(op1aSets({picture(75)})) << OperationalPattern::OpSonyCustom << 75 << 25
                                 << 1920 << ten << 90000LL << noDrop << "clip"
                                 << "tape";
    // Without a picture descriptor the duration is 0 too, even though the clip has 250 frames;
    // timecode and names come from the packages and stay available.
    QTest::newRow("no descriptors") << headerOnly(op1aSets({})) << OperationalPattern::Op1a << 0 << 0 << 0
                                    << Maybe<int>() << 90000LL << noDrop << "clip"
                                    << "tape";
    // With no timecode on the material package and a clip start of 0, the start falls back on the
    // tape package's timecode.
    QTest::newRow("tape timecode when the clip starts at 0")
        << headerOnly(op1aSets({picture(0)}, 0, 250, false)) << OperationalPattern::Op1a << 250 << 25 << 1920 << ten
        << 108000LL << drop << "clip"
        << "tape";
    // Only the start comes from the clip. The drop-frame flag is still that of the tape timecode,
    // since a clip carries none.
    QTest::newRow("clip start wins over the tape timecode")
        << headerOnly(op1aSets({picture(0)}, 900, 250, false)) << OperationalPattern::Op1a << 250 << 25 << 1920 << ten
        << 900LL << drop << "clip"
        << "tape";
    // A start past 2^32 frames must not wrap to a negative or small count.
    QTest::newRow("clip start past 32 bits")
        << headerOnly(op1aSets({picture(0)}, 0x100000384LL, 250, false)) << OperationalPattern::Op1a << 250 << 25
        << 1920 << ten << 0x100000384LL << drop << "clip"
        << "tape";
    QTest::newRow("negative clip start takes the tape timecode")
        << headerOnly(op1aSets({picture(0)}, -5, 250, false)) << OperationalPattern::Op1a << 250 << 25 << 1920 << ten
        << 108000LL << drop << "clip"
        << "tape";
    // A 64-bit duration is clamped, never truncated to a negative frame count.
    QTest::newRow("clip duration past 32 bits")
        << headerOnly(op1aSets({picture(0)}, 0, 0x1FFFFFFFFLL)) << OperationalPattern::Op1a
        << std::numeric_limits<int>::max() << 25 << 1920 << ten << 90000LL << noDrop << "clip"
        << "tape";
    {
        // Replacing item 0 gives the material package a third track reference, 61, after the
        // existing ones.
        Sets sets = op1aSets({picture(0)});
        // Two timecode tracks on the material package: the first one counts.
        sets.replace(0, material(3, {11, 21, 61}));
        // Position 7 lies right after the first timecode and before the source package. The second
        // timecode (50, drop frame) differs in both values, so taking the wrong one would show.
        sets.insert(7, track(61, 62) + sequence(62, {63}) + timecode(63, 50, true));
        QTest::newRow("two timecodes, the first counts")
            << headerOnly(sets) << OperationalPattern::Op1a << 250 << 25 << 1920 << ten << 90000LL << noDrop << "clip"
            << "tape";
    }
    // A descriptor alone still yields the picture values and its own duration of 30; timecode,
    // drop-frame flag and names are empty.
    QTest::newRow("no packages") << headerOnly({picture(30)}) << OperationalPattern::Op1a << 30 << 25 << 1920 << ten
                                 << 0LL << Maybe<bool>() << QString() << QString();
}

void TestMxfDetails::details()
{
    QFETCH(QByteArray, bytes);
    QFETCH(OperationalPattern, pattern);
    QFETCH(int, duration);
    QFETCH(int, rate);
    QFETCH(int, width);
    QFETCH(Maybe<int>, depth);
    QFETCH(long long, startTimecode);
    QFETCH(Maybe<bool>, dropFrame);
    QFETCH(QString, clipName);
    QFETCH(QString, tapeName);

    Details details(bytes);
    Mxf::DetailsReader &r = details.reader;
    QCOMPARE(r.operationalPattern(), pattern);
    // A width of 0 marks the row without a picture descriptor; rate and aspect ratio are expected
    // as 0/0 there, not as 0/1.
    QCOMPARE(r.haveVideo(), width != 0);
    QCOMPARE(r.duration(), duration);
    QCOMPARE(r.sampleRateNumerator(), rate);
    QCOMPARE(r.sampleRateDenominator(), rate == 0 ? 0 : 1);
    QCOMPARE(r.storedWidth(), width);
    QCOMPARE(r.componentDepth(), depth);
    QCOMPARE(r.aspectRatioNumerator(), width == 0 ? 0 : 16);
    QCOMPARE(r.aspectRatioDenominator(), width == 0 ? 0 : 9);
    // picture() writes neither a frame layout nor a coding key, so both have to be reported as
    // absent and not as some default.
    QCOMPARE(r.frameLayout().isPresent(), false);
    QCOMPARE(r.encodingKey().isNull(), true);
    QCOMPARE(r.startTimecode(), startTimecode);
    QCOMPARE(r.isDropFrameTimecode(), dropFrame);
    QCOMPARE(r.clipName(), clipName);
    QCOMPARE(r.tapeName(), tapeName);
    // No set in these files holds a creation date.
    QCOMPARE(r.creationDate().isValid(), false);
    QCOMPARE(r.offsetFromStart(), 0LL);
    // One body partition, the header: the essence follows the sets; clip-wrapped essence starts
    // at the element's value and has its length.
    const bool clipWrapped = pattern == OperationalPattern::OpAtom || pattern == OperationalPattern::Op1b;
    // A position in the whole byte string, so in the Sony row it includes the 8 bytes of run-in:
    // essenceOffset() has to be an offset in the device, unlike the offsets stored in the packs.
    const long long elementKey = bytes.lastIndexOf(pictureElement);
    QCOMPARE(r.essenceOffset(), clipWrapped ? elementKey + 17 : elementKey);
    // 32 is the value size of element(). The frame-wrapped patterns report no length.
    QCOMPARE(r.essenceLength(), clipWrapped ? 32LL : 0LL);
}

// The warnings column lists messages in the order the test's calls produce them: those of
// haveAllForAudio() come before those of audioFrequency().
void TestMxfDetails::audio_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("totalChannels");
    QTest::addColumn<bool>("haveAll");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QStringList>("warnings");

    const QString badRate = QStringLiteral("OpAtomAudioStream: bad or non-integer sample rate");
    QTest::newRow("48000/1") << headerOnly(op1aSets({picture(0), sound(2), sound(4)})) << 6 << true << 48000
                             << QStringList();
    QTest::newRow("44100/1") << headerOnly(op1aSets({sound(1, 44100)})) << 1 << true << 44100 << QStringList();
    // A rate that is not a whole number gives 48000 and a warning, but the audio still counts as
    // complete.
    QTest::newRow("48000/1001") << headerOnly(op1aSets({sound(1, 48000, 1001)})) << 1 << true << 48000
                                << QStringList {badRate + " 48000 1001"};
    // Even without a sound descriptor the frequency is 48000, reported along with a warning that
    // shows the missing rate as 0 0.
    QTest::newRow("no sound descriptor") << headerOnly(op1aSets({picture(0)})) << 0 << false << 48000
                                         << QStringList {"no audio channels found", badRate + " 0 0"};
    QTest::newRow("rate missing") << headerOnly(op1aSets({sound(2, 0, 0)})) << 2 << false << 48000
                                  << QStringList {"missing audio quantization or rate", badRate + " 0 0"};
    // Channel counts that would overflow an int when summed are refused one by one.
    QTest::newRow("channel counts of 2^31 - 1") << headerOnly(op1aSets({sound(0x7fffffff), sound(0x7fffffff)})) << 0
                                                << false << 48000 << QStringList {"no audio channels found"};
    // The refused count reads as 0 and adds nothing to the total: 0 + 2 = 2.
    QTest::newRow("a refused count beside a good one")
        << headerOnly(op1aSets({sound(0x7fffffff), sound(2)})) << 2 << true << 48000 << QStringList();
    // A body SID of 0 leaves the element out, so channels and rate are known but there is no
    // essence to read them from.
    QTest::newRow("no essence") << headerAndFooter(
        Key::closedCompleteHeader(), op1aSets({sound(2)}), Key::closedCompleteFooter(), {}, 0)
                                << 2 << false << 48000
                                << QStringList {
                                       "Mxf::Reader::firstEssenceOffset needs one partition", "no essence found"};
}

void TestMxfDetails::audio()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, totalChannels);
    QFETCH(bool, haveAll);
    QFETCH(int, frequency);
    QFETCH(QStringList, warnings);

    Details details(bytes);
    // Capturing starts after the reader is built, so refusals logged while the descriptors are
    // read stay out of the comparison; soundBounds() checks those.
    MessageCapture messages;
    // The order of these three calls is part of the test, because the warnings are compared as an
    // ordered list.
    QCOMPARE(details.reader.audioTotalChannelCount(), totalChannels);
    QCOMPARE(details.reader.haveAllForAudio(), haveAll);
    QCOMPARE(details.reader.audioFrequency(), frequency);
    QCOMPARE(messages.warnings(category), warnings);
}

// Rows come in pairs around each limit. A refused value reads as 0 while the descriptor's other
// values are kept.
void TestMxfDetails::soundBounds_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("warning");

    const QString refused = QStringLiteral("Mxf::AudioEssenceDescriptor: refused ");
    QTest::newRow("2^31 - 1 channels") << sound(0x7fffffff) << 0 << 24 << 48000 << refused + "channel count 2147483647";
    // Written as FFFFFFFF and read back as a signed number, hence the -1 in the warning.
    QTest::newRow("2^32 - 1 channels") << sound(-1) << 0 << 24 << 48000 << refused + "channel count -1";
    // A sample set fills the wave descriptor's 16-bit block alignment at most.
    QTest::newRow("21845 channels of 24 bits") << sound(21845) << 21845 << 24 << 48000 << QString();
    // 21845 channels of 3 bytes make 65535, the largest 16-bit number; one more channel makes
    // 65538.
    QTest::newRow("21846 channels of 24 bits") << sound(21846) << 0 << 24 << 48000 << refused + "channel count 21846";
    // The limit depends on the sample size: at one byte a sample, 65535 channels still fit.
    QTest::newRow("65535 channels of 8 bits") << sound(65535, 48000, 1, 8) << 65535 << 8 << 48000 << QString();
    QTest::newRow("32 bits") << sound(2, 48000, 1, 32) << 2 << 32 << 48000 << QString();
    // 32 bits is the largest accepted sample size. The channel count stays 2 when only the bits
    // are refused.
    QTest::newRow("33 bits") << sound(2, 48000, 1, 33) << 2 << 0 << 48000 << refused + "quantization bits 33";
    QTest::newRow("2^31 - 1 bits") << sound(2, 48000, 1, 0x7fffffff) << 2 << 0 << 48000
                                   << refused + "quantization bits 2147483647";
    QTest::newRow("768 kHz") << sound(2, 768000) << 2 << 24 << 768000 << QString();
    // 768000 is still accepted and 768001 is not. The warning prints the numerator and the
    // denominator.
    QTest::newRow("768.001 kHz") << sound(2, 768001) << 2 << 24 << 0 << refused + "sampling rate 768001 1";
    QTest::newRow("2^31 - 1 Hz") << sound(2, 0x7fffffff) << 2 << 24 << 0 << refused + "sampling rate 2147483647 1";
    // The bit pattern 80000000 is the smallest signed 32-bit number, so the rate is refused as
    // negative.
    QTest::newRow("a negative rate") << sound(2, 0x80000000u) << 2 << 24 << 0
                                     << refused + "sampling rate -2147483648 1";
}

// Channel counts, sample sizes and rates past what PCM in MXF holds are refused with a warning
// and read as 0, so no stream is sized by them; the others are kept.
void TestMxfDetails::soundBounds()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, rate);
    QFETCH(QString, warning);

    // Placed before the reader, because the refusals are logged while it is being built.
    MessageCapture messages;
    Details details(headerOnly(op1aSets({descriptor})));
    const Mxf::AudioEssenceDescriptor *sound = details.reader.firstAudioEssenceDescriptor();
    QVERIFY(sound);
    QCOMPARE(sound->channelCount(), channels);
    QCOMPARE(sound->quantizationBits(), bits);
    QCOMPARE(sound->samplingRateNumerator(), rate);
    // Keeps only the descriptor's own messages; other warnings in the category are not this test's
    // concern.
    const QStringList refusals = messages.warnings(category).filter("Mxf::AudioEssenceDescriptor");
    QCOMPARE(refusals, warning.isEmpty() ? QStringList() : QStringList {warning});
    // One refused value is enough to make the audio incomplete.
    QCOMPARE(details.reader.haveAllForAudio(), warning.isEmpty());
}

// The origins are those op1aSets() gives tracks 31 and 41 of the source package. The two indexes
// just outside the list, -1 and 2, have to give 0 and a warning.
void TestMxfDetails::trackOrigin_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<long long>("origin");
    QTest::addColumn<bool>("notFound");

    QTest::newRow("first") << 0 << 2LL << false;
    QTest::newRow("last") << 1 << 7LL << false;
    QTest::newRow("-1") << -1 << 0LL << true;
    QTest::newRow("track count") << 2 << 0LL << true;
}

void TestMxfDetails::trackOrigin()
{
    QFETCH(int, index);
    QFETCH(long long, origin);
    QFETCH(bool, notFound);

    Details details(headerOnly(op1aSets({picture(0)})));
    MessageCapture messages;
    QCOMPARE(details.reader.sourcePackageTrackOrigin(index), origin);
    QCOMPARE(
        messages.mentions(QStringLiteral("DetailsReader::sourcePackageTrackOrigin() : track not found")), notFound);

    // With no source package at all, the answer is 0 for each of the indexes, the valid ones
    // included.
    Details noPackages(headerOnly({picture(0)}));
    QCOMPARE(noPackages.reader.sourcePackageTrackOrigin(index), 0LL);
}

// Covers what the stream descriptors carry: data and index offsets for the picture, the
// descriptor's own fields, and the IDs of the three packages.
void TestMxfDetails::streamDescriptors()
{
    const QByteArray bytes = headerOnly(op1aSets({picture(0), sound(2), sound(4)}));
    Details details(bytes);
    // The element is the last thing in the file, so its key starts at the file's size less the
    // element's size.
    const long long essence = bytes.size() - element().size();

    const Media::VideoDescriptor video = details.reader.videoDescriptor();
    const QVariantMap data = video.mxfData().toMap();
    QCOMPARE(data.value(QStringLiteral("dataOffset")).toLongLong(), essence);
    // The header carries no index: the index offset is 0.
    QCOMPARE(data.value(QStringLiteral("frameIndexOffset")).toLongLong(), -essence);
    const QVariantMap pictureData = details.reader.videoEssenceDescriptor()->toJSON().toMap();
    // Each field of the essence descriptor has to reappear unchanged in the stream's data, next to
    // the two offsets.
    for (auto it = pictureData.begin(); it != pictureData.end(); ++it)
        QCOMPARE(data.value(it.key()), it.value());
    // Master, file and source IDs stand for the material package 3, the essence package 1 and the
    // tape package 2.
    QCOMPARE(video.masterMobId(), umidText(3));
    QCOMPARE(video.fileMobId(), umidText(1));
    QCOMPARE(video.sourceMobId(), umidText(2));

    const QList<Media::AudioDescriptor> audio = details.reader.audioDescriptors();
    QCOMPARE(audio.size(), 2);
    for (int i = 0; i < audio.size(); ++i) {
        const QVariantMap soundData = audio.at(i).mxfData().toMap();
        // The offsets belong to the picture alone; sound data must not carry them.
        QVERIFY(!soundData.contains(QStringLiteral("dataOffset")));
        QVERIFY(!soundData.contains(QStringLiteral("frameIndexOffset")));
        // A second call has to give the same data as the first.
        QCOMPARE(QVariant(soundData), details.reader.audioDescriptors().at(i).mxfData());
        QCOMPARE(audio.at(i).fileMobId(), umidText(1));
    }

    // With an index in the header: its offset, counted from the essence.
    const QByteArray indexed = headerWithIndex(op1aSets({picture(0)}));
    // The temporary reader lives until the end of this statement, and the map holds its own
    // values, so it can be used afterwards.
    const QVariantMap withIndex = Details(indexed).reader.videoDescriptor().mxfData().toMap();
    const long long indexedEssence = indexed.lastIndexOf(pictureElement);
    QCOMPARE(withIndex.value(QStringLiteral("dataOffset")).toLongLong(), indexedEssence);
    // The segment lies directly before the essence, so the result is negative: minus its 77 bytes.
    QCOMPARE(withIndex.value(QStringLiteral("frameIndexOffset")).toLongLong(),
        indexed.indexOf(Key::indexTableSegment().toByteArray()) - indexedEssence);

    // Without a picture descriptor: no MXF data, the mob ids all the same.
    Details noPicture(headerOnly(op1aSets({sound(2)})));
    const Media::VideoDescriptor none = noPicture.reader.videoDescriptor();
    // The descriptor is not valid as a picture, yet it still carries the package IDs.
    QVERIFY(!none.isValid());
    QCOMPARE(none.masterMobId(), umidText(3));
    QCOMPARE(none.sourceMobId(), umidText(2));

    // A descriptor's ids stay as they were where the file has no package.
    Details noPackages(headerOnly({picture(0)}));
    Media::AudioDescriptor kept;
    kept.setMasterMobId(QStringLiteral("kept"));
    // Neither sets nor clears anything: the master ID keeps its text and the file ID stays null.
    noPackages.reader.applyMobIdsToDescriptor(kept);
    QCOMPARE(kept.masterMobId(), QStringLiteral("kept"));
    QVERIFY(kept.fileMobId().isNull());
}

void TestMxfDetails::unpackagedDescriptors()
{
    // Descriptors outside any package: found, but not counted as the essence package's.
    GuardedBuffer device(headerOnly({picture(40), sound(2), material(3, {})}));
    // The descriptors stand before the only package in the file, and no essence container data
    // names an essence package.
    Mxf::Reader reader(&device);
    reader.parse();
    QCOMPARE(reader.videoDescriptors().size(), 1);
    // The picture descriptor is in the list, but hasVideoDescriptors() is false for it;
    // hasAudioDescriptors(), in contrast, is true for the sound descriptor.
    QVERIFY(!reader.hasVideoDescriptors());
    QVERIFY(reader.hasAudioDescriptors());
    QVERIFY(!reader.hasDataDescriptors());

    Details details(device.bytes());
    QVERIFY(details.reader.haveVideo());
    // There is no clip to ask, so the descriptor's own 40 frames are used.
    QCOMPARE(details.reader.duration(), 40);
    QCOMPARE(details.reader.audioChannelCount(), 2);
    // Only the essence package's own descriptors count here.
    QCOMPARE(details.reader.audioTotalChannelCount(), 0);
}

// compact() hands the packages over to a smaller reader and leaves the original one empty.
void TestMxfDetails::compact()
{
    GuardedBuffer device(headerOnly(op1aSets({picture(0), sound(2)}), patternLabel("1000")));
    Mxf::Reader reader(&device);
    reader.parse();
    // Fetched before compact(), since the original reader has no essence package afterwards.
    const QList<Mxf::Track *> tracks = reader.essencePackage()->tracks();
    // The caller owns the returned reader, so it goes straight into a unique_ptr.
    std::unique_ptr<Mxf::IReader> lite(reader.compact());

    QVERIFY(!reader.materialPackage());
    QVERIFY(!reader.essencePackage());
    QVERIFY(!reader.tapePackage());
    QVERIFY(!reader.hasAudioDescriptors());
    QCOMPARE(reader.firstEssenceOffset(), 0LL);

    QCOMPARE(lite->operationalPattern(), OperationalPattern::OpAtom);
    QVERIFY(lite->hasVideoDescriptors());
    QVERIFY(lite->hasAudioDescriptors());
    QVERIFY(!lite->hasDataDescriptors());
    QCOMPARE(lite->materialPackage()->uid().bytesAsHexString(), umidText(3));
    QCOMPARE(lite->essencePackage()->uid().bytesAsHexString(), umidText(1));
    QCOMPARE(lite->tapePackage()->uid().bytesAsHexString(), umidText(2));
    // Compares pointers: the very same Track objects have moved to the new reader, with no copies
    // made.
    QCOMPARE(lite->essencePackage()->tracks(), tracks);
    QCOMPARE(lite->essencePackage()->tracks().at(1)->origin(), 7LL);
}

// Files by name with the pattern expected for each; the test gets all other expectations from
// ffprobe. One of the OP-Atom files holds sound only, so the picture checks are conditional.
void TestMxfDetails::ffmpegFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<OperationalPattern>("pattern");

    QTest::newRow("OP1a DNxHD with PCM") << "mxf_op1a_dnxhd_pcm.mxf" << OperationalPattern::Op1a;
    QTest::newRow("OP-Atom DNxHD") << "mxf_opatom_dnxhd.mxf" << OperationalPattern::OpAtom;
    QTest::newRow("D-10 with PCM") << "mxf_d10_pcm.mxf" << OperationalPattern::Op1a;
    QTest::newRow("long-GOP MPEG-2") << "mxf_op1a_mpeg2_long_gop.mxf" << OperationalPattern::Op1a;
    QTest::newRow("OP1a DNxHD with four PCM tracks, timecode")
        << "mxf_op1a_dnxhd_4pcm_tc.mxf" << OperationalPattern::Op1a;
    QTest::newRow("OP-Atom picture, timecode") << "mxf_opatom_dnxhd_tc.mxf" << OperationalPattern::OpAtom;
    QTest::newRow("OP-Atom sound, timecode") << "mxf_opatom_pcm_tc.mxf" << OperationalPattern::OpAtom;
    QTest::newRow("D-10 with AES3, timecode") << "mxf_d10_aes3_tc.mxf" << OperationalPattern::Op1a;
    QTest::newRow("XDCAM-like long-GOP, several partitions, timecode")
        << "mxf_xdcam_mpeg2_422_long_gop_tc.mxf" << OperationalPattern::Op1a;
}

// Compares the reader's answers with what ffprobe reports for the same file. Skips when the build
// has no media directory, when the file was not made, or when ffprobe is not installed.
void TestMxfDetails::ffmpegFiles()
{
#ifndef ZUREDI_MEDIA_FILES_DIR
    QSKIP("built without the media files");
#else
    QFETCH(QString, name);
    QFETCH(OperationalPattern, pattern);

    const QString path = mediaFile(name);
    if (!QFile::exists(path))
        QSKIP("the media files were not made (no ffmpeg)");
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        QSKIP("no ffprobe");

    QProcess probe;
    probe.start(ffprobe,
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
            QStringLiteral("-show_packets"), QStringLiteral("-of"), QStringLiteral("json"), path});
    QVERIFY(probe.waitForFinished(120000));
    QCOMPARE(probe.exitCode(), 0);
    const QJsonObject probed = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    QJsonObject video;
    QList<QJsonObject> sounds;
    for (const QJsonValue stream : probed.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = stream.toObject();
        // Keeps the first video stream and every audio stream; streams of other types are ignored.
        if (s.value(QStringLiteral("codec_type")) == QStringLiteral("video") && video.isEmpty())
            video = s;
        else if (s.value(QStringLiteral("codec_type")) == QStringLiteral("audio"))
            sounds << s;
    }
    // Finds the smallest packet position over all streams, since packets need not be listed in
    // file order. -1 means that none has been seen yet.
    long long firstPacket = -1;
    for (const QJsonValue packet : probed.value(QStringLiteral("packets")).toArray()) {
        const long long pos = packet.toObject().value(QStringLiteral("pos")).toString().toLongLong();
        if (firstPacket < 0 || pos < firstPacket)
            firstPacket = pos;
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    Mxf::DetailsReader details(&file, false);
    QCOMPARE(details.operationalPattern(), pattern);

    QCOMPARE(details.haveVideo(), !video.isEmpty());
    if (!video.isEmpty()) {
        const QStringList rate = video.value(QStringLiteral("r_frame_rate")).toString().split(QLatin1Char('/'));
        QCOMPARE(rate.size(), 2);
        // Compares the fractions by cross-multiplying, so 25/1 and 50/2 count as equal; the 64-bit
        // products cannot overflow.
        QCOMPARE(qint64(details.sampleRateNumerator()) * rate.at(1).toInt(),
            qint64(rate.at(0).toInt()) * details.sampleRateDenominator());
        // The stream's time base is one frame: its duration counts frames.
        QCOMPARE(video.value(QStringLiteral("time_base")).toString(),
            QStringLiteral("%1/%2").arg(details.sampleRateDenominator()).arg(details.sampleRateNumerator()));
        QCOMPARE(details.duration(), video.value(QStringLiteral("duration_ts")).toInt());
        QCOMPARE(details.storedWidth(), video.value(QStringLiteral("width")).toInt());
        // The writer stores the height rounded up to whole macroblocks, of one field when the
        // frame is stored as two.
        const int probedHeight = video.value(QStringLiteral("height")).toInt();
        const bool fields = details.frameLayout() == Maybe<Mxf::FrameLayout>(Mxf::FrameLayout::separateFields());
        // A height of 1080 rounds up to (1080 + 15) / 16 * 16 = 1088. When the fields are stored
        // separately the descriptor holds 544, which is doubled before comparing.
        QCOMPARE(details.storedHeight() * (fields ? 2 : 1), (probedHeight + 15) / 16 * 16);
        const QString bits = video.value(QStringLiteral("bits_per_raw_sample")).toString();
        // ffprobe may leave the depth out or give it as N/A, and then there is nothing to compare.
        if (bits != QStringLiteral("N/A") && !bits.isEmpty())
            QCOMPARE(details.componentDepth(), Maybe<int>(bits.toInt()));
        QVERIFY(details.videoDescriptor().isValid());
    }

    // The start timecode as a frame count; every file runs at 25 frames a second.
    const QStringList timecode = probed.value(QStringLiteral("format"))
                                     .toObject()
                                     .value(QStringLiteral("tags"))
                                     .toObject()
                                     .value(QStringLiteral("timecode"))
                                     .toString()
                                     .split(QRegularExpression(QStringLiteral("[:;]")));
    // Hours, minutes, seconds and frames. The split accepts a semicolon too, which sets off the
    // frames in drop-frame timecodes. This check also protects the at() calls below from a file
    // without a timecode.
    QCOMPARE(timecode.size(), 4);
    // 01:00:00:00 gives ((1 * 60 + 0) * 60 + 0) * 25 + 0 = 90000 frames.
    const long long start
        = ((timecode.at(0).toLongLong() * 60 + timecode.at(1).toInt()) * 60 + timecode.at(2).toInt()) * 25
        + timecode.at(3).toInt();
    QCOMPARE(details.startTimecode(), start);
    QCOMPARE(details.isDropFrameTimecode(), Maybe<bool>(false));

    // The essence of a file with one body partition starts at or before its first packet.
    if (details.essenceOffset() != 0) {
        QVERIFY(firstPacket >= 0);
        QVERIFY(details.essenceOffset() <= firstPacket);
    }

    QCOMPARE(details.audioDescriptors().isEmpty(), sounds.isEmpty());
    if (!sounds.isEmpty()) {
        const QJsonObject first = sounds.first();
        QCOMPARE(details.audioFrequency(), first.value(QStringLiteral("sample_rate")).toString().toInt());
        QCOMPARE(details.audioQuantizationBits(), first.value(QStringLiteral("bits_per_sample")).toInt());
        QCOMPARE(details.audioChannelCount(), first.value(QStringLiteral("channels")).toInt());
        // The reader's total runs over all sound descriptors, so the channels of all audio streams
        // are added up, while the values above come from the first stream.
        int channels = 0;
        for (const QJsonObject &s : sounds)
            channels += s.value(QStringLiteral("channels")).toInt();
        QCOMPARE(details.audioTotalChannelCount(), channels);
        // Audio is complete only when the start of the essence is known, so a file without an
        // essence offset has to answer false.
        QCOMPARE(details.haveAllForAudio(), details.essenceOffset() != 0);
    }
#endif
}

// Makes one row for each expected JSON file in the directory, so a new file is tested without a
// change here.
void TestMxfDetails::klvWriterFiles_data()
{
    QTest::addColumn<QString>("name");

#ifdef ZUREDI_MEDIA_FILES_DIR
    const QDir dir(QStringLiteral(ZUREDI_MEDIA_FILES_DIR));
    for (const QString &expected :
        dir.entryList({QStringLiteral("mxf_klv_*.expected.json")}, QDir::Files, QDir::Name)) {
        // The suffix is cut off to get the common stem, to which the test adds .expected.json and
        // .mxf again.
        const QString name = expected.chopped(int(qstrlen(".expected.json")));
        QTest::newRow(qPrintable(name)) << name;
    }
#endif
}

void TestMxfDetails::klvWriterFiles()
{
    QFETCH(QString, name);
#ifdef ZUREDI_MEDIA_FILES_DIR
    // The writer's own account of each file: its duration, edit rate, picture size and
    // timecode start.
    QFile expectedFile(mediaFile(name + QStringLiteral(".expected.json")));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    const QJsonObject expected = QJsonDocument::fromJson(expectedFile.readAll()).object();

    QFile file(mediaFile(name + QStringLiteral(".mxf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    Mxf::DetailsReader details(&file, false);
    const QString pattern = expected.value(QStringLiteral("pattern")).toString();
    // Any pattern name other than sonycustom and opatom is taken as OP1a.
    QCOMPARE(details.operationalPattern(),
        pattern == QLatin1String("sonycustom")   ? OperationalPattern::OpSonyCustom
            : pattern == QLatin1String("opatom") ? OperationalPattern::OpAtom
                                                 : OperationalPattern::Op1a);
    // A cycle of partition links ends the backward walk before the header: the closed footer,
    // which holds no packages, is the metadata partition.
    if (name.contains(QStringLiteral("partition_cycle")) || name.contains(QStringLiteral("partition_self_link"))) {
        // The footer has no packages, so name and start timecode are empty and the remaining
        // expectations do not apply; the test ends here.
        QVERIFY(details.clipName().isNull());
        QCOMPARE(details.startTimecode(), 0LL);
        return;
    }
    // Goes through QVariant to keep 64 bits, since QJsonValue::toInt() gives 0 for a number that
    // does not fit an int. This is checked before the picture values, because it holds for files
    // without video too.
    QCOMPARE(details.startTimecode(), expected.value(QStringLiteral("timecode_start")).toVariant().toLongLong());
    // Without essence container data no source package is the essence package, and its
    // descriptors are not looked at.
    if (!details.haveVideo())
        return;
    // From here on the values come from the picture descriptor, which is why files without video
    // have already returned.
    QCOMPARE(details.duration(), expected.value(QStringLiteral("duration")).toInt());
    const QJsonArray rate = expected.value(QStringLiteral("edit_rate")).toArray();
    QCOMPARE(details.sampleRateNumerator(), rate.at(0).toInt());
    QCOMPARE(details.sampleRateDenominator(), rate.at(1).toInt());
    const QJsonArray size = expected.value(QStringLiteral("picture_size")).toArray();
    QCOMPARE(details.storedWidth(), size.at(0).toInt());
    QCOMPARE(details.storedHeight(), size.at(1).toInt());
#endif
}

// Uses a QCoreApplication only, so the tests run without a display. The moc file has to be
// included after the class that it completes.
QTEST_GUILESS_MAIN(TestMxfDetails)
#include "tst_details.moc"
