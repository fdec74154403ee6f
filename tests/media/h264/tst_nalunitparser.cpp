// The H.264 NAL unit parser: finding units behind start codes and classifying them.
#include "media/h264/NalUnitParser.h"
#include "util/mem/BlockRef.h"

#include <QtTest>

namespace {

struct Bytes
{
    // bytes is declared before holder, so it is built first and holder can wrap its buffer. The
    // non-const data() detaches the array, so holder points at memory that belongs to this object,
    // not at the caller's. With the members swapped, holder would take the pointer of an array not
    // yet constructed.
    explicit Bytes(const QByteArray &data)
        : bytes(data)
        , holder(Mem::BlockRef::unowned(bytes.data(), bytes.size()))
    {
    }
    // The section views the bytes held here, so this object has to outlive it.
    Mem::ConstSection section() const { return holder.constSection(); }
    QByteArray bytes;
    Mem::BlockRef holder;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the test of
// the same name.
class TestNalUnitParser : public QObject
{
    Q_OBJECT

private slots:
    void findUnits_data();
    void findUnits();
    void parseUnits_data();
    void parseUnits();
    void cutAfterEveryByte();
};

void TestNalUnitParser::findUnits_data()
{
    // Each call's result, the unit it gave and what is left of the data.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QList<QByteArray>>("units");
    QTest::addColumn<QList<QByteArray>>("rests");
    // The length is given because the literal holds zero bytes and would otherwise end at the
    // first one. The first call returns 2 for 65 88 and leaves the data at the next start code;
    // the second returns -1 for 41, which runs to the end.
    const QByteArray two("\x00\x00\x01\x65\x88\x00\x00\x01\x41", 9);
    QTest::newRow("two units") << two << QList<int> {2, -1}
                               << QList<QByteArray> {QByteArray("\x65\x88", 2), QByteArray("\x41", 1)}
                               << QList<QByteArray> {QByteArray("\x00\x00\x01\x41", 4), QByteArray()};
    QTest::newRow("four-byte start code")
        << QByteArray("\x00\x00\x00\x01\x67\x42", 6) << QList<int> {-1} << QList<QByteArray> {QByteArray("\x67\x42", 2)}
        << QList<QByteArray> {QByteArray()};
    QTest::newRow("three bytes") << QByteArray("\x00\x00\x01", 3) << QList<int> {0} << QList<QByteArray> {QByteArray()}
                                 << QList<QByteArray> {QByteArray("\x00\x00\x01", 3)};
    QTest::newRow("no start code") << QByteArray("\x12\x00\x00\x02\x33\x44", 6) << QList<int> {0}
                                   << QList<QByteArray> {QByteArray()}
                                   << QList<QByteArray> {QByteArray("\x12\x00\x00\x02\x33\x44", 6)};
    // The unit ends at 00 00 00 as well as at 00 00 01. The rest keeps all three zeros, so it
    // begins with a four-byte start code.
    QTest::newRow("unit ended by 00 00 00")
        << QByteArray("\x00\x00\x01\x09\x10\x00\x00\x00\x01\x41", 10) << QList<int> {2}
        << QList<QByteArray> {QByteArray("\x09\x10", 2)} << QList<QByteArray> {QByteArray("\x00\x00\x00\x01\x41", 5)};
    // A result of 0 alone does not mean the end: here the data shrinks from 8 bytes to 5, and the
    // second call finds 41 42.
    QTest::newRow("empty unit between start codes")
        << QByteArray("\x00\x00\x01\x00\x00\x01\x41\x42", 8) << QList<int> {0, -1}
        << QList<QByteArray> {QByteArray(), QByteArray("\x41\x42", 2)}
        << QList<QByteArray> {QByteArray("\x00\x00\x01\x41\x42", 5), QByteArray()};
    QTest::newRow("start code too near the end")
        << QByteArray("\x55\x00\x00\x01", 4) << QList<int> {0} << QList<QByteArray> {QByteArray()}
        << QList<QByteArray> {QByteArray("\x55\x00\x00\x01", 4)};
}

void TestNalUnitParser::findUnits()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, results);
    QFETCH(QList<QByteArray>, units);
    QFETCH(QList<QByteArray>, rests);
    Bytes bytes(data);
    Mem::ConstSection rest = bytes.section();
    // rest is carried over, so a call starts where the one before stopped. units and rests are
    // read with the index of results, so the three lists of a row need the same length.
    for (int call = 0; call < results.size(); ++call) {
        Mem::ConstSection unit;
        QCOMPARE(find_nal_unit(rest, unit), results.at(call));
        QCOMPARE(unit.isNull() ? QByteArray() : unit.copyToByteArray(), units.at(call));
        QCOMPARE(rest.copyToByteArray(), rests.at(call));
    }
}

