/*
 * Tests how the partitions of a file are found and what is collected from them: body partitions
 * with their essence starts, index segments and the essence length. A Layout describes a file,
 * build() turns it into bytes and notes where the pieces lie, and Found runs the search over those
 * bytes. The results are then compared as places in the layout, so a row reads as a list of
 * partition numbers. Files described by a separate walker are searched too, and both kinds are cut
 * short to see which partitions remain.
 */
#include "media/mxf/File.h"
#include "media/mxf/Partition.h"
#include "media/mxf/Partitions.h"

#include "MessageCapture.h"
#include "MxfMediaFiles.h"
#include "MxfTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <limits>

using Mxf::Key;
using Mxf::Partitions;
using namespace MxfTest;

namespace {

const QByteArray pictureElement = hex("060e2b34010201010d01030115010501");

// One partition of a file to build: its kind (H, B or F), body SID, the index segments it
// carries (start, duration) and how many essence elements follow them.
struct Part
{
    char kind = 'B';
    // 0 stands for a partition without a body; build() and compareBodies() then leave it out of
    // the running body offset.
    int bodySid = 1;
    QList<QPair<qint64, qint64>> segments;
    int elements = 2;
    // Where its previous-partition field points: -1 the partition before, else that partition
    // of the layout; -2 a byte inside the essence before it (no pack).
    int previous = -1;
    // Value bytes of each essence element.
    int elementBytes = 32;
};

// A random index pack: none, as writers write it, under another key, with its last entry past
// the file, with two bytes too many, or without the footer's entry.
enum class Rip { None, Good, WrongKey, PastTheFile, BadLength, NoFooterEntry };

// A whole file: partitions laid out in order, the footer named in the header or not, a random
// index pack, and bytes before the header that the packs' offsets do not count.
struct Layout
{
    QList<Part> parts;
    bool footerInHeader = true;
    Rip rip = Rip::None;
    int runIn = 0;
    // Where the header's footer field points instead of the footer: -1 none, else a byte offset
    // counted like the packs' offsets.
    qint64 footerOverride = -1;
};

QByteArray be16(quint16 value)
{
    return be32(value).right(2);
}

QByteArray segment(qint64 start, qint64 duration)
{
    // The casts to unsigned keep the bits of negative numbers, so the duration of -5 in
    // durationSum_data() reaches the file unchanged.
    return klv(Key::indexTableSegment().toByteArray(),
        entry(0x3F0B, be32(25) + be32(1)) + entry(0x3F0C, be64(quint64(start))) + entry(0x3F0D, be64(quint64(duration)))
            + entry(0x3F05, be32(4000)));
}

Key packKey(char kind)
{
    switch (kind) {
    case 'H':
        return Key::closedCompleteHeader();
    case 'F':
        return Key::closedCompleteFooter();
    default:
        return Key::closedCompleteBody();
    }
}

QByteArray packItem(
    char kind, qint64 self, qint64 previous, qint64 footer, qint64 indexBytes, qint64 bodyOffset, int bodySid)
{
    // The index SID follows from the index size: 2 if the partition states index bytes, 0 if it
    // has none. The header byte count is written as 0.
    const QByteArray value = be16(1) + be16(3) + be32(1) + be64(quint64(self)) + be64(quint64(previous))
        + be64(quint64(footer)) + be64(0) + be64(quint64(indexBytes)) + be32(indexBytes == 0 ? 0 : 2)
        + be64(quint64(bodyOffset)) + be32(quint32(bodySid)) + hex("060e2b34040101010d01020101010900")
        + array(0, 16, {});
    return klv(packKey(kind).toByteArray(), value);
}

// The built file and where its pieces lie (device offsets).
struct Built
{
    QByteArray bytes;
    QList<qint64> packs;
    // One entry per partition, as in the other lists. -1 marks a partition without essence
    // elements, and in lastSegment one without index segments, so places in the layout can be used
    // as indexes.
    QList<qint64> essence;
    QList<qint64> lastSegment;
};

// Both sizes count on a one-byte length field, which holds lengths up to 127. Longer values would
// need more length bytes and move everything behind them.
const int packSize = 16 + 1 + 88;
// The size for the default 32 value bytes; essenceSize() is the one to use where a part sets its
// own elementBytes.
const int elementSize = 16 + 1 + 32;

qint64 essenceSize(const Part &part)
{
    return part.elements * (16 + 1 + part.elementBytes);
}

// The header holds one item besides its pack, as writers' headers hold metadata.
const QByteArray headerItem = klv(Key::klvFill().toByteArray(), QByteArray(8, '\0'));

// Has to count exactly what build() appends for the part. If one changes without the other, the
// offsets written into the packs no longer meet the packs.
qint64 partSize(const Part &part)
{
    qint64 size = packSize + essenceSize(part) + (part.kind == 'H' ? headerItem.size() : 0);
    for (const auto &s : part.segments)
        size += segment(s.first, s.second).size();
    return size;
}

Built build(const Layout &layout, Mxf::WrappingType wrapping = Mxf::FrameWrapped)
{
    Built built;
    built.bytes = QByteArray(layout.runIn, '\0');
    qint64 at = layout.runIn;
    // Offsets are worked out before a byte is written, because the header comes first and already
    // names the footer's place.
    for (const Part &part : layout.parts) {
        built.packs << at;
        at += partSize(part);
    }
    // Packs state offsets counted from the header, while Built holds device offsets; they differ
    // by the run-in. With a run-in of 8, the header lies at 8 and states 0.
    const auto stated = [&](qint64 offset) { return offset - layout.runIn; };
    const qint64 footer = layout.parts.last().kind == 'F' ? stated(built.packs.last()) : 0;
    qint64 bodyOffset = 0;
    for (int i = 0; i < layout.parts.size(); ++i) {
        const Part &part = layout.parts.at(i);
        qint64 previous = i == 0 ? 0 : stated(built.packs.at(i - 1));
        // The partition named may also lie behind this one or be this one itself, which is how the
        // rows with loops are made.
        if (part.previous >= 0)
            previous = stated(built.packs.at(part.previous));
        else if (part.previous == -2)
            previous = stated(built.packs.at(i)) - 5;
        // The footer field is 0 in packs other than the header's, so the header is the single
        // place a reader can learn the footer from the packs.
        qint64 footerField = part.kind == 'H' && layout.footerInHeader ? footer : 0;
        if (part.kind == 'H' && layout.footerOverride >= 0)
            footerField = layout.footerOverride;
        // A part with segments states a fixed index size of 100, for which packItem() writes the
        // index SID. The body offset is the essence laid down before this partition.
        built.bytes += packItem(part.kind, stated(built.packs.at(i)), previous, footerField,
            part.segments.isEmpty() ? 0 : 100, bodyOffset, part.bodySid);
        if (part.kind == 'H')
            built.bytes += headerItem;
        qint64 last = -1;
        for (const auto &s : part.segments) {
            last = built.bytes.size();
            built.bytes += segment(s.first, s.second);
        }
        built.lastSegment << last;
        // In clip wrapping the essence starts at the value, behind the 16-byte key and the
        // one-byte length; otherwise it starts at the element's key.
        built.essence << (part.elements == 0 ? -1 : built.bytes.size() + (wrapping == Mxf::ClipWrapped ? 17 : 0));
        for (int e = 0; e < part.elements; ++e)
            built.bytes += klv(pictureElement, QByteArray(part.elementBytes, '\x11'));
        if (part.bodySid != 0)
            bodyOffset += essenceSize(part);
    }
    if (layout.rip != Rip::None) {
        QByteArray value;
        // Leaving out the last entry removes the footer, as it is the last part of the layout that
        // uses this.
        const int entries = layout.parts.size() - (layout.rip == Rip::NoFooterEntry ? 1 : 0);
        for (int i = 0; i < entries; ++i) {
            qint64 offset = stated(built.packs.at(i));
            // Spoils just the last entry, the one the search takes as its starting point.
            if (layout.rip == Rip::PastTheFile && i == layout.parts.size() - 1)
                offset = built.bytes.size() + 1000;
            value += be32(quint32(layout.parts.at(i).bodySid)) + be64(quint64(offset));
        }
        const QByteArray key
            = layout.rip == Rip::WrongKey ? Key::primer().toByteArray() : Key::randomIndexPack().toByteArray();
        // Two stray bytes make the value no whole number of 12-byte entries; for four partitions
        // it is 48 + 2 before the overall length.
        if (layout.rip == Rip::BadLength)
            value += QByteArray(2, '\0');
        // The overall length counts the key, a four-byte length field and the value.
        value += be32(quint32(16 + 5 + value.size() + 4));
        built.bytes += klv(key, value, 4);
    }
    return built;
}

// By default a header without body SID and essence; a header with essence needs both the SID and
// an element count, as in header(1, {}, 3).
Part header(int bodySid = 0, QList<QPair<qint64, qint64>> segments = {}, int elements = 0)
{
    return Part {'H', bodySid, segments, elements, -1};
}

Part body(QList<QPair<qint64, qint64>> segments = {}, int previous = -1)
{
    return Part {'B', 1, segments, 2, previous};
}

Part footerPart(QList<QPair<qint64, qint64>> segments = {}, int previous = -1)
{
    return Part {'F', 0, segments, 0, previous};
}

// The usual file: header without essence, two body partitions and a footer.
QList<Part> usualParts()
{
    return {header(), body(), body(), footerPart()};
}

// Builds the file in memory and runs the search in its constructor, so a test has just the result
// to look at.
struct Found
{
    explicit Found(const Built &built, Mxf::WrappingType wrapping = Mxf::FrameWrapped, bool forwards = false,
        bool buildIndex = true)
        : mxf(built.bytes)
        , partitions(&mxf.file, wrapping)
    {
        // Both switches have to be set before init(), which does the search.
        partitions.forwardsOnly(forwards);
        partitions.buildIndexTable(buildIndex);
        ok = partitions.init();
    }

