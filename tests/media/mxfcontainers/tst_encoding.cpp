/*
 * Checks how MxfEncoding picks a video encoding from a picture descriptor. The frame rate chooses
 * a table, and up to four passes search it: the label with the size, the label with byte 14 set to
 * 01 with the size, then both without the size. The tests compare the tables with listedRows(),
 * look up a file made from each row, and try hand-picked descriptors, properties filled in from
 * the file and descriptors that cannot be used. Row order matters throughout, because the first
 * row that passes its tests answers.
 */
#include "media/mxf/EncodingKeys.h"
#include "media/mxfcontainers/EncodingTables.h"
#include "media/mxfcontainers/MxfEncoding.h"

#include "ListedEncodingRows.h"
#include "MessageCapture.h"

#include <QtTest>

using K = Mxf::EncodingKeys;
using V = Media::VideoEncoding;
using Media::EncodingQuery;
using Media::EncodingTables;
using Media::FrameRate;
using Media::MxfEncoding;
using Media::MxfPictureFacts;
using Mxf::Key;
using MxfContainersTest::ListedRow;
using MxfContainersTest::listedRows;

// Key is a column type in the data tables, so QtTest has to store it in a QVariant. The macro has
// to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Mxf::Key)

namespace {

// Opening words of two messages. The second comes when the passes that compare the size have found
// nothing, so with a table for the rate its absence shows that pass 1 or 2 answered.
const QString noEncoding = QStringLiteral("MxfContainer: no encoding for");
const QString withoutSize = QStringLiteral("MxfEncoding: trying to match without size for");

// Parses "24000/1001" into a FrameRate of 24000 over 1001. Text without exactly one slash, such as
// the empty string of the "no rate" row, gives a default FrameRate.
FrameRate rateOf(const QString &text)
{
    const QStringList parts = text.split('/');
    return parts.size() == 2 ? FrameRate(parts.at(0).toInt(), parts.at(1).toInt(), false) : FrameRate();
}

// The label with byte 14 (of 1 to 16) replaced.
Key withByte14(const Key &key, quint8 value)
{
    QByteArray bytes = key.toByteArray();
    bytes[13] = char(value);
    return Key::fromSixteenByteArray(bytes);
}

// Replaces byte 8 (of 1 to 16), the version byte, which the lookup ignores when it compares
// labels.
Key withVersion(const Key &key, quint8 version)
{
    QByteArray bytes = key.toByteArray();
    bytes[7] = char(version);
    return Key::fromSixteenByteArray(bytes);
}

// Text form of a built table row, for comparison with a listed one. A missing depth prints as 0
// and a null key as words, so that rows without a label stay readable.
QString describe(const Media::EncodingTableRow &row)
{
    return QStringLiteral("%1 -> %2 id %3 depth %4 dominance %5 bytes %6")
        .arg(row.key.isNull() ? QStringLiteral("null key") : row.key.toHexString(), row.encoding.internalName())
        .arg(row.avidResolutionId)
        .arg(row.componentDepth.valueOr(0))
        .arg(row.checkDominance)
        .arg(row.checkByteCount);
}

// Copies the listed row into a table row so that both sides go through the same formatting. Depth
// 0 in the list means that the row asks no depth, so it is left absent instead of being set to 0.
QString describe(const ListedRow &row)
{
    Media::EncodingTableRow asRow;
    asRow.key = row.key;
    asRow.encoding = row.encoding;
    asRow.avidResolutionId = row.avidResolutionId;
    if (row.componentDepth != 0)
        asRow.componentDepth = row.componentDepth;
    asRow.checkDominance = row.checkDominance;
    asRow.checkByteCount = row.checkByteCount;
    return describe(asRow);
}

// Dereferences the lookup without a check, so only 24, 25, 30, 50 and 60 may be passed; a rate
// without a table gives a null pointer.
const Media::EncodingTable &tableOf(int framesPerSecond)
{
    return *EncodingTables::forWholeFps(framesPerSecond);
}

// Gives a rate that leads to the table, not always the whole number itself: 24000/1001 is about
// 23.976, which rounds to 24. The default branch serves 60.
const char *rateOfTable(int framesPerSecond)
{
    switch (framesPerSecond) {
    case 24:
        return "24000/1001";
    case 25:
        return "25/1";
    case 30:
        return "30000/1001";
    case 50:
        return "50/1";
    default:
        return "60000/1001";
    }
}

// An absent dominance gives false here; everyRow() counts that case as progressive on its own.
bool isProgressive(const V &encoding)
{
    return encoding.dominance() && (encoding.dominance().value() == 1 || encoding.dominance().value() == 2);
}

} // namespace

