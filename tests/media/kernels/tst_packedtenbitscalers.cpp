/*
 * Tests the scaling and repacking of 10-bit pictures in packed forms, mainly v210 and the Matrox
 * block layout. The index mapping is tested first by itself; the scaler tests then use it, or
 * fixed line lists, to predict which source pixel or line must appear. Matrox data is unpacked by
 * a separate routine in the tests and repacked to v210 for comparison. Guarded buffers show writes
 * outside the picture, and fill values show which bytes were left alone.
 */
#include "media/kernels/DeepPackedForms.h"
#include "media/kernels/PackedTenBitScalers.h"
#include "media/kernels/PlanarScalers.h"
#include "media/pictures/Bands.h"

#include "KernelTestSupport.h"

#include <QRect>
#include <QtTest>

#include <cstring>
#include <vector>

using Media::FrameFormat;
using Media::FrameSize;
using namespace KernelTest;

namespace {

const quint8 *u8(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

// The display rectangle runs from `displayTop` to the bottom edge, so a height of 12 with top 2
// leaves 10 visible lines.
FrameFormat matroxFormat(int width, int height, FrameFormat::PhysicalDominance physical, int displayTop)
{
    FrameFormat format(FrameFormat::DominanceTopFieldFirst, physical, Media::FrameRate::Rate25, width, height,
        Media::AspectRatio(16, 9, Media::AspectRatio::Type(0)), FrameFormat::PackingYUVMatrox422_10);
    format.setDisplayRect(QRect(0, displayTop, width, height - displayTop));
    return format;
}

// The 10-bit samples of a Matrox line as planar 4:4:4 words (each pair's chroma on both pixels).
void matroxToPlanar10(const quint8 *line, int width, QByteArray planes[3])
{
    for (int x = 0; x < width; ++x) {
        // 16 pixels take 40 bytes: 32 bytes with the upper eight bits of each sample, then 8 bytes
        // with the lower two bits, four samples to a byte. Within a pair the order is Y, Cb, Y,
        // Cr. Pixel 5 is the second of pair 2, so its samples are 10, 9 and 11.
        const quint8 *block = line + 40 * (x / 16);
        const int pair = (x % 16) / 2;
        const int index[3] = {4 * pair + 2 * (x % 2), 4 * pair + 1, 4 * pair + 3};
        for (int c = 0; c < 3; ++c) {
            const int i = index[c];
            // For sample 10 the low bits are in byte 32 + 10 / 4 = 34, shifted down by 2 * (10 %
            // 4) = 4. An upper byte of 255 with low bits 3 gives 1023.
            const int value = (block[i] << 2) | ((block[32 + i / 4] >> (2 * (i % 4))) & 3);
            planes[c].append(char(value & 0xFF)).append(char(value >> 8));
        }
    }
}

QByteArray v210FromMatroxLine(const quint8 *line, int width)
{
    QByteArray planes[3];
    matroxToPlanar10(line, width, planes);
    QByteArray out(Media::v210LineBytes(width), 0);
    Media::copy_yuv444p10_to_uyvy_10bit_line(
        width, u8(planes[0]), u8(planes[1]), u8(planes[2]), reinterpret_cast<quint8 *>(out.data()));
    // v210 packs six pixels into 16 bytes, so the cut keeps the groups that hold pixels and drops
    // the line padding: 48 pixels give 128 bytes and 20 give 64.
    return out.left((width + 5) / 6 * 16);
}

} // namespace

class TestPackedTenBitScalers : public QObject
{
    Q_OBJECT

private slots:
    void sourcePixel();
    void upscaledIndices_data();
    void upscaledIndices();
    void lineMaps_data();
    void lineMaps();
    void equalSizesCopy();
    void lineScaling();
    void upscalingWritesEveryLine();
    void bandsAgree();
    void planarScalers();
    void matroxToV210_data();
    void matroxToV210();
    void matroxLineEndingInsideABlock();
    void partialCopy_data();
    void partialCopy();
};

void TestPackedTenBitScalers::sourcePixel()
{
    // The arguments are source size, destination size, index and kind, where 0 maps all lines, 1
    // the even field and 2 the odd one. An index equal to the destination size is already outside,
    // and so is an unknown kind such as 5.
    QCOMPARE(Media::getSourcePixel(1080, 720, 1080, 0), -1);
    QCOMPARE(Media::getSourcePixel(1080, 720, 3, 5), -1);
    QCOMPARE(Media::getSourcePixel(720, 1080, 5, 0), 5);
    // An empty destination or a one-line interlaced one maps nothing rather than dividing by 0.
    QCOMPARE(Media::getSourcePixel(1080, 0, 0, 0), -1);
    QCOMPARE(Media::getSourcePixel(1080, 1, 0, 1), -1);
    // An index of -1 must leave the three values as they were and not touch the line, which is
    // null here. The sum is still 3 * 7 = 21.
    unsigned y = 7, cb = 7, cr = 7;
    Media::getUYVY10bitPixel(-1, y, cb, cr, nullptr);
    QCOMPARE(y + cb + cr, 21u);
}

void TestPackedTenBitScalers::lineMaps_data()
{
    QTest::addColumn<int>("dominance");
    QTest::addColumn<QVector<int>>("lines");
    QTest::newRow("progressive") << int(FrameFormat::DominanceProgressive) << QVector<int> {0, 1, 2, 4, 5, 6, 8, 9};
    // With fields, each destination line takes a source line of the same parity: even lines read
    // 0, 2, 4, 8 and odd ones 1, 3, 5, 9. The progressive map drops single lines, 3 and 7, which
    // would mix the fields.
    QTest::newRow("top field first") << int(FrameFormat::DominanceTopFieldFirst)
                                     << QVector<int> {0, 1, 2, 3, 4, 5, 8, 9};
    QTest::newRow("bottom field first") << int(FrameFormat::DominanceBottomFieldFirst)
                                        << QVector<int> {0, 1, 2, 3, 4, 5, 8, 9};
}

void TestPackedTenBitScalers::lineMaps()
{
    // 1080 → 720 lines of 12 pixels: each destination line is a copy of its mapped source line.
    QFETCH(int, dominance);
    QFETCH(QVector<int>, lines);
    const int lineBytes = Media::v210LineBytes(12);
    const QByteArray source = randomBytes(qint64(lineBytes) * 1080, 3);
    // The top two bits of each little-endian word lie in its fourth byte. They are cleared because
    // the scaled lines are compared byte for byte, and random bits there are not picture data.
    QByteArray v210Source = source;
    // Only the 30 bits of each word are samples.
    for (int i = 3; i < v210Source.size(); i += 4)
        v210Source[i] = char(v210Source[i] & 0x3F);
    QByteArray out(lineBytes * 720, 0);
    Media::scale_uyvy_10bit_to_uyvy_10bit(FrameSize(12, 1080), FrameSize(12, 720), u8(v210Source),
        reinterpret_cast<quint8 *>(out.data()), FrameFormat::Dominance(dominance));
    // 12 pixels are two groups of 16 bytes, so 32 bytes are compared and the padding after them is
    // left out.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(out.mid(i * lineBytes, 32).toHex(), v210Source.mid(lines[i] * lineBytes, 32).toHex());
}

void TestPackedTenBitScalers::equalSizesCopy()
{
    // The random bytes also fill the unused word bits and the line padding, and the output must
    // match them all. Equal sizes must therefore copy the bytes as they are, without unpacking
    // samples.
    const QByteArray source = randomBytes(Media::v210LineBytes(100) * 5, 4);
    QByteArray out(source.size(), 0);
    Media::scale_uyvy_10bit_to_uyvy_10bit(FrameSize(100, 5), FrameSize(100, 5), u8(source),
        reinterpret_cast<quint8 *>(out.data()), FrameFormat::DominanceProgressive);
    QCOMPARE(out, source);
}

void TestPackedTenBitScalers::lineScaling()
{
    // 13 → 6 pixels: destination pixel j reads the mapped source pixel; even pixels carry chroma.
    const QByteArray source = randomBytes(128, 5);
    // Exactly one group of six pixels, the whole destination line.
    QByteArray out(16, 0);
    const int from = 13, to = 6;
    Media::scale_uyvy_10bit_to_uyvy_10bit_line(from, to, u8(source), reinterpret_cast<quint8 *>(out.data()));
    for (int j = 0; j < to; ++j) {
        unsigned y, cb, cr, ey, ecb, ecr;
        Media::getUYVY10bitPixel(j, y, cb, cr, u8(out));
        Media::getUYVY10bitPixel(Media::getSourcePixel(from, to, j, 0), ey, ecb, ecr, u8(source));
        QCOMPARE(y, ey);
        if (j % 2 == 0) {
            QCOMPARE(cb, ecb);
            QCOMPARE(cr, ecr);
        }
    }
}

// Scaling up, the destination indices past the source (or past a field's last line) repeat
// the last one; those within it keep their own index.
void TestPackedTenBitScalers::upscaledIndices_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<int>>("indices");
    QTest::newRow("progressive") << 3 << 5 << 0 << QVector<int> {0, 1, 2, 2, 2};
    QTest::newRow("720 to 1080") << 720 << 1080 << 0 << QVector<int> {0, 1};
    QTest::newRow("one line") << 1 << 4 << 0 << QVector<int> {0, 0, 0, 0};
    QTest::newRow("even field") << 4 << 8 << 1 << QVector<int> {0, -2, 2, -2, 2, -2, 2, -2};
    QTest::newRow("odd field") << 4 << 8 << 2 << QVector<int> {-2, 1, -2, 3, -2, 3, -2, 3};
    QTest::newRow("odd source, even field") << 5 << 9 << 1 << QVector<int> {0, -2, 2, -2, 2, -2, 2, -2, 2};
    QTest::newRow("one line, both fields") << 1 << 4 << 2 << QVector<int> {-2, 0, -2, 0};
}

