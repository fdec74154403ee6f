/*
 * Checks how an MXF file is read as a chain of items, each a 16-byte key, a BER length and a
 * value. The tests build such bytes by hand, put them behind an in-memory device and compare the
 * offsets, lengths and values that Mxf::File reports. The file object keeps a position:
 * firstKeyValue() starts a walk, nextKeyValue() continues behind the item found last, and
 * keyValueAt() moves to a given offset, so the order of calls is part of what is tested. A null
 * item means that nothing was found. Warnings are compared by their text, and the MessageCapture
 * is created before the calls whose messages count.
 */
#include "media/mxf/File.h"
#include "media/mxf/KeyValue.h"
#include "media/mxf/Parser.h"

#include "MessageCapture.h"
#include "MxfTestSupport.h"

#include <QtTest>

using Mxf::Key;
using Mxf::KeyValue;
using namespace MxfTest;

namespace {

const QByteArray fillKey = Key::klvFill().toByteArray();
// Differs from anyKey only in its fifteenth byte, 02 against 01, so a step that lands on the wrong
// item shows up in the key comparison.
const QByteArray otherKey = hex("060e2b34010101010e04010101010200");
// Must match the reader's warning word for word, since the tests look it up as a whole string.
const QString noKey = QStringLiteral("no key found before eof or limit");

// Where each item of a walk lies: key offset, value offset and value length.
QList<QList<long long>> walk(Mxf::File &file)
{
    // Starts with firstKeyValue(), so the result does not depend on where an earlier call left the
    // file.
    QList<QList<long long>> items;
    for (KeyValue item = file.firstKeyValue(); !item.isNull(); item = file.nextKeyValue()) {
        items << QList<long long> {item.keyOffset(), item.valueOffset(), item.valueLength()};
        // Ends a walk that never reaches a null item, for example one that steps back to an
        // earlier key. The caller's comparison then fails instead of the test hanging.
        if (items.size() > 1000)
            break;
    }
    return items;
}

} // namespace

// Qt Test calls the private slots as tests and feeds each one the rows of the slot with the same
// name plus _data. The tests share no members and build their own device, so they can be run
// singly or in another order.
class TestMxfKlv : public QObject
{
    Q_OBJECT

private slots:
    void lengths_data();
    void lengths();
    void lengthsThatCannotBeValuesAreCrossed_data();
    void lengthsThatCannotBeValuesAreCrossed();
    void runInIsSearchedOnce();
    void nextKeyValueFindsAKeyBehindBytesThatAreNone_data();
    void nextKeyValueFindsAKeyBehindBytesThatAreNone();
    void resynchronisationStopsAtItsLimit_data();
    void resynchronisationStopsAtItsLimit();
    void fill_data();
    void fill();
    void keyValueAtTheEnd_data();
    void keyValueAtTheEnd();
    void truncatedLastItem();
    void randomIndexPackFromTheLastFourBytes_data();
    void randomIndexPackFromTheLastFourBytes();
    void growingDevice();
    void readsThroughASharedAndGrowingDevice();
    void reverseFindKey_data();
    void reverseFindKey();
    void valueOperationsOfTheNullItem();
    void debugForms();
};

// Length fields of every BER form, each followed by as many value bytes as it gives.
void TestMxfKlv::lengths_data()
{
    QTest::addColumn<QByteArray>("lengthField");
    QTest::addColumn<long long>("length");
    QTest::newRow("short 05") << hex("05") << 5LL;
    QTest::newRow("short 7f") << hex("7f") << 127LL;
    QTest::newRow("short 00") << hex("00") << 0LL;
    QTest::newRow("long 81 80") << hex("8180") << 128LL;
    QTest::newRow("long 82 01 00") << hex("820100") << 256LL;
    QTest::newRow("long 83, three bytes") << hex("83000064") << 100LL;
    QTest::newRow("long 84, four bytes") << hex("84000000c8") << 200LL;
    QTest::newRow("long 88, eight bytes") << hex("8800000000000000c9") << 201LL;
    // With no length bytes the value is empty and begins right behind the 80, at offset 17.
    QTest::newRow("80: no length bytes, an empty value") << hex("80") << 0LL;
    // The ff in front would make the number far too large if it counted. It is dropped, and the
    // remaining eight bytes give 10.
    QTest::newRow("89: nine bytes, the last eight count") << hex("89ff000000000000000a") << 10LL;
    // The longest field a first byte can announce: ff, 126 zeros and 03 make 128 bytes, so the
    // 3-byte value begins at 16 + 128 = 144.
    QTest::newRow("ff: 127 bytes") << hex("ff") + QByteArray(126, '\0') + hex("03") << 3LL;
}

