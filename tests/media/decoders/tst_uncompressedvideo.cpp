/*
 * Checks which bytes of an uncompressed video packet reach the picture, and which packet sizes are
 * refused. Packets are filled with a position-dependent pattern or one flat 10-bit value, handed
 * over through sectionOf(), and compared with the planes of the frame that comes out. In these
 * tests decodeSomeData() returns 2 for an accepted packet and 0 for a refused one, and taking the
 * picture with frame() leaves the decoder without one. The Avid tests are about bytes ahead of the
 * picture, the QuickTime ones about line padding.
 */
#include "media/decoders/AvidUncompressedDecoder.h"
#include "media/decoders/QuicktimeUncompressedDecoder.h"
#include "util/mem/BlockRef.h"

#include "MessageCapture.h"

#include <QtEndian>
#include <QtTest>

namespace {

// The first term repeats every 256 bytes, so a copy from 2048 bytes too far on would look right;
// the second term changes every 2048 bytes and reveals it. Byte 0 is 0, byte 256 is 0 again, and
// byte 2048 is 1.
QByteArray counting(int count)
{
    QByteArray bytes(count, 0);
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 13) ^ (i >> 11));
    return bytes;
}

// Nothing is copied: the block refers to the caller's array, so bytes must stay alive and
// unchanged while the section is in use. The holder keeps the block for the caller, and using it
// again replaces the previous block.
Mem::ConstSection sectionOf(QByteArray &bytes, Mem::BlockRef &holder)
{
    holder = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    return holder.section();
}

QByteArray bytesOf(const Mem::Section &section)
{
    // Makes a deep copy, so the result does not depend on the section's memory.
    return QByteArray(section.charPtr(), section.size());
}

// The encoding is taken by value, so the geometry is set on a copy.
Media::VideoEncoding sized(Media::VideoEncoding encoding, int width, int height)
{
    encoding.setGeometry(Media::FrameGeometry::simple(width, height), true);
    return encoding;
}

// A "v210" frame whose every sample holds the value.
QByteArray flatV210(int lineBytes, int lines, quint32 value)
{
    QByteArray bytes(lineBytes * lines, 0);
    // Three 10-bit samples share a 32-bit word. The value must stay below 1024, or it would spill
    // into the sample above.
    const quint32 word = value | (value << 10) | (value << 20);
    // Bytes at the end that do not fill a word keep their zero.
    for (int i = 0; i + 4 <= bytes.size(); i += 4)
        qToLittleEndian<quint32>(word, bytes.data() + i);
    return bytes;
}

} // namespace

class TestUncompressedVideo : public QObject
{
    Q_OBJECT

private slots:
    void avidPacketBytes_data();
    void avidPacketBytes();
    void avidKeepsTheLastImageBytes();
    void avidRefusesWrongSizes();
    void avidPackedSkipsAQuarter();
    void quicktimeDirectCopy();
    void quicktimeTenBitPadding_data();
    void quicktimeTenBitPadding();
    void quicktimeCropsPaddedTenBit();
};

void TestUncompressedVideo::avidPacketBytes_data()
{
    QTest::addColumn<Media::VideoEncoding>("encoding");
    QTest::addColumn<int>("bytes");
    using E = Media::VideoEncoding;
    // Each size is a multiple of 4096. For 8-bit 720p it is exactly 1280 * 720 * 2 = 1843200,
    // which leaves no room for anything but the picture.
    QTest::newRow("PAL") << E::avidUncompressedPalSdInterlaced() << 860160;
    QTest::newRow("NTSC progressive") << E::avidUncompressedNtscSdProgressive() << 720896;
    QTest::newRow("1080i") << E::avidUncompressed1080i() << 4153344;
    QTest::newRow("720p") << E::avidUncompressed720p() << 1843200;
    QTest::newRow("10-bit PAL") << E::avidUncompressed10BitPalSdProgressive() << 1073152;
    QTest::newRow("10-bit NTSC") << E::avidUncompressed10BitNtscSdInterlaced() << 892928;
    QTest::newRow("10-bit 1080p") << E::avidUncompressed10Bit1080p() << 5185536;
    QTest::newRow("10-bit 720p") << E::avidUncompressed10Bit720p() << 2310144;
    QTest::newRow("packed PAL") << E::avidPacked10BitPalSdInterlaced() << 1073152;
    QTest::newRow("packed NTSC") << E::avidPacked10BitNtscSdProgressive() << 892928;
    QTest::newRow("packed 1080i") << E::avidPacked10Bit1080i() << 5185536;
    QTest::newRow("packed 720p") << E::avidPacked10Bit720p() << 2310144;
}