void TestPackedTenBitScalers::upscaledIndices()
{
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(int, kind);
    QFETCH(QVector<int>, indices);
    // -2 marks the lines of the other field, which this kind does not map.
    for (int i = 0; i < indices.size(); ++i) {
        if (indices[i] != -2)
            QCOMPARE(Media::getSourcePixel(source, destination, i, kind), indices[i]);
    }
    // Past the destination there is nothing to map.
    QCOMPARE(Media::getSourcePixel(source, destination, destination, kind), -1);
    // The row lists only the first two indices; this checks one far past the source, where index
    // 800 must stop at the last line, 719.
    if (source == 720)
        QCOMPARE(Media::getSourcePixel(source, destination, 800, kind), 719);
}

void TestPackedTenBitScalers::upscalingWritesEveryLine()
{
    // 6 x 3 to 12 x 5: lines past the source repeat the last one, pixels past the source width
    // repeat its last pixel (and the chroma of that pixel's pair).
    const int sourceBytes = Media::v210LineBytes(6), destinationBytes = Media::v210LineBytes(12);
    const QByteArray source = randomBytes(sourceBytes * 3, 6);
    GuardedPlane out(destinationBytes, 5);
    // A known fill makes a line the scaler skipped stand out, since it would not equal its source.
    out.fill(0x33);
    Media::scale_uyvy_10bit_to_uyvy_10bit(
        FrameSize(6, 3), FrameSize(12, 5), u8(source), out.data(), FrameFormat::DominanceProgressive);
    QVERIFY(out.guardsIntact());
    QCOMPARE(out.line(3), out.line(2));
    QCOMPARE(out.line(4), out.line(2));
    for (int line = 0; line < 5; ++line) {
        const QByteArray written = out.line(line);
        const quint8 *from = u8(source) + qMin(line, 2) * sourceBytes;
        unsigned lastY, lastCb, lastCr;
        // Pixel 5 is the last of the source, and its chroma is that of the pair 4 and 5.
        Media::getUYVY10bitPixel(5, lastY, lastCb, lastCr, from);
        for (int j = 0; j < 12; ++j) {
            unsigned y, cb, cr, ey, ecb, ecr;
            Media::getUYVY10bitPixel(j, y, cb, cr, u8(written));
            Media::getUYVY10bitPixel(qMin(j, 5), ey, ecb, ecr, from);
            QCOMPARE(y, ey);
            if (j % 2 == 0) {
                QCOMPARE(cb, j < 6 ? ecb : lastCb);
                QCOMPARE(cr, j < 6 ? ecr : lastCr);
            }
        }
    }
}