void TestMxfKlv::lengths()
{
    QFETCH(QByteArray, lengthField);
    QFETCH(long long, length);
    const QByteArray value(int(length), 'v');
    MemoryFile mxf(anyKey + lengthField + value + klv(otherKey, "next"));
    const KeyValue item = mxf.file.firstKeyValue();
    QVERIFY(!item.isNull());
    QCOMPARE(item.key().toByteArray(), anyKey);
    QCOMPARE(item.keyOffset(), 0LL);
    // The value offset depends on how many bytes the length field takes, not on the number in it:
    // 820100 puts it at 19 and the end of the item at 19 + 256 = 275.
    QCOMPARE(item.valueOffset(), 16LL + lengthField.size());
    QCOMPARE(item.valueLength(), length);
    QCOMPARE(item.totalLength(), 16LL + lengthField.size() + length);
    QCOMPARE(item.valueData(), value);
    const KeyValue next = mxf.file.nextKeyValue();
    QCOMPARE(next.key().toByteArray(), otherKey);
    // Offset and total length can be compared directly because the first item starts at 0.
    QCOMPARE(next.keyOffset(), item.totalLength());
    QCOMPARE(next.valueData(), QByteArray("next"));
    QVERIFY(mxf.file.nextKeyValue().isNull());
}

// A length the item cannot have makes no item: the walk crosses it to the next key, and never
// steps backwards.
void TestMxfKlv::lengthsThatCannotBeValuesAreCrossed_data()
{
    QTest::addColumn<QByteArray>("lengthField");
    QTest::newRow("all ones") << hex("88ffffffffffffffff");
    QTest::newRow("2^63") << hex("888000000000000000");
    QTest::newRow("2^63 + 5") << hex("888000000000000005");
    QTest::newRow("2^64 - 2") << hex("88fffffffffffffffe");
    QTest::newRow("2^63 in the last eight of nine") << hex("8900ff00000000000000") + QByteArray(1, '\0');
    // The number itself fits in a signed 64-bit integer, but the value starts at 16 + 9 = 25, and
    // 25 + 2^63 - 1 would overflow. The end has to be checked as well as the sign.
    QTest::newRow("2^63 - 1: its end does not fit in 64 bits") << hex("887fffffffffffffff");
}

void TestMxfKlv::lengthsThatCannotBeValuesAreCrossed()
{
    QFETCH(QByteArray, lengthField);
    // The eight x bytes lie between the bad length field and the next key, so the reader has to
    // search for that key and cannot just go on behind the field.
    const QByteArray bad = anyKey + lengthField + QByteArray(8, 'x');
    MemoryFile mxf(bad + klv(otherKey, "after"));
    MessageCapture capture;
    const QList<QList<long long>> items = walk(mxf.file);
    // Only the second item may appear: its key directly behind the bad bytes, its value 16 + 1
    // bytes later and the five bytes of "after". The outer parentheses keep the macro from
    // splitting the list at its commas.
    QCOMPARE(items, (QList<QList<long long>> {{bad.size(), bad.size() + 17, 5}}));
    QCOMPARE(capture.warnings(), QStringList());
    // The walk has used up the file, so a further parse gives a null item and does not start
    // again.
    QCOMPARE(mxf.parser().parseKLV().isNull(), true);
}

