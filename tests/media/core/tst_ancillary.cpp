#include "media/core/AncPacket.h"
#include "media/core/CDP.h"
#include "media/core/Data.h"
#include "media/core/DecimationFactor.h"

#include "MessageCapture.h"

#include <QtTest>

using Media::AncPacket;
using Media::CDP;

namespace {

AncPacket packet(const QByteArray &payload, quint8 did = 0x61, quint8 sdid = 0x01)
{
    return AncPacket(9, true, AncPacket::Field1, AncPacket::LumaSamples, AncPacket::TenBit, false, did, sdid, payload);
}

} // namespace

class TestAncillary : public QObject
{
    Q_OBJECT

private slots:
    void packetFields();
    void packetBytes_data();
    void packetBytes();
    void containsCDP_data();
    void containsCDP();
    void cdpWrapping();
    void cdpThroughPacket();
    void frameData();
    void decimationFactor_data();
    void decimationFactor();
    void decimationFactorText();
};

void TestAncillary::packetFields()
{
    const AncPacket empty;
    QCOMPARE(empty.lineNumber(), quint16(0));
    QVERIFY(!empty.isVanc());
    QCOMPARE(empty.fieldType(), AncPacket::FieldTypeNotSet);
    QCOMPARE(empty.sampleCoding(), AncPacket::CodingNotSet);
    QCOMPARE(empty.bitDepth(), AncPacket::BitDepthNotSet);
    QVERIFY(!empty.hasParityError());
    QCOMPARE(empty.did(), quint8(0));
    QCOMPARE(empty.sdidOrDbn(), quint8(0));
    QVERIFY(empty.dataExcludingDidSdidAndCount().isEmpty());

    const AncPacket p(21, true, AncPacket::ProgressiveFrame, AncPacket::LumaAndColourDifferenceSamples,
        AncPacket::EightBit, true, 0x41, 0x05, QByteArray("abc"));
    QCOMPARE(p.lineNumber(), quint16(21));
    QVERIFY(p.isVanc());
    QCOMPARE(p.fieldType(), AncPacket::ProgressiveFrame);
    QCOMPARE(p.sampleCoding(), AncPacket::LumaAndColourDifferenceSamples);
    QCOMPARE(p.bitDepth(), AncPacket::EightBit);
    QVERIFY(p.hasParityError());
    QCOMPARE(p.did(), quint8(0x41));
    QCOMPARE(p.sdidOrDbn(), quint8(0x05));
    QCOMPARE(p.dataExcludingDidSdidAndCount(), QByteArray("abc"));
}

void TestAncillary::packetBytes_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("sampleCount");
    QTest::addColumn<QByteArray>("header");

    QTest::newRow("three words") << QByteArray("\x01\x02\x03", 3) << 6 << 6 << QByteArray::fromHex("610103");
    QTest::newRow("empty") << QByteArray() << 3 << 3 << QByteArray::fromHex("610100");
    QTest::newRow("255 words") << QByteArray(255, 'x') << 258 << 2 << QByteArray::fromHex("6101ff");
    QTest::newRow("256 words wrap the count") << QByteArray(256, 'x') << 259 << 3 << QByteArray::fromHex("610100");
}

void TestAncillary::packetBytes()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, size);
    QFETCH(int, sampleCount);
    QFETCH(QByteArray, header);

    const AncPacket p = packet(payload);
    QCOMPARE(p.sizeIncludingDidSdidAndCount(), size);
    QCOMPARE(int(p.sampleCount()), sampleCount);
    const QByteArray bytes = p.dataIncludingDidSdidAndCount();
    QCOMPARE(bytes.size(), size);
    QCOMPARE(bytes.left(3), header);
    QCOMPARE(bytes.mid(3), payload);
}

void TestAncillary::containsCDP_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("cdp");

    QTest::newRow("identifier") << QByteArray::fromHex("9669") << true;
    QTest::newRow("identifier and more") << QByteArray::fromHex("96694f43") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte") << QByteArray::fromHex("96") << false;
    QTest::newRow("reversed") << QByteArray::fromHex("6996") << false;
}

void TestAncillary::containsCDP()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, cdp);
    QCOMPARE(packet(payload).containsCDP(), cdp);
}

