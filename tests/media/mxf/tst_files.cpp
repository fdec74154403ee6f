// MXF files made by ffmpeg and by the KLV writer, read by the parser and compared item by item
// with the writer's walker (tests/support/media/klv.py), which is written apart from the parser.
#include "media/mxf/File.h"
#include "media/mxf/IndexTableSegment.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/Parser.h"
#include "media/mxf/Primer.h"

#include "MessageCapture.h"
#include "MxfMediaFiles.h"
#include "MxfTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using Mxf::Key;
using Mxf::KeyValue;
using namespace MxfTest;

namespace {

// The build has to define the macro as a quoted string, since QStringLiteral accepts nothing but a
// literal.
const QString filesDir = QStringLiteral(ZUREDI_MEDIA_FILES_DIR);

using MxfMediaFiles::walkerWalk;

// Items are compared as text, so this spelling of a key has to be the one the walker writes into
// its JSON.
QString hexOf(const Key &key)
{
    return key.toHexString();
}

// Goes through double because toInt() gives 0 for a number that does not fit an int, and file
// offsets may not. Doubles hold whole numbers exactly up to 2^53. A field that is absent also
// reads as 0.
long long number(const QJsonValue &value)
{
    return static_cast<long long>(value.toDouble());
}

// One item as the walker and the test compare it.
QString itemText(long long keyOffset, const QString &key, long long valueOffset, long long valueLength)
{
    // The arguments go in one after the other, which works because the hex key brings no % marker
    // of its own for a later arg() to fill.
    return QStringLiteral("%1 %2 %3 %4").arg(keyOffset).arg(key).arg(valueOffset).arg(valueLength);
}

QString itemText(const KeyValue &item)
{
    return itemText(item.keyOffset(), hexOf(item.key()), item.valueOffset(), item.valueLength());
}

QString itemText(const QJsonObject &item)
{
    return itemText(
        number(item["key_offset"]), item["key"].toString(), number(item["value_offset"]), number(item["value_length"]));
}

// The file keeps the position of the walk: firstKeyValue() starts it and each nextKeyValue() moves
// it on until a null item ends it. The limit turns a parser that goes round in circles into a list
// that differs instead of a test that hangs.
QStringList parserWalk(Mxf::File &file, int limit = 100000)
{
    QStringList items;
    for (KeyValue item = file.firstKeyValue(); !item.isNull() && items.size() < limit; item = file.nextKeyValue())
        items << itemText(item);
    return items;
}

QString packText(const Mxf::PartitionPack &p)
{
    // QString::arg() reads markers of up to two digits, so %10 and %11 are not taken for %1
    // followed by a digit. The order of the fields is the order of the names in the JSON overload
    // below; change both together.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
        .arg(p.majorVersion())
        .arg(p.minorVersion())
        .arg(p.kagSize())
        .arg(p.thisPartition())
        .arg(p.previousPartition())
        .arg(p.footerPartition())
        .arg(p.headerByteCount())
        .arg(p.indexByteCount())
        .arg(p.indexSid())
        .arg(p.bodyOffset())
        .arg(p.bodySid());
}

QString packText(const QJsonObject &p)
{
    QStringList fields;
    // Same order as the arg() chain of the overload above. A name misspelt here would read as 0
    // rather than fail by itself.
    for (const char *name : {"major_version", "minor_version", "kag_size", "this_partition", "previous_partition",
             "footer_partition", "header_byte_count", "index_byte_count", "index_sid", "body_offset", "body_sid"})
        fields << QString::number(number(p[QLatin1String(name)]));
    return fields.join(QLatin1Char(' '));
}

// Writes each property as tag@start+length in decimal: tag 15370 with 16 bytes at 120 becomes
// "15370@120+16". The entries are sorted as text here and in the overload for the walker's array,
// so the order in which tags() lists them does not matter, while a missing, extra or moved
// property does.
QString setText(const Mxf::LocalSet &set)
{
    QStringList entries;
    for (const Mxf::TwoByteTag &tag : set.tags())
        entries
            << QStringLiteral("%1@%2+%3").arg(tag.value()).arg(set.section(tag).start()).arg(set.section(tag).length());
    entries.sort();
    return entries.join(QLatin1Char(' '));
}

QString setText(const QJsonArray &set)
{
    QStringList entries;
    for (const QJsonValue &e : set) {
        const QJsonArray entry = e.toArray();
        // The walker gives a property as an array of tag, start and length, in that order.
        entries << QStringLiteral("%1@%2+%3").arg(number(entry[0])).arg(number(entry[1])).arg(number(entry[2]));
    }
    entries.sort();
    return entries.join(QLatin1Char(' '));
}

// The segment's fields and arrays; index entries with as many slice offsets as the parser's
// slice count gives.
QString segmentText(const Mxf::IndexTableSegment &s)
{
    QStringList parts {QStringLiteral("%1/%2 %3 %4 %5 %6 %7")
                           .arg(s.editRateNumerator())
                           .arg(s.editRateDenominator())
                           .arg(s.indexStartPosition())
                           .arg(s.indexDuration())
                           .arg(s.editUnitByteCount())
                           .arg(s.indexSid())
                           .arg(s.bodySid())};
    for (const Mxf::DeltaEntry &d : s.deltaEntries())
        parts << QStringLiteral("d%1/%2/%3").arg(d.posTableIndex()).arg(d.slice()).arg(d.elementDelta());
    for (const Mxf::IndexEntry &e : s.entries()) {
        QString text = QStringLiteral("e%1/%2/%3/%4")
                           .arg(e.temporalOffset())
                           .arg(e.keyFrameOffset())
                           .arg(e.flags())
                           .arg(e.streamOffset());
        // Slice 0 begins at the stream offset itself, so only the slices from 1 on have an offset
        // to print: a slice count of 3 adds two suffixes.
        for (int slice = 1; slice < s.sliceCount(); ++slice)
            text += QStringLiteral("+%1").arg(e.sliceOffset(slice));
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// The caller passes the slice count of the parser's segment, so that both texts carry equally many
// suffixes for each entry.
QString segmentText(const QJsonObject &s, int sliceCount)
{
    const QJsonArray rate = s["edit_rate"].toArray();
    QStringList parts {QStringLiteral("%1/%2 %3 %4 %5 %6 %7")
                           .arg(number(rate[0]))
                           .arg(number(rate[1]))
                           .arg(number(s["start"]))
                           .arg(number(s["duration"]))
                           .arg(number(s["edit_unit_byte_count"]))
                           .arg(number(s["index_sid"]))
                           .arg(number(s["body_sid"]))};
    for (const QJsonValue &v : s["delta_entries"].toArray()) {
        const QJsonArray d = v.toArray();
        parts << QStringLiteral("d%1/%2/%3").arg(number(d[0])).arg(number(d[1])).arg(number(d[2]));
    }
    for (const QJsonValue &v : s["index_entries"].toArray()) {
        const QJsonArray e = v.toArray();
        QString text
            = QStringLiteral("e%1/%2/%3/%4").arg(number(e[0])).arg(number(e[1])).arg(number(e[2])).arg(number(e[3]));
        const QJsonArray slices = e[4].toArray();
        // The walker's list starts with slice 1, hence slice - 1. Where an entry holds fewer
        // offsets than the slice count asks for, 0 is written, so the parser's sliceOffset() must
        // also give 0 there for the texts to match.
        for (int slice = 1; slice < sliceCount; ++slice)
            text += QStringLiteral("+%1").arg(slice - 1 < slices.size() ? number(slices[slice - 1]) : 0);
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// Decodes whatever an item holds, as the layers above will; on damaged input it must not crash
// nor read past the device.
void decodeEverything(const KeyValue &item)
{
    // All results are dropped; what counts is that each call returns. The value is read for every
    // item, whatever its key, before the key decides on further decoding.
    item.valueData();
    const Key key = item.key();
    if (key.isPartition()) {
        item.valueAsPartitionPack();
    } else if (key == Key::randomIndexPack()) {
        item.valueAsRandomIndexPack();
    } else if (key.isPrimer()) {
        Mxf::Primer::fromData(item);
    } else if (key.isLocalSet()) {
        const Mxf::LocalSet set = item.valueAsLocalSet();
        // Each property is read in every form regardless of its real type, so the conversions also
        // meet values of a length they do not expect.
        for (const Mxf::TwoByteTag &tag : set.tags()) {
            set.valueData(tag);
            set.valueAsInt64(tag);
            set.valueAsStringUtf16(tag);
            set.valueAsUuidArray(tag);
        }
        if (key == Key::indexTableSegment())
            Mxf::IndexTableSegment(set).entryForFrame(1, 1);
    }
}

} // namespace

// Qt Test runs the private slots as tests. For each it first calls the slot of the same name
// ending in _data, then runs the test once for every row that one added.
class TestMxfFiles : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheWalker_data();
    void sameAsTheWalker();
    void truncated_data();
    void truncated();
};

// The number in each row is how many partition packs the walk must meet. It is fixed here by hand,
// so a pack overlooked by parser and walker alike still shows.
void TestMxfFiles::sameAsTheWalker_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("partitions");
    for (const auto &file : QList<QPair<const char *, int>> {{"mxf_op1a_dnxhd_pcm.mxf", 2}, {"mxf_opatom_dnxhd.mxf", 3},
             {"mxf_d10_pcm.mxf", 2}, {"mxf_op1a_mpeg2_long_gop.mxf", 3}, {"mxf_klv_forms.mxf", 3},
             {"mxf_op1a_dnxhd_4pcm_tc.mxf", 2}, {"mxf_opatom_dnxhd_tc.mxf", 3}, {"mxf_opatom_pcm_tc.mxf", 3},
             {"mxf_d10_aes3_tc.mxf", 2}, {"mxf_xdcam_mpeg2_422_long_gop_tc.mxf", 5},
             {"mxf_klv_sets_out_of_order.mxf", 3}, {"mxf_klv_sets_duplicated.mxf", 3}, {"mxf_klv_orphan_tracks.mxf", 3},
             {"mxf_klv_partition_self_link.mxf", 4}, {"mxf_klv_partition_cycle.mxf", 4}, {"mxf_klv_rip_only.mxf", 4},
             {"mxf_klv_rip_empty.mxf", 4}, {"mxf_klv_index_doubled_entries.mxf", 3},
             {"mxf_klv_index_doubled_duration.mxf", 3}, {"mxf_klv_index_multi_slice.mxf", 4},
             {"mxf_klv_index_duration_wrap.mxf", 3}, {"mxf_klv_unindexed_op1a.mxf", 3},
             {"mxf_klv_unindexed_missing_element.mxf", 3}, {"mxf_klv_sony_custom_groups.mxf", 3},
             {"mxf_klv_sony_custom_one_group.mxf", 3}})
        QTest::newRow(file.first) << QString::fromLatin1(file.first) << file.second;
}

// Compares in three passes: the sequential walk, then each item fetched on its own by offset and
// decoded by its kind, and last the random index pack looked up from the end. The walker's JSON
// decides which decoding an item gets, through the members it contains.
void TestMxfFiles::sameAsTheWalker()
{
    QFETCH(QString, name);
    QFETCH(int, partitions);
    const QString path = filesDir + QLatin1Char('/') + name;
    const QJsonObject walk = walkerWalk(path);
    QVERIFY2(!walk.isEmpty(), qPrintable(path));
    // A walk that stopped early would leave a short list of items to compare with.
    QVERIFY(walk["stopped"].isNull());
    QFile device(path);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Mxf::File file(&device);
    QCOMPARE(file.fileSize(), number(walk["size"]));
    QCOMPARE(file.parser()->runIn(), number(walk["run_in"]));

    const QJsonArray items = walk["items"].toArray();
    QStringList expected;
    for (const QJsonValue &item : items)
        expected << itemText(item.toObject());
    // Whole lists are compared, so an item too many or too few fails as well as one that differs.
    QCOMPARE(parserWalk(file), expected);

    // Each item again, at its offset, with what it holds decoded.
    int packs = 0;
    for (const QJsonValue &value : items) {
        const QJsonObject walked = value.toObject();
        // Fetched by offset alone, so the result must not depend on where the walk above has left
        // the file.
        const KeyValue item = file.keyValueAt(number(walked["key_offset"]));
        QCOMPARE(itemText(item), itemText(walked));
        if (walked.contains("partition")) {
            ++packs;
            QVERIFY(item.key().isPartition());
            const Mxf::PartitionPack pack = item.valueAsPartitionPack();
            QCOMPARE(packText(pack), packText(walked["partition"].toObject()));
            // The size a pack states for itself must cover its key, its length field and its
            // value.
            QCOMPARE(pack.packKlvSize(), item.totalLength());
        }
        if (walked.contains("primer")) {
            const Mxf::Primer primer = Mxf::Primer::fromData(item);
            const QJsonArray pairs = walked["primer"].toArray();
            // With the counts equal, looking up each of the walker's pairs below leaves no room
            // for an extra tag on the parser's side.
            QCOMPARE(primer.tags().size(), pairs.size());
            for (const QJsonValue &pair : pairs) {
                // Looked up from label to tag; the hex text turns into the sixteen bytes that the
                // key is made of.
                const Key ul = Key::fromSixteenByteArray(QByteArray::fromHex(pair[1].toString().toLatin1()));
                QCOMPARE(int(primer.fromKey(ul).value()), int(number(pair[0])));
            }
        }
        if (walked.contains("local_set"))
            QCOMPARE(setText(item.valueAsLocalSet()), setText(walked["local_set"].toArray()));
        if (walked.contains("index_segment")) {
            const Mxf::IndexTableSegment segment(item.valueAsLocalSet());
            QCOMPARE(segmentText(segment), segmentText(walked["index_segment"].toObject(), segment.sliceCount()));
        }
    }
    QCOMPARE(packs, partitions);

    // The random index pack, found from the end of the file.
    const QJsonObject last = items.last().toObject();
    // The checks below take the last item to be the random index pack, so this has to hold first.
    QVERIFY(last.contains("rip"));
    const KeyValue rip = file.randomIndexPack();
    QCOMPARE(itemText(rip), itemText(last));
    const Mxf::RandomIndexPack pack = rip.valueAsRandomIndexPack();
    const QJsonArray entries = last["rip"].toArray();
    QCOMPARE(pack.partitionCount(), entries.size());
    // Offsets in the pack count from the end of the run-in. With a run-in of 8, an entry with
    // offset 0 leads to file offset 8, which is why run_in is added before the lookup.
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(pack.bodySid(i), int(number(entries[i][0])));
        QCOMPARE(pack.offset(i), number(entries[i][1]));
        // Each entry leads to a partition pack.
        QVERIFY(file.keyValueAt(number(walk["run_in"]) + pack.offset(i)).key().isPartition());
    }
    QCOMPARE(file.reverseFindKey({Key::randomIndexPack()}), number(last["key_offset"]));
}

// Each file cut after every key, inside and after every length field and inside every value:
// the items before the cut stay as they were, and nothing reads past the end of what is left.
void TestMxfFiles::truncated_data()
{
    QTest::addColumn<QString>("name");
    // Nothing here depends on the content of the random index pack, so the list can hold files
    // that sameAsTheWalker() does not take.
    for (const char *name : {"mxf_op1a_dnxhd_pcm.mxf", "mxf_opatom_dnxhd.mxf", "mxf_d10_pcm.mxf",
             "mxf_op1a_mpeg2_long_gop.mxf", "mxf_klv_forms.mxf", "mxf_opatom_pcm_tc.mxf",
             "mxf_klv_sets_out_of_order.mxf", "mxf_klv_index_multi_slice.mxf", "mxf_klv_rip_wrong_key.mxf",
             "mxf_klv_rip_length_outside.mxf", "mxf_klv_sony_custom_groups.mxf"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMxfFiles::truncated()
{
    QFETCH(QString, name);
    const QString path = filesDir + QLatin1Char('/') + name;
    const QJsonObject walk = walkerWalk(path);
    QVERIFY(!walk.isEmpty());
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();

    struct Walked
    {
        QString text;
        // Offset of the first byte after the value; an item is whole in a cut file when this is
        // not past the cut.
        long long end;
    };
    QList<Walked> items;
    QList<long long> cuts;
    for (const QJsonValue &value : walk["items"].toArray()) {
        const QJsonObject item = value.toObject();
        const long long key = number(item["key_offset"]);
        const long long start = number(item["value_offset"]);
        const long long length = number(item["value_length"]);
        items << Walked {itemText(item), start + length};
        // Cuts in the middle of the 16-byte key, right after it, after the first length byte and
        // right before the value.
        cuts << key + 8 << key + 16 << key + 17 << start;
        // A length field of one byte puts the value at key + 17, and start - 1 would repeat the
        // cut after the key. With four bytes the value is at key + 20, and the cut at key + 19
        // falls inside the field.
        if (start - key > 17)
            cuts << start - 1;
        // A value of 100 bytes is cut after 50 and after 99 of them. An empty value has no inside
        // to cut.
        if (length > 0)
            cuts << start + length / 2 << start + length - 1;
    }

    MessageCapture quiet;
    for (long long cut : cuts) {
        MemoryFile mxf(whole.left(int(cut)));
        QStringList expected;
        // An item that ends exactly at the cut is still whole and must be found unchanged.
        for (const Walked &item : items) {
            if (item.end <= cut)
                expected << item.text;
        }
        QStringList found;
        // Runs on past the expected items: the parser may still return the one the cut went
        // through. Such items are not compared, but they are decoded like the others, and the walk
        // has to come to a null item by itself.
        for (KeyValue item = mxf.file.firstKeyValue(); !item.isNull(); item = mxf.file.nextKeyValue()) {
            if (found.size() < expected.size())
                found << itemText(item);
            decodeEverything(item);
        }
        QVERIFY2(found == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        // The search from the end now starts in the middle of some item; its result does not
        // matter, only that it returns.
        mxf.file.randomIndexPack();
        // A length field taken at its word would ask for more bytes than are left. Reads of up to
        // 16384 bytes are allowed however short the file is, so a small fixed-size read near the
        // end passes.
        QVERIFY2(
            mxf.device.largestRead() <= qMax<long long>(cut, 16384), qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
}

QTEST_GUILESS_MAIN(TestMxfFiles)
#include "tst_files.moc"