void TestPackedTenBitScalers::bandsAgree()
{
    // 23 lines do not divide evenly by any band count from 2 to 8, so the bands differ in height
    // and their borders fall at uneven places.
    const FrameSize from(1283, 37), to(700, 23);
    const QByteArray source = randomBytes(Media::v210LineBytes(1283) * 37, 7);
    for (auto dominance : {FrameFormat::DominanceProgressive, FrameFormat::DominanceTopFieldFirst}) {
        QByteArray first;
        for (int bands = 1; bands <= 8; ++bands) {
            Media::ScopedBandCount count(bands);
            GuardedPlane out(Media::v210LineBytes(700), 23);
            // The same fill for each run, because the whole content is compared, including bytes
            // the scaler may leave alone.
            out.fill(0);
            Media::scale_uyvy_10bit_to_uyvy_10bit(from, to, u8(source), out.data(), dominance);
            QVERIFY(out.guardsIntact());
            // The single-band result is the reference for all the others.
            if (bands == 1)
                first = out.content();
            QCOMPARE(out.content(), first);
        }
    }
}

void TestPackedTenBitScalers::planarScalers()
{
    // Equal sizes: the converter; other sizes: the 16-bit scaler, then the converter.
    const FrameSize from(14, 9), to(7, 5);
    // One plane of 14 x 9 two-byte samples, 252 bytes, serves as luma and both chroma planes.
    const QByteArray plane = randomBytes(2 * 14 * 9, 8);
    const quint8 *p = u8(plane);
    QByteArray direct(Media::v210LineBytes(14) * 9, 0), expected = direct;
    Media::scale_yuv444p10_to_uyvy_10bit(from, from, p, p, p, reinterpret_cast<quint8 *>(direct.data()));
    Media::convert_yuv444p10_to_uyvy_10bit(from, p, p, p, reinterpret_cast<quint8 *>(expected.data()));
    QCOMPARE(direct, expected);

    QByteArray scaled(2 * 7 * 5, 0);
    // The three outputs may share one buffer only because the three inputs are the same plane, so
    // each pass writes the same samples.
    Media::scale_yuv444p10_to_yuv444p10(from, to, p, p, p, reinterpret_cast<quint8 *>(scaled.data()),
        reinterpret_cast<quint8 *>(scaled.data()), reinterpret_cast<quint8 *>(scaled.data()));
    GuardedPlane words(4 * 7 * 5, 1), words12(4 * 7 * 5, 1), v210(Media::v210LineBytes(7) * 5, 1);
    Media::scale_yuv444p10_to_yuv_10bit(from, to, p, p, p, words.data());
    Media::scale_yuv444p12_to_yuv_12bit(from, to, p, p, p, words12.data());
    Media::scale_yuv444p10_to_uyvy_10bit(from, to, p, p, p, v210.data());
    QVERIFY(words.guardsIntact() && words12.guardsIntact() && v210.guardsIntact());
    // The odd last pixel of each line is not written: it keeps the plane's fill.
    QByteArray want(4 * 7 * 5, char(GuardedPlane::GuardByte));
    Media::convert_yuv444p10_to_yuv_10bit(
        to, u8(scaled), u8(scaled), u8(scaled), reinterpret_cast<quint8 *>(want.data()));
    QCOMPARE(words.content(), want);
    // `want` is reused without a new fill. The converter overwrites the same pixels as before, and
    // the odd last ones still hold the guard value. The source is the 10-bit scaler's output, so
    // the 12-bit route must pick its samples in just the same way.
    Media::convert_yuv444p12_to_yuv_12bit(
        to, u8(scaled), u8(scaled), u8(scaled), reinterpret_cast<quint8 *>(want.data()));
    QCOMPARE(words12.content(), want);
}

