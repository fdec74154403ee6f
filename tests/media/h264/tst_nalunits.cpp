/*
 * Checks find_nal_unit and parse_nal_unit with hand-written rows, with stream files compared to
 * JSON lists of their units and frames, and with the same streams cut after every byte. The input
 * sits in an ExactBytes; the finder shortens a view of it from call to call and hands out a unit,
 * which goes on to the parser. findAll runs that loop and keeps offsets, so a cut stream can be
 * compared with the whole one. Expected slice types come from the tables, the JSON or
 * expectedSliceType, which reads the bits a second time in a plain way.
 */
#include "media/h264/NalUnitParser.h"
#include "util/mem/BlockRef.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <vector>

namespace {

// Bytes in a block of exactly their size, so that a read past them is an error the sanitizer
// sees.
class ExactBytes
{
public:
    // An empty vector may return a null data(), so empty input gets a block of size 0 instead of a
    // wrapped pointer.
    explicit ExactBytes(const QByteArray &bytes)
        : m_bytes(bytes.begin(), bytes.end())
        , m_block(m_bytes.empty()
                  ? Mem::BlockRef::allocate(0)
                  : Mem::BlockRef::unowned(reinterpret_cast<char *>(m_bytes.data()), int(m_bytes.size())))
    {
    }
    // m_block points into m_bytes, so a copied m_block could still refer to the vector of the
    // original.
    ExactBytes(const ExactBytes &) = delete;
    ExactBytes &operator=(const ExactBytes &) = delete;

