// The AVC and HEVC sample transformers on records and samples made byte by byte: the byte
// streams they write, what they refuse and what they warn.
#include "media/movcontainers/MovAvcToH264ByteStream.h"
#include "media/movcontainers/MovHevcToH265ByteStream.h"

#include "MessageCapture.h"

#include <QtTest>

#include <memory>

namespace {

// The two start codes the expected streams are put together from. In the AVC rows the code follows
// the type of unit: long before delimiters and parameter sets, short before the rest, even at the
// start of a sample. In the HEVC rows it follows the place: long before the record's units and the
// first unit written from the sample, short before later ones.
const QByteArray longCode = QByteArray::fromHex("00000001");
const QByteArray shortCode = QByteArray::fromHex("000001");

// Keeps the low bytes of the value, highest first: 6 in two bytes is 00 06. Higher bytes are cut
// off silently, so a unit of 256 bytes or more can't go behind a one-byte length.
QByteArray bigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// Units behind length fields of the size.
QByteArray sample(const QList<QByteArray> &units, int lengthSize = 4)
{
    // A unit of length 0 still gets its length field, which the rows on empty units rely on.
    QByteArray out;
    for (const QByteArray &unit : units)
        out += bigEndian(quint32(unit.size()), lengthSize) + unit;
    return out;
}

// Six fixed bytes come first, with the length size less one in the low two bits of the fifth and
// the SPS count in the low five bits of the sixth. The PPS count has a byte of its own after the
// sequence sets. With sps and pps below, the record takes 6 + (2 + 6) + 1 + (2 + 4) = 21 bytes;
// without sets it takes 7.
QByteArray avcRecord(const QList<QByteArray> &sps, const QList<QByteArray> &pps, int lengthSizeMinusOne = 3)
{
    QByteArray record = QByteArray::fromHex("0164001e");
    record.append(char(0xfc | lengthSizeMinusOne));
    record.append(char(0xe0 | sps.size()));
    for (const QByteArray &set : sps)
        record += bigEndian(quint32(set.size()), 2) + set;
    record.append(char(pps.size()));
    for (const QByteArray &set : pps)
        record += bigEndian(quint32(set.size()), 2) + set;
    return record;
}

// One array of the HEVC record: a unit type and the units listed under it. The type isn't checked
// against the units' own headers, and a record may hold two arrays of the same type.
struct HevcArray
{
    int type;
    QList<QByteArray> units;
};

// The part before the arrays is 23 bytes: 21 fixed ones, the length size byte and the array count.
// Each array then adds 3 bytes and each unit 2 bytes plus its own size, so an array with one
// four-byte unit adds 9. The rows that cut or pad records count on these sizes.
QByteArray hevcRecord(const QList<HevcArray> &arrays, int lengthSizeMinusOne = 3)
{
    // Version, profile and level fields, then the frame rate and length size byte.
    QByteArray record = QByteArray::fromHex("010160000000900000000000"
                                            "5df000fcfdf8f80000");
    // The length size less one sits in the low two bits; 3 gives four-byte lengths.
    record.append(char(0x0c | lengthSizeMinusOne));
    record.append(char(arrays.size()));
    for (const HevcArray &array : arrays) {
        // The type takes the low six bits. The top bit says that the array holds all units of its
        // type.
        record.append(char(0x80 | array.type));
        record += bigEndian(quint32(array.units.size()), 2);
        for (const QByteArray &unit : array.units)
            record += bigEndian(quint32(unit.size()), 2) + unit;
    }
    return record;
}

// Runs one sample through transform() as a packet and returns the bytes that come out. The input
// packet goes to the transformer and isn't deleted here; the packet that comes back is owned by
// the unique_ptr.
QByteArray transformed(Media::PacketTransformer &transformer, int index, const QByteArray &bytes)
{
    auto *packet = new Media::OwnedPacket(bytes.size());
    // memcpy needs valid pointers even for a count of 0, which an empty packet or array need not
    // give.
    if (!bytes.isEmpty())
        memcpy(packet->writableSection().charPtr(), bytes.constData(), size_t(bytes.size()));
    std::unique_ptr<Media::OwnedPacket> out(transformer.transform(index, packet));
    // The section points into the packet, which goes away on return, so the bytes are copied into
    // the QByteArray first.
    const Mem::ConstSection data = out->data();
    return data.size() > 0 ? QByteArray(data.constCharPtr(), data.size()) : QByteArray();
}

// H.264 units: parameter sets, a delimiter, SEI and slices of the slice_type given.
const QByteArray sps = QByteArray::fromHex("6764001eacd9");
const QByteArray pps = QByteArray::fromHex("68ebe3cb");
const QByteArray otherSps = QByteArray::fromHex("6764001facd940");
const QByteArray otherPps = QByteArray::fromHex("68ebe3cb22");
const QByteArray aud = QByteArray::fromHex("09f0");
const QByteArray sei = QByteArray::fromHex("0605ff80");
// The low five bits of the first byte are the unit type: 0x65 gives 5, an IDR slice, and 0x41
// gives 1, a non-IDR slice. The slice_type follows as an Exp-Golomb code after the first
// macroblock number. In 0x88, bits 1 0001000, the number is 0 and the type is 8 - 1 = 7.
const QByteArray idr7 = QByteArray::fromHex("6588808f");
const QByteArray idr7b = QByteArray::fromHex("65e2208f");
const QByteArray nonIdrI2 = QByteArray::fromHex("41b0aa");
const QByteArray nonIdrI7 = QByteArray::fromHex("4188aa");
// 0x98 is 1 00110 00 in bits, so the type is 6 - 1 = 5, a P slice.
const QByteArray sliceP5 = QByteArray::fromHex("4198aa");
// Types 4 and 9 both mean SI, as types five apart name the same kind of slice: 0x94 holds 5 - 1 =
// 4 and 0x8a holds 10 - 1 = 9.
const QByteArray sliceSi4 = QByteArray::fromHex("4194aa");
const QByteArray sliceSi9 = QByteArray::fromHex("418aaa");

// HEVC units by their two header bytes.
QByteArray hevcUnit(int type, const QByteArray &body = QByteArray::fromHex("aabb"))
{
    // The type sits above the lowest bit of the first byte, so type 34 gives 0x44. The second
    // byte, 1, stands for layer 0 and the lowest temporal layer.
    return QByteArray(1, char(type << 1)) + QByteArray(1, char(1)) + body;
}

} // namespace