// QtTest runs a test once for each row added by the slot of the same name ending in _data;
// unusableDescriptors() has no such slot and runs once.
class TestMxfEncoding : public QObject
{
    Q_OBJECT

private slots:
    void rowCounts_data();
    void rowCounts();
    void tablesAsListed_data();
    void tablesAsListed();
    void everyRow_data();
    void everyRow();
    void match_data();
    void match();
    void completedEncodings_data();
    void completedEncodings();
    void unusableDescriptors();
};

// The counts include the closing null row, so the table for 24 has 88 rows that can answer.
void TestMxfEncoding::rowCounts_data()
{
    QTest::addColumn<int>("framesPerSecond");
    QTest::addColumn<int>("rows");

    QTest::newRow("24") << 24 << 89;
    QTest::newRow("25") << 25 << 122;
    QTest::newRow("30") << 30 << 121;
    QTest::newRow("50") << 50 << 63;
    QTest::newRow("60") << 60 << 69;
}

void TestMxfEncoding::rowCounts()
{
    QFETCH(int, framesPerSecond);
    QFETCH(int, rows);

    const Media::EncodingTable &table = tableOf(framesPerSecond);
    QCOMPARE(table.size(), rows);
    // A row with neither key nor encoding closes the table. The loop below shows that no earlier
    // row lacks an encoding, so the null encoding is what sets the last one apart.
    QVERIFY(table.last().key.isNull());
    QVERIFY(table.last().encoding.isNull());
    for (int i = 0; i + 1 < table.size(); ++i)
        QVERIFY2(!table.at(i).encoding.isNull(), qPrintable(QString::number(i)));
    // Every lookup reads the one set of tables; other rates have none.
    QCOMPARE(&table, EncodingTables::forWholeFps(framesPerSecond));
    // 23, 29 and 59 are what cutting off 23.976, 29.97 and 59.94 would give, so a rate has to be
    // rounded to the nearest whole number before the lookup.
    for (int other : {0, 23, 29, 48, 59, 120})
        QVERIFY(!EncodingTables::forWholeFps(other));
}

void TestMxfEncoding::tablesAsListed_data()
{
    QTest::addColumn<int>("framesPerSecond");
    for (int rate : {24, 25, 30, 50, 60})
        QTest::newRow(qPrintable(QString::number(rate))) << rate;
}

void TestMxfEncoding::tablesAsListed()
{
    QFETCH(int, framesPerSecond);

    // Filtering by rate keeps the order of the list, and the built table has to agree in order
    // too: where two rows fit a file, the earlier one answers.
    QStringList listed;
    for (const ListedRow &row : listedRows()) {
        if (row.framesPerSecond == framesPerSecond)
            listed << describe(row);
    }
    QStringList built;
    const Media::EncodingTable &table = tableOf(framesPerSecond);
    for (int i = 0; i + 1 < table.size(); ++i)
        built << describe(table.at(i));
    // The sizes are compared first; a failed QCOMPARE leaves the test, so built.at(i) below stays
    // in range.
    QCOMPARE(built.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i)
        QCOMPARE(built.at(i), listed.at(i));
}

void TestMxfEncoding::everyRow_data()
{
    QTest::addColumn<int>("framesPerSecond");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");

    // Rows that an earlier row with the same label, or one that the version byte alone tells
    // apart, answers first with the same tests passed: the encoding that answers instead.
    const QMap<QPair<int, QString>, QString> shadowed = {
        // The 4:4:4 DNxHR rows ask no depth.
        {{24, V::dnxhr444_12().internalName()}, V::dnxhr444_10().internalName()},
        {{25, V::dnxhr444_12().internalName()}, V::dnxhr444_10().internalName()},
        {{30, V::dnxhr444_12().internalName()}, V::dnxhr444_10().internalName()},
        {{50, V::dnxhr444_12().internalName()}, V::dnxhr444_10().internalName()},
        {{60, V::dnxhr444_12().internalName()}, V::dnxhr444_10().internalName()},
        // At 24 frames the 10-bit 1080p flavours share compression id 1235 and frame size, and the
        // 10-bit 720p flavours 1250: the first of each answers.
        {{24, V::dnx175Xmbit1080p24().internalName()}, V::dnx175Xmbit1080p23976().internalName()},
        {{24, V::dnx220Xmbit1080p2997().internalName()}, V::dnx175Xmbit1080p23976().internalName()},
        {{24, V::dnx110Xmbit720p2997().internalName()}, V::dnx90Xmbit720p23976().internalName()},
        {{24, V::dnx220Xmbit720p5994().internalName()}, V::dnx90Xmbit720p23976().internalName()},
    };

    // Numbers the rows of each rate separately, starting from the 0 that operator[] inserts:
    // listed rates 24, 24, 25 would become rows 0 and 1 of 24 and row 0 of 25.
    QMap<int, int> rowOfTable;
    for (const ListedRow &listed : listedRows()) {
        const int row = rowOfTable[listed.framesPerSecond]++;
        const QString name = listed.encoding.internalName();
        // A row that no earlier one shadows is expected to answer with its own encoding, the
        // default passed to value().
        const QString expected = shadowed.value({listed.framesPerSecond, name}, name);
        QTest::addRow("%d row %d %s", listed.framesPerSecond, row, qPrintable(name))
            << listed.framesPerSecond << row << expected;
    }
}