    Mem::ConstSection section() const { return m_block.constSection(); }
    // Where a view into these bytes starts.
    static int offsetOf(const Mem::ConstSection &view) { return view.span().start(); }

private:
    // Declared before m_block, which takes its pointer during construction.
    std::vector<unsigned char> m_bytes;
    Mem::BlockRef m_block;
};

QByteArray bytesOf(const Mem::ConstSection &section)
{
    // An empty section gives an empty array without its pointer being asked for.
    return section.size() > 0 ? QByteArray(section.constCharPtr(), section.size()) : QByteArray();
}

// Bits written most significant first, for slice headers made to order.
class BitWriter
{
public:
    // bits(5, 3) appends 101. Bits of value above count are dropped, and a count of 0 appends
    // nothing, which ue needs for the value 0. count may be at most 64, or the shift is undefined.
    void bits(quint64 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.append((value >> i) & 1 ? '1' : '0');
    }
    // Writes value + 1 in binary behind as many zeros as it has bits after its top one. 7 becomes
    // 8, or 1000, and is written 0001000; 0 is written as a single 1. value has to stay below the
    // largest quint64, since value + 1 would wrap to 0.
    void ue(quint64 value)
    {
        const quint64 coded = value + 1;
        int length = 0;
        while ((coded >> length) > 1)
            ++length;
        bits(0, length);
        bits(coded, length + 1);
    }
    // Padded with zero bits to whole bytes.
    QByteArray bytes() const
    {
        QByteArray out;
        for (int i = 0; i < m_bits.size(); i += 8) {
            // The last group may be short and is filled on the right, so 10110 becomes 10110000,
            // the byte 0xb0.
            const QByteArray byte = m_bits.mid(i, 8).leftJustified(8, '0');
            out.append(char(byte.toInt(nullptr, 2)));
        }
        return out;
    }

private:
    QByteArray m_bits;
};

// The padding goes in before rest, so rest starts on a byte boundary. sliceUnit(0x21, 0, 5) writes
// 1 and 00110 after the header, padded to 0x98, and gives 21 98 80.
QByteArray sliceUnit(int header, quint64 firstMb, quint64 sliceType, const QByteArray &rest = QByteArray("\x80", 1))
{
    BitWriter writer;
    writer.bits(quint64(header), 8);
    writer.ue(firstMb);
    writer.ue(sliceType);
    return writer.bytes() + rest;
}

// The slice_type the rules give for a unit, read from its bits as text: after the header,
// first_mb_in_slice and then slice_type as ue(v), each counting at most 32 leading zeros up to
// a 1 bit or the end, every bit past the end being 0; -1 for a value outside 0 to 9.
qint64 expectedSliceType(const QByteArray &unit)
{
    QString bits;
    for (char c : unit)
        bits += QString::number(quint8(c), 2).rightJustified(8, '0');
    // Skips the eight header bits. The ue lambda holds this position by reference, so its second
    // call goes on where the first one ended.
    int at = 8;
    auto bitAt = [&](int i) { return i < bits.size() && bits.at(i) == '1'; };
    auto ue = [&]() {
        int zeros = 0;
        // At the end of the data the zeros counted so far stand, without a 1 bit behind them. With
        // nothing left the count is 0 and so is the value, which is why a lone header gives
        // slice_type 0.
        while (at < bits.size()) {
            const bool one = bitAt(at++);
            if (one)
                break;
            // The cap keeps the shift below within 64 bits. After 32 zeros no 1 bit is consumed:
            // the next bit already belongs to the value.
            if (++zeros == 32)
                break;
        }
        quint64 value = 0;
        for (int i = 0; i < zeros; ++i)
            value = value * 2 + (bitAt(at++) ? 1 : 0);
        // For 00110 there are two zeros, and the two bits after the 1 give 2, so the result is 4 -
        // 1 + 2 = 5.
        return (quint64(1) << zeros) - 1 + value;
    };
    // first_mb_in_slice is read just to move the position on to slice_type.
    ue();
    const quint64 type = ue();
    return type <= 9 ? qint64(type) : -1;
}

// A file that can't be opened, or that holds no JSON array, gives an empty array, so callers have
// to check for that before they compare anything.
QJsonArray readJsonArray(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(file.readAll()).array();
}

QString streamPath(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/h264/") + name;
}

// A half-open range of byte offsets in the whole block, start code not included. A unit without
// bytes has start equal to end.
struct FoundUnit
{
    int start = 0;
    int end = 0;
};

// Every unit of the bytes as the finder hands them out, with where each lies.
QList<FoundUnit> findAll(const ExactBytes &bytes)
{
    QList<FoundUnit> units;
    Mem::ConstSection data = bytes.section();
    for (;;) {
        Mem::ConstSection unit;
        // The size before the call tells two results of 0 apart: an empty unit between two start
        // codes shortens the data and the loop goes on, while data left as it was means there is
        // nothing more to find.
        const int before = data.size();
        const int length = find_nal_unit(data, unit);
        if (length == 0 && data.size() == before)
            break;
        // The finder is given a shorter view on later calls, but the span start counts from the
        // beginning of the block, so the offsets of different units can be compared.
        const int start = ExactBytes::offsetOf(unit);
        units << FoundUnit {start, start + unit.size()};
        // -1 marks the last unit, so it is added to the list before the loop ends.
        if (length < 0)
            break;
    }
    return units;
}

} // namespace

class TestNalUnits : public QObject
{
    Q_OBJECT

private slots:
    void findUnit_data();
    void findUnit();
    void parseUnit_data();
    void parseUnit();
    void emptyUnitWritesNothing();
    void streams_data();
    void streams();
    void streamsCutAfterEveryByte_data();
    void streamsCutAfterEveryByte();
    void unitsCutAfterEveryByte_data();
    void unitsCutAfterEveryByte();
};

