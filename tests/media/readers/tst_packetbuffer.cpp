/*
 * Checks how packets hold their bytes and how a stream buffer numbers, hands out, consumes and
 * frees them. The tests push small packets filled with their own number, so the first byte of a
 * returned section tells which packet came back. Packets leave the buffer through a count limit, a
 * byte limit, a flush or an explicit free, and the tests follow what each of these does to the
 * consumed count and the arrival indexes. A MessageCapture has to exist before the call whose
 * warning it is meant to catch.
 */
#include "media/readers/Packet.h"
#include "media/readers/StreamPacketBuffer.h"

#include "MessageCapture.h"

#include <QtTest>

#include <limits>

namespace {

// Compared as a whole string with the captured warnings, so any change of wording in the buffer,
// even of the final full stop, fails several tests.
const QString freedEarly
    = QStringLiteral("StreamPacketBuffer: freed packet before it was consumed. check packet limits.");

// A packet of the given size whose bytes are its number, so tests can tell packets apart.
Media::AbstractPacket *numbered(int number, int size)
{
    // The tests pass the raw pointer on to pushPacket() and do not delete it afterwards.
    return new Media::ByteArrayPacket(QByteArray(size, char(number)));
}

char firstByte(const Mem::ConstSection &section)
{
    // A missing packet comes back as an empty section. The -1 differs from the small numbers used
    // here, so the comparison fails instead of reading a byte that is not there.
    return section.size() > 0 ? section.constCharPtr()[0] : char(-1);
}

} // namespace

class TestPacketBuffer : public QObject
{
    Q_OBJECT

private slots:
    void ownedPacketLayout_data();
    void ownedPacketLayout();
    void ownedPacketRefusesBadSizes_data();
    void ownedPacketRefusesBadSizes();
    void byteArrayPacketOwnsItsCopy();
    void countLimitFreesUnconsumed();
    void byteLimitFreesOversizedPacket();
    void consumeInSteps();
    void consumeMisuse();
    void flushRenumbers();
    void arrivalsPastTheIntLimit();
    void consumedPacketStaysReachable();
    void safeFreeRepairs();
};

void TestPacketBuffer::ownedPacketLayout_data()
{
    QTest::addColumn<int>("size");
    // 15, 16 and 17 lie around the 16-byte alignment step, and 0 must still give a non-null,
    // aligned payload with its padding.
    for (int size : {0, 1, 15, 16, 17, 1000})
        QTest::addRow("%d bytes", size) << size;
}

void TestPacketBuffer::ownedPacketLayout()
{
    QFETCH(int, size);
    Media::OwnedPacket packet(size);
    const Mem::Section payload = packet.writableSection();
    QCOMPARE(payload.size(), size);
    QCOMPARE(packet.data().size(), size);
    QVERIFY(!payload.isNull());
    QCOMPARE(reinterpret_cast<quintptr>(payload.startPtr()) % 16, quintptr(0));
    QVERIFY(packet.usedOffset() >= 0 && packet.usedOffset() < 16);
    // Leading and trailing bytes are zero: usedOffset + size + trailing = size + 80.
    const unsigned char *start = payload.ucharPtr() - packet.usedOffset();
    const int trailing = Media::OwnedPacket::padding - packet.usedOffset();
    // With the largest offset, 15, there are still 80 - 15 = 65 zero bytes behind the payload;
    // with offset 0 there are 80.
    QVERIFY(trailing >= 65);
    for (int i = 0; i < packet.usedOffset(); ++i)
        QCOMPARE(int(start[i]), 0);
    for (int i = 0; i < trailing; ++i)
        QCOMPARE(int(payload.ucharPtr()[size + i]), 0);

    // The held payload is the same bytes, and the size needs no view.
    QCOMPARE(packet.size(), size);
    QCOMPARE(packet.heldData().span(), payload.span());
    QCOMPARE(static_cast<void *>(packet.heldWritableSection().startPtr()), payload.startPtr());
    // Written through the held section and read back through data(), the fill shows that both
    // reach the same memory.
    packet.heldWritableSection().fillWithChar('h');
    QCOMPARE(packet.data().copyToByteArray(), QByteArray(size, 'h'));
}

void TestPacketBuffer::ownedPacketRefusesBadSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("negative") << -1;
    QTest::newRow("most negative") << std::numeric_limits<int>::min();
    // The smallest size that overflows: INT_MAX - 79 plus 80 bytes of padding is INT_MAX + 1,
    // while INT_MAX - 80 would just fit.
    QTest::newRow("padding wraps") << std::numeric_limits<int>::max() - 79;
    QTest::newRow("largest") << std::numeric_limits<int>::max();
}