void TestMxfEncoding::everyRow()
{
    QFETCH(int, framesPerSecond);
    QFETCH(int, row);
    QFETCH(QString, expected);

    // A file as the row describes it: its label and Avid id, the encoding's size (any for an
    // encoding of no fixed size), its scan, the row's depth and the encoding's frame size in bytes.
    const ListedRow listed = [&] {
        // Finds the row by the same numbering as everyRow_data(). The rate is tested first, so
        // seen counts only rows of this rate. Passing a number through the data table spares
        // ListedRow from having to be a metatype.
        int seen = 0;
        for (const ListedRow &candidate : listedRows()) {
            if (candidate.framesPerSecond == framesPerSecond && seen++ == row)
                return candidate;
        }
        return ListedRow {};
    }();
    MxfPictureFacts facts;
    facts.encodingKey = listed.key;
    facts.avidResolutionId = listed.avidResolutionId;
    if (listed.componentDepth != 0)
        facts.componentDepth = listed.componentDepth;
    const Media::FrameSize size = listed.encoding.encodedSize();
    const bool progressive = listed.encoding.dominance().isAbsent() || isProgressive(listed.encoding);
    facts.frameLayout = progressive ? Mxf::FrameLayout::fullFrame() : Mxf::FrameLayout::separateFields();
    // With separate fields the stored height is that of one field: an interlaced encoding of 1080
    // lines is stored as 540, and the lookup doubles it again. 2048 by 1080 is an arbitrary choice
    // for encodings that fit any size.
    facts.storedWidth = size.isNull() ? 2048 : size.width();
    facts.storedHeight = size.isNull() ? 1080 : (progressive ? size.height() : size.height() / 2);

    MessageCapture messages;
    // Passing the encoding's own byte count as the constant packet size satisfies the rows that
    // check it.
    const MxfEncoding match(facts, rateOf(rateOfTable(framesPerSecond)), listed.encoding.byteCount());
    QCOMPARE(match.get().internalName(), expected);
    // Found by the first pass: the label, with the size.
    QVERIFY(!messages.mentions(withoutSize));
}