void TestNalUnitParser::parseUnits_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("refIdc");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sliceType");
    QTest::newRow("IDR slice, all past the end") << QByteArray("\x65", 1) << true << 3 << 5 << 0;
    // 0x65 is 0 11 00101, so refIdc 3 and type 5. 0x88 is 1 0001000: the lone 1 is a
    // first_mb_in_slice of 0, then three zeros, a 1 and 000 give slice_type 2^3 - 1 + 0 = 7.
    QTest::newRow("IDR I slice, type 7") << QByteArray("\x65\x88\x80", 3) << true << 3 << 5 << 7;
    QTest::newRow("P slice, type 5") << QByteArray("\x41\x98", 2) << true << 2 << 1 << 5;
    QTest::newRow("B slice, type 1") << QByteArray("\x01\xa0", 2) << true << 0 << 1 << 1;
    QTest::newRow("slice of an extension, type 19") << QByteArray("\x13\xb0", 2) << true << 0 << 19 << 2;
    QTest::newRow("sequence parameter set") << QByteArray("\x67\x64\x00\x1f", 4) << true << 3 << 7 << -1;
    QTest::newRow("picture parameter set") << QByteArray("\x68\xee\x3c\x80", 4) << true << 3 << 8 << -1;
    QTest::newRow("SEI") << QByteArray("\x06\x05\x01\x00\x80", 5) << true << 0 << 6 << -1;
    QTest::newRow("delimiter") << QByteArray("\x09\x10", 2) << true << 0 << 9 << -1;
    QTest::newRow("end of sequence") << QByteArray("\x0a", 1) << true << 0 << 10 << -1;
    QTest::newRow("end of stream") << QByteArray("\x0b", 1) << true << 0 << 11 << -1;
    // A refused unit still reports its header: 0x6e gives refIdc 3 and type 14 along with false.
    QTest::newRow("prefix unit, type 14") << QByteArray("\x6e\x80", 2) << false << 3 << 14 << -1;
    QTest::newRow("slice extension, type 20") << QByteArray("\x74\x80", 2) << false << 3 << 20 << -1;
    QTest::newRow("data partition, type 2") << QByteArray("\x02\x80", 2) << false << 0 << 2 << -1;
    // 32 leading zeros and more: the code stops at 32.
    QTest::newRow("long code") << QByteArray("\x41\x80\x00\x00\x00\x00\x80\x00\x00\x00\x00", 11) << true << 2 << 1
                               << -1;
}

void TestNalUnitParser::parseUnits()
{
    QFETCH(QByteArray, unit);
    QFETCH(bool, result);
    QFETCH(int, refIdc);
    QFETCH(int, type);
    QFETCH(int, sliceType);
    Bytes bytes(unit);
    // refIdc has two bits and the type five, so 0xFF can't be a parsed value and a field left
    // unwritten fails the comparison.
    unsigned char nalRefIdc = 0xFF;
    unsigned char nalUnitType = 0xFF;
    signed char slice = -1;
    QCOMPARE(parse_nal_unit(0, bytes.section(), nalRefIdc, nalUnitType, slice), result);
    QCOMPARE(int(nalRefIdc), refIdc);
    QCOMPARE(int(nalUnitType), type);
    QCOMPARE(int(slice), sliceType);

    // An empty unit sets nothing.
    unsigned char untouchedRef = 7;
    unsigned char untouchedType = 7;
    signed char untouchedSlice = 7;
    QVERIFY(!parse_nal_unit(0, Mem::ConstSection(), untouchedRef, untouchedType, untouchedSlice));
    QCOMPARE(int(untouchedRef) + int(untouchedType) + int(untouchedSlice), 21);
}

void TestNalUnitParser::cutAfterEveryByte()
{
    // A unit cut anywhere still parses, its slice type read as far as the bits go.
    const QByteArray stream("\x00\x00\x00\x01\x09\x10\x00\x00\x00\x01\x65\x88\x84\x00\x21\xff\xfe\xfd", 18);
    for (int length = 0; length <= stream.size(); ++length) {
        Bytes bytes(stream.left(length));
        Mem::ConstSection rest = bytes.section();
        int units = 0;
        for (;;) {
            Mem::ConstSection unit;
            const int result = find_nal_unit(rest, unit);
            unsigned char ref = 0;
            unsigned char type = 0;
            signed char slice = -1;
            // A cut right behind a start code gives a unit without bytes, which parse_nal_unit
            // refuses, so it is neither counted nor parsed.
            if (!unit.isNull() && unit.size() > 0) {
                ++units;
                QVERIFY(parse_nal_unit(units, unit, ref, type, slice));
                // The IDR unit starts at offset 10. At length 11 just its header is there and
                // slice_type reads as 0; from length 12 on, the 0x88 is there and gives 7.
                if (type == 5)
                    QVERIFY(slice == 7 || (length < 13 && slice >= 0));
            }
            // The check comes after parsing because -1 still hands out a unit, the last one.
            if (result <= 0)
                break;
        }
        QVERIFY(units <= 2);
    }
}

QTEST_GUILESS_MAIN(TestNalUnitParser)
#include "tst_nalunitparser.moc"