void TestPacketBuffer::ownedPacketRefusesBadSizes()
{
    QFETCH(int, size);
    MessageCapture capture;
    Media::OwnedPacket packet(size);
    QCOMPARE(packet.data().size(), 0);
    QCOMPARE(packet.size(), 0);
    // A refused packet gives null sections, unlike an accepted packet of size 0, whose payload
    // pointer is not null.
    QVERIFY(packet.writableSection().isNull());
    QVERIFY(packet.heldWritableSection().isNull());
    QVERIFY(!packet.heldData().constStartPtr());
    QVERIFY(capture.mentions("OwnedPacket: refused packet size"));
}

void TestPacketBuffer::byteArrayPacketOwnsItsCopy()
{
    QByteArray bytes("abcdef");
    Media::ByteArrayPacket packet(bytes);
    // Changes the caller's array after construction; a packet that only referred to it would now
    // read "Xbcdef".
    bytes[0] = 'X';
    QCOMPARE(packet.data().copyToByteArray(), QByteArray("abcdef"));
    QCOMPARE(packet.size(), 6);
}

void TestPacketBuffer::countLimitFreesUnconsumed()
{
    MessageCapture capture;
    Media::StreamPacketBuffer buffer;
    buffer.setPacketCountLimit(2);
    QVERIFY(buffer.haveSomeLimit());
    // Packets 0 and 1 fill the limit. The third push frees packet 0 unread, which warns once,
    // counts it as consumed and leaves packets 1 and 2 with 2 * 8 = 16 bytes.
    for (int i = 0; i < 3; ++i)
        buffer.pushPacket(numbered(i, 8));
    QCOMPARE(capture.warnings(), QStringList {freedEarly});
    QCOMPARE(buffer.packetCount(), 2);
    QCOMPARE(buffer.packetsConsumed(), 1);
    QCOMPARE(firstByte(buffer.getUnconsumedData()), char(1));
    QCOMPARE(buffer.getUnconsumedData().size(), 8);
    QCOMPARE(buffer.totalBytes(), qint64(16));
}

void TestPacketBuffer::byteLimitFreesOversizedPacket()
{
    MessageCapture capture;
    Media::StreamPacketBuffer buffer;
    buffer.setTotalBytesLimit(100);
    // 150 bytes break the limit of 100 on their own, so the push frees the very packet it added
    // and the buffer ends up empty.
    buffer.pushPacket(numbered(0, 150));
    QCOMPARE(capture.warnings(), QStringList {freedEarly});
    QVERIFY(!buffer.hasData());
    QCOMPARE(buffer.packetCount(), 0);
    QCOMPARE(buffer.totalBytes(), qint64(0));
    // The freed packet has used up index 0, so this one arrives as 1 and a lookup of 0 finds
    // nothing.
    buffer.pushPacket(numbered(1, 10));
    QVERIFY(buffer.getPacketByArrivalIndex(0).size() == 0);
    QCOMPARE(firstByte(buffer.getPacketByArrivalIndex(1)), char(1));
}

void TestPacketBuffer::consumeInSteps()
{
    Media::StreamPacketBuffer buffer;
    buffer.pushPacket(new Media::ByteArrayPacket("01234567"));
    buffer.consume(3);
    QCOMPARE(buffer.getUnconsumedData().copyToByteArray(), QByteArray("34567"));
    QCOMPARE(buffer.packetsConsumed(), 0);
    // 3 + 5 reaches the end of the 8 bytes. The packet counts as consumed only now, not when
    // reading of it began.
    buffer.consume(5);
    QCOMPARE(buffer.packetsConsumed(), 1);
    QVERIFY(!buffer.haveUnconsumedData());
    QVERIFY(buffer.getUnconsumedData().size() == 0);
}

void TestPacketBuffer::consumeMisuse()
{
    MessageCapture capture;
    Media::StreamPacketBuffer buffer;
    buffer.consume(1);
    QCOMPARE(capture.warnings(), QStringList {"StreamPacketBuffer::consume - no unconsumed data"});
    QCOMPARE(buffer.packetsConsumed(), 0);

    buffer.pushPacket(numbered(0, 4));
    buffer.pushPacket(numbered(1, 4));
    // Takes the 4 bytes left in packet 0 and warns about the rest. The surplus of 6 is not charged
    // to packet 1, which stays whole.
    buffer.consume(10);
    QVERIFY(capture.contains("StreamPacketBuffer::consume - too much"));
    QCOMPARE(buffer.packetsConsumed(), 1);
    QCOMPARE(buffer.getUnconsumedData().size(), 4);
    QCOMPARE(firstByte(buffer.getUnconsumedData()), char(1));
}