void TestMxfEncoding::match_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<Key>("label");
    QTest::addColumn<int>("avidId");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // -1: the descriptor has none.
    QTest::addColumn<int>("layout");
    // 0: the descriptor has none.
    QTest::addColumn<int>("depth");
    // -1: the packets have no constant size.
    QTest::addColumn<int>("packetSize");
    // Empty: no encoding.
    QTest::addColumn<QString>("expected");
    // 1 label with size, 2 byte 14 set to 01 with size, 3 label, 4 byte 14 set to 01; 0 none.
    QTest::addColumn<int>("pass");

    // Values of Mxf::FrameLayout as match() passes them on; with 1 and 4 the stored height is
    // doubled. The -1 of none serves both the layout and the packet size.
    const int full = 0;
    const int fields = 1;
    const int segmented = 4;
    const int none = -1;
    const Key unlabelled;

    // Rates and the table each chooses.
    QTest::newRow("24/1 and 1235") << "24/1" << K::SMPTE_VC3_1080P_1235() << 0 << 1920 << 1080 << full << 10 << none
                                   << V::dnx175Xmbit1080p23976().internalName() << 1;
    // 24/1 and 24000/1001 both round to 24 and read the same table, so the label gives the same
    // answer under both.
    QTest::newRow("23.976 and 1235") << "24000/1001" << K::SMPTE_VC3_1080P_1235() << 0 << 1920 << 1080 << full << 10
                                     << none << V::dnx175Xmbit1080p23976().internalName() << 1;
    // The 240 lines of a field double to 480 before the comparison. The answer is dv50Ntsc
    // although the constant's name says DV25.
    QTest::newRow("29.97 and the 525/60 SMPTE 322 label")
        << "30000/1001" << K::avidDV25_NTSC_SMPTE_322() << 0 << 720 << 240 << fields << 8 << none
        << V::dv50Ntsc().internalName() << 1;
    QTest::newRow("25 and the 625/50 SMPTE 322 label") << "25/1" << K::avidDV25_PAL_SMPTE_322() << 0 << 720 << 288
                                                       << fields << 8 << none << V::dv50Pal().internalName() << 1;
    QTest::newRow("50 and 1250") << "50/1" << K::SMPTE_VC3_720P_1250() << 0 << 1280 << 720 << full << 10 << none
                                 << V::dnx175Xmbit720p50().internalName() << 1;
    // The same label and picture as at 50 give another encoding, because the rate chose another
    // table.
    QTest::newRow("59.94 and 1250") << "60000/1001" << K::SMPTE_VC3_720P_1250() << 0 << 1280 << 720 << full << 10
                                    << none << V::dnx220Xmbit720p60().internalName() << 1;
    QTest::newRow("48 frames") << "48/1" << K::SMPTE_VC3_720P_1250() << 0 << 1280 << 720 << full << 10 << none << ""
                               << 0;
    QTest::newRow("no rate") << "" << K::SMPTE_VC3_720P_1250() << 0 << 1280 << 720 << full << 10 << none << "" << 0;

    // Sizes: a field's height is doubled, and 1088 lines are 1080.
    QTest::newRow("separate fields 544 high") << "25/1" << K::SMPTE_VC3_1080I_1243() << 0 << 1920 << 544 << fields << 8
                                              << none << V::dnx185mbit1080i50().internalName() << 1;
    QTest::newRow("a segmented frame") << "25/1" << K::SMPTE_VC3_1080I_1242() << 0 << 1920 << 540 << segmented << 8
                                       << none << V::dnx120mbit1080i50().internalName() << 1;
    QTest::newRow("full frame 1088 high") << "25/1" << K::SMPTE_VC3_1080P_1238() << 0 << 1920 << 1088 << full << 8
                                          << none << V::dnx185mbit1080p25().internalName() << 1;
    QTest::newRow("a version byte of its own")
        << "25/1" << withVersion(K::SMPTE_VC3_1080P_1238(), 0x05) << 0 << 1920 << 1080 << full << 8 << none
        << V::dnx185mbit1080p25().internalName() << 1;

    // The four passes.
    QTest::newRow("pass 2: a compression id without a row")
        << "24000/1001" << withByte14(K::SMPTE_VC3(), 0x7F) << 0 << 1920 << 1080 << full << 10 << none
        << V::dnx175Xmbit1080p23976().internalName() << 2;
    // Fields of 256 lines make 512, which is not the height of the label's row, so passes 1 and 2
    // fail. Pass 3 drops the size and the label alone answers.
    QTest::newRow("pass 3: the label's row of another size")
        << "25/1" << K::avid_IMX50p() << 0 << 720 << 256 << fields << 8 << none << V::imx50Pal().internalName() << 3;
    // The label with 01 has a row, but for 1920 by 1080, so 1280 by 720 fails pass 2. The label
    // with 7F has no row for pass 3 either, and pass 4 answers.
    QTest::newRow("pass 4: no row of the size, nor of the label")
        << "24000/1001" << withByte14(K::SMPTE_VC3(), 0x7F) << 0 << 1280 << 720 << full << 10 << none
        << V::dnx175Xmbit1080p23976().internalName() << 4;
    QTest::newRow("no pass: an unknown label")
        << "25/1" << K::sony_RAWSQ() << 0 << 4096 << 2160 << full << 12 << none << "" << 0;

    // Generic VC-3 rows: depth, scan and frame size in bytes tell the flavours apart.
    const int dnx175 = V::dnx175mbit1080p23976().byteCount().value();
    QTest::newRow("generic VC-3 at depth 8") << "24000/1001" << K::SMPTE_VC3() << 0 << 1920 << 1080 << full << 8
                                             << dnx175 << V::dnx175mbit1080p23976().internalName() << 1;
    QTest::newRow("generic Avid DNxHD at depth 8") << "24000/1001" << K::avid_DNxHD() << 0 << 1920 << 1080 << full << 8
                                                   << dnx175 << V::dnx175mbit1080p23976().internalName() << 1;
    // Without a depth or a packet size the generic rows do not answer; byte 14 set to 01 makes
    // the label of id 1235.
    QTest::newRow("generic VC-3 without a depth") << "24000/1001" << K::SMPTE_VC3() << 0 << 1920 << 1080 << full << 0
                                                  << dnx175 << V::dnx175Xmbit1080p23976().internalName() << 2;
    QTest::newRow("generic VC-3 without a packet size") << "24000/1001" << K::SMPTE_VC3() << 0 << 1920 << 1080 << full
                                                        << 8 << none << V::dnx175Xmbit1080p23976().internalName() << 2;
    // Two fields of 540 lines give the right size, but the generic row wants a progressive scan.
    // The row of id 1235 that answers in its place asks neither scan nor depth, so it takes this
    // interlaced 8-bit file.
    QTest::newRow("generic VC-3 interlaced") << "24000/1001" << K::SMPTE_VC3() << 0 << 1920 << 540 << fields << 8
                                             << dnx175 << V::dnx175Xmbit1080p23976().internalName() << 2;
    // At this rate a generic row for interlaced pictures exists, so the same label and layout
    // answer in pass 1 once the byte count is that of the 1080i flavour.
    const int dnx145 = V::dnx145mbit1080i60().byteCount().value();
    QTest::newRow("generic VC-3 at 29.97 interlaced") << "30000/1001" << K::SMPTE_VC3() << 0 << 1920 << 540 << fields
                                                      << 8 << dnx145 << V::dnx145mbit1080i60().internalName() << 1;
    // At 50 frames a compression id without a row of its own has no row under byte 14 set to
    // 01 either.
    QTest::newRow("50 frames and 1238") << "50/1" << K::SMPTE_VC3_1080P_1238() << 0 << 1920 << 1080 << full << 8 << none
                                        << "" << 0;
    QTest::newRow("50 frames, thin raster under either label form")
        << "50/1" << K::SMPTE_VC3_TR_1080P_1259() << 0 << 1440 << 1080 << full << 8 << none
        << V::dnx165mbitTr1080p50().internalName() << 1;
    QTest::newRow("59.94 frames, thin raster under either label form")
        << "60000/1001" << K::SMPTE_VC3_1080P_1259() << 0 << 1440 << 1080 << full << 8 << none
        << V::dnx200mbitTr1080p60().internalName() << 1;

    // The Avid resolution id (of a thin-raster flavour, 1440 wide).
    const int dnx165 = V::dnx165mbitTr1080p50().byteCount().value();
    QTest::newRow("Avid DNxHD with id 1259") << "50/1" << K::avid_DNxHD() << 1259 << 1440 << 1080 << full << 8 << dnx165
                                             << V::dnx165mbitTr1080p50().internalName() << 1;
    // The id has to be that of the row: 1258 is not 1259, and the label alone does not answer in
    // any later pass.
    QTest::newRow("Avid DNxHD with id 1258")
        << "50/1" << K::avid_DNxHD() << 1258 << 1440 << 1080 << full << 8 << dnx165 << "" << 0;
    // A matching id answers even under the label of another compression id.
    QTest::newRow("another label with id 1259") << "50/1" << K::SMPTE_VC3_1080P_1238() << 1259 << 1440 << 1080 << full
                                                << 8 << dnx165 << V::dnx165mbitTr1080p50().internalName() << 1;
    QTest::newRow("no label, id 1259") << "50/1" << unlabelled << 1259 << 1440 << 1080 << full << 8 << dnx165
                                       << V::dnx165mbitTr1080p50().internalName() << 1;
    // One byte more than the encoding's own count is enough to refuse the row, and the passes
    // without the size still compare that count.
    QTest::newRow("id 1259, another byte count")
        << "50/1" << unlabelled << 1259 << 1440 << 1080 << full << 8 << dnx165 + 1 << "" << 0;

    // DNxHR: the HQX rows by depth, the 4:4:4 rows whatever the depth.
    QTest::newRow("DNxHR HQX at depth 12") << "25/1" << K::avid_DNxHR_Hqx() << 0 << 3840 << 2160 << full << 12 << none
                                           << V::dnxhrHqx_12().internalName() << 1;
    QTest::newRow("DNxHR HQX at depth 10") << "25/1" << K::avid_DNxHR_Hqx_2() << 0 << 3840 << 2160 << full << 10 << none
                                           << V::dnxhrHqx_10().internalName() << 1;
    // At depth 8 neither HQX row answers, and byte 14 set to 01 gives the label of id 1235.
    QTest::newRow("DNxHR HQX at depth 8") << "25/1" << K::avid_DNxHR_Hqx() << 0 << 3840 << 2160 << full << 8 << none
                                          << V::dnx185Xmbit1080p25().internalName() << 4;
    // The first 4:4:4 row asks no depth and so answers for 12 bits too, as the shadowed rows of
    // everyRow_data() also show.
    QTest::newRow("DNxHR 444 at depth 12") << "60000/1001" << K::avid_DNxHR_444_3() << 0 << 3840 << 2160 << full << 12
                                           << none << V::dnxhr444_10().internalName() << 1;

    // Rows of one table only.
    QTest::newRow("H.263 proxy at 25") << "25/1" << K::avidH263Proxy() << 0 << 352 << 288 << full << 8 << none
                                       << V::sonympeg4Proxy25().internalName() << 1;
    QTest::newRow("H.263 proxy at 29.97") << "30000/1001" << K::avidH263Proxy() << 0 << 352 << 240 << full << 8 << none
                                          << V::sonympeg4Proxy2997().internalName() << 1;
    QTest::newRow("H.263 proxy at 23.976")
        << "24000/1001" << K::avidH263Proxy() << 0 << 352 << 240 << full << 8 << none << "" << 0;

    // XDCAM HD: the scan counts at 25 frames, not at 24.
    QTest::newRow("XDCAM HD 35 at 25 interlaced") << "25/1" << K::xdcamHd420Vbr() << 0 << 1440 << 540 << fields << 8
                                                  << none << V::xdcamHdHqVbr1080i().internalName() << 1;
    QTest::newRow("XDCAM HD 35 at 25 progressive") << "25/1" << K::xdcamHd420Vbr() << 0 << 1440 << 1080 << full << 8
                                                   << none << V::xdcamHdHqVbr1080p().internalName() << 1;
    // The width separates encodings that share label, rate and scan: 1440 gives xdcamHdHqVbr1080i,
    // 1920 gives xdcamExHqVbr1080i.
    QTest::newRow("XDCAM EX 35 at 25 interlaced") << "25/1" << K::xdcamHd420Vbr() << 0 << 1920 << 540 << fields << 8
                                                  << none << V::xdcamExHqVbr1080i().internalName() << 1;
    // An interlaced file gets the progressive encoding here, because the row in the table for 24
    // asks no scan.
    QTest::newRow("XDCAM HD 35 at 24 interlaced") << "24000/1001" << K::xdcamHd420Vbr() << 0 << 1440 << 540 << fields
                                                  << 8 << none << V::xdcamHdHqVbr1080p().internalName() << 1;

    // Without a coding label: the 8-bit Avid uncompressed rows, by size and scan, and only while
    // the size is compared.
    QTest::newRow("no label, 1080 interlaced at 25") << "25/1" << unlabelled << 0 << 1920 << 540 << fields << 8 << none
                                                     << V::avidUncompressed1080i().internalName() << 1;
    QTest::newRow("no label, 1080 progressive at 25") << "25/1" << unlabelled << 0 << 1920 << 1080 << full << 8 << none
                                                      << V::avidUncompressed1080p().internalName() << 1;
    // Fields of 296 lines double to 592, the height that the progressive case below stores
    // directly, so the scan alone separates the two.
    QTest::newRow("no label, PAL interlaced") << "25/1" << unlabelled << 0 << 720 << 296 << fields << 8 << none
                                              << V::avidUncompressedPalSdInterlaced().internalName() << 1;
    QTest::newRow("no label, PAL progressive") << "25/1" << unlabelled << 0 << 720 << 592 << full << 8 << none
                                               << V::avidUncompressedPalSdProgressive().internalName() << 1;
    QTest::newRow("no label, NTSC interlaced") << "30000/1001" << unlabelled << 0 << 720 << 248 << fields << 8 << none
                                               << V::avidUncompressedNtscSdInterlaced().internalName() << 1;
    QTest::newRow("no label, NTSC progressive at 23.976")
        << "24000/1001" << unlabelled << 0 << 720 << 496 << full << 8 << none
        << V::avidUncompressedNtscSdProgressive().internalName() << 1;
    QTest::newRow("no label, 720p at 50") << "50/1" << unlabelled << 0 << 1280 << 720 << full << 8 << none
                                          << V::avidUncompressed720p().internalName() << 1;
    QTest::newRow("no label, 720p at 59.94") << "60000/1001" << unlabelled << 0 << 1280 << 720 << full << 8 << none
                                             << V::avidUncompressed720p().internalName() << 1;
    QTest::newRow("no label, 1080 at 50") << "50/1" << unlabelled << 0 << 1920 << 1080 << full << 8 << none << "" << 0;
    QTest::newRow("no label, 720p interlaced")
        << "25/1" << unlabelled << 0 << 1280 << 360 << fields << 8 << none << "" << 0;
    // If the unlabelled rows were also open to the passes without the size, this file would be
    // given an uncompressed encoding of another size.
    QTest::newRow("no label, another size") << "25/1" << unlabelled << 0 << 1000 << 500 << full << 8 << none << "" << 0;

    // A descriptor without a frame layout counts as full frame.
    QTest::newRow("no frame layout") << "25/1" << K::SMPTE_VC3_1080P_1238() << 0 << 1920 << 1080 << none << 8 << none
                                     << V::dnx185mbit1080p25().internalName() << 1;
}