// Qt Test runs a slot whose name ends in _data first and then calls the slot it belongs to once
// for each row. The columns added there must match the QFETCH names and types.
class TestTransformers : public QObject
{
    Q_OBJECT

private slots:
    void avcInit_data();
    void avcInit();
    void avcByteStreams_data();
    void avcByteStreams();
    void avcBufferHoldsEveryByte();
    void hevcInit_data();
    void hevcInit();
    void hevcByteStreams_data();
    void hevcByteStreams();
    void hevcFirstAndOther();
    void hevcValidTypes();
    void unitsWhoseBlockIsGone_data();
    void unitsWhoseBlockIsGone();
};

void TestTransformers::avcInit_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lengthSize");
    QTest::addColumn<int>("spsCount");
    QTest::addColumn<int>("ppsCount");
    QTest::addColumn<QString>("warning");

    QTest::newRow("one set of each") << avcRecord({sps}, {pps}) << true << 4 << 1 << 1 << "";
    // A lengthSizeMinusOne of 0 means one-byte lengths, so the column expects 1.
    QTest::newRow("two sequence sets, length size 1")
        << avcRecord({sps, otherSps}, {pps}, 0) << true << 1 << 2 << 1 << "";
    QTest::newRow("length size 3") << avcRecord({sps}, {pps}, 2) << true << 3 << 1 << 1 << "";
    QTest::newRow("7 bytes, no sets") << QByteArray::fromHex("0164001effe000") << true << 4 << 0 << 0 << "";
    // An AVC set of length 0 is accepted and counted, whereas an empty unit in an HEVC record
    // makes init() fail.
    QTest::newRow("a set of length 0") << avcRecord({QByteArray()}, {pps}) << true << 4 << 1 << 1 << "";
    QTest::newRow("version 0") << QByteArray::fromHex("0064001effe100") << false << 0 << 0 << 0
                               << "MovAvcToH264ByteStream: only handle version 1";
    QTest::newRow("version 2") << QByteArray::fromHex("0264001effe100") << false << 0 << 0 << 0
                               << "MovAvcToH264ByteStream: only handle version 1";
    // The fifth byte is there, so a length size of 4 is expected even though init() fails. With a
    // wrong version it stays 0.
    QTest::newRow("5 bytes") << QByteArray::fromHex("0164001eff") << false << 4 << 0 << 0
                             << "MovAvcToH264ByteStream: config too short";
    // An empty warning column means that warnings aren't checked here, not that there are none.
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << "";
    QTest::newRow("6 bytes: the picture count is missing")
        << QByteArray::fromHex("0164001effe0") << false << 4 << 0 << 0 << "";
    // Ten bytes hold the six at the front, the length 00 06 and two of the set's six bytes. The
    // cut set is still expected in the list, so a failed init() can leave sets behind.
    QTest::newRow("a set cut short") << avcRecord({sps}, {pps}).left(10) << false << 4 << 1 << 0 << "";
}