void TestPackedTenBitScalers::matroxToV210_data()
{
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("sourceTop");
    QTest::addColumn<int>("destinationTop");
    QTest::newRow("one frame") << 0 << 0 << 0;
    QTest::newRow("one frame, display from line 2, black above 3") << 0 << 2 << 3;
    QTest::newRow("fields, top first") << 1 << 0 << 0;
    QTest::newRow("fields, bottom first, display from line 2") << 2 << 2 << 1;
}

void TestPackedTenBitScalers::matroxToV210()
{
    QFETCH(int, physical);
    QFETCH(int, sourceTop);
    QFETCH(int, destinationTop);
    const int width = 48, height = 12;
    // 48 pixels are three Matrox blocks of 40 bytes, 120 to a line.
    const int sourceBytes = 3 * 40, destinationBytes = Media::v210LineBytes(width);
    const QByteArray source = randomBytes(sourceBytes * height, 9);
    const FrameFormat from = matroxFormat(width, height, FrameFormat::PhysicalDominance(physical), sourceTop);
    const FrameFormat to = matroxFormat(width, height, FrameFormat::PhysicalDominanceUndefined, destinationTop);
    for (int bands = 1; bands <= 4; ++bands) {
        Media::ScopedBandCount count(bands);
        GuardedPlane out(destinationBytes, height);
        out.fill(0);
        Media::convert_yuvMatrox422_10bit_to_uyvy_10bit(
            from, to, sourceBytes, destinationBytes, u8(source), out.data());
        QVERIFY(out.guardsIntact());
        // 16 bytes for six pixels, repeated 8 times, cover the 48 pixels of a line, 128 bytes.
        const QByteArray black = QByteArray::fromHex("00020120400008040002012040000804").repeated(8);
        for (int line = 0; line < destinationTop; ++line)
            QCOMPARE(out.line(line).left(128), black);
        const int displayLines = height - sourceTop;
        // The copy ends at whichever runs out first: with source top 2 and destination top 3 there
        // are 10 lines to show but room for only 9.
        for (int k = 0; k < qMin(displayLines, height - destinationTop); ++k) {
            int sourceLine;
            if (physical == 0) {
                sourceLine = sourceTop + k;
            } else {
                const int field = k % 2 == 0 ? (physical == 2 ? 1 : 0) : (physical == 2 ? 0 : 1);
                sourceLine = field * (height / 2) + sourceTop / 2 + k / 2;
            }
            if (sourceLine >= height || (physical != 0 && sourceTop / 2 + k / 2 >= height / 2))
                continue;
            QCOMPARE(out.line(destinationTop + k).left(128).toHex(),
                v210FromMatroxLine(u8(source) + sourceLine * sourceBytes, width).toHex());
        }
    }
}