    // Must stay declared before partitions: that member gets a pointer to the file inside this
    // one, so the file has to be constructed first and destroyed last.
    MemoryFile mxf;
    Partitions partitions;
    bool ok = false;
};

// The partitions found, as their places in the layout.
QList<int> places(const Partitions &partitions, const Built &built, int runIn)
{
    QList<int> found;
    // Adding the run-in turns the stated offset back into a device offset. An offset that is no
    // pack of the layout gives -1 and so fails the comparison.
    for (const Mxf::Partition *partition : partitions.partitions())
        found << built.packs.indexOf(partition->pack().thisPartition() + runIn);
    return found;
}

QString segmentsText(const Partitions &partitions)
{
    // Writes each segment as start+duration, so "0+100 100+50" is a run of 150 without a gap.
    QStringList parts;
    for (const Mxf::IndexTableSegment &s : partitions.segments())
        parts << QStringLiteral("%1+%2").arg(s.indexStartPosition()).arg(s.indexDuration());
    return parts.join(QLatin1Char(' '));
}

// What the body lists must hold for the partitions found: those with a body SID and essence,
// in file order.
void compareBodies(const Partitions &partitions, const Layout &layout, const Built &built, const QList<int> &found)
{
    QList<qint64> starts;
    QList<qint64> offsets;
    // The body offset also grows over partitions that were not found, because the packs state it
    // for the whole file. After a header with three elements, the first body begins at 3 * 49 =
    // 147.
    qint64 bodyOffset = 0;
    for (int i = 0; i < layout.parts.size(); ++i) {
        const Part &part = layout.parts.at(i);
        if (found.contains(i) && part.bodySid != 0 && part.elements > 0) {
            starts << built.essence.at(i);
            offsets << bodyOffset;
        }
        if (part.bodySid != 0)
            bodyOffset += essenceSize(part);
    }
    QList<qint64> gotStarts;
    QList<qint64> gotOffsets;
    for (int i = 0; i < partitions.bodyPartitionCount(); ++i) {
        gotStarts << partitions.bodyPartitionEssenceStart(i);
        gotOffsets << partitions.bodyPartitionOffset(i);
    }
    // Starts and offsets are compared as whole lists, so a missing or extra body partition shows
    // as well as a wrong number.
    QCOMPARE(gotStarts, starts);
    QCOMPARE(gotOffsets, offsets);
}

const QString category = QStringLiteral("zuredi.media.mxf");

using MxfMediaFiles::walkerWalk;

long long number(const QJsonValue &value)
{
    // JSON numbers are doubles, exact up to 2^53, while toInt() would give 0 for an offset outside
    // the range of int.
    return static_cast<long long>(value.toDouble());
}

// The partitions found, as the device offsets of their packs.
QList<qint64> packOffsets(const Partitions &partitions, qint64 runIn)
{
    QList<qint64> offsets;
    for (const Mxf::Partition *partition : partitions.partitions())
        offsets << partition->pack().thisPartition() + runIn;
    return offsets;
}

} // namespace