void TestNalUnits::findUnit_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("rest");

    // The byte that the unit argument views before the call. A row that expects it says that the
    // finder left the argument alone, unlike the length 0 row, where the argument becomes an empty
    // unit.
    const QByteArray none = QByteArray::fromHex("ee");
    QTest::newRow("unit ended by the next start code") << QByteArray::fromHex(
        "0000016588000001"
        "41") << 2 << QByteArray::fromHex("6588") << QByteArray::fromHex("00000141");
    QTest::newRow("the last unit runs to the end")
        << QByteArray::fromHex("00000141") << -1 << QByteArray::fromHex("41") << QByteArray();
    QTest::newRow("four-byte start code") << QByteArray::fromHex("0000000167"
                                                                 "42")
                                          << -1 << QByteArray::fromHex("6742") << QByteArray();
    QTest::newRow("ended by 00 00 00") << QByteArray::fromHex("00000109f0000000"
                                                              "0167")
                                       << 2 << QByteArray::fromHex("09f0") << QByteArray::fromHex("0000000167");
    // The bytes before the first start code are dropped: neither the unit nor the rest contains aa
    // bb cc.
    QTest::newRow("behind leading bytes") << QByteArray::fromHex("aabbcc00000168ce"
                                                                 "3880")
                                          << -1 << QByteArray::fromHex("68ce3880") << QByteArray();
    QTest::newRow("a start code right behind: length 0")
        << QByteArray::fromHex("00000100000141") << 0 << QByteArray() << QByteArray::fromHex("00000141");
    // Two zeros could begin a start code, but without a third byte they don't end the unit, so it
    // is 41 00 00.
    QTest::newRow("a start code cut at the end is part of the unit")
        << QByteArray::fromHex("000001410000") << -1 << QByteArray::fromHex("410000") << QByteArray();
    QTest::newRow("three bytes") << QByteArray::fromHex("000001") << 0 << none << QByteArray::fromHex("000001");
    // Near misses: 00 00 followed by 02 or by ff, and a 00 01 with a single zero before it.
    QTest::newRow("no start code") << QByteArray::fromHex("0000020000ff0001ff") << 0 << none
                                   << QByteArray::fromHex("0000020000ff0001ff");
    QTest::newRow("a start code in the last four bytes is looked for only at 0")
        << QByteArray::fromHex("aa000001bb") << 0 << none << QByteArray::fromHex("aa000001bb");
    QTest::newRow("empty") << QByteArray() << 0 << none << QByteArray();
}

void TestNalUnits::findUnit()
{
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, rest);

    const ExactBytes bytes(data);
    // Gives the unit argument a known view, so that one left untouched reads as ee and one that
    // was emptied as nothing.
    const ExactBytes marker(QByteArray::fromHex("ee"));
    Mem::ConstSection view = bytes.section();
    Mem::ConstSection found = marker.section();
    QCOMPARE(find_nal_unit(view, found), result);
    QCOMPARE(bytesOf(found), unit);
    QCOMPARE(bytesOf(view), rest);
}