void TestMxfKlv::runInIsSearchedOnce()
{
    QByteArray runIn(1000, 'r');
    MemoryFile mxf(runIn + klv(Key::closedCompleteHeader().toByteArray(), QByteArray(88, '\0')) + klv(otherKey, "x"));
    // This first call finds the run-in length; the later checks rely on it being remembered.
    QCOMPARE(mxf.parser().runIn(), 1000LL);
    KeyValue first = mxf.file.firstKeyValue();
    QCOMPARE(first.keyOffset(), 1000LL);
    QCOMPARE(first.key(), Key::closedCompleteHeader());
    // A key-shaped run of bytes put into the run-in now is not looked for again.
    mxf.device.bytes().replace(500, 16, otherKey);
    first = mxf.file.firstKeyValue();
    QCOMPARE(first.keyOffset(), 1000LL);
    QCOMPARE(mxf.file.nextKeyValue().key().toByteArray(), otherKey);

    // Without a key anywhere the run-in counts as 0, which is also the answer for a file that
    // starts with a key. Only the null first item and the warning tell the two apart.
    MemoryFile none(QByteArray(100, 'r'));
    MessageCapture capture;
    QCOMPARE(none.parser().runIn(), 0LL);
    QVERIFY(none.file.firstKeyValue().isNull());
    QVERIFY(capture.warnings().contains(noKey));
}

// Stepping from offset 0 of a file with a run-in: the first 16 bytes are no key, and the key
// behind them is found wherever it starts, at offsets 1 to 15 too.
void TestMxfKlv::nextKeyValueFindsAKeyBehindBytesThatAreNone_data()
{
    QTest::addColumn<int>("runIn");
    for (int runIn : {1, 7, 15, 16, 17, 1000})
        QTest::addRow("run-in %d", runIn) << runIn;
}

void TestMxfKlv::nextKeyValueFindsAKeyBehindBytesThatAreNone()
{
    QFETCH(int, runIn);
    MemoryFile mxf(QByteArray(runIn, 'r') + klv(anyKey, "value") + klv(otherKey, "later"));
    MessageCapture capture;
    const KeyValue item = mxf.file.nextKeyValue();
    QCOMPARE(item.keyOffset(), qint64(runIn));
    QCOMPARE(item.valueData(), QByteArray("value"));
    // One warning covers the whole search, even when 1000 bytes are crossed, so a long run-in does
    // not flood the log.
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().constFirst().startsWith(QStringLiteral("doesn't look like a key: ")));
}

void TestMxfKlv::resynchronisationStopsAtItsLimit_data()
{
    QTest::addColumn<int>("garbage");
    QTest::addColumn<bool>("found");
    QTest::newRow("15 bytes") << 15 << true;
    // The key starts 16,377 bytes into the garbage, so its first 7 bytes lie before the 16,384
    // mark and the other 9 behind it. A search that looks at each read by itself would miss it.
    QTest::newRow("16,384 bytes: the key across two reads") << 16384 - 7 << true;
    QTest::newRow("about 9.5 MiB") << 10000000 << true;
    // Together with the row before, this places the search limit between 10,000,000 and 11,000,000
    // bytes. The key is there, but too far away to be found.
    QTest::newRow("about 10.5 MiB") << 11000000 << false;
}

void TestMxfKlv::resynchronisationStopsAtItsLimit()
{
    QFETCH(int, garbage);
    QFETCH(bool, found);
    MemoryFile mxf(klv(anyKey, "first") + QByteArray(garbage, 'g') + klv(otherKey, "found"));
    QCOMPARE(mxf.file.firstKeyValue().valueData(), QByteArray("first"));
    // Created after the first item is read, so that only messages of the search are collected.
    MessageCapture capture;
    const KeyValue item = mxf.file.nextKeyValue();
    QCOMPARE(item.isNull(), !found);
    if (found)
        QCOMPARE(item.keyOffset(), 16LL + 1 + 5 + garbage);
    else
        QVERIFY(capture.warnings().contains(noKey));
}

void TestMxfKlv::fill_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("fillLength");
    QTest::addColumn<bool>("skipped");
    QTest::newRow("fill") << fillKey << 100 << true;
    QTest::newRow("empty fill") << fillKey << 0 << true;
    // Fill is recognised by all 16 bytes of the key. One that differs in a single byte, the
    // version included, is returned as an ordinary item.
    QTest::newRow("fill, version byte 02") << hex("060e2b34010101020301021001000000") << 100 << false;
    QTest::newRow("fill, another byte changed") << hex("060e2b34010101010301021001000001") << 100 << false;
}