void TestTransformers::avcInit()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, ok);
    QFETCH(int, lengthSize);
    QFETCH(int, spsCount);
    QFETCH(int, ppsCount);
    QFETCH(QString, warning);

    // The capture has to exist before init(), which is what logs the warnings.
    MessageCapture capture;
    Media::MovAvcToH264ByteStream transformer;
    QCOMPARE(transformer.init(record), ok);
    QCOMPARE(transformer.nalLengthSize(), lengthSize);
    QCOMPARE(transformer.configNals().value(Media::AvcNaluSps).size(), spsCount);
    QCOMPARE(transformer.configNals().value(Media::AvcNaluPps).size(), ppsCount);
    if (!warning.isEmpty())
        QCOMPARE(capture.warnings(), QStringList {warning});
    // The rows that pass and have sets begin with sps, but for the one with an empty set. That row
    // is recognised by building its record again.
    if (ok && spsCount > 0)
        QCOMPARE(transformer.configNals().value(Media::AvcNaluSps).first().copyToByteArray(),
            record == avcRecord({QByteArray()}, {pps}) ? QByteArray() : sps);
}

void TestTransformers::avcByteStreams_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray record = avcRecord({sps}, {pps});
    const QString inBandPps = "MovAvcToH264ByteStream::rebuildEncodedNals Found PPS in stream, will be used instead of "
                              "the one found in the Mov Header";
    const QString inBandSps = "MovAvcToH264ByteStream::rebuildEncodedNals Found SPS in stream, will be used instead of "
                              "the one found in the Mov Header";

    QTest::newRow("sets in front of the first IDR slice, after delimiter and SEI")
        << record << sample({aud, sei, idr7, idr7b})
        << longCode + aud + shortCode + sei + longCode + sps + longCode + pps + shortCode + idr7 + shortCode + idr7b
        << QStringList();
    QTest::newRow("a P slice gets no sets") << record << sample({sliceP5}) << shortCode + sliceP5 << QStringList();
    QTest::newRow("in-band sets replace the record's")
        << record << sample({otherSps, otherPps, idr7}) << longCode + otherSps + longCode + otherPps + shortCode + idr7
        << QStringList {inBandSps, inBandPps};
    // In-band sets are weighed by kind: the PPS from the sample keeps the record's PPS out, while
    // the record's SPS is still written before the slice.
    QTest::newRow("an in-band PPS replaces only the record's PPS")
        << record << sample({otherPps, idr7}) << longCode + otherPps + longCode + sps + shortCode + idr7
        << QStringList {inBandPps};
    // Here the in-band PPS comes too late to keep the record's PPS out, so both appear in the
    // stream. It is warned about all the same.
    QTest::newRow("a set after the I slice is written too")
        << record << sample({idr7, otherPps})
        << longCode + sps + longCode + pps + shortCode + idr7 + longCode + otherPps << QStringList {inBandPps};
    QTest::newRow("non-IDR I slice of type 7")
        << record << sample({nonIdrI7}) << longCode + sps + longCode + pps + shortCode + nonIdrI7 << QStringList();
    QTest::newRow("non-IDR I slice of type 2")
        << record << sample({nonIdrI2}) << longCode + sps + longCode + pps + shortCode + nonIdrI2 << QStringList();
    QTest::newRow("SI slices (4 and 9) are no I slices")
        << record << sample({sliceSi4, sliceSi9}) << shortCode + sliceSi4 + shortCode + sliceSi9 << QStringList();
    QTest::newRow("two I slices: sets once")
        << record << sample({nonIdrI2, nonIdrI7})
        << longCode + sps + longCode + pps + shortCode + nonIdrI2 + shortCode + nonIdrI7 << QStringList();
    QTest::newRow("a unit of length 0 is a bare start code")
        << record << sample({sliceP5, QByteArray(), sliceP5}) << shortCode + sliceP5 + shortCode + shortCode + sliceP5
        << QStringList();
    // 200 is 0xc8, which as a signed char would be -56, so the row also shows that a one-byte
    // length is read as unsigned.
    QTest::newRow("length size 1: a unit of 200 bytes")
        << avcRecord({sps}, {pps}, 0) << sample({QByteArray::fromHex("41") + QByteArray(199, 'x')}, 1)
        << shortCode + QByteArray::fromHex("41") + QByteArray(199, 'x') << QStringList();
    QTest::newRow("length size 3") << avcRecord({sps}, {pps}, 2) << sample({aud, sliceP5}, 3)
                                   << longCode + aud + shortCode + sliceP5 << QStringList();
    // 2^31 doesn't fit a signed 32-bit int. Units before the bad length are kept, while the good
    // slice behind it is lost, as nothing tells where the next unit begins.
    QTest::newRow("a length of 2^31 ends the sample")
        << record << sample({sliceP5}) + QByteArray::fromHex("80000000") + sliceP5 << shortCode + sliceP5
        << QStringList {"MovAvcToH264ByteStream NAL size invalid."};
    QTest::newRow("two stray bytes at the end")
        << record << sample({aud, sliceP5}) + QByteArray::fromHex("0001") << longCode + aud + shortCode + sliceP5
        << QStringList {"MovAvcToH264ByteStream not enough bytes for NAL length"};
    // The length says 9 but three bytes follow. The cut unit is left out entirely, not written in
    // part.
    QTest::newRow("a unit past the end") << record << sample({aud}) + QByteArray::fromHex("00000009") + sliceP5
                                         << longCode + aud
                                         << QStringList {"MovAvcToH264ByteStream NAL size past end of packet."};
    QTest::newRow("an empty sample") << record << QByteArray() << QByteArray() << QStringList();
}