// QtTest columns and QFETCH need these types known to the meta-type system, and the macro has to
// stand outside of a namespace. QList<Part> as a column depends on Part being declared here.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(Part)
Q_DECLARE_METATYPE(Mxf::WrappingType)

class TestMxfPartitions : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void files_data();
    void files();
    void truncation_data();
    void truncation();
    void durationSum_data();
    void durationSum();
    void clipWrapped();
    void extraEssenceOffset_data();
    void extraEssenceOffset();
    void indexOffset();
    void outOfRange();
};

void TestMxfPartitions::walk_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<Mxf::WrappingType>("wrapping");
    QTest::addColumn<bool>("forwards");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QString>("segments");
    QTest::addColumn<QString>("warning");

    // The defaults describe the common row: frame wrapping, backwards where possible, and a
    // successful search without a stated warning.
    const auto row
        = [](const char *name, Layout layout, QList<int> expected, QString segments = {}, QString warning = {},
              Mxf::WrappingType wrapping = Mxf::FrameWrapped, bool forwards = false, bool ok = true) {
              QTest::newRow(name) << layout << wrapping << forwards << ok << expected << segments << warning;
          };
    const auto parts = [](QList<Part> list, bool footerInHeader = true, Rip rip = Rip::None, int runIn = 0,
                           qint64 footerOverride = -1) {
        return Layout {list, footerInHeader, rip, runIn, footerOverride};
    };

    row("header only", parts({header()}, false), {0});
    // The header holds essence and its footer field is 0. The search is expected to give the
    // header alone, although a body partition follows.
    row("header with essence, no footer", parts({header(1, {}, 3), body()}, false), {0});
    row("footer from the header", parts(usualParts()), {0, 1, 2, 3});
    row("footer from the random index pack", parts(usualParts(), false, Rip::Good), {0, 1, 2, 3});
    row("header names the footer, random index pack too", parts(usualParts(), true, Rip::Good), {0, 1, 2, 3});
    row("random index pack of another key", parts(usualParts(), false, Rip::WrongKey), {0, 1, 2, 3}, {},
        "Mxf::Index: unexpected key for random index pack");
    row("random index pack of a wrong length", parts(usualParts(), false, Rip::BadLength), {0, 1, 2, 3}, {},
        "Mxf::Parser: unexpected size of random index pack");
    // The last entry now names the second body partition. The search goes backwards from there, so
    // the footer behind it is not found.
    row("random index pack without the footer", parts(usualParts(), false, Rip::NoFooterEntry), {0, 1, 2});
    row("no footer named: forwards", parts(usualParts(), false), {0, 1, 2, 3});
    row("forwards on request", parts(usualParts(), true, Rip::Good), {0, 1, 2, 3}, {}, {}, Mxf::FrameWrapped, true);
    // The second partition is a bare pack with the next pack right behind it. Forwards the search
    // ends there; backwards, in the next row, the same partitions are found in full.
    row("forwards stops at a partition without items",
        parts({header(), Part {'B', 1, {}, 0, -1}, body(), footerPart()}, false), {0, 1}, {}, "failed to seek");
    row("body partition without essence", parts({header(), Part {'B', 1, {}, 0, -1}, body(), footerPart()}),
        {0, 1, 2, 3}, {}, "Mxf::Partitions: didn't find any essence in partition with a body sid");
    row("run-in before the header", parts(usualParts(), true, Rip::None, 8), {0, 1, 2, 3});
    row("run-in, forwards", parts(usualParts(), false, Rip::None, 8), {0, 1, 2, 3});
    // Without a header at the start there is nothing to begin from, so init() fails and the list
    // stays empty.
    row("no header", parts({body(), footerPart()}, false), {}, {}, "Mxf::Index: failed to find any partition",
        Mxf::FrameWrapped, false, false);

    // Links that loop or lead astray end the walk with what it found.
    row("previous partition is itself", parts({header(), body(), body({}, 2), footerPart()}), {2, 3}, {},
        "previous partition at already visited position");
    // From 3 to 2 to 1, and 1 leads back to 2, which was already visited.
    row("cycle through a later partition", parts({header(), body({}, 2), body(), footerPart()}), {1, 2, 3}, {},
        "being directed to");
    // The footer skips to 1, which names 2. That lies behind 1, so the search ends without taking
    // it.
    row("previous partition lies after", parts({header(), body({}, 2), body(), footerPart({}, 1)}), {1, 3}, {},
        "Mxf::Partitions: previous partition lies after");
    row("previous partition at no pack", parts({header(), body(), body({}, -2), footerPart()}), {2, 3}, {},
        "Mxf::Partitions: no partition pack at");

    // An offset that names no pack is refused; the next source is tried.
    row("footer offset past the file", parts(usualParts(), true, Rip::Good, 0, 1 << 20), {0, 1, 2, 3}, {},
        "Mxf::Partitions: no partition pack at the footer offset");
    // The offset of the first body partition's pack, counted like the offsets in the packs since
    // these rows have no run-in.
    const qint64 headerSize = packSize + headerItem.size();
    const qint64 bodySize = packSize + 2 * elementSize;
    // Points 20 bytes into the first element, past its key and length. Without a random index
    // pack, the forwards search is what remains.
    row("footer offset inside the essence", parts(usualParts(), true, Rip::None, 0, headerSize + packSize + 20),
        {0, 1, 2, 3}, {}, "Mxf::Partitions: no partition pack at the footer offset");
    row("footer offset inside a pack", parts(usualParts(), true, Rip::None, 0, headerSize + 1), {0, 1, 2, 3}, {},
        "Mxf::Partitions: no partition pack at the footer offset");
    // This is the pack of the second body partition, a valid place to start from. The search goes
    // backwards from it and misses the footer.
    row("footer offset names a body partition", parts(usualParts(), true, Rip::None, 0, headerSize + bodySize),
        {0, 1, 2});
    row("random index pack past the file", parts(usualParts(), false, Rip::PastTheFile), {0, 1, 2, 3}, {},
        "Mxf::Partitions: no partition pack at the random index pack's last offset");

    // Sony custom offsets are 8 short: the walk reaches the header at 8 and ends there.
    row("sony custom", parts(usualParts(), true, Rip::None, 8), {0, 1, 2, 3}, {},
        "previous partition at already visited position", Mxf::SonyCustomWrapped);

    // Index segments: joined backwards into one run, appended as found forwards.
    row("segments joined backwards", parts({header(), body({{0, 100}}), body({{100, 50}}), footerPart()}), {0, 1, 2, 3},
        "0+100 100+50");
    // The footer is visited first and gives 0+150. The body's 0+100 covers nothing new and is left
    // out.
    row("complete index in the footer", parts({header(), body({{0, 100}}), body(), footerPart({{0, 150}})}),
        {0, 1, 2, 3}, "0+150");
    // Backwards, 100+50 comes first and 0+100 ends exactly where it starts, so the two are joined.
    row("footer finishes the run", parts({header(), body({{0, 100}}), body(), footerPart({{100, 50}})}), {0, 1, 2, 3},
        "0+100 100+50");
    // 50+100 ends at 150, behind the start of the 100+50 already held, so it can't be put in
    // front.
    row("overlapping segment dropped", parts({header(), body({{50, 100}}), body(), footerPart({{100, 50}})}),
        {0, 1, 2, 3}, "100+50", "Mxf::Partitions: unexpected repeat or overlapping index segment");
    row("two segments in one partition", parts({header(), body({{0, 10}, {10, 10}}), body({{20, 10}}), footerPart()}),
        {0, 1, 2, 3}, "0+10 10+10 20+10");
    // Forwards the segments are not checked against each other: the repeated 0+100 stays in the
    // list.
    row("segments forwards, duplicates kept", parts({header({}), body({{0, 100}}), body(), footerPart({{0, 100}})}),
        {0, 1, 2, 3}, "0+100 0+100", {}, Mxf::FrameWrapped, true);
}