void TestMxfKlv::fill()
{
    QFETCH(QByteArray, key);
    QFETCH(int, fillLength);
    QFETCH(bool, skipped);
    const QByteArray fill = klv(key, QByteArray(fillLength, '\0'), 4);
    MemoryFile mxf(klv(anyKey, "a") + fill + klv(otherKey, "b"));
    // The end of the first item: 16 key bytes, 1 length byte and the "a".
    const long long at = 18;
    // keyValueAt() returns fill like any other item; only keyValueAtNoFiller() steps over it.
    const KeyValue plain = mxf.file.keyValueAt(at);
    QCOMPARE(plain.keyOffset(), at);
    QCOMPARE(plain.key().toByteArray(), key);
    MessageCapture capture;
    const KeyValue crossed = mxf.file.keyValueAtNoFiller(at);
    QCOMPARE(crossed.keyOffset(), skipped ? at + fill.size() : at);
    QCOMPARE(capture.debugs().contains(QStringLiteral("skipping fill")), skipped);
    if (skipped)
        QCOMPARE(crossed.valueData(), QByteArray("b"));
}

void TestMxfKlv::keyValueAtTheEnd_data()
{
    QTest::addColumn<long long>("offset");
    QTest::addColumn<QStringList>("warnings");
    const long long size = 16 + 1 + 3;
    // Offsets at or past the end are a normal end of the walk and give no warning; only a negative
    // one fails to seek.
    QTest::newRow("the size") << size << QStringList();
    QTest::newRow("past the size") << size + 100 << QStringList();
    QTest::newRow("before the start") << -1LL << QStringList {"failed to seek"};
}

void TestMxfKlv::keyValueAtTheEnd()
{
    QFETCH(long long, offset);
    QFETCH(QStringList, warnings);
    MemoryFile mxf(klv(anyKey, "abc"));
    MessageCapture capture;
    QVERIFY(mxf.file.keyValueAt(offset).isNull());
    // The parser keeps the offset it was asked for, even when no item was found there.
    QCOMPARE(mxf.parser().nextKeyStart(), offset);
    QCOMPARE(capture.warnings(), warnings);
}

// A file cut inside a value: the item is found as its length field says, its value cannot be
// read, and nothing is allocated for the missing bytes.
void TestMxfKlv::truncatedLastItem()
{
    // The length field promises 2^40 bytes, but only 100 follow.
    const QByteArray whole = klv(anyKey, "first") + anyKey + ber(1LL << 40) + QByteArray(100, 'v');
    MemoryFile mxf(whole);
    MessageCapture capture;
    QVERIFY(!mxf.file.firstKeyValue().isNull());
    const KeyValue cut = mxf.file.nextKeyValue();
    QCOMPARE(cut.valueLength(), 1LL << 40);
    QCOMPARE(cut.valueData(), QByteArray());
    // A read gives all the bytes asked for or none: 101 fails with 100 present, and the next line
    // gets exactly 100.
    QCOMPARE(mxf.file.data(cut.valueOffset(), 101), QByteArray());
    QCOMPARE(mxf.file.data(cut.valueOffset(), 100), QByteArray(100, 'v'));
    QVERIFY(mxf.file.nextKeyValue().isNull());
    QCOMPARE(capture.warnings(), (QStringList {"failed to read 1099511627776 bytes", "failed to read 101 bytes"}));
    // The device records its largest single read. This file is far below 16,384 bytes, so that
    // number is the bound, and a read sized by the length field would exceed it.
    QVERIFY(mxf.device.largestRead() <= qMax(whole.size(), 16384));
}

