/*
 * Checks how partition packs and random index packs are decoded from bytes built in memory, and
 * pins the numbers of the wrapping types. Each decoding test puts one KLV item into a MemoryFile,
 * takes it with firstKeyValue() and compares the decoded pack with the numbers written. The rows
 * and tests cover large unsigned values, cut files and wrong sizes as well as well-formed items.
 */
#include "media/mxf/File.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/PartitionPack.h"
#include "media/mxf/RandomIndexPack.h"
#include "media/mxf/WrappingType.h"

#include "MessageCapture.h"
#include "MxfTestSupport.h"

#include <QtTest>

using Mxf::Key;
using Mxf::PartitionPack;
using Mxf::RandomIndexPack;
using namespace MxfTest;

namespace {

// The last two bytes of the big-endian four are the low half of the value: 3 gives 00 00 00 03 and
// so 00 03.
QByteArray be16(quint16 value)
{
    return be32(value).right(2);
}

// A partition pack value with every field distinct, followed by the pattern label and an
// empty batch of essence containers.
QByteArray packValue(quint32 indexSid = 2, quint32 bodySid = 1)
{
    // The value is 88 bytes long: 8 for the versions and the 32-bit number, 40 for the five 64-bit
    // ones, then 4 + 8 + 4, a 16-byte label and the 8-byte head of the empty batch. The order is
    // that of the file format, so fields must not be moved.
    return be16(1) + be16(3) + be32(512) + be64(1000) + be64(500) + be64(90000) + be64(5632) + be64(1024)
        + be32(indexSid) + be64(7) + be32(bodySid) + hex("060e2b34040101010d01020101010900") + array(0, 16, {});
}

QList<QList<long long>> entriesOf(const RandomIndexPack &pack)
{
    // Reads the pack through its accessors as {body SID, offset} pairs, so one comparison covers
    // count, order and content.
    QList<QList<long long>> entries;
    for (int i = 0; i < pack.partitionCount(); ++i)
        entries << QList<long long> {pack.bodySid(i), pack.offset(i)};
    return entries;
}

} // namespace

class TestMxfPacks : public QObject
{
    Q_OBJECT

private slots:
    void partitionPack();
    void partitionPackSidsOfTwoToThe31AreNegative();
    void partitionPackCutByTheEndOfTheFile();
    void partitionPackOfMoreThan2GiB();
    void randomIndexPack_data();
    void randomIndexPack();
    void randomIndexPackEntriesOutsideTheList();
    void wrappingTypes();
};

void TestMxfPacks::partitionPack()
{
    // A 16-byte key, the length field 83 00 00 58 and an 88-byte value: 108 bytes.
    MemoryFile mxf(Key::closedCompleteHeader().toByteArray() + hex("83000058") + packValue());
    const PartitionPack pack = mxf.file.firstKeyValue().valueAsPartitionPack();
    QCOMPARE(pack.majorVersion(), quint16(1));
    QCOMPARE(pack.minorVersion(), quint16(3));
    QCOMPARE(pack.kagSize(), 512);
    QCOMPARE(pack.thisPartition(), 1000LL);
    QCOMPARE(pack.previousPartition(), 500LL);
    QCOMPARE(pack.footerPartition(), 90000LL);
    QCOMPARE(pack.headerByteCount(), 5632LL);
    QCOMPARE(pack.indexByteCount(), 1024LL);
    QCOMPARE(pack.indexSid(), 2);
    QCOMPARE(pack.bodyOffset(), 7LL);
    QCOMPARE(pack.bodySid(), 1);
    QCOMPARE(pack.packKlvSize(), 108LL);
    // A default-constructed pack has to read as zeros.
    const PartitionPack none;
    QCOMPARE(none.majorVersion(), quint16(0));
    QCOMPARE(none.footerPartition(), 0LL);
    QCOMPARE(none.packKlvSize(), 0LL);
}

void TestMxfPacks::partitionPackSidsOfTwoToThe31AreNegative()
{
    // The file's SIDs are unsigned 32-bit numbers but the accessors give int, so the same bits
    // read as negative: 0x80000000 becomes the lowest int and 0xFFFFFFFF becomes -1.
    MemoryFile mxf(klv(Key::closedCompleteBody().toByteArray(), packValue(0x80000000u, 0xFFFFFFFFu)));
    const PartitionPack pack = mxf.file.firstKeyValue().valueAsPartitionPack();
    QCOMPARE(pack.indexSid(), std::numeric_limits<int>::min());
    QCOMPARE(pack.bodySid(), -1);
}

// The fields are read at their places whatever the value holds; bytes the file does not hold
// read as 0.
void TestMxfPacks::partitionPackCutByTheEndOfTheFile()
{
    // 20 bytes hold the versions, the 32-bit number, thisPartition and the first half of
    // previousPartition. That half is zero for 500, so the field reads 0 with its missing bytes
    // taken as 0.
    MemoryFile mxf(Key::openIncompleteHeader().toByteArray() + hex("83000058") + packValue().left(20));
    MessageCapture capture;
    const PartitionPack pack = mxf.file.firstKeyValue().valueAsPartitionPack();
    QCOMPARE(pack.kagSize(), 512);
    QCOMPARE(pack.thisPartition(), 1000LL);
    QCOMPARE(pack.previousPartition(), 0LL);
    QCOMPARE(pack.bodySid(), 0);
    // The size comes from the stated length, not from the bytes present, so the cut does not
    // change it.
    QCOMPARE(pack.packKlvSize(), 108LL);
    QVERIFY(capture.warnings().contains(QStringLiteral("failed to read char")));
}