void TestPacketBuffer::flushRenumbers()
{
    Media::StreamPacketBuffer buffer;
    buffer.pushPacket(numbered(0, 4));
    buffer.consume(2);
    // Drops the half-read packet along with its read position of 2, and makes 250 both the
    // consumed count and the index of the next arrival.
    buffer.flush(250);
    QCOMPARE(buffer.packetCount(), 0);
    QCOMPARE(buffer.packetsConsumed(), 250);
    buffer.pushPacket(numbered(7, 4));
    QCOMPARE(firstByte(buffer.getPacketByArrivalIndex(250)), char(7));
    QCOMPARE(buffer.getUnconsumedData().size(), 4);
    QVERIFY(buffer.getPacketByArrivalIndex(249).size() == 0);
    QVERIFY(buffer.getPacketByArrivalIndex(251).size() == 0);
}

void TestPacketBuffer::arrivalsPastTheIntLimit()
{
    // A seek to the last of a clip claiming 2^31 - 1 frames: the packets after it are still
    // handed out in order, and none is named by an index that wrapped.
    Media::StreamPacketBuffer buffer;
    buffer.flush(INT_MAX - 1);
    for (int number = 0; number < 3; ++number)
        buffer.pushPacket(numbered(number, 4));
    QCOMPARE(firstByte(buffer.getPacketByArrivalIndex(INT_MAX - 1)), char(0));
    QCOMPARE(firstByte(buffer.getPacketByArrivalIndex(INT_MAX)), char(1));
    // The third packet would be number INT_MAX + 1, which wraps to INT_MIN in an int. It has no
    // index to be looked up by and is reached only through getUnconsumedData().
    QVERIFY(buffer.getPacketByArrivalIndex(INT_MIN).size() == 0);
    for (int number = 0; number < 3; ++number) {
        QVERIFY(buffer.haveUnconsumedData());
        QCOMPARE(firstByte(buffer.getUnconsumedData()), char(number));
        buffer.consume(4);
    }
    QVERIFY(!buffer.haveUnconsumedData());
    // INT_MAX - 1 plus three consumed packets would be INT_MAX + 2, so the count stops at INT_MAX
    // instead of turning negative.
    QCOMPARE(buffer.packetsConsumed(), INT_MAX);
}

void TestPacketBuffer::consumedPacketStaysReachable()
{
    MessageCapture capture;
    Media::StreamPacketBuffer buffer;
    buffer.setPacketCountLimit(2);
    buffer.pushPacket(numbered(0, 4));
    buffer.consume(4);
    // Packet 0 is read to its end but still held, since two packets are within the limit, so its
    // index keeps working.
    buffer.pushPacket(numbered(1, 4));
    QCOMPARE(firstByte(buffer.getPacketByArrivalIndex(0)), char(0));
    // The consumed packet is the one a limit frees, without complaint.
    buffer.pushPacket(numbered(2, 4));
    QVERIFY(capture.warnings().isEmpty());
    QVERIFY(buffer.getPacketByArrivalIndex(0).size() == 0);
    QCOMPARE(firstByte(buffer.getUnconsumedData()), char(1));
}

void TestPacketBuffer::safeFreeRepairs()
{
    MessageCapture capture;
    Media::StreamPacketBuffer buffer;
    buffer.pushPacket(numbered(0, 4));
    buffer.pushPacket(numbered(1, 4));
    buffer.consume(1);
    // Frees packet 0 with 3 bytes unread, hence the warning. The read position of 1 must go with
    // it, or packet 1 would show 3 bytes instead of 4.
    QCOMPARE(buffer.safeFreeFirstPacket(), 1);
    QCOMPARE(capture.warnings(), QStringList {freedEarly});
    QCOMPARE(buffer.getUnconsumedData().size(), 4);
    buffer.freeAllPackets();
    QVERIFY(!buffer.hasData());
    // With nothing left to free, the call still answers 2, the number of packets that have come
    // and gone.
    QCOMPARE(buffer.safeFreeFirstPacket(), 2);
}

QTEST_GUILESS_MAIN(TestPacketBuffer)
#include "tst_packetbuffer.moc"
