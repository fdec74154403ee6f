/*
 * Checks how AncFrame and AncPacket read ANC data element values that the helpers build in memory.
 * Most tests take rows from a _data function, wrap the described packet or packets in
 * ancElement(), and compare the parsed fields. Where input is refused or cut short, the captured
 * warnings are compared too, so both the result and the number of messages are fixed. A packet
 * that cannot be read ends its frame, and the packets before it are kept.
 */
#include "media/mxf/AncFrame.h"
#include "media/mxf/AncPacket.h"

#include "MessageCapture.h"
#include "MxfAncElements.h"
#include "MxfTestSupport.h"

#include <QtTest>

using Mxf::AncFrame;
using Mxf::AncPacket;
using namespace MxfTest;

Q_DECLARE_METATYPE(MxfTest::AncPacketBytes)

namespace {

// A well-formed packet in all but the two bytes under test: payload 61 01 02 61 62 and three bytes
// of padding, with a sample count of 5. A refusal can then come only from the wrapping or the
// coding.
AncPacketBytes packetWith(quint8 wrapping, quint8 coding)
{
    AncPacketBytes p = ancWords(21, 0x61, 0x01, "ab");
    p.wrapping = wrapping;
    p.coding = coding;
    return p;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its rows.
class TestMxfAnc : public QObject
{
    Q_OBJECT

private slots:
    void wrappingType_data();
    void wrappingType();
    void sampleCoding_data();
    void sampleCoding();
    void packetFields();
    void userDataWords_data();
    void userDataWords();
    void frames_data();
    void frames();
    void debugForm();
};

// The high nibble selects VANC (0) or HANC (1) and the low nibble, 1 to 4, the field type; other
// values of either nibble are refused. In the refused rows the last two columns are placeholders
// that the test does not look at.
void TestMxfAnc::wrappingType_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("vanc");
    QTest::addColumn<int>("fieldType");

    QTest::newRow("VANC frame") << 0x01 << true << true << int(Media::AncPacket::Frame);
    QTest::newRow("VANC first field") << 0x02 << true << true << int(Media::AncPacket::Field1);
    QTest::newRow("VANC second field") << 0x03 << true << true << int(Media::AncPacket::Field2);
    QTest::newRow("VANC progressive frame") << 0x04 << true << true << int(Media::AncPacket::ProgressiveFrame);
    QTest::newRow("HANC frame") << 0x11 << true << false << int(Media::AncPacket::Frame);
    QTest::newRow("HANC second field") << 0x13 << true << false << int(Media::AncPacket::Field2);
    QTest::newRow("HANC progressive frame") << 0x14 << true << false << int(Media::AncPacket::ProgressiveFrame);
    QTest::newRow("low nibble 0") << 0x00 << false << false << 0;
    QTest::newRow("low nibble 5") << 0x05 << false << false << 0;
    QTest::newRow("low nibble 15 of HANC") << 0x1F << false << false << 0;
    QTest::newRow("high nibble 2") << 0x21 << false << false << 0;
    QTest::newRow("high nibble 15") << 0xF4 << false << false << 0;
}

void TestMxfAnc::wrappingType()
{
    QFETCH(int, byte);
    QFETCH(bool, accepted);
    QFETCH(bool, vanc);
    QFETCH(int, fieldType);

    // Capturing starts before the frame is built, so that no warning logged while the element is
    // read is missed.
    MessageCapture messages;
    // Coding 4 is an accepted value, which leaves the wrapping byte as the only possible cause of
    // a refusal.
    const AncFrame frame(ancElement({packetWith(quint8(byte), 4)}));
    QCOMPARE(frame.packetCount(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(frame.packet(0).vanc(), vanc);
        QCOMPARE(int(frame.packet(0).fieldType()), fieldType);
        QVERIFY(messages.warnings().isEmpty());
    } else {
        // The list comparison demands exactly one warning. The byte appears in decimal: 0x1F is
        // reported as 31.
        QCOMPARE(messages.warnings(), QStringList {QStringLiteral("AncPacket: unexpected wrapping type %1").arg(byte)});
    }
}

// Accepted codings run from 4 to 12 in groups of three, in the order luma, colour difference,
// both: 4 to 6 are 8-bit, 7 to 9 are 10-bit, 10 to 12 are 8-bit with a parity error. The 1-bit
// codings 1 to 3 are refused like the values outside the range.
void TestMxfAnc::sampleCoding_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("coding");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<bool>("parityError");

    const int luma = Media::AncPacket::LumaSamples;
    const int colour = Media::AncPacket::ColourDifferenceSamples;
    const int both = Media::AncPacket::LumaAndColourDifferenceSamples;
    const int eight = Media::AncPacket::EightBit;
    const int ten = Media::AncPacket::TenBit;
    QTest::newRow("8-bit luma") << 4 << true << luma << eight << false;
    QTest::newRow("8-bit colour difference") << 5 << true << colour << eight << false;
    QTest::newRow("8-bit luma and colour difference") << 6 << true << both << eight << false;
    QTest::newRow("10-bit luma") << 7 << true << luma << ten << false;
    QTest::newRow("10-bit colour difference") << 8 << true << colour << ten << false;
    QTest::newRow("10-bit luma and colour difference") << 9 << true << both << ten << false;
    QTest::newRow("8-bit luma, parity error") << 10 << true << luma << eight << true;
    QTest::newRow("8-bit colour difference, parity error") << 11 << true << colour << eight << true;
    QTest::newRow("8-bit both, parity error") << 12 << true << both << eight << true;
    QTest::newRow("0") << 0 << false << 0 << 0 << false;
    QTest::newRow("1-bit luma") << 1 << false << 0 << 0 << false;
    QTest::newRow("1-bit colour difference") << 2 << false << 0 << 0 << false;
    QTest::newRow("1-bit both") << 3 << false << 0 << 0 << false;
    QTest::newRow("13") << 13 << false << 0 << 0 << false;
    QTest::newRow("255") << 255 << false << 0 << 0 << false;
}

void TestMxfAnc::sampleCoding()
{
    QFETCH(int, byte);
    QFETCH(bool, accepted);
    QFETCH(int, coding);
    QFETCH(int, bitDepth);
    QFETCH(bool, parityError);

    MessageCapture messages;
    // Wrapping 0x02 is accepted, so only the coding byte can cause a refusal here.
    const AncFrame frame(ancElement({packetWith(0x02, quint8(byte))}));
    QCOMPARE(frame.packetCount(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(int(frame.packet(0).sampleCoding()), coding);
        QCOMPARE(int(frame.packet(0).bitDepth()), bitDepth);
        QCOMPARE(frame.packet(0).hasParityError(), parityError);
        QVERIFY(messages.warnings().isEmpty());
    } else {
        QCOMPARE(messages.warnings(), QStringList {QStringLiteral("AncPacket: unexpected sample coding %1").arg(byte)});
    }
}

void TestMxfAnc::packetFields()
{
    // Sample count 9 in a 12-byte array: three bytes of padding after the samples.
    AncPacketBytes bytes = ancWords(0x1234, 0x61, 0x02, "ABCDEF", 6);
    // Pins the fixture itself: 3 header bytes and 6 words make 9, padded to 12. The checks on
    // sample count and payload below rest on these two numbers being different.
    QCOMPARE(bytes.payload.size(), 12);
    // HANC with the first field, the pair that the wrapping type rows leave out.
    bytes.wrapping = 0x12;
    const AncFrame frame(ancElement({bytes}));
    QCOMPARE(frame.packetCount(), 1);
    const AncPacket packet = frame.packet(0);
    QVERIFY(!packet.isNull());
    // The two bytes of the line number differ, so a swapped byte order would read 0x3412 and fail.
    QCOMPARE(packet.lineNumber(), quint16(0x1234));
    QCOMPARE(packet.vanc(), false);
    QCOMPARE(packet.fieldType(), Media::AncPacket::Field1);
    QCOMPARE(packet.sampleCount(), 9);
    // The payload keeps its padding, while the data words further down end at the sample count.
    QCOMPARE(packet.payload(), bytes.payload);
    QCOMPARE(packet.did(), quint8(0x61));
    QCOMPARE(packet.sdidOrDbn(), quint8(0x02));
    QCOMPARE(packet.dataExcludingDidSdidAndCount(), QByteArray("ABCDEF"));
    QVERIFY(AncPacket().isNull());
}

// The words start after DID, SDID and count, and the sample count sets their end: 7 samples give 7
// - 3 = 4 words. A sample count past the payload, or one below 3, gives all bytes that are left
// after the first three.
void TestMxfAnc::userDataWords_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<int>("did");
    QTest::addColumn<int>("sdid");

    // The 11th byte is the literal's own terminating zero, so the payload ends in four zero bytes;
    // the sample count of 7 keeps them out of the words.
    QTest::newRow("as many as the count says")
        << QByteArray("\x61\x01\x04wxyz\0\0\0", 11) << 7 << QByteArray("wxyz") << 0x61 << 0x01;
    QTest::newRow("count past the payload")
        << QByteArray("\x61\x01\x04wx", 5) << 20 << QByteArray("wx") << 0x61 << 0x01;
    QTest::newRow("count below 3") << QByteArray("\x61\x01\x04wx", 5) << 2 << QByteArray("wx") << 0x61 << 0x01;
    // A count of 3 covers the header bytes alone, so the two bytes after them are not returned,
    // unlike in the row with a count of 2.
    QTest::newRow("count exactly 3") << QByteArray("\x61\x01\x00wx", 5) << 3 << QByteArray() << 0x61 << 0x01;
    QTest::newRow("three bytes") << QByteArray("\x61\x01\x00", 3) << 3 << QByteArray() << 0x61 << 0x01;
    // A byte the payload does not have reads as 0, here the SDID and in the next row the DID as
    // well.
    QTest::newRow("one byte") << QByteArray("\x61", 1) << 1 << QByteArray() << 0x61 << 0;
    QTest::newRow("empty") << QByteArray() << 0 << QByteArray() << 0 << 0;
}

void TestMxfAnc::userDataWords()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, sampleCount);
    QFETCH(QByteArray, words);
    QFETCH(int, did);
    QFETCH(int, sdid);

    // The other members keep their defaults, which the reader accepts, and the element count
    // follows the payload's real size. Only the sample count can disagree with the payload.
    AncPacketBytes bytes;
    bytes.payload = payload;
    bytes.sampleCount = sampleCount;
    const AncFrame frame(ancElement({bytes}));
    QCOMPARE(frame.packetCount(), 1);
    QCOMPARE(frame.packet(0).dataExcludingDidSdidAndCount(), words);
    QCOMPARE(int(frame.packet(0).did()), did);
    QCOMPARE(int(frame.packet(0).sdidOrDbn()), sdid);
}