void TestUncompressedVideo::avidPacketBytes()
{
    QFETCH(Media::VideoEncoding, encoding);
    QFETCH(int, bytes);
    Media::AvidUncompressedDecoder decoder(encoding);
    QCOMPARE(decoder.initialize(), 2);
    QCOMPARE(decoder.findExpectedPacketBytes(), bytes);
    // The 10-bit encodings come out in the same packing as the 8-bit ones.
    QCOMPARE(decoder.frame().pixelPacking(), Media::FrameFormat::PackingUYVY422);
}

void TestUncompressedVideo::avidKeepsTheLastImageBytes()
{
    // The two encodings cover both cases: a packet that is all picture, and one with other bytes
    // in front of it.
    for (const auto &encoding :
        {Media::VideoEncoding::avidUncompressed720p(), Media::VideoEncoding::avidUncompressed10Bit720p()}) {
        Media::AvidUncompressedDecoder decoder(encoding);
        decoder.initialize();
        QByteArray packet = counting(decoder.findExpectedPacketBytes());
        Mem::BlockRef holder;
        int used = 0;
        int dropped = 0;
        QCOMPARE(decoder.decodeSomeData(sectionOf(packet, holder), used, dropped), 2);
        QCOMPARE(used, packet.size());
        QVERIFY(decoder.haveFrame());
        // Taking the frame empties the decoder, as the next check shows, so the picture is kept in
        // a variable for the comparison.
        const Media::Picture picture = decoder.frame();
        QVERIFY(!decoder.haveFrame());
        QCOMPARE(bytesOf(picture.yPlane().mem()), packet.right(decoder.imageBytes()));
        QCOMPARE(decoder.leadingSkipBytes(), packet.size() - decoder.imageBytes());
    }
}

void TestUncompressedVideo::avidRefusesWrongSizes()
{
    Media::AvidUncompressedDecoder decoder(Media::VideoEncoding::avidUncompressed720p());
    decoder.initialize();
    QByteArray packet = counting(1843200);
    Mem::BlockRef holder;
    // With -1 as the start value, a later check can tell that a refused packet leaves the count
    // alone.
    int used = -1;
    int dropped = 0;
    QCOMPARE(decoder.decodeSomeData(sectionOf(packet, holder), used, dropped), 2);
    QCOMPARE(decoder.leadingSkipBytes(), 0);
    // The frame decoded above was never taken; a seek has to drop it.
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());

    // One byte too many is enough for a refusal: the size must match exactly.
    QByteArray longer = counting(1843201);
    MessageCapture capture;
    used = -1;
    QCOMPARE(decoder.decodeSomeData(sectionOf(longer, holder), used, dropped), 0);
    QCOMPARE(used, -1);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.mentions("AvidUncompressedDecoder: expected packet size 1843200 but got 1843201"));
}

void TestUncompressedVideo::avidPackedSkipsAQuarter()
{
    Media::AvidUncompressedDecoder decoder(Media::VideoEncoding::avidPacked10Bit720p());
    decoder.initialize();
    const int image = decoder.imageBytes();
    // Here the skip follows from the picture size and is known before a packet arrives. A picture
    // of 1843200 bytes gives a skip of 460800 and ends at 2304000, which is 6144 bytes before the
    // end of the packet, so taking the last bytes would be wrong.
    QCOMPARE(decoder.leadingSkipBytes(), image / 4);
    QByteArray packet = counting(2310144);
    Mem::BlockRef holder;
    int used = 0;
    int dropped = 0;
    QCOMPARE(decoder.decodeSomeData(sectionOf(packet, holder), used, dropped), 2);
    QCOMPARE(bytesOf(decoder.frame().yPlane().mem()), packet.mid(image / 4, image));

    // Too short for the skipped quarter and the picture: no frame, rather than the old one again.
    QByteArray shortPacket = counting(image);
    MessageCapture capture;
    used = -1;
    QCOMPARE(decoder.decodeSomeData(sectionOf(shortPacket, holder), used, dropped), 0);
    QCOMPARE(used, -1);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.mentions("AvidUncompressedDecoder: packed packet of"));
}

void TestUncompressedVideo::quicktimeDirectCopy()
{
    const Media::VideoEncoding encoding = sized(Media::VideoEncoding::quicktimeUncompressedUYVY(), 64, 16);
    Media::QuicktimeUncompressedDecoder decoder(encoding);
    QCOMPARE(decoder.initialize(), 2);
    QByteArray packet = counting(64 * 2 * 16);
    Mem::BlockRef holder;
    int used = 0;
    int dropped = 0;
    QCOMPARE(decoder.decodeSomeData(sectionOf(packet, holder), used, dropped), 2);
    QCOMPARE(used, packet.size());
    const Media::Picture picture = decoder.frame();
    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingUYVY422);
    // Compared line by line and only over the 128 bytes of picture, because a line in the plane
    // may be longer than that.
    for (int line = 0; line < 16; ++line)
        QCOMPARE(bytesOf(picture.yPlane().line(line)).left(128), packet.mid(line * 128, 128));

    // One pixel short, at 2046 bytes.
    QByteArray wrong = counting(packet.size() - 2);
    MessageCapture capture;
    QCOMPARE(decoder.decodeSomeData(sectionOf(wrong, holder), used, dropped), 0);
    QVERIFY(!decoder.haveFrame());
    QVERIFY(capture.mentions("QuicktimeUncompressedDecoder: unexpected size 2046 expected 2048"));
}