// Lines of 20 pixels hold 50 bytes: the second block is cut short, and what the line does not
// hold reads as zeros, never as the next line or past the picture.
void TestPackedTenBitScalers::matroxLineEndingInsideABlock()
{
    const int width = 20, height = 2, sourceBytes = 50, destinationBytes = Media::v210LineBytes(width);
    const QByteArray random = randomBytes(sourceBytes * height, 12);
    // Holds exactly the 100 bytes of the two lines. Reading the last line's second block in full
    // would need bytes up to 130, past the end of the vector.
    std::vector<quint8> source(random.begin(), random.end());
    const FrameFormat format = matroxFormat(width, height, FrameFormat::PhysicalDominanceUndefined, 0);
    GuardedPlane out(destinationBytes, height);
    out.fill(0);
    Media::convert_yuvMatrox422_10bit_to_uyvy_10bit(
        format, format, sourceBytes, destinationBytes, source.data(), out.data());
    QVERIFY(out.guardsIntact());
    for (int line = 0; line < height; ++line) {
        // Two whole blocks of zeros that receive the 50 bytes the line has. The 10 bytes in the
        // second block cover the upper bits of its four pixels, 8 bytes, but not their low bits,
        // which start at byte 32 and so count as 0.
        QByteArray padded(80, '\0');
        std::memcpy(padded.data(), source.data() + line * sourceBytes, sourceBytes);
        QCOMPARE(out.line(line).left(64).toHex(), v210FromMatroxLine(u8(padded), width).toHex());
    }
}