// Each row lists the line numbers of the packets that survive and the beginnings of the warnings,
// in order. A packet takes 14 bytes before its payload, so first is 14 + 12 = 26 bytes long and
// second 14 + 8 = 22.
void TestMxfAnc::frames_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QStringList>("warnings");

    const AncPacketBytes first = ancWords(9, 0x61, 0x01, "12345678");
    const AncPacketBytes second = ancWords(10, 0x41, 0x05, "xyz");
    AncPacketBytes oneBit = ancWords(11, 0x61, 0x01, "1");
    oneBit.coding = 2;
    AncPacketBytes wideElements = second;
    wideElements.elementSize = 2;
    AncPacketBytes negative = second;
    negative.elementCount = -4;
    // An array of no elements is still a packet: it is counted, and reading goes on after it.
    AncPacketBytes empty;
    empty.line = 12;
    const QString atEnd = QStringLiteral("Reader: at end of section");

    QTest::newRow("empty value") << QByteArray() << QList<int>() << QStringList {atEnd};
    // The packet count needs two bytes.
    QTest::newRow("one byte") << QByteArray(1, '\0') << QList<int>() << QStringList {atEnd};
    QTest::newRow("no packets") << ancElement({}) << QList<int>() << QStringList();
    QTest::newRow("two packets") << ancElement({first, second}) << QList<int> {9, 10} << QStringList();
    // The announced count decides: the second packet's bytes are left unread, without a warning.
    QTest::newRow("fewer announced than held") << ancElement({first, second}, 1) << QList<int> {9} << QStringList();
    QTest::newRow("an empty array") << ancElement({empty, first}) << QList<int> {12, 9} << QStringList();
    QTest::newRow("a 1-bit packet second of three")
        << ancElement({first, oneBit, second}) << QList<int> {9}
        << QStringList {QStringLiteral("AncPacket: unexpected sample coding 2")};
    QTest::newRow("elements of two bytes") << ancElement({first, wideElements}) << QList<int> {9}
                                           << QStringList {QStringLiteral("AncPacket: expected a byte array")};
    // The count goes out as the 32-bit pattern FFFFFFFC and is read back as signed.
    QTest::newRow("a negative element count")
        << ancElement({first, negative}) << QList<int> {9}
        << QStringList {QStringLiteral("AncPacket: negative array element count -4")};
    // 8 bytes announced, 5 there.
    QTest::newRow("array cut short") << ancElement({first, second}).left(ancElement({first, second}).size() - 3)
                                     << QList<int> {9}
                                     << QStringList {QStringLiteral("Reader::readBytes - not enough bytes in section"),
                                            QStringLiteral("AncPacket: not enough bytes found in array")};
    // Seven of the second packet's 14 header bytes remain: line, wrapping, coding, sample count
    // and a single byte of the four-byte element count.
    QTest::newRow("header cut short") << ancElement({first, second}).left(2 + ancPacket(first).size() + 7)
                                      << QList<int> {9} << QStringList {atEnd};
    QTest::newRow("a packet announced, none there") << ancElement({first}, 2) << QList<int> {9} << QStringList {atEnd};
}

