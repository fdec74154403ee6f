/*
 * Checks that MxfDataStream turns the ancillary data elements of one MXF component into
 * Media::Data, one frame per getData() call. The first four tests script a packet reader with
 * hand-built elements, so that empty, unreadable and unsupported packets sit at chosen frames; the
 * last runs a whole file through File, Index and IndexPacketReader. Packets are flattened to text
 * and compared as string lists, while MessageCapture collects the warnings.
 */
#include "media/mxf/File.h"
#include "media/mxf/Index.h"
#include "media/mxf/IndexPacketReader.h"
#include "media/mxfcontainers/MxfDataStream.h"

#include "MessageCapture.h"
#include "MxfAncElements.h"
#include "MxfMediaFiles.h"
#include "ScriptedPacketReader.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using Media::MxfDataStream;
using MxfContainersTest::ScriptedPacketReader;
using namespace MxfTest;

namespace {

// Puts the compared properties on one line, so that a failed QCOMPARE shows which one differs.
// Enums and flags print as numbers and the payload as hex: did 0x61 reads "did 97", the byte "Q"
// reads "words 51".
QString describe(const Media::AncPacket &packet)
{
    return QStringLiteral("line %1 %2 field %3 coding %4 depth %5 parity %6 did %7 sdid %8 words %9")
        .arg(packet.lineNumber())
        .arg(packet.isVanc() ? "VANC" : "HANC")
        .arg(int(packet.fieldType()))
        .arg(int(packet.sampleCoding()))
        .arg(int(packet.bitDepth()))
        .arg(packet.hasParityError())
        .arg(packet.did())
        .arg(packet.sdidOrDbn())
        .arg(QString::fromLatin1(packet.dataExcludingDidSdidAndCount().toHex()));
}

QStringList describe(const Media::Data &data)
{
    QStringList packets;
    for (const Media::AncPacket &packet : data.packets())
        packets << describe(packet);
    return packets;
}

} // namespace

class TestMxfDataStream : public QObject
{
    Q_OBJECT

private slots:
    void oneFramePerCall();
    void tenBitPackets();
    void emptyAndUnreadableFrames();
    void endAndSeeks();
    void klvWriterFile();
};

void TestMxfDataStream::oneFramePerCall()
{
    // The last argument, 10, makes this packet read back as coding 1 with parity 1, where the
    // default gives parity 0. Wrapping 0x13 makes it HANC in field 3.
    AncPacketBytes second = ancWords(572, 0x45, 0x01, "Q", 10);
    second.wrapping = 0x13;
    ScriptedPacketReader reader(2);
    reader.packets = {{0, ancElement({ancWords(9, 0x61, 0x01, "12345678")})}, {1, ancElement({second})}};
    MxfDataStream stream(&reader, 1);
    QCOMPARE(int(stream.ancEncoding()), 300);
    QCOMPARE(stream.frameCount(), 2);

    const Media::Data first = stream.getData();
    QCOMPARE(int(first.encodingId()), 300);
    QCOMPARE(describe(first),
        QStringList {
            QStringLiteral("line 9 VANC field 1 coding 1 depth 1 parity 0 did 97 sdid 1 words 3132333435363738")});
    QCOMPARE(stream.pos(), 1);
    QCOMPARE(describe(stream.getData()),
        QStringList {QStringLiteral("line 572 HANC field 3 coding 1 depth 1 parity 1 did 69 sdid 1 words 51")});
    // Two calls asked for packet 0 and then packet 1, once each: a frame is read neither ahead nor
    // twice.
    QCOMPARE(reader.packetsAsked, (QList<int> {0, 1}));
}

void TestMxfDataStream::tenBitPackets()
{
    // A packet of coding 9 is dropped with a warning of its own and reading goes on. One on each
    // side of the good packet shows that neither ends the frame and that the 16 payload bytes are
    // skipped as a whole.
    AncPacketBytes tenBit;
    tenBit.coding = 9;
    tenBit.payload = QByteArray(16, 'x');
    ScriptedPacketReader reader(1);
    reader.packets = {{0, ancElement({tenBit, ancWords(10, 0x41, 0x05, "xyz", 5), tenBit})}};
    MxfDataStream stream(&reader, 0);
    MessageCapture messages;
    const Media::Data data = stream.getData();
    QCOMPARE(describe(data),
        QStringList {QStringLiteral("line 10 VANC field 1 coding 2 depth 1 parity 0 did 65 sdid 5 words 78797a")});
    QCOMPARE(messages.warnings(), (QStringList {"10-bit anc packet ignored", "10-bit anc packet ignored"}));
}