void TestTransformers::avcByteStreams()
{
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, sample);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, warnings);

    Media::MovAvcToH264ByteStream transformer;
    QVERIFY(transformer.init(record));
    // Created after init(), so that the list holds what the transform warns about and nothing from
    // reading the record.
    MessageCapture capture;
    QCOMPARE(transformed(transformer, 3, sample).toHex(), expected.toHex());
    // Compared before the second pass below, so that whatever that pass warns about doesn't count.
    QCOMPARE(capture.warnings(), warnings);

    // The same stream from the split units, into the output buffer.
    const QByteArray copy = sample;
    // The block borrows the bytes of the array, and the units found point into the block. Both
    // must stay alive until the stream has been rebuilt.
    const Mem::BlockRef block = Mem::BlockRef::unowned(const_cast<char *>(copy.constData()), copy.size());
    const QList<Mem::ConstSection> units = transformer.findNalUnits(block.constSection());
    QCOMPARE(
        transformer.rebuildEncodedNals(transformer.configNals(), units).copyToByteArray().toHex(), expected.toHex());
}

// A sample of units shorter than their start codes needs more than twice its size.
void TestTransformers::avcBufferHoldsEveryByte()
{
    // The records here hold no sets, so the output consists of the sample's units alone. With
    // four-byte lengths the sample of 4 + 2 bytes gives 4 + 2 bytes.
    Media::MovAvcToH264ByteStream transformer;
    QVERIFY(transformer.init(QByteArray::fromHex("0164001effe000")));
    QCOMPARE(transformed(transformer, 0, sample({aud})).toHex(), (longCode + aud).toHex());
    Media::MovAvcToH264ByteStream oneByteLengths;
    QVERIFY(oneByteLengths.init(QByteArray::fromHex("0164001efce000")));
    // Two one-byte units behind one-byte lengths make 4 bytes of input, and 2 * (3 + 1) = 8 bytes
    // of output. A buffer sized from the sample has to allow for start codes longer than the
    // length fields they replace.
    QCOMPARE(transformed(oneByteLengths, 1, sample({QByteArray::fromHex("0c"), QByteArray::fromHex("0c")}, 1)).toHex(),
        (shortCode + "\x0c" + shortCode + "\x0c").toHex());
}