void TestMxfKlv::randomIndexPackFromTheLastFourBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<long long>("keyOffset");
    QTest::addColumn<QStringList>("warnings");
    // The last four bytes of the pack hold its whole size, 16 + 1 + 16 = 33. The reader goes back
    // that far from the end of the file to reach the key.
    const QByteArray rip = klv(Key::randomIndexPack().toByteArray(), be32(1) + be64(0) + be32(16 + 1 + 16));
    const QByteArray body = klv(anyKey, QByteArray(50, 'b'));
    QTest::newRow("pack at the end") << body + rip << qint64(body.size()) << QStringList();
    QTest::newRow("last four bytes 0") << body + be32(0) << -1LL << QStringList();
    // The length is unsigned: one with the top bit set lies past the file, it is not negative.
    QTest::newRow("above 2^31") << body + be32(0xFFFFFFF0u) << -1LL
                                << QStringList {"Mxf::Parser::randomIndexPack: bad size 4294967280"};
    QTest::newRow("larger than the file")
        << body + be32(1000) << -1LL << QStringList {"Mxf::Parser::randomIndexPack: bad size 1000"};
    // Too short to hold the four length bytes, which counts as having no pack and gives no
    // warning.
    QTest::newRow("three bytes") << hex("000003") << -1LL << QStringList();
    // Going back 14 bytes leaves fewer than the 16 a key needs, so reading the key fails. In the
    // next row 24 bytes remain, and a full 16 are read and rejected.
    QTest::newRow("pointing at no key") << body + QByteArray(10, 'n') + be32(14) << -1LL
                                        << QStringList {"failed to read 16 bytes of key", noKey};
    QTest::newRow("pointing at bytes that are no key") << body + QByteArray(20, 'n')
            + be32(24) << -1LL << QStringList {"doesn't look like a key:  \"6e6e6e6e6e6e6e6e6e6e6e6e6e6e6e6e\"", noKey};
}

void TestMxfKlv::randomIndexPackFromTheLastFourBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(long long, keyOffset);
    QFETCH(QStringList, warnings);
    MemoryFile mxf(bytes);
    MessageCapture capture;
    const KeyValue item = mxf.file.randomIndexPack();
    // A null item reports offset 0, which is also a valid place for a key, so null is mapped to -1
    // first.
    QCOMPARE(item.isNull() ? -1LL : item.keyOffset(), keyOffset);
    if (!item.isNull())
        QCOMPARE(item.key(), Key::randomIndexPack());
    QCOMPARE(capture.warnings(), warnings);
}

void TestMxfKlv::growingDevice()
{
    MemoryFile mxf(klv(anyKey, "a"));
    QCOMPARE(mxf.file.fileSize(), 18LL);
    const QByteArray rip = klv(Key::randomIndexPack().toByteArray(), be32(1) + be64(0) + be32(16 + 1 + 16));
    mxf.device.bytes().append(rip);
    // fileSize() keeps the size seen first, while the two searches below work from the present end
    // of the device and find the appended pack at 18.
    QCOMPARE(mxf.file.fileSize(), 18LL);
    QCOMPARE(mxf.file.randomIndexPack().keyOffset(), 18LL);
    QCOMPARE(mxf.file.reverseFindKey({Key::randomIndexPack()}), 18LL);
    QCOMPARE(mxf.file.nextKeyValue().isNull(), true);
}

// Two files over one device, as the details reader and the index are, each find their items and
// values whatever the other did to the device position, across window borders and with values
// longer than a window; bytes appended after a read are found too.
void TestMxfKlv::readsThroughASharedAndGrowingDevice()
{
    QList<QByteArray> values;
    QByteArray bytes;
    // Sizes below, at and above 16,384 are mixed so that keys and values fall at varied places
    // relative to the read window. Each value has its own letter, which shows up bytes taken from
    // a neighbour.
    for (const int size : {5000, 7000, 20000, 3, 16384, 9000, 40000, 1}) {
        values << QByteArray(size, char('a' + values.size()));
        bytes += klv(values.size() % 2 ? otherKey : anyKey, values.last());
    }
    GuardedBuffer device(bytes);
    Mxf::File first(&device);
    Mxf::File second(&device);
    KeyValue a = first.firstKeyValue();
    KeyValue b = second.firstKeyValue();
    for (int i = 0; i < values.size(); ++i) {
        QVERIFY(!a.isNull() && !b.isNull());
        QCOMPARE(a.keyOffset(), b.keyOffset());
        QCOMPARE(a.valueData(), values.at(i));
        QCOMPARE(b.valueData(), values.at(i));
        // The two files take turns on the device, so neither can rely on the device position it
        // left behind.
        a = first.nextKeyValue();
        b = second.nextKeyValue();
    }
    QVERIFY(a.isNull() && b.isNull());
    // Reading the device itself between them moves it too.
    QCOMPARE(first.keyValueAt(0).valueData(), values.first());
    device.seek(bytes.size() - 1);
    // The walk goes on behind item 0, read just before, although the device now stands on its last
    // byte.
    QCOMPARE(first.nextKeyValue().valueData(), values.at(1));

    const QByteArray later = klv(otherKey, "later");
    device.bytes().append(later);
    QCOMPARE(first.keyValueAt(bytes.size()).valueData(), QByteArray("later"));
    // Joins the last old byte and the first appended one, so data held from before the append must
    // not cut the read short.
    QCOMPARE(first.data(bytes.size() - 1, 2), values.last() + later.left(1));
    // 40,000 is the longest value; no single read may be larger, whatever the size of the file.
    QVERIFY(device.largestRead() <= 40000);
}