void TestNalUnits::parseUnit_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("refIdc");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sliceType");

    QTest::newRow("a lone IDR header: every code past the end reads 0")
        << QByteArray::fromHex("65") << true << 3 << 5 << 0;
    QTest::newRow("I slice of type 7 is told as 7") << QByteArray::fromHex("6588") << true << 3 << 5 << 7;
    QTest::newRow("P slice of type 5") << QByteArray::fromHex("4198") << true << 2 << 1 << 5;
    // 0x21 is 0 01 00001, so refIdc 1 and type 1. The values 5 to 9 are expected as they are
    // coded, not folded onto 0 to 4.
    for (int type = 0; type <= 9; ++type)
        QTest::newRow(qPrintable(QString("non-IDR slice_type %1").arg(type)))
            << sliceUnit(0x21, 0, quint64(type)) << true << 1 << 1 << type;
    // first_mb_in_slice 8159 is coded as 8160, which takes 12 zeros and 13 bits. slice_type then
    // starts after 25 bits, in the fifth byte of the unit.
    QTest::newRow("a later slice of the picture") << sliceUnit(0x65, 8159, 2) << true << 3 << 5 << 2;
    QTest::newRow("auxiliary coded picture (19)") << sliceUnit(0x13, 3, 6) << true << 0 << 19 << 6;
    // 0xe5 is 0x65 with the top bit set; refIdc and type come from the other seven bits.
    QTest::newRow("forbidden bit ignored") << sliceUnit(0xe5, 0, 7) << true << 3 << 5 << 7;
    // Bits past the end read as 0: seven zeros and 0000000 give 127, outside the syntax.
    QTest::newRow("slice header cut after first_mb_in_slice is refused")
        << QByteArray::fromHex("4180") << false << 2 << 1 << -1;
    // Some of these would look valid if they were narrowed before the range check: 256 kept in
    // eight bits is 0, and 255 as a signed char is -1, the value for no slice type. 0xFFFFFFFF is
    // coded as 2^32, behind 32 zeros.
    for (quint64 type : {10ULL, 127ULL, 128ULL, 130ULL, 255ULL, 256ULL, 0xFFFFFFFFULL})
        QTest::newRow(qPrintable(QString("slice_type %1 is refused").arg(type)))
            << sliceUnit(0x25, 0, type) << false << 1 << 5 << -1;
    // With the 03 kept, the bits after the header are 22 zeros, a 1 and a value of 22 bits that
    // runs five past the end. Nothing is left for slice_type, which therefore reads as 0.
    const QByteArray emulation = QByteArray::fromHex("410000030180");
    QTest::newRow("emulation prevention bytes are read as data")
        << emulation << (expectedSliceType(emulation) >= 0) << 2 << 1 << int(expectedSliceType(emulation));
    QTest::newRow("SPS") << QByteArray::fromHex("6742c01e") << true << 3 << 7 << -1;
    QTest::newRow("PPS") << QByteArray::fromHex("68ce3880") << true << 3 << 8 << -1;
    QTest::newRow("SEI") << QByteArray::fromHex("0605ff") << true << 0 << 6 << -1;
    QTest::newRow("access unit delimiter") << QByteArray::fromHex("09f0") << true << 0 << 9 << -1;
    QTest::newRow("end of sequence") << QByteArray::fromHex("0a") << true << 0 << 10 << -1;
    QTest::newRow("end of stream") << QByteArray::fromHex("0b") << true << 0 << 11 << -1;
    // From here on the units are refused, but their header fields are still expected: 0x0c gives
    // refIdc 0 and type 12.
    QTest::newRow("filler is not read") << QByteArray::fromHex("0cffff80") << false << 0 << 12 << -1;
    QTest::newRow("slice data partition A is not read") << QByteArray::fromHex("428880") << false << 2 << 2 << -1;
    QTest::newRow("prefix unit (14)") << QByteArray::fromHex("6e8880") << false << 3 << 14 << -1;
    QTest::newRow("subset SPS (15)") << QByteArray::fromHex("6f64") << false << 3 << 15 << -1;
    QTest::newRow("slice extension (20)") << QByteArray::fromHex("748880") << false << 3 << 20 << -1;
    QTest::newRow("unspecified (0)") << QByteArray::fromHex("0088") << false << 0 << 0 << -1;
}

void TestNalUnits::parseUnit()
{
    QFETCH(QByteArray, unit);
    QFETCH(bool, result);
    QFETCH(int, refIdc);
    QFETCH(int, type);
    QFETCH(int, sliceType);

    const ExactBytes bytes(unit);
    // 99 fits neither the two bits of refIdc nor the five of the type, so a field that was not
    // written fails. The slice type starts at -1 because that is what a unit without one has to
    // leave behind.
    unsigned char gotRefIdc = 99;
    unsigned char gotType = 99;
    signed char gotSliceType = -1;
    QCOMPARE(parse_nal_unit(0, bytes.section(), gotRefIdc, gotType, gotSliceType), result);
    QCOMPARE(int(gotRefIdc), refIdc);
    QCOMPARE(int(gotType), type);
    QCOMPARE(int(gotSliceType), sliceType);
}