void TestMxfEncoding::match()
{
    QFETCH(QString, rate);
    QFETCH(Key, label);
    QFETCH(int, avidId);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, layout);
    QFETCH(int, depth);
    QFETCH(int, packetSize);
    QFETCH(QString, expected);
    QFETCH(int, pass);

    MxfPictureFacts facts;
    facts.encodingKey = label;
    facts.avidResolutionId = avidId;
    facts.storedWidth = width;
    facts.storedHeight = height;
    // A negative layout and a depth of 0 leave the facts unset, which differs from setting them:
    // an absent layout draws a message, and an absent depth fails the rows that ask for one.
    if (layout >= 0)
        facts.frameLayout = Mxf::FrameLayout(layout);
    if (depth != 0)
        facts.componentDepth = depth;
    const Maybe<int> constantPacketSize = packetSize >= 0 ? Maybe<int>(packetSize) : Maybe<int>();

    MessageCapture messages;
    const MxfEncoding match(facts, rateOf(rate), constantPacketSize);
    QCOMPARE(match.get().internalName(), expected);
    QCOMPARE(match.get().isNull(), expected.isEmpty());
    const Media::EncodingTable *table = EncodingTables::forWholeFps(rateOf(rate).nearestWholeFps());
    // The message comes before passes 3 and 4 are tried, so it is expected when one of them
    // answers or none does. Without a table the lookup ends before it.
    QCOMPARE(messages.mentions(withoutSize), table && (pass == 0 || pass >= 3));
    QCOMPARE(messages.mentions(noEncoding), expected.isEmpty());
    QCOMPARE(messages.mentions(QStringLiteral("don't have a frame layout")), layout < 0);

    // Which pass answered, through the steps of the lookup.
    if (!table) {
        // The steps below need a table to search, so a rate without one ends here.
        QCOMPARE(pass, 0);
        return;
    }
    // Builds by hand the query that the constructor makes from the facts, so that each pass can be
    // run on its own; get() gives the answer but not the pass that found it.
    EncodingQuery first;
    first.key = label;
    first.avidResolutionId = avidId;
    const bool fieldSize = layout == 1 || layout == 4;
    // Doubling comes before the test for 1088: fields of 544 give 1088 and then 1080, while 540
    // gives 1080 directly and 296 gives 592.
    const int matchedHeight = (fieldSize ? 2 * height : height) == 1088 ? 1080 : (fieldSize ? 2 * height : height);
    first.storedSize = Media::FrameSize(width, matchedHeight);
    // The scan is taken from the match itself, so this part checks the passes and not how the
    // layout was read.
    first.progressive = match.progressive();
    first.constantPacketSize = constantPacketSize;
    if (depth != 0)
        first.componentDepth = depth;
    EncodingQuery second = first;
    second.key = MxfEncoding::variantKey(label);
    // All four passes are run here in the order of the lookup, and the first result that is not
    // null counts; answered stays 0 if there is none.
    const QList<V> passes = {MxfEncoding::findWithSize(*table, first), MxfEncoding::findWithSize(*table, second),
        MxfEncoding::findWithoutSize(*table, first), MxfEncoding::findWithoutSize(*table, second)};
    int answered = 0;
    for (int i = 0; i < passes.size() && answered == 0; ++i) {
        if (!passes.at(i).isNull())
            answered = i + 1;
    }
    QCOMPARE(answered, pass);
}