void TestTransformers::hevcInit_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("lengthSize");
    QTest::addColumn<int>("units");
    QTest::addColumn<QString>("warning");

    const QByteArray vps = hevcUnit(32);
    const QByteArray unitSps = hevcUnit(33);
    const QByteArray unitPps = hevcUnit(34);
    const QByteArray full = hevcRecord({{32, {vps}}, {33, {unitSps}}, {34, {unitPps}}});
    QTest::newRow("VPS, SPS and PPS") << full << true << 4 << 3 << "";
    QTest::newRow("length size 2, an array of two")
        << hevcRecord({{34, {unitPps, unitPps}}}, 1) << true << 2 << 2 << "";
    // An array with a count of 0 is passed over and the next one is still read.
    QTest::newRow("an array without units") << hevcRecord({{39, {}}, {34, {unitPps}}}) << true << 4 << 1 << "";
    // A record without arrays is 23 bytes, and 9 zero bytes bring it to 32. The next row shows
    // that 31 bytes are refused.
    QTest::newRow("no arrays, padded to 32 bytes") << hevcRecord({}) + QByteArray(9, '\0') << true << 4 << 0 << "";
    QTest::newRow("31 bytes") << full.left(31) << false << 0 << 0 << "MovHevcToH265ByteStream: config too short";
    QTest::newRow("version 0") << QByteArray(1, '\0') + full.mid(1) << false << 0 << 0
                               << "MovHevcToH265ByteStream: only handle version 1";
    // The first array ends at 23 + 9 = 32. The second takes 1 + 2 + 2 + 2 = 7 bytes, and the unit
    // from the first is still counted.
    QTest::newRow("an array 7 bytes before the end")
        << hevcRecord({{34, {unitPps}}, {34, {QByteArray::fromHex("4401")}}}) << false << 4 << 1
        << "MovHevcToH265ByteStream: element of array too short";
    // Reading stops at the empty unit: the one before it is counted, the one behind it isn't.
    QTest::newRow("a unit of length 0") << hevcRecord({{34, {unitPps, QByteArray(), unitPps}}}) << false << 4 << 1
                                        << "MovHevcToH265ByteStream: empty NALU";
    // The PPS is 2 + 12 = 14 bytes long, and without the last two bytes of the record 12 are left.
    // It is counted all the same, which together with the VPS makes 2.
    const QByteArray longPps = hevcRecord({{32, {vps}}, {34, {hevcUnit(34, QByteArray(12, 'p'))}}});
    QTest::newRow("a unit past the end") << longPps.left(longPps.size() - 2) << false << 4 << 2
                                         << "MovHevcToH265ByteStream: NALU too short";
}