void TestMxfPartitions::walk()
{
    QFETCH(Layout, layout);
    QFETCH(Mxf::WrappingType, wrapping);
    QFETCH(bool, forwards);
    QFETCH(bool, ok);
    QFETCH(QList<int>, expected);
    QFETCH(QString, segments);
    QFETCH(QString, warning);

    MessageCapture messages;
    const Built built = build(layout, wrapping);
    Found found(built, wrapping, forwards);
    QCOMPARE(found.ok, ok);
    QCOMPARE(places(found.partitions, built, layout.runIn), expected);
    compareBodies(found.partitions, layout, built, expected);
    QCOMPARE(segmentsText(found.partitions), segments);
    // Rows without a warning text make no statement about the messages.
    if (!warning.isEmpty())
        QVERIFY2(messages.mentions(warning), qPrintable(messages.warnings(category).join(QLatin1Char('\n'))));

    // Found partitions are in file order, so a header can just be the first and a footer the last.
    // For {2, 3} no header may be reported, although the file has one.
    const bool headerFound = !expected.isEmpty() && layout.parts.at(expected.first()).kind == 'H';
    const bool footerFound = !expected.isEmpty() && layout.parts.at(expected.last()).kind == 'F';
    QCOMPARE(found.partitions.header() != nullptr, headerFound);
    QCOMPARE(found.partitions.footer() != nullptr, footerFound);
    if (headerFound)
        QCOMPARE(found.partitions.header(), found.partitions.partitions().first());

    // Without index segments the same partitions, and no segments.
    Found unindexed(built, wrapping, forwards, false);
    QCOMPARE(places(unindexed.partitions, built, layout.runIn), expected);
    QVERIFY(unindexed.partitions.segments().isEmpty());
    QCOMPARE(unindexed.partitions.segmentsDurationSum(), 0);
}