void TestMxfEncoding::completedEncodings_data()
{
    QTest::addColumn<Key>("label");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("expected");
    // The height expected in the encoding once fields are joined: 540 with layout 1 gives 1080.
    QTest::addColumn<int>("geometryHeight");
    // -1: none.
    QTest::addColumn<int>("dominance");

    // The encodings of no fixed size take the file's; a dominance the catalogue gives stays.
    QTest::newRow("JPEG 2000") << K::jpeg2000_A() << 1080 << 0 << V::jpeg2000().internalName() << 1080
                               << int(Media::FrameFormat::DominanceProgressive);
    // The file is in fields, yet the result stays progressive: the size comes from the file, the
    // dominance from the catalogue.
    QTest::newRow("JPEG 2000 in fields") << K::avid_JPEG2000() << 540 << 1 << V::jpeg2000().internalName() << 1080
                                         << int(Media::FrameFormat::DominanceProgressive);
    QTest::newRow("DNxHR in fields") << K::avid_DNxHR_Lb() << 540 << 1 << V::dnxhrLb().internalName() << 1080
                                     << int(Media::FrameFormat::DominanceProgressive);
    // The catalogue gives this encoding no dominance, and none is derived from the full-frame
    // layout.
    QTest::newRow("ProRes: a size, no dominance")
        << K::avidProres() << 1080 << 0 << V::proResVanilla().internalName() << 1080 << -1;
    QTest::newRow("ARRIRAW") << K::arriraw() << 1080 << 0 << V::arriraw().internalName() << 1080
                             << int(Media::FrameFormat::DominanceProgressive);
}