void TestMxfDataStream::emptyAndUnreadableFrames()
{
    AncPacketBytes oneBit = ancWords(11, 0x61, 0x01, "z");
    oneBit.coding = 1;
    ScriptedPacketReader reader(4);
    // Frame 0 is an element without packets, frame 1 fails in the reader, and frame 2 holds a good
    // packet followed by one of a coding that is refused.
    reader.packets = {{0, ancElement({})}, {2, ancElement({ancWords(12, 0x60, 0x60, "tc"), oneBit})}};
    reader.failing = {1};
    MxfDataStream stream(&reader, 0);

    // No packets: a null Data in the stream's encoding, and the next call reads the next frame.
    const Media::Data none = stream.getData();
    QVERIFY(none.isNull());
    QCOMPARE(int(none.encodingId()), 300);
    QCOMPARE(stream.pos(), 1);

    MessageCapture messages;
    QVERIFY(stream.getData().isNull());
    // The failed read leaves the position at 1, so a caller has to seek past the frame; another
    // getData() would ask for the same one.
    QCOMPARE(stream.pos(), 1);
    QCOMPARE(messages.warnings(), QStringList {QStringLiteral("IndexedMxfStream: failed to read packet 0 1")});

    // A packet that does not read ends its frame after the ones before it.
    QVERIFY(stream.seek(2));
    QCOMPARE(describe(stream.getData()).size(), 1);
    QCOMPARE(messages.warnings().last(), QStringLiteral("AncPacket: unexpected sample coding 1"));
}

void TestMxfDataStream::endAndSeeks()
{
    ScriptedPacketReader reader(3);
    for (int frame = 0; frame < 3; ++frame)
        reader.packets.insert(frame, ancElement({ancWords(quint16(9 + frame), 0x61, 0x01, "a")}));
    MxfDataStream stream(&reader, 0);
    stream.setMxfOffset(1);
    QCOMPARE(stream.frameCount(), 2);
    QVERIFY(!stream.seek(2));
    QVERIFY(!stream.seek(-2));
    QCOMPARE(stream.pos(), -1);
    QVERIFY(stream.seek(-1));
    QCOMPARE(stream.getData().packets().first().lineNumber(), quint16(9));
    QVERIFY(stream.seek(1));
    QCOMPARE(stream.getData().packets().first().lineNumber(), quint16(11));
    MessageCapture messages;
    QVERIFY(stream.getData().isNull());
    // Reading on after the last frame is an ordinary end, without the warning of a failed read. It
    // leaves the position at 2, which seek() refuses as a target.
    QCOMPARE(stream.pos(), stream.frameCount());
    QVERIFY(messages.warnings().isEmpty());
}

void TestMxfDataStream::klvWriterFile()
{
    // The ANC data elements of the KLV writer's file through the index, against what it wrote.
    QByteArray bytes = MxfMediaFiles::bytes(QStringLiteral("mxf_klv_anc_data.mxf"));
    QVERIFY(!bytes.isEmpty());
    const QJsonArray expected
        = MxfMediaFiles::json(QStringLiteral("mxf_klv_anc_data.expected.json")).value(QStringLiteral("anc")).toArray();
    QCOMPARE(expected.size(), 6);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Mxf::File file(&device);
    Mxf::Index index(&file, Mxf::FrameWrapped);
    QVERIFY(index.init());
    Mxf::IndexPacketReader reader(&index);
    QCOMPARE(reader.componentCount(), 2);
    QVERIFY(reader.getComponentKey(1).isDataEssence());
    MxfDataStream stream(&reader, 1);
    QCOMPARE(stream.frameCount(), 6);

    for (int frame = 0; frame < expected.size(); ++frame) {
        const QJsonObject wrote = expected.at(frame).toObject();
        QStringList packets;
        for (const QJsonValue &value : wrote.value(QStringLiteral("packets")).toArray()) {
            const QJsonObject p = value.toObject();
            // The wording has to stay the same as in describe(), so the two change together. Depth
            // is written out as 1, the value of every packet expected here.
            packets << QStringLiteral("line %1 %2 field %3 coding %4 depth 1 parity %5 did %6 sdid %7 words %8")
                           .arg(p.value("line").toInt())
                           .arg(p.value("vanc").toBool() ? "VANC" : "HANC")
                           .arg(p.value("field_type").toInt())
                           .arg(p.value("coding").toInt())
                           .arg(p.value("parity_error").toBool())
                           .arg(p.value("did").toInt())
                           .arg(p.value("sdid").toInt())
                           .arg(p.value("words").toString());
        }
        // A new capture for each frame, so that the count below covers the ten-bit packets dropped
        // in this frame alone.
        MessageCapture messages;
        const Media::Data data = stream.getData();
        QCOMPARE(describe(data), packets);
        QCOMPARE(int(data.encodingId()), 300);
        QCOMPARE(messages.warnings().count(QStringLiteral("10-bit anc packet ignored")),
            wrote.value(QStringLiteral("ten_bit")).toInt());
    }
    QVERIFY(stream.getData().isNull());
    QCOMPARE(stream.pos(), 6);
}

QTEST_GUILESS_MAIN(TestMxfDataStream)
#include "tst_datastream.moc"