// A length of 3 GiB in a four-byte field: the item's size stays whole and positive.
void TestMxfPacks::partitionPackOfMoreThan2GiB()
{
    // 84 announces four length bytes, which makes the length field 5 bytes long.
    MemoryFile mxf(Key::closedCompleteBody().toByteArray() + hex("84C0000000") + packValue());
    MessageCapture capture;
    const PartitionPack pack = mxf.file.firstKeyValue().valueAsPartitionPack();
    // The sum is 3221225493, above the largest int of 2147483647; arithmetic in int would turn it
    // negative.
    QCOMPARE(pack.packKlvSize(), 16 + 5 + 0xC0000000LL);
    QCOMPARE(pack.thisPartition(), 1000LL);
    QCOMPARE(pack.bodySid(), 1);
}

void TestMxfPacks::randomIndexPack_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QList<QList<long long>>>("entries");
    QTest::addColumn<QStringList>("warnings");
    using Entries = QList<QList<long long>>;
    const QString wrongSize = QStringLiteral("Mxf::Parser: unexpected size of random index pack");
    // A value is entries of 12 bytes (body SID, offset) and a closing 4-byte overall length. Here
    // just the length is present: 16 for the key, 1 for the length field and 4 for itself make 21.
    QTest::newRow("overall length only") << be32(21) << Entries() << QStringList();
    // Two entries and the overall length are 28 bytes, and 16 + 1 + 28 is the 45 written at the
    // end.
    QTest::newRow("two in file order") << be32(1) + be64(0) + be32(0) + be64(599552) + be32(45)
                                       << Entries {{1, 0}, {0, 599552}} << QStringList();
    // left(0) adds nothing, so the value is two entries without the overall length: 24 - 4 is no
    // multiple of 12, and the size is refused.
    QTest::newRow("24 bytes") << be32(1) + be64(0) + be32(0) + be64(5) + be32(0).left(0) << Entries()
                              << QStringList {wrongSize};
    QTest::newRow("empty") << QByteArray() << Entries() << QStringList {wrongSize};
    QTest::newRow("large values") << be32(0xFFFFFFFFu) + be64(0x7FFFFFFFFFFFFFFFull) + be32(33)
                                  << Entries {{-1, 0x7FFFFFFFFFFFFFFFLL}} << QStringList();
}

void TestMxfPacks::randomIndexPack()
{
    QFETCH(QByteArray, value);
    QFETCH(QList<QList<long long>>, entries);
    QFETCH(QStringList, warnings);
    MemoryFile mxf(klv(Key::randomIndexPack().toByteArray(), value));
    MessageCapture capture;
    QCOMPARE(entriesOf(mxf.file.firstKeyValue().valueAsRandomIndexPack()), entries);
    // The whole list is compared, so an unexpected extra warning fails a row too.
    QCOMPARE(capture.warnings(), warnings);
}

// A pack whose value runs past the end of the file gives no entries and allocates nothing;
// indexes outside the list read as 0.
void TestMxfPacks::randomIndexPackEntriesOutsideTheList()
{
    // The length claims 100 million entries plus the overall length, while 12 bytes follow. The
    // reader asks for the entries' 1200000000 bytes, and that request must fail as a whole.
    MemoryFile cut(Key::randomIndexPack().toByteArray() + ber(12 * 100000000LL + 4) + be32(1) + be64(0));
    MessageCapture capture;
    QCOMPARE(cut.file.firstKeyValue().valueAsRandomIndexPack().partitionCount(), 0);
    QCOMPARE(capture.warnings(), QStringList {"failed to read 1200000000 bytes"});
    // The stated length must not reach the device as one huge read.
    QVERIFY(cut.device.largestRead() <= 16384);
    RandomIndexPack pack;
    pack.addPartition(3, 4096);
    QCOMPARE(pack.bodySid(0), 3);
    QCOMPARE(pack.offset(0), 4096LL);
    // With a single entry, 1 is the first index past the end and -1 the one before the start.
    QCOMPARE(pack.bodySid(1), 0);
    QCOMPARE(pack.offset(-1), 0LL);
}

// Reordering the enumerators or inserting one between them would change these numbers and fail
// here.
void TestMxfPacks::wrappingTypes()
{
    QCOMPARE(int(Mxf::FrameWrapped), 0);
    QCOMPARE(int(Mxf::ClipWrapped), 1);
    QCOMPARE(int(Mxf::SonyCustomWrapped), 2);
}

QTEST_GUILESS_MAIN(TestMxfPacks)
#include "tst_packs.moc"