void TestMxfEncoding::completedEncodings()
{
    QFETCH(Key, label);
    QFETCH(int, height);
    QFETCH(int, layout);
    QFETCH(QString, expected);
    QFETCH(int, geometryHeight);
    QFETCH(int, dominance);

    // These encodings have no size of their own, so the 2048 expected in the result can only come
    // from the file.
    MxfPictureFacts facts;
    facts.encodingKey = label;
    facts.storedWidth = 2048;
    facts.storedHeight = height;
    facts.frameLayout = Mxf::FrameLayout(layout);
    facts.componentDepth = 8;
    MessageCapture messages;
    const V encoding = MxfEncoding(facts, FrameRate(25, 1, false), Maybe<int>()).get();
    QCOMPARE(encoding.internalName(), expected);
    QCOMPARE(encoding.encodedSize(), Media::FrameSize(2048, geometryHeight));
    QCOMPARE(encoding.dominance().isPresent(), dominance >= 0);
    if (dominance >= 0)
        QCOMPARE(int(encoding.dominance().value()), dominance);
    QVERIFY(messages.warnings().isEmpty());
}

void TestMxfEncoding::unusableDescriptors()
{
    // One set of facts is changed from block to block, so their order matters: the first needs the
    // height still unset.
    MxfPictureFacts facts;
    facts.encodingKey = K::SMPTE_VC3_1080P_1238();
    facts.frameLayout = Mxf::FrameLayout::fullFrame();
    facts.storedWidth = 1920;
    {
        // No size: no lookup, and nothing more said.
        MessageCapture messages;
        QVERIFY(MxfEncoding(facts, FrameRate(25, 1, false), Maybe<int>()).get().isNull());
        QCOMPARE(messages.warnings(), QStringList {QStringLiteral("MxfEncoding::require a size in the mxf")});
        QVERIFY(messages.debugs().isEmpty());
    }
    {
        // A field height that would wrap when doubled.
        facts.storedHeight = std::numeric_limits<int>::max();
        // Separate fields is a layout whose height is doubled, and twice 2147483647 does not fit
        // an int.
        facts.frameLayout = Mxf::FrameLayout::separateFields();
        MessageCapture messages;
        QVERIFY(MxfEncoding(facts, FrameRate(25, 1, false), Maybe<int>()).get().isNull());
        QCOMPARE(messages.warnings(),
            QStringList {QStringLiteral("MxfEncoding: stored height out of range %1").arg(facts.storedHeight)});
    }
    // The warning says what was looked for.
    facts.storedHeight = 1080;
    facts.frameLayout = Mxf::FrameLayout::separateFields();
    facts.storedHeight = 540;
    facts.avidResolutionId = 1238;
    // No table exists for 48 frames, so the lookup fails whatever the facts are, with a single
    // warning. The packet size is tried both present and absent because the warning words the two
    // differently.
    for (const Maybe<int> &packetSize : {Maybe<int>(917504), Maybe<int>()}) {
        MessageCapture messages;
        QVERIFY(MxfEncoding(facts, FrameRate(48, 1, false), packetSize).get().isNull());
        QCOMPARE(messages.warnings().size(), 1);
        const QString warning = messages.warnings().constFirst();
        QVERIFY2(warning.startsWith(QStringLiteral("MxfContainer: no encoding for FrameRate [ 48 / 1 , drop: false ]")),
            qPrintable(warning));
        // The size appears as it was matched, 1920x1080 from fields of 540 lines, and not as
        // stored.
        for (const QString &part :
            {K::SMPTE_VC3_1080P_1238().toHexString(), QStringLiteral("1920x1080 interlaced 1238"),
                packetSize ? QStringLiteral("917504") : QStringLiteral("[not present]")})
            QVERIFY2(warning.contains(part), qPrintable(warning));
    }
}

QTEST_GUILESS_MAIN(TestMxfEncoding)
#include "tst_encoding.moc"