void TestMxfPartitions::files_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Mxf::WrappingType>("wrapping");
    QTest::newRow("op1a") << "mxf_op1a_dnxhd_pcm.mxf" << Mxf::FrameWrapped;
    // Clip wrapping makes files() expect essence to start at an item's value and not at its key.
    QTest::newRow("op-atom") << "mxf_opatom_dnxhd.mxf" << Mxf::ClipWrapped;
    QTest::newRow("d-10") << "mxf_d10_pcm.mxf" << Mxf::FrameWrapped;
    QTest::newRow("long gop") << "mxf_op1a_mpeg2_long_gop.mxf" << Mxf::FrameWrapped;
    QTest::newRow("klv forms") << "mxf_klv_forms.mxf" << Mxf::FrameWrapped;
}

// Files made by ffmpeg and the KLV writer, against the walker: every partition pack is found,
// backwards and forwards, and a cut at any pack keeps the partitions before it.
void TestMxfPartitions::files()
{
    QFETCH(QString, name);
    QFETCH(Mxf::WrappingType, wrapping);
    const QString path = QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/") + name;
    const QJsonObject walk = walkerWalk(path);
    QVERIFY2(!walk.isEmpty(), qPrintable(path));
    const qint64 runIn = number(walk["run_in"]);

    QList<qint64> packs;
    QList<qint64> bodyPacks;
    QList<qint64> essenceItems;
    for (const QJsonValue &value : walk["items"].toArray()) {
        const QJsonObject item = value.toObject();
        if (item.contains("partition")) {
            packs << number(item["key_offset"]);
            if (number(item["partition"]["body_sid"]) != 0)
                bodyPacks << packs.last();
        }
        // Takes in the partition packs as well; the strict lower bound on the start below keeps a
        // pack from passing as its own essence.
        essenceItems << number(item[wrapping == Mxf::ClipWrapped ? "value_offset" : "key_offset"]);
    }
    // Counted before the file size is appended, so at least a header and one more partition are
    // really there.
    QVERIFY(packs.size() >= 2);
    // The file size closes the list, so the last pack has an end too. The comparisons and cuts
    // below leave this entry out.
    packs << number(walk["size"]);

    QFile device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QByteArray bytes = device.readAll();
    MessageCapture messages;
    for (bool forwards : {false, true}) {
        // Found needs just the bytes; the lists about pieces stay empty, as the expected places
        // come from the walker.
        const Built built {bytes, {}, {}, {}};
        Found found(built, wrapping, forwards);
        QVERIFY(found.ok);
        QCOMPARE(packOffsets(found.partitions, runIn), packs.mid(0, packs.size() - 1));
        QVERIFY(found.partitions.header() != nullptr);
        QVERIFY(found.partitions.footer() != nullptr);
        // Each body partition's essence starts at one of its own items.
        QCOMPARE(found.partitions.bodyPartitionCount(), bodyPacks.size());
        for (int i = 0; i < bodyPacks.size(); ++i) {
            const qint64 start = found.partitions.bodyPartitionEssenceStart(i);
            QVERIFY(essenceItems.contains(start));
            QVERIFY(start > bodyPacks.at(i));
            // Looks up the pack that follows this body partition, or the file size behind the last
            // one.
            QVERIFY(start < packs.at(packs.indexOf(bodyPacks.at(i)) + 1));
        }
        // The segments kept backwards run from edit unit 0 without a gap.
        if (!forwards) {
            qint64 end = 0;
            for (const Mxf::IndexTableSegment &segment : found.partitions.segments()) {
                QCOMPARE(segment.indexStartPosition(), end);
                end += segment.indexDuration();
            }
            QCOMPARE(qint64(found.partitions.segmentsDurationSum()), end);
        }
    }

    // Cutting at pack 2 leaves packs 0 and 1; cutting at pack 0 leaves nothing, and init() has to
    // fail. The cut 20 bytes in lies just behind the key, so the pack's fields are missing.
    for (int cut = 0; cut + 1 < packs.size(); ++cut) {
        for (int into : {0, 20}) {
            const Built built {bytes.left(int(packs.at(cut)) + into), {}, {}, {}};
            Found found(built, wrapping);
            QCOMPARE(found.ok, cut > 0);
            QCOMPARE(packOffsets(found.partitions, runIn), packs.mid(0, cut));
        }
    }
}