// The backward search finds the listed key nearest the end of the device, in small files,
// before the last whole block and across block borders too.
void TestMxfKlv::reverseFindKey_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<long long>("offset");
    const QByteArray footer = klv(Key::closedCompleteFooter().toByteArray(), QByteArray(88, '\0'));
    const QByteArray body = klv(Key::closedCompleteBody().toByteArray(), QByteArray(88, '\0'));
    QTest::newRow("small file") << QByteArray(100, 'x') + footer + QByteArray(20, 'x') << 100LL;
    // Each pack takes 16 + 1 + 88 = 105 bytes. The footer at 105 matches too, but the one at 2 *
    // 105 + 5 = 215 lies nearer the end and wins.
    QTest::newRow("nearest the end of two") << body + footer + QByteArray(5, 'x') + footer << 2LL * 105 + 5;
    QTest::newRow("none") << QByteArray(100, 'x') + klv(anyKey, "v") << -1LL;
    QTest::newRow("at offset 0 of a long file") << footer + QByteArray(3200000, 'x') << 0LL;
    // The block nearest the end begins 1,600,000 bytes before it; a key 8 bytes earlier
    // straddles the border.
    QTest::newRow("across a block border") << QByteArray(10, 'x') + footer + QByteArray(1600000 - 8 - 105, 'x') << 10LL;
    // One byte less than a key, so there is nothing to compare; the result is -1 without a
    // warning.
    QTest::newRow("file of 15 bytes") << QByteArray(15, 'x') << -1LL;
}

void TestMxfKlv::reverseFindKey()
{
    QFETCH(QByteArray, bytes);
    QFETCH(long long, offset);
    MemoryFile mxf(bytes);
    MessageCapture capture;
    QCOMPARE(mxf.file.reverseFindKey({Key::closedCompleteFooter(), Key::openCompleteFooter()}), offset);
    QCOMPARE(capture.warnings(), QStringList());
    if (offset >= 0)
        QCOMPARE(mxf.device.pos(), offset);
}

void TestMxfKlv::valueOperationsOfTheNullItem()
{
    const KeyValue item;
    QVERIFY(item.isNull());
    QVERIFY(item.key().isNull());
    // Offset 0 does not mark a null item, since a real first item can start there too; callers
    // have to ask isNull().
    QCOMPARE(item.keyOffset(), 0LL);
    QVERIFY(item.valueSection().isNull());
    QCOMPARE(item.valueData(), QByteArray());
    QVERIFY(item.valueAsLocalSet().parser() == nullptr);
    QCOMPARE(item.valueAsPartitionPack().thisPartition(), 0LL);
    QCOMPARE(item.valueAsRandomIndexPack().partitionCount(), 0);
}

void TestMxfKlv::debugForms()
{
    QCOMPARE(debugText(Mxf::DeviceSection(4096, 10)), QStringLiteral("@ 0x1000 bytes 10 "));
    // The key starts at 4076 and takes 16 bytes, the length field 4 more, so the value falls
    // exactly on 4096, 0x1000. The text must show this value offset, not the key offset.
    MemoryFile mxf(QByteArray(4096 - 20, 'r') + anyKey + hex("83000064") + QByteArray(100, 'v'));
    const KeyValue item = mxf.file.keyValueAt(4096 - 20);
    QCOMPARE(item.valueOffset(), 4096LL);
    QCOMPARE(item.totalLength(), 120LL);
    QCOMPARE(debugText(item),
        QStringLiteral("\"060e2b34010101010e04010101010100\" \"[unknown]\" 100 bytes @0x000000001000 "));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included below it; without that its meta-object is undefined at link time.
QTEST_GUILESS_MAIN(TestMxfKlv)
#include "tst_klv.moc"