void TestTransformers::hevcInit()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, ok);
    QFETCH(int, lengthSize);
    QFETCH(int, units);
    QFETCH(QString, warning);

    MessageCapture capture;
    Media::MovHevcToH265ByteStream transformer;
    QCOMPARE(transformer.init(record), ok);
    QCOMPARE(transformer.nalLengthSize(), lengthSize);
    // Here configNals() is one list over all arrays, while the AVC transformer keeps its sets by
    // type.
    QCOMPARE(transformer.configNals().size(), units);
    // The warning has to be among those logged; others may stand beside it.
    if (!warning.isEmpty())
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
}

void TestTransformers::hevcByteStreams_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray vps = hevcUnit(32);
    const QByteArray unitSps = hevcUnit(33);
    const QByteArray unitPps = hevcUnit(34);
    const QByteArray otherSps = hevcUnit(33, QByteArray::fromHex("ccdd"));
    const QByteArray prefixSei = hevcUnit(39);
    const QByteArray idr = hevcUnit(19);
    const QByteArray cra = hevcUnit(21);
    const QByteArray trail = hevcUnit(1);
    const QByteArray trail2 = hevcUnit(0);
    const QByteArray record = hevcRecord({{32, {vps}}, {33, {unitSps}}, {34, {unitPps}}});
    // What the record adds when the sample brings no sets of its own, in the order of its arrays.
    const QByteArray sets = longCode + vps + longCode + unitSps + longCode + unitPps;

    // The SEI is the first unit of the sample and gets the long code. The picture is the second,
    // so its code is short although the record's units come between them.
    QTest::newRow("sample 0: the record's units before the IDR picture, after the SEI")
        << record << 0 << sample({prefixSei, idr}) << longCode + prefixSei + sets + shortCode + idr << QStringList();
    QTest::newRow("a later sample without IRAP picture")
        << record << 7 << sample({trail, trail2}) << longCode + trail + shortCode + trail2 << QStringList();
    QTest::newRow("a later CRA picture gets them")
        << record << 5 << sample({cra}) << sets + longCode + cra << QStringList();
    QTest::newRow("a later IDR picture gets them")
        << record << 10 << sample({idr, trail}) << sets + longCode + idr + shortCode + trail << QStringList();
    QTest::newRow("in-band sets before the picture keep theirs")
        << record << 5 << sample({vps, otherSps, unitPps, idr})
        << longCode + vps + shortCode + otherSps + shortCode + unitPps + shortCode + idr << QStringList();
    QTest::newRow("an in-band SPS keeps only the record's SPS out")
        << record << 5 << sample({otherSps, cra})
        << longCode + otherSps + longCode + vps + longCode + unitPps + shortCode + cra << QStringList();
    // Without an IRAP picture there is no place to wait for, so the units go in front. A later
    // sample of this kind gets none, as the row with index 7 shows.
    QTest::newRow("sample 0 without IRAP picture gets them at its start")
        << record << 0 << sample({trail}) << sets + longCode + trail << QStringList();
    QTest::newRow("Dolby Vision units are dropped")
        << record << 3 << sample({trail, hevcUnit(62), trail2}) << longCode + trail + shortCode + trail2
        << QStringList {"Unsupported Dolby Vision NALU, shall be ignored for now!"};
    // Dropped units don't count as the first: the slice is fourth in the sample but still gets the
    // long code. There is one warning for each dropped unit.
    QTest::newRow("unknown units are dropped")
        << record << 3 << sample({hevcUnit(63), hevcUnit(10), hevcUnit(41), trail}) << longCode + trail
        << QStringList {
               "Unknown NALU, shall be ignored!", "Unknown NALU, shall be ignored!", "Unknown NALU, shall be ignored!"};
    // Empty units go without a warning. The AVC transformer writes a bare start code for them
    // instead.
    QTest::newRow("units of length 0 are dropped")
        << record << 3 << sample({QByteArray(), trail, QByteArray()}) << longCode + trail << QStringList();
    QTest::newRow("no arrays: sample 0 as it is")
        << hevcRecord({}) + QByteArray(9, '\0') << 0 << sample({idr}) << longCode + idr << QStringList();
    QTest::newRow("a length past the end ends the sample")
        << record << 3 << sample({trail}) + QByteArray::fromHex("00000009") + trail << longCode + trail
        << QStringList {"Media::MovHevcToH265ByteStream: NAL size past end of packet."};
    QTest::newRow("a length of 2^31 ends the sample")
        << record << 3 << sample({trail}) + QByteArray::fromHex("80000000") << longCode + trail
        << QStringList {"Media::MovHevcToH265ByteStream: NAL size invalid."};
    QTest::newRow("stray bytes at the end")
        << record << 3 << sample({trail}) + QByteArray::fromHex("00") << longCode + trail
        << QStringList {"Media::MovHevcToH265ByteStream: not enough bytes for NAL length"};
    // An empty sample 0 still gives output, unlike an empty AVC sample.
    QTest::newRow("an empty sample 0 holds the record's units") << record << 0 << QByteArray() << sets << QStringList();
}