void TestUncompressedVideo::quicktimeTenBitPadding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("packetBytes");
    QTest::addColumn<int>("padding");

    // Six pixels take 16 bytes, so 5120-byte lines hold 1920 pixels and 3456-byte lines hold 1296,
    // which is 16 more than 1280. A padding of -1 stands for a refused size.
    QTest::newRow("1920 unpadded") << 1920 << 1080 << 5120 * 1080 << 0;
    QTest::newRow("1280 with 3456-byte lines") << 1280 << 720 << 3456 * 720 << 16;
    QTest::newRow("lines not whole") << 1280 << 720 << 3456 * 720 + 1 << -1;
    // 3458 bytes would be 1296.75 pixels.
    QTest::newRow("pixels not whole") << 1280 << 720 << 3458 * 720 << -1;
    // 3416 bytes make 1281 whole pixels, but that is 213.5 groups.
    QTest::newRow("line ends inside a group of six pixels") << 1280 << 720 << 3416 * 720 << -1;
    QTest::newRow("small padded frame") << 16 << 4 << 64 * 4 << 8;
    // 3072 bytes hold 1152 pixels, too few for the picture.
    QTest::newRow("narrower than the picture") << 1280 << 720 << 3072 * 720 << -1;
    // 4096 bytes hold 1536 pixels, a padding of 256.
    QTest::newRow("padding over 100") << 1280 << 720 << 4096 * 720 << -1;
}

void TestUncompressedVideo::quicktimeTenBitPadding()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, packetBytes);
    QFETCH(int, padding);
    Media::QuicktimeUncompressedDecoder decoder(
        sized(Media::VideoEncoding::quicktimeUncompressed10Bit(), width, height));
    MessageCapture capture;
    const Maybe<int> found = decoder.rightPaddingForTenBit(packetBytes);
    // Zero is a valid padding, so the test is whether a value exists, not whether it is nonzero.
    QCOMPARE(bool(found), padding >= 0);
    if (padding >= 0) {
        QCOMPARE(found.value(), padding);
        return;
    }
    QVERIFY(capture.mentions("QuicktimeUncompressedDecoder: unexpected byte count"));
    // No strategy is kept: the next packet is examined afresh.
    QByteArray packet(packetBytes, 0);
    Mem::BlockRef holder;
    int used = 0;
    int dropped = 0;
    QCOMPARE(decoder.decodeSomeData(sectionOf(packet, holder), used, dropped), 0);
    // These lines hold 1296 pixels, so a new row with padding -1 needs a width from 1196 to 1296
    // for this packet to be accepted.
    QByteArray good = flatV210(3456, height, 512);
    QCOMPARE(decoder.decodeSomeData(sectionOf(good, holder), used, dropped), 2);
}

void TestUncompressedVideo::quicktimeCropsPaddedTenBit()
{
    Media::QuicktimeUncompressedDecoder decoder(sized(Media::VideoEncoding::quicktimeUncompressed10Bit(), 1280, 72));
    decoder.initialize();
    QByteArray packet = flatV210(3456, 72, 400);
    Mem::BlockRef holder;
    int used = 0;
    int dropped = 0;
    QCOMPARE(decoder.decodeSomeData(sectionOf(packet, holder), used, dropped), 2);
    const Media::Picture picture = decoder.frame();
    QCOMPARE(picture.pixelPacking(), Media::FrameFormat::PackingYUV444P);
    // The 16 padding pixels of each line must not show up in the size.
    QCOMPARE(picture.displaySize(), Media::FrameSize(1280, 72));
    // 10-bit 400 keeps its 8 most significant bits: 100, in every plane.
    for (int index = 0; index < 3; ++index) {
        // Every seventh line, from 0 to 70, is enough to sample the whole height.
        for (int line = 0; line < 72; line += 7)
            QCOMPARE(bytesOf(picture.plane(index).line(line)).left(1280), QByteArray(1280, char(100)));
    }
}

QTEST_GUILESS_MAIN(TestUncompressedVideo)
#include "tst_uncompressedvideo.moc"
