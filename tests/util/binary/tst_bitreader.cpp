/*
 * Checks BitReader against short hex strings whose fields can be worked out by hand. A test wraps
 * its bytes in Bytes, gives the section to a BitReader and reads in sequence, so an expected value
 * depends on the reads before it. The _data slots fill tables that Qt Test feeds row by row to the
 * slot of the same name. Where a read has to fail, a MessageCapture made beforehand collects the
 * warnings, and the test compares their text or their count.
 */
#include "MessageCapture.h"

#include "util/binary/BitReader.h"
#include "util/mem/BlockRef.h"

#include <QtTest>

using Binary::BitReader;

class TestBitReader : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void positions();
    void wideFields();
    void signedFields_data();
    void signedFields();
    void runningOut();
    void skipBits();
    void nextByte();
    void findByteAligned_data();
    void findByteAligned();
    void readsTheSectionInPlace();
};

namespace {

// Keeps the block alive for as long as the bit reader reads it.
struct Bytes
{
    // The non-const copy.data() detaches the array from the caller's, so the block points at bytes
    // this object holds. copy has to stay declared before block: members are initialised in
    // declaration order, and block takes its pointer from copy.
    explicit Bytes(const QByteArray &data)
        : copy(data)
        , block(Mem::BlockRef::unowned(copy.data(), copy.size()))
    {
    }
    Mem::ConstSection section() const { return block.constSection(); }

    QByteArray copy;
    Mem::BlockRef block;
};

} // namespace

void TestBitReader::fields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<quint32>>("values");

    // A5 is 1010 0101 and bits come out from the top: the first three, 101, give 5, and the other
    // five, 00101, give 5 again.
    QTest::newRow("3 then 5 bits of A5") << QByteArray::fromHex("a5") << QList<int> {3, 5} << QList<quint32> {5, 5};
    QTest::newRow("single bits") << QByteArray::fromHex("a5") << QList<int> {1, 1, 1, 1, 1, 1, 1, 1}
                                 << QList<quint32> {1, 0, 1, 0, 0, 1, 0, 1};
    QTest::newRow("across bytes") << QByteArray::fromHex("a5c3") << QList<int> {4, 8, 4}
                                  << QList<quint32> {0xa, 0x5c, 0x3};
    // A width of zero or less succeeds with the value 0 and leaves the position alone: after 0 and
    // -3 the 8-bit read still gets the whole FF, and the last 0 succeeds at the end of the data.
    QTest::newRow("zero and negative widths read nothing")
        << QByteArray::fromHex("ff") << QList<int> {0, -3, 8, 0} << QList<quint32> {0, 0, 0xff, 0};
    QTest::newRow("32 bits") << QByteArray::fromHex("deadbeef") << QList<int> {32} << QList<quint32> {0xdeadbeef};
    QTest::newRow("unaligned 32 bits") << QByteArray::fromHex("0deadbeef0") << QList<int> {4, 32, 4}
                                       << QList<quint32> {0, 0xdeadbeef, 0};
    // A field wider than 32 bits keeps its low 32 bits.
    QTest::newRow("40 bits into 32") << QByteArray::fromHex("0102030405") << QList<int> {40}
                                     << QList<quint32> {0x02030405};
}

void TestBitReader::fields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, widths);
    QFETCH(QList<quint32>, values);

    Bytes data(bytes);
    BitReader reader(data.section());
    MessageCapture capture;
    for (int i = 0; i < widths.size(); ++i) {
        const Maybe<quint32> value = reader.getInUnsigned(widths.at(i));
        QVERIFY2(value.isPresent(), qPrintable(QString::number(i)));
        QCOMPARE(value.value(), values.at(i));
    }
    QCOMPARE(capture.all(), QStringList());
}

void TestBitReader::positions()
{
    Bytes data(QByteArray::fromHex("a5c3"));
    BitReader reader(data.section());
    QCOMPARE(reader.bitPos(), qint64(0));
    QVERIFY(reader.atByteBoundary());

    QCOMPARE(reader.getInUnsigned(3).value(), 5u);
    QCOMPARE(reader.bitPos(), qint64(3));
    QCOMPARE(reader.bytePos(), qint64(0));
    QVERIFY(!reader.atByteBoundary());

    QCOMPARE(reader.getInUnsigned(5).value(), 5u);
    QCOMPARE(reader.bitPos(), qint64(8));
    QCOMPARE(reader.bytePos(), qint64(1));
    QVERIFY(reader.atByteBoundary());

    // C3 is 1100 0011; its top seven bits are 110 0001, or 61 hex. One bit is left, so bytePos
    // still names byte 1.
    QCOMPARE(reader.getInUnsigned(7).value(), 0x61u);
    QCOMPARE(reader.bitPos(), qint64(15));
    QCOMPARE(reader.bytePos(), qint64(1));
}

void TestBitReader::wideFields()
{
    Bytes data(QByteArray::fromHex("0123456789abcdef f0"));
    BitReader reader(data.section());
    QCOMPARE(reader.getInUnsigned64(64).value(), quint64(0x0123456789abcdefULL));
    QCOMPARE(reader.getInUnsigned64(4).value(), quint64(0xf));

    // The second reader starts afresh at bit 0, as readers over one section keep their own
    // positions. Its 40-bit field runs from bit 4 to bit 44 and so touches six bytes.
    BitReader second(data.section());
    QCOMPARE(second.getInUnsigned64(4).value(), quint64(0));
    QCOMPARE(second.getInUnsigned64(40).value(), quint64(0x123456789aULL));
    QCOMPARE(second.bitPos(), qint64(44));
}