void TestAncillary::cdpWrapping()
{
    const QByteArray bare = QByteArray::fromHex("96694f43aabbccddeeff");
    const CDP cdp = CDP::fromData(bare);
    QVERIFY(cdp.isValid());
    const QByteArray sample = cdp.dataIncludingSizeAndFourCC();
    QCOMPARE(sample.size(), 18);
    QCOMPARE(sample.left(8), QByteArray::fromHex("0000001263636470"));
    QCOMPARE(cdp.data(), bare);

    const CDP headerOnly = CDP::fromDataIncludingSizeAndFourCC(QByteArray::fromHex("0000000863636470"));
    QVERIFY(headerOnly.isValid());
    QVERIFY(headerOnly.data().isNull());
    const CDP shorter(QByteArray::fromHex("0000"));
    QVERIFY(shorter.isValid());
    QVERIFY(shorter.data().isNull());

    const CDP invalid;
    QVERIFY(!invalid.isValid());
    QVERIFY(invalid.dataIncludingSizeAndFourCC().isNull());
    QVERIFY(invalid.data().isNull());
}

void TestAncillary::cdpThroughPacket()
{
    const CDP cdp = CDP::fromData(QByteArray::fromHex("96694f43aabb"));
    const AncPacket p = AncPacket::fromCDP(cdp);
    QCOMPARE(p.lineNumber(), quint16(0));
    QVERIFY(!p.isVanc());
    QCOMPARE(p.fieldType(), AncPacket::FieldTypeNotSet);
    QCOMPARE(p.sampleCoding(), AncPacket::CodingNotSet);
    QCOMPARE(p.bitDepth(), AncPacket::EightBit);
    QCOMPARE(p.did(), quint8(0));
    QCOMPARE(p.sdidOrDbn(), quint8(0));
    QVERIFY(p.containsCDP());
    QCOMPARE(p.toCDP().dataIncludingSizeAndFourCC(), cdp.dataIncludingSizeAndFourCC());

    QVERIFY(!AncPacket().toCDP().isValid());
    // The payload is not checked for the identifier.
    QCOMPARE(packet("xy").toCDP().data(), QByteArray("xy"));
}

void TestAncillary::frameData()
{
    const Media::Data none;
    QVERIFY(none.isNull());
    QCOMPARE(none.encodingId(), Media::AncEncodingId::None);
    QVERIFY(none.packets().isEmpty());

    QVERIFY(Media::Data(QList<AncPacket>(), Media::AncEncodingId::MxfData).isNull());

    const Media::Data one(packet("a"), Media::AncEncodingId::MxfData);
    QVERIFY(!one.isNull());
    QCOMPARE(one.packets().size(), 1);
    QCOMPARE(one.encodingId(), Media::AncEncodingId::MxfData);
    QCOMPARE(int(one.encodingId()), 300);

    const Media::Data two({packet("a"), packet("b")}, Media::AncEncodingId::QuickTimeCea708Captions);
    QCOMPARE(two.packets().size(), 2);
    QCOMPARE(two.packets().at(1).dataExcludingDidSdidAndCount(), QByteArray("b"));
    QCOMPARE(int(two.encodingId()), 102);
}

void TestAncillary::decimationFactor_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<QString>("text");

    QTest::newRow("full") << 0 << "full";
    QTest::newRow("half") << 1 << "half";
    QTest::newRow("quarter") << 2 << "quarter";
    QTest::newRow("eighth") << 3 << "eighth";
    QTest::newRow("sixteenth") << 4 << "sixteenth";
}

void TestAncillary::decimationFactor()
{
    QFETCH(int, factor);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(Media::stringFromDecimationFactor(Media::DecimationFactor(factor)), text);
    QCOMPARE(int(Media::decimationFactorFromString(text)), factor);
    QCOMPARE(int(Media::decimationFactorFromString(text.toUpper())), factor);
    QCOMPARE(capture.warnings(), QStringList());
}

void TestAncillary::decimationFactorText()
{
    MessageCapture capture;
    QCOMPARE(Media::decimationFactorFromString(QStringLiteral("Quarter")), Media::DecimationQuarter);
    QCOMPARE(Media::decimationFactorFromString(QStringLiteral("third")), Media::DecimationFull);
    QCOMPARE(capture.warnings(), QStringList {"Decimation Factor string  \"third\"  not recognised"});
    QVERIFY(Media::stringFromDecimationFactor(Media::DecimationFactor(5)).isNull());
    QVERIFY(Media::stringFromDecimationFactor(Media::DecimationFactor(-1)).isNull());
}

QTEST_GUILESS_MAIN(TestAncillary)
#include "tst_ancillary.moc"