void TestTransformers::hevcByteStreams()
{
    QFETCH(QByteArray, record);
    QFETCH(int, index);
    QFETCH(QByteArray, sample);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, warnings);

    Media::MovHevcToH265ByteStream transformer;
    QVERIFY(transformer.init(record));
    MessageCapture capture;
    QCOMPARE(transformed(transformer, index, sample).toHex(), expected.toHex());
    QCOMPARE(capture.warnings(), warnings);
}

// The record's units go before the units as they are, and again each time sample 0 is read.
void TestTransformers::hevcFirstAndOther()
{
    const QByteArray vps = hevcUnit(32);
    const QByteArray trail = hevcUnit(1);
    // An IDR type, so that transformOther() puts the record's VPS in as well. With a trailing
    // picture alone it would not, as sample 5 below shows.
    const QByteArray idr = hevcUnit(20);
    Media::MovHevcToH265ByteStream transformer;
    QVERIFY(transformer.init(hevcRecord({{32, {vps}}})));

    const QByteArray bytes = sample({idr, trail});
    const Mem::BlockRef block = Mem::BlockRef::unowned(const_cast<char *>(bytes.constData()), bytes.size());
    QCOMPARE(transformer.transformFirst(block.constSection()).copyToByteArray().toHex(),
        (longCode + vps + longCode + idr + shortCode + trail).toHex());
    QCOMPARE(transformer.transformOther(block.constSection()).copyToByteArray().toHex(),
        (longCode + vps + longCode + idr + shortCode + trail).toHex());
    const QList<Mem::ConstSection> units = transformer.findNalUnits(block.constSection());
    QCOMPARE(units.size(), 2);
    QCOMPARE(transformer.writeNals(transformer.configNals(), units).copyToByteArray().toHex(),
        (longCode + vps + longCode + idr + shortCode + trail).toHex());
    // writeNals() takes the record's units from its argument, so an empty list leaves the sample's
    // units alone even though the transformer holds a VPS.
    QCOMPARE(transformer.writeNals({}, units).copyToByteArray().toHex(), (longCode + idr + shortCode + trail).toHex());

    const QByteArray later = sample({trail});
    // A later sample is read before sample 0, as after a seek back to the start. Sample 0 must get
    // the VPS whatever was read before it.
    QCOMPARE(transformed(transformer, 5, later).toHex(), (longCode + trail).toHex());
    QCOMPARE(transformed(transformer, 0, later).toHex(), (longCode + vps + longCode + trail).toHex());
}