void TestPackedTenBitScalers::partialCopy_data()
{
    QTest::addColumn<int>("firstPixel");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("sourceWidth");
    QTest::addColumn<int>("sourceBytes");
    QTest::newRow("from 6, 24 pixels: one block") << 6 << 24 << 48 << 120;
    QTest::newRow("from 0, 32 pixels") << 0 << 32 << 48 << 120;
    QTest::newRow("from 40, 32 pixels: past the source line reads black") << 40 << 32 << 48 << 120;
    QTest::newRow("odd first pixel: nothing") << 5 << 16 << 48 << 120;
    QTest::newRow("a line ending inside a block reads black from it") << 16 << 32 << 40 << 100;
}

void TestPackedTenBitScalers::partialCopy()
{
    QFETCH(int, firstPixel);
    QFETCH(int, pixels);
    QFETCH(int, sourceWidth);
    QFETCH(int, sourceBytes);
    const int destinationBytes = 120;
    // Only complete blocks of a source line count: 100 bytes hold two, so a line of 40 pixels
    // gives 32 usable ones. With 120 bytes and 48 pixels the two limits agree.
    const int wholePixels = qMin(sourceWidth, sourceBytes / 40 * 16);
    const int lines = 4;
    GuardedPlane source = GuardedPlane::source(sourceBytes, 6);
    source.fillRandom(10);
    GuardedPlane out(destinationBytes, 5);
    out.fill(0x33);
    Media::copy_matrox_yuyv_10bit_partial_lines(FrameSize(sourceWidth, 6), FrameSize(pixels, lines), 2, firstPixel, 1,
        0, sourceBytes, destinationBytes, source.data(), out.data());
    QVERIFY(out.guardsIntact());
    QCOMPARE(out.line(0), QByteArray(destinationBytes, 0x33));
    for (int k = 0; k < lines; ++k) {
        const QByteArray line = out.line(1 + k);
        if (firstPixel % 2 != 0) {
            QCOMPARE(line, QByteArray(destinationBytes, 0x33));
            continue;
        }
        // Whole blocks only: 24 pixels write one block of 40 bytes, and the other 80 bytes of the
        // line keep 0x33.
        const int blocks = pixels / 16;
        QCOMPARE(line.mid(40 * blocks), QByteArray(destinationBytes - 40 * blocks, 0x33));
        QByteArray got[3], want[3];
        // A start such as pixel 6 moves samples to other places within a block, so the packed
        // bytes cannot be compared directly. Both sides are unpacked to one word per sample first.
        matroxToPlanar10(u8(line), 16 * blocks, got);
        matroxToPlanar10(source.data() + (2 + k) * sourceBytes, wholePixels, want);
        for (int x = 0; x < 16 * blocks; ++x) {
            const int from = firstPixel + x;
            for (int c = 0; c < 3; ++c) {
                // Past the usable pixels the copy must give 10-bit video black, luma 64 and chroma
                // 512. Starting at 40 of 48, the first 8 pixels are real and the other 24 black.
                const int expected = from < wholePixels
                    ? (quint8(want[c][2 * from]) | (quint8(want[c][2 * from + 1]) << 8))
                    : (c == 0 ? 64 : 512);
                QCOMPARE(quint8(got[c][2 * x]) | (quint8(got[c][2 * x + 1]) << 8), expected);
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestPackedTenBitScalers)
#include "tst_packedtenbitscalers.moc"