void TestBitReader::signedFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("width");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("32 bits of FFFFFFFE") << QByteArray::fromHex("fffffffe") << 32 << qint32(-2);
    // A field narrower than 32 bits is zero-extended, so FE in 8 bits reads as 254 and not -2; a
    // caller that wants a sign has to extend it.
    QTest::newRow("8 bits of FE, no sign extension") << QByteArray::fromHex("fe") << 8 << qint32(254);
    QTest::newRow("31 bits stay positive") << QByteArray::fromHex("ffffffff") << 31 << qint32(0x7fffffff);
}

void TestBitReader::signedFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, width);
    QFETCH(qint32, expected);

    Bytes data(bytes);
    BitReader reader(data.section());
    const Maybe<qint32> value = reader.getInInt(width);
    QVERIFY(value.isPresent());
    QCOMPARE(value.value(), expected);
}

void TestBitReader::runningOut()
{
    Bytes data(QByteArray::fromHex("a5c3"));
    BitReader reader(data.section());
    QCOMPARE(reader.getInUnsigned(4).value(), 0xau);

    MessageCapture capture;
    // 12 bits are left and 16 are wanted. The read fails as a whole: the value is absent, value()
    // gives 0, and the 12 bits do not come back.
    const Maybe<quint32> value = reader.getInUnsigned(16);
    QVERIFY(value.isAbsent());
    QCOMPARE(value.value(), 0u);
    QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});
    // The bits consumed before the end stay consumed.
    QCOMPARE(reader.bitPos(), qint64(16));
    QVERIFY(reader.getInUnsigned64(1).isAbsent());
    QVERIFY(reader.getInInt(1).isAbsent());
    // A zero-width read needs no bits, so it succeeds even here.
    QVERIFY(reader.getInUnsigned(0).isPresent());
}

void TestBitReader::skipBits()
{
    Bytes data(QByteArray::fromHex("a5c3"));
    BitReader reader(data.section());
    QVERIFY(reader.skipBits(0));
    QVERIFY(reader.skipBits(-5));
    QCOMPARE(reader.bitPos(), qint64(0));
    QVERIFY(reader.skipBits(4));
    QCOMPARE(reader.getInUnsigned(8).value(), 0x5cu);
    QVERIFY(reader.skipBits(3));
    QCOMPARE(reader.getInUnsigned(1).value(), 1u);

    MessageCapture capture;
    QVERIFY(!reader.skipBits(1));
    QCOMPARE(capture.warnings(), QStringList {"Reader: at end of section"});
}

void TestBitReader::nextByte()
{
    Bytes data(QByteArray::fromHex("a5c3"));
    BitReader reader(data.section());
    QVERIFY(reader.getNextByteIfNeeded());
    // The byte is loaded but none of its bits are used, so the position stays 0.
    QCOMPARE(reader.bitPos(), qint64(0));
    QVERIFY(reader.getNextByteIfNeeded()); // bits are left: nothing read
    QCOMPARE(reader.getInUnsigned(2).value(), 2u);

    // Discards the rest of A5.
    QVERIFY(reader.getNextByte());
    QCOMPARE(reader.bitPos(), qint64(8));
    QCOMPARE(reader.getInUnsigned(8).value(), 0xc3u);

    MessageCapture capture;
    QVERIFY(!reader.getNextByteIfNeeded());
    QVERIFY(!reader.getNextByte());
    QCOMPARE(capture.warnings().size(), 2);
}

void TestBitReader::findByteAligned_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bitsFirst");
    QTest::addColumn<bool>("found");
    QTest::addColumn<quint32>("next");

    QTest::newRow("sequence header") << QByteArray::fromHex("47000001b3") << 0 << true << 0xb3u;
    // Three bits of byte 0 are used, so the search starts at byte 1, where 00 00 01 begins; B3
    // follows it.
    QTest::newRow("from inside a byte") << QByteArray::fromHex("00000001b3") << 3 << true << 0xb3u;
    // The pattern overlapping the partly read byte is not found there.
    QTest::newRow("partly read byte skipped") << QByteArray::fromHex("000001ff000001aa") << 3 << true << 0xaau;
    QTest::newRow("absent") << QByteArray::fromHex("4700000200") << 0 << false << 0u;
}

void TestBitReader::findByteAligned()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bitsFirst);
    QFETCH(bool, found);
    QFETCH(quint32, next);

    Bytes data(bytes);
    BitReader reader(data.section());
    QVERIFY(reader.skipBits(bitsFirst));
    QCOMPARE(reader.findByteAligned(QByteArray::fromHex("000001")), found);
    // A match leaves the reader just past the pattern, so the next 8 bits are the byte after it; a
    // failed search leaves it at the end of the data.
    if (found)
        QCOMPARE(reader.getInUnsigned(8).value(), next);
    else
        QCOMPARE(reader.bytePos(), qint64(bytes.size()));
}

void TestBitReader::readsTheSectionInPlace()
{
    Bytes data(QByteArray::fromHex("00112233445566"));
    // Only the section's bytes are read.
    BitReader reader(data.section().subsection(2, 3));
    QCOMPARE(reader.getInUnsigned(24).value(), 0x223344u);
    MessageCapture capture;
    QVERIFY(reader.getInUnsigned(1).isAbsent());

    // A null section reads nothing.
    capture.clear();
    // Braces are needed here: with parentheses the line would declare a function named empty.
    BitReader empty {Mem::ConstSection()};
    QVERIFY(empty.getInUnsigned(1).isAbsent());
    QCOMPARE(capture.warnings(),
        (QStringList {"Mem::SectionBase: attempt to read deleted memory", "Reader: at end of section"}));
}

QTEST_GUILESS_MAIN(TestBitReader)
#include "tst_bitreader.moc"