void TestMxfAnc::frames()
{
    QFETCH(QByteArray, element);
    QFETCH(QList<int>, lines);
    QFETCH(QStringList, warnings);

    MessageCapture messages;
    const AncFrame frame(element);
    QList<int> read;
    for (int i = 0; i < frame.packetCount(); ++i)
        read << frame.packet(i).lineNumber();
    QCOMPARE(read, lines);
    const QStringList logged = messages.warnings();
    // Equal sizes are required first, so that the loop below cannot index past the logged
    // messages.
    QCOMPARE(logged.size(), warnings.size());
    // Only the beginning is compared, which allows details after the expected text; the whole
    // message is printed on failure.
    for (int i = 0; i < warnings.size(); ++i)
        QVERIFY2(logged.at(i).startsWith(warnings.at(i)), qPrintable(logged.at(i)));
}

// The numbers are line, sample count and payload size, then the payload in hex with its padding.
// "AB" gives 5 samples in 8 bytes, and the packet without words 3 samples in 4. A frame puts a
// line break before each packet, and its text ends in one space.
void TestMxfAnc::debugForm()
{
    const AncFrame frame(ancElement({ancWords(9, 0x61, 0x01, "AB"), ancWords(10, 0x41, 0x05, "")}));
    QCOMPARE(debugText(frame.packet(0)), QStringLiteral("anc packet: 9 5 8 6101024142000000 "));
    QCOMPARE(debugText(frame), QStringLiteral("\nanc packet: 9 5 8 6101024142000000\nanc packet: 10 3 4 41050000 "));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include has to follow
// the class, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMxfAnc)
#include "tst_anc.moc"