void TestNalUnits::emptyUnitWritesNothing()
{
    // Three different values, so an output written with the value of another would show too.
    unsigned char refIdc = 7;
    unsigned char type = 8;
    signed char sliceType = 9;
    QVERIFY(!parse_nal_unit(0, Mem::ConstSection(), refIdc, type, sliceType));
    // The braces matter: with round brackets this line would declare a function.
    const ExactBytes none {QByteArray()};
    QVERIFY(!parse_nal_unit(0, none.section(), refIdc, type, sliceType));
    QCOMPARE(int(refIdc), 7);
    QCOMPARE(int(type), 8);
    QCOMPARE(int(sliceType), 9);
}

void TestNalUnits::streams_data()
{
    // The name is the common stem of the .h264 file and its .units.json and .frames.json.
    QTest::addColumn<QString>("name");
    QTest::newRow("baseline, three slices a picture") << "baseline";
    QTest::newRow("high, B frames and delimiters") << "high";
    QTest::newRow("high 4:2:2 10-bit") << "high422_10";
    QTest::newRow("interlaced") << "interlaced";
}

// Every unit against libavcodec's tracer; the first slice of every frame against ffprobe's
// picture type.
void TestNalUnits::streams()
{
    QFETCH(QString, name);

    QFile file(streamPath(name + ".h264"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ExactBytes bytes(file.readAll());
    const QJsonArray traced = readJsonArray(streamPath(name + ".units.json"));
    QVERIFY(!traced.isEmpty());

    // The types for which parse_nal_unit has to return true. Of these 1, 5 and 19 are slices; the
    // others are accepted without a slice type.
    const QSet<int> readTypes {1, 5, 6, 7, 8, 9, 10, 11, 19};
    Mem::ConstSection data = bytes.section();
    QList<int> starts;
    QList<int> sliceTypes;
    int index = 0;
    for (;;) {
        Mem::ConstSection unit;
        const int length = find_nal_unit(data, unit);
        // unit is new on each pass, so it is still null when the finder found nothing. An empty
        // unit between start codes is not null and is compared like the rest.
        if (length == 0 && unit.isNull())
            break;
        QVERIFY2(index < traced.size(), qPrintable(QString("unit %1 past the traced ones").arg(index)));
        const QJsonObject expected = traced.at(index).toObject();
        unsigned char refIdc = 0;
        unsigned char type = 0;
        signed char sliceType = -1;
        const bool read = parse_nal_unit(index, unit, refIdc, type, sliceType);
        const QString where = QString("unit %1").arg(index);
        QVERIFY2(int(type) == expected.value("type").toInt(), qPrintable(where));
        QVERIFY2(int(refIdc) == expected.value("refIdc").toInt(), qPrintable(where));
        // An entry without a sliceType stands for -1, the value of units that are not slices.
        QVERIFY2(int(sliceType) == expected.value("sliceType").toInt(-1), qPrintable(where));
        QVERIFY2(read == readTypes.contains(type), qPrintable(where));
        starts << ExactBytes::offsetOf(unit);
        sliceTypes << sliceType;
        ++index;
        if (length < 0)
            break;
    }
    // The check in the loop catches units too many, this one units too few.
    QCOMPARE(index, traced.size());

    const QJsonArray frames = readJsonArray(streamPath(name + ".frames.json"));
    QVERIFY(!frames.isEmpty());
    // Indexed by slice_type modulo 5, since 5 to 9 repeat the kinds 0 to 4: 7 gives 2, the letter
    // I.
    const char letters[] = {'P', 'B', 'I', 'S', 'i'};
    for (const QJsonValue value : frames) {
        const QJsonObject frame = value.toObject();
        const int pos = frame.value("pos").toInt();
        int first = 0;
        // Delimiters, parameter sets and SEI units can lie between the frame's position and its
        // first slice. Skipping negative slice types passes over them and also keeps the index
        // into letters from being negative.
        while (first < starts.size() && (starts.at(first) < pos || sliceTypes.at(first) < 0))
            ++first;
        QVERIFY2(first < starts.size(), qPrintable(QString("no slice after %1").arg(pos)));
        QCOMPARE(QString(QChar(letters[sliceTypes.at(first) % 5])), frame.value("pictType").toString());
    }
}

void TestNalUnits::streamsCutAfterEveryByte_data()
{
    streams_data();
}

// Cut anywhere, the stream gives the units of the whole stream that begin in it, each ending
// where it ends in the whole stream when the start code after it is there, else at the cut.
void TestNalUnits::streamsCutAfterEveryByte()
{
    QFETCH(QString, name);

    QFile file(streamPath(name + ".h264"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const ExactBytes wholeBytes(whole);
    const QList<FoundUnit> units = findAll(wholeBytes);
    // A stream with hardly any units would make the loops below pass without testing much.
    QVERIFY(units.size() > 10);

    for (int cut = 0; cut <= whole.size(); ++cut) {
        const ExactBytes bytes(whole.left(cut));
        const QList<FoundUnit> found = findAll(bytes);
        QList<FoundUnit> expected;
        for (int i = 0; i < units.size(); ++i) {
            // The finder is called on data beginning where the unit before ended.
            const int from = i == 0 ? 0 : units.at(i - 1).end;
            // With fewer than four bytes left the finder reports nothing, even if they hold a
            // whole three-byte start code.
            if (cut - from < 4)
                break;
            const FoundUnit &unit = units.at(i);
            // Three bytes of the next start code are needed to end a unit. If a unit ends at 10, a
            // cut at 12 leaves two zeros in it and its end is 12; a cut at 13 puts the end back at
            // 10.
            const bool terminated = i + 1 < units.size() && unit.end + 3 <= cut;
            expected << FoundUnit {unit.start, terminated ? unit.end : cut};
        }
        // Compared first, because the loop below uses the indices of found for expected as well.
        QVERIFY2(found.size() == expected.size(), qPrintable(QString("cut at %1").arg(cut)));
        for (int i = 0; i < found.size(); ++i) {
            QVERIFY2(found.at(i).start == expected.at(i).start && found.at(i).end == expected.at(i).end,
                qPrintable(QString("unit %1, cut at %2").arg(i).arg(cut)));
        }
    }
}

void TestNalUnits::unitsCutAfterEveryByte_data()
{
    streams_data();
}

// Every unit cut after every byte: the header is read from the first byte, the slice type by the
// rules from what is left, and nothing past the cut is read.
void TestNalUnits::unitsCutAfterEveryByte()
{
    QFETCH(QString, name);

    QFile file(streamPath(name + ".h264"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const ExactBytes wholeBytes(whole);
    for (const FoundUnit &unit : findAll(wholeBytes)) {
        // The slice type is settled within the first bytes; the rest of a unit adds nothing.
        const int longest = qMin(unit.end - unit.start, 64);
        // Starts at 1 so that the header byte is there for part.at(0). A unit without bytes has
        // longest 0 and is passed over.
        for (int cut = 1; cut <= longest; ++cut) {
            const QByteArray part = whole.mid(unit.start, cut);
            const ExactBytes bytes(part);
            unsigned char refIdc = 0;
            unsigned char type = 0;
            signed char sliceType = -1;
            // The result is not compared, since a cut slice may be accepted or refused depending
            // on the bits left; the outputs are checked instead.
            parse_nal_unit(0, bytes.section(), refIdc, type, sliceType);
            // The low five bits are the type and the two above them refIdc: 0x67 gives 7 and 3.
            QCOMPARE(int(type), quint8(part.at(0)) & 0x1f);
            QCOMPARE(int(refIdc), (quint8(part.at(0)) >> 5) & 3);
            const bool slice = type == 1 || type == 5 || type == 19;
            QCOMPARE(int(sliceType), slice ? int(expectedSliceType(part)) : -1);
        }
    }
}

QTEST_GUILESS_MAIN(TestNalUnits)
#include "tst_nalunits.moc"