void TestTransformers::hevcValidTypes()
{
    MessageCapture capture;
    QList<int> kept;
    // The type field has six bits, so the loop runs past its highest value, 63, to cover numbers
    // no header can hold.
    for (int type = 0; type < 70; ++type) {
        if (Media::isValidHEVCNal(unsigned(type)))
            kept << type;
    }
    QCOMPARE(
        kept, (QList<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
    // Each refused type logs one warning: 70 - 25 = 45, one of them the Dolby Vision text for type
    // 62.
    QCOMPARE(capture.warnings().size(), 70 - kept.size());
    QCOMPARE(capture.warnings().count("Unsupported Dolby Vision NALU, shall be ignored for now!"), 1);
}

// Units handed in whose block is gone write nothing (they once crashed the copy); a sample whose
// block is gone has no units.
void TestTransformers::unitsWhoseBlockIsGone_data()
{
    QTest::addColumn<bool>("hevc");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("kept");
    QTest::addColumn<QByteArray>("dropped");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("goneWarning");

    // The kept unit is a P slice and the record has no sets, so nothing but that slice can appear
    // in the output.
    QTest::newRow("AVC") << false << avcRecord({}, {}) << sliceP5 << aud << shortCode + sliceP5
                         << "MovAvcToH264ByteStream the sample's block is gone";
    QTest::newRow("HEVC") << true << hevcRecord({{32, {hevcUnit(32)}}}) << hevcUnit(1) << hevcUnit(20)
                          << longCode + hevcUnit(1) << "Media::MovHevcToH265ByteStream: the sample's block is gone";
}

void TestTransformers::unitsWhoseBlockIsGone()
{
    QFETCH(bool, hevc);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, kept);
    QFETCH(QByteArray, dropped);
    QFETCH(QByteArray, expected);
    QFETCH(QString, goneWarning);

    Media::MovAvcToH264ByteStream avc;
    Media::MovHevcToH265ByteStream hevcTransformer;
    // init() and findNalUnits() are reached through the base class, while the writing calls
    // further down differ by transformer. The cast gives both branches a common type.
    Media::MovAtomToByteStream &transformer = hevc ? static_cast<Media::MovAtomToByteStream &>(hevcTransformer) : avc;
    QVERIFY(transformer.init(record));

    QByteArray keptBytes = sample({kept});
    const Mem::BlockRef keptBlock = Mem::BlockRef::unowned(keptBytes.data(), keptBytes.size());
    QByteArray droppedBytes = sample({dropped});
    Mem::BlockRef droppedBlock = Mem::BlockRef::unowned(droppedBytes.data(), droppedBytes.size());
    const Mem::ConstSection droppedSample = droppedBlock.constSection();
    // The units must be found while the block still exists; the counts checked below make sure
    // there is a unit to lose.
    const QList<Mem::ConstSection> goneUnits = transformer.findNalUnits(droppedSample);
    const QList<Mem::ConstSection> units = transformer.findNalUnits(keptBlock.constSection());
    QCOMPARE(goneUnits.size(), 1);
    QCOMPARE(units.size(), 1);
    // Lets go of the block while droppedBytes keeps its memory. The sections taken from the block
    // don't keep it alive.
    droppedBlock = Mem::BlockRef();

    // Starts after the first searches, so the list shows that writing a lost unit is silent while
    // searching a lost sample logs one warning.
    MessageCapture capture;
    const QList<Mem::ConstSection> mixed {units.first(), goneUnits.first()};
    const QByteArray written = hevc ? hevcTransformer.writeNals({}, mixed).copyToByteArray()
                                    : avc.rebuildEncodedNals({}, mixed).copyToByteArray();
    QCOMPARE(written.toHex(), expected.toHex());
    QCOMPARE(capture.warnings(), QStringList());

    QVERIFY(transformer.findNalUnits(droppedSample).isEmpty());
    QCOMPARE(capture.warnings(), QStringList {goneWarning});
}

// No window system is needed, as this main sets up a core application. The .moc file is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestTransformers)
#include "tst_transformers.moc"