void TestMxfPartitions::truncation_data()
{
    // The layouts end with a footer, so each cut removes it, together with a random index pack
    // behind it.
    QTest::addColumn<Layout>("layout");

    QTest::newRow("footer named") << Layout {usualParts(), true, Rip::Good, 0, -1};
    QTest::newRow("footer not named") << Layout {usualParts(), false, Rip::None, 0, -1};
    QTest::newRow("essence in the header")
        << Layout {{header(1, {}, 3), body(), body(), footerPart()}, true, Rip::Good, 0, -1};
    QTest::newRow("indexed") << Layout {
        {header(), body({{0, 100}}), body({{100, 50}}), footerPart({{0, 150}})}, true, Rip::Good, 0, -1};
}

// A file cut at a partition pack, or inside one, keeps the partitions before the cut.
void TestMxfPartitions::truncation()
{
    QFETCH(Layout, layout);
    const Built whole = build(layout);
    for (int cut = 0; cut < whole.packs.size(); ++cut) {
        // From nothing of the pack up to all but its last byte: a pack of 105 bytes with 104
        // present still does not count.
        for (int into : {0, 1, 40, packSize - 1}) {
            MessageCapture messages;
            Built built = whole;
            // Just the bytes are cut; the offsets in the copy still describe the whole file, which
            // is what the comparisons need.
            built.bytes.truncate(int(whole.packs.at(cut)) + into);
            Found found(built);
            QList<int> expected;
            for (int i = 0; i < cut; ++i)
                expected << i;
            QVERIFY2(found.ok == (cut > 0), qPrintable(QStringLiteral("cut %1+%2").arg(cut).arg(into)));
            QCOMPARE(places(found.partitions, built, 0), expected);
            // Partitions before the cut are untouched, so their essence starts and body offsets
            // are those of the whole file.
            compareBodies(found.partitions, layout, whole, expected);
            QVERIFY(found.partitions.footer() == nullptr);
        }
    }
}

void TestMxfPartitions::durationSum_data()
{
    QTest::addColumn<QList<Part>>("parts");
    QTest::addColumn<bool>("forwards");
    QTest::addColumn<int>("sum");

    // Above the largest int but below 2^32, so with 100 added a 32-bit sum would be -1294967196.
    const qint64 big = 3000000000LL;
    const int intMax = std::numeric_limits<int>::max();
    QTest::newRow("small") << QList<Part> {header(), body({{0, 100}}), body({{100, 50}}), footerPart()} << false << 150;
    // 32-bit sums of these wrap negative.
    QTest::newRow("past 2^31 backwards") << QList<Part> {header(), body({{0, big}}), body({{big, 100}}), footerPart()}
                                         << false << intMax;
    QTest::newRow("past 2^31 forwards") << QList<Part> {header(), body({{0, big}}), body({{big, 100}}), footerPart()}
                                        << true << intMax;
    // The low 32 bits of 2^32 + 1 are just 1, so a cut-off sum would look like a valid small one.
    // The largest int is expected instead.
    QTest::newRow("past 2^32 forwards") << QList<Part> {header(), body({{0, 1LL << 32}}), body({{1LL << 32, 1}}),
        footerPart()} << true << intMax;
    // These two would overflow even a 64-bit sum. Both start at 0, which the backwards search
    // would take as a repeat, so the row goes forwards, where both are kept.
    QTest::newRow("past 2^63 forwards") << QList<Part> {header(), body({{0, std::numeric_limits<qint64>::max()}}),
        body({{0, std::numeric_limits<qint64>::max()}}), footerPart()}
                                        << true << intMax;
    // A negative sum is passed on as it is; the limit applies to sums that are too large.
    QTest::newRow("negative") << QList<Part> {header(), body({{0, -5}}), footerPart()} << true << -5;
    // The body segment's start plus its duration does not fit into 64 bits. The footer's 0+10 is
    // found first, and just its 10 units are expected.
    QTest::newRow("end past 2^63") << QList<Part> {header(), body({{std::numeric_limits<qint64>::max(), 10}}),
        footerPart({{0, 10}})} << false
                                   << 10;
}

void TestMxfPartitions::durationSum()
{
    QFETCH(QList<Part>, parts);
    QFETCH(bool, forwards);
    QFETCH(int, sum);
    MessageCapture messages;
    const Built built = build(Layout {parts, true, Rip::None, 0, -1});
    Found found(built, Mxf::FrameWrapped, forwards);
    QVERIFY(found.ok);
    QCOMPARE(found.partitions.segmentsDurationSum(), sum);
}

void TestMxfPartitions::clipWrapped()
{
    // The parts hold one element of 40 bytes and three of 24, so the length shows which partition
    // it was taken from.
    MessageCapture messages;
    const Layout layout {
        {header(), Part {'B', 1, {}, 1, -1, 40}, Part {'B', 1, {}, 3, -1, 24}, footerPart()}, true, Rip::None, 0, -1};
    const Built built = build(layout, Mxf::ClipWrapped);
    Found found(built, Mxf::ClipWrapped);
    QVERIFY(found.ok);
    QCOMPARE(found.partitions.bodyPartitionCount(), 2);
    QCOMPARE(found.partitions.bodyPartitionEssenceStart(0), built.essence.at(1));
    QCOMPARE(found.partitions.bodyPartitionEssenceStart(1), built.essence.at(2));
    // The last in the file is visited first backwards, the first forwards.
    QCOMPARE(found.partitions.essenceLength(), 24LL);
    QVERIFY(messages.contains(
        QStringLiteral("Multiple body partitions with clip-wrapping - essence length will be wrong")));

    Found forwards(built, Mxf::ClipWrapped, true);
    QCOMPARE(forwards.partitions.essenceLength(), 40LL);

    // Essence length belongs to clip wrapping; with frame wrapping it stays 0 for the same bytes.
    Found frameWrapped(build(layout), Mxf::FrameWrapped);
    QCOMPARE(frameWrapped.partitions.essenceLength(), 0LL);
}

void TestMxfPartitions::extraEssenceOffset_data()
{
    QTest::addColumn<QList<Part>>("parts");
    QTest::addColumn<bool>("warns");

    // The offset is clear with exactly one body partition; with two, or with none, the call warns.
    QTest::newRow("one body partition") << QList<Part> {header(), body(), footerPart()} << false;
    QTest::newRow("two body partitions") << usualParts() << true;
    QTest::newRow("none") << QList<Part> {header(), footerPart()} << true;
}

void TestMxfPartitions::extraEssenceOffset()
{
    QFETCH(QList<Part>, parts);
    QFETCH(bool, warns);
    const Built built = build(Layout {parts, true, Rip::None, 0, -1});
    Found found(built);
    // The starts are noted before the call, as it changes them in place.
    QList<qint64> before;
    for (int i = 0; i < found.partitions.bodyPartitionCount(); ++i)
        before << found.partitions.bodyPartitionEssenceStart(i);
    // Begins after the search, so just messages from the call below are looked at.
    MessageCapture messages;
    found.partitions.applyExtraEssenceOffset(512);
    QCOMPARE(
        messages.contains(QStringLiteral("Mxf::Partitions: extra essence offset with multiple partitions")), warns);
    // The offset moves the first body partition and leaves the second where it was.
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(found.partitions.bodyPartitionEssenceStart(i), before.at(i) + (i == 0 ? 512 : 0));
}

void TestMxfPartitions::indexOffset()
{
    // The header's 0+10 repeats a segment of the footer, yet both partitions count for
    // indexOffset().
    const Layout layout {
        {header(0, {{0, 10}}), body(), body(), footerPart({{0, 10}, {10, 10}})}, true, Rip::None, 0, -1};
    const Built built = build(layout);
    Found found(built);
    QVERIFY(found.ok);
    QCOMPARE(found.partitions.indexOffset(0), built.lastSegment.at(0));
    // Index 1 is the second partition with segments, here part 3, as the two bodies have none. The
    // place given is that of its last segment, 10+10.
    QCOMPARE(found.partitions.indexOffset(1), built.lastSegment.at(3));
    MessageCapture messages;
    QCOMPARE(found.partitions.indexOffset(2), 0LL);
    QVERIFY(messages.contains(QStringLiteral("Mxf::Partitions::indexOffset failed to find index offset, index: 2")));
}

void TestMxfPartitions::outOfRange()
{
    Found found(build(Layout {usualParts(), true, Rip::None, 0, -1}));
    // The usual file has two body partitions, so 2 is the first index past the end.
    for (int index : {-1, 2, std::numeric_limits<int>::max()}) {
        QCOMPARE(found.partitions.bodyPartitionOffset(index), 0LL);
        QCOMPARE(found.partitions.bodyPartitionEssenceStart(index), 0LL);
    }
    // Without a file to search, init() has to fail, and header and footer stay null.
    Partitions empty;
    QVERIFY(!empty.init());
    QVERIFY(empty.header() == nullptr);
    QVERIFY(empty.footer() == nullptr);
}

QTEST_GUILESS_MAIN(TestMxfPartitions)
#include "tst_partitions.moc"
