/*
 * Checks the generated colour bar and black pictures byte by byte, for planar 4:4:4 and for
 * several packed layouts. Each picture test lets a Media generator write into a GuardedPlane,
 * verifies that its guards are intact, and then compares the contents with bytes built from
 * barTable or from a literal block. Where a generator must leave part of a line alone, the buffer
 * is first filled with 0x33, so that untouched bytes can be told from written ones.
 */
#include "media/kernels/TestPatterns.h"

#include "KernelTestSupport.h"

#include <QtTest>

using Media::FrameSize;
using namespace KernelTest;

namespace {

// Values are given as int so that samples above 127 need no cast at the call; char(v) keeps the
// low eight bits, so 234 is stored as the byte 0xEA.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The bar values as the picture's documentation lists them.
const int barTable[8][3] = {{234, 128, 128}, {209, 15, 146}, {169, 165, 15}, {144, 53, 34}, {106, 202, 221},
    {81, 90, 240}, {40, 240, 109}, {16, 128, 128}};

} // namespace

class TestTestPatterns : public QObject
{
    Q_OBJECT

private slots:
    void barValues();
    void planarBars_data();
    void planarBars();
    void planarBlack();
    void matroxBars();
    void matroxBlack();
    void v210Black_data();
    void v210Black();
    void wordUyvy();
};

void TestTestPatterns::barValues()
{
    for (int bar = 0; bar < 8; ++bar) {
        quint8 y, cb, cr;
        Media::colorBarValues(bar, y, cb, cr);
        // Both sides go through bytes(), so one comparison covers Y, Cb and Cr in the column order
        // of barTable.
        QCOMPARE(bytes({y, cb, cr}), bytes({barTable[bar][0], barTable[bar][1], barTable[bar][2]}));
    }
}

// barWidth is the expected width / 8, but at least 1. For 1366 that is 170, and 8 × 170 = 1360
// leaves six pixels over; for 9 it is 1, with one pixel over.
void TestTestPatterns::planarBars_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("barWidth");
    QTest::newRow("1920") << 1920 << 240;
    QTest::newRow("1366, last 6 white") << 1366 << 170;
    QTest::newRow("9") << 9 << 1;
    // Narrower than 8 pixels: one pixel per bar, no division by zero.
    for (int width = 1; width < 8; ++width)
        QTest::addRow("%d", width) << width << 1;
}

void TestTestPatterns::planarBars()
{
    QFETCH(int, width);
    QFETCH(int, barWidth);
    // More than one line, so that a pattern that drifts from line to line is noticed.
    const int height = 3;
    GuardedPlane y(width, height), cb(width, height), cr(width, height);
    Media::generate_yuv444p_color_bars(FrameSize(width, height), y.data(), cb.data(), cr.data());
    QVERIFY(y.guardsIntact() && cb.guardsIntact() && cr.guardsIntact());
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            // At width 1366, x = 1360 gives 1360 / 170 = 8, so it falls back to bar 0. At width 5
            // only bars 0 to 4 appear.
            const int bar = x / barWidth < 8 ? x / barWidth : 0; // past the eighth bar: white
            QCOMPARE(int(quint8(y.line(line)[x])), barTable[bar][0]);
            QCOMPARE(int(quint8(cb.line(line)[x])), barTable[bar][1]);
            QCOMPARE(int(quint8(cr.line(line)[x])), barTable[bar][2]);
        }
    }
}

void TestTestPatterns::planarBlack()
{
    // All 21 samples form one guarded line, because the generator gets no stride and writes its
    // lines back to back.
    GuardedPlane y(7 * 3, 1), cb(7 * 3, 1), cr(7 * 3, 1);
    Media::generate_yuv444p_black_frame(FrameSize(7, 3), y.data(), cb.data(), cr.data());
    QVERIFY(y.guardsIntact() && cb.guardsIntact() && cr.guardsIntact());
    QCOMPARE(y.content(), QByteArray(21, 16));
    QCOMPARE(cr.content(), QByteArray(21, char(128)));
    GuardedPlane y10(2 * 21, 1), cb10(2 * 21, 1), cr10(2 * 21, 1);
    Media::generate_yuv444p_10_bit_black_frame(FrameSize(7, 3), y10.data(), cb10.data(), cr10.data());
    QVERIFY(y10.guardsIntact() && cb10.guardsIntact() && cr10.guardsIntact());
    // Ten-bit samples take two bytes, low byte first: luma 16 × 4 = 64 is 64, 0 and chroma 128 × 4
    // = 512 is 0, 2.
    QCOMPARE(y10.content().left(4), bytes({64, 0, 64, 0}));
    QCOMPARE(cb10.content().left(4), bytes({0, 2, 0, 2}));
    QCOMPARE(cr10.content(), cb10.content());
}

void TestTestPatterns::matroxBars()
{
    // Width 720: 5 blocks per bar, 640 pixels (1600 bytes); the rest keeps its contents.
    const unsigned bytesPerLine = 1920;
    GuardedPlane buffer(bytesPerLine, 2);
    buffer.fill(0x33);
    Media::generate_matrox_yuv422_10bit_color_bars(FrameSize(720, 2), bytesPerLine, buffer.data());
    QVERIFY(buffer.guardsIntact());
    const QByteArray line = buffer.line(0);
    QCOMPARE(buffer.line(1), line);
    for (int bar = 0; bar < 8; ++bar) {
        // A block is 40 bytes for 16 pixels, so five blocks make the 200 bytes of a bar. The
        // offset of 40 picks the second block of each bar.
        const QByteArray block = line.mid(bar * 200 + 40, 40);
        // Two pixels share one Cb and one Cr in the order Y, Cb, Y, Cr; eight such units fill 32
        // bytes and the block ends with 8 zero bytes.
        const QByteArray unit = bytes({barTable[bar][0], barTable[bar][1], barTable[bar][0], barTable[bar][2]});
        QCOMPARE(block.left(32), unit.repeated(8));
        QCOMPARE(block.mid(32), QByteArray(8, 0));
    }
    QCOMPARE(line.mid(1600), QByteArray(320, 0x33));
    // Below 128 pixels nothing is written.
    buffer.fill(0x33);
    // Eight bars of one 16-pixel block need 128 pixels, so width 127 gives zero blocks per bar.
    Media::generate_matrox_yuv422_10bit_color_bars(FrameSize(127, 2), bytesPerLine, buffer.data());
    QCOMPARE(buffer.content(), QByteArray(2 * int(bytesPerLine), 0x33));
}

void TestTestPatterns::matroxBlack()
{
    GuardedPlane buffer(120, 3);
    Media::generate_matrox_yuv422_10bit_black_frame(FrameSize(48, 3), 120, buffer.data());
    QVERIFY(buffer.guardsIntact());
    const QByteArray block = bytes({0x10, 0x80}).repeated(16) + QByteArray(8, 0);
    // 48 pixels are three 40-byte blocks, which fill the 120-byte line exactly; three lines make
    // nine.
    QCOMPARE(buffer.content(), block.repeated(9));
    // A line size shorter than the blocks cuts the last one.
    GuardedPlane shortLines(50, 2);
    Media::generate_matrox_yuv422_10bit_black_frame(FrameSize(48, 2), 50, shortLines.data());
    QVERIFY(shortLines.guardsIntact());
    QCOMPARE(shortLines.line(1), block.repeated(2).left(50));
}

// A 16-byte block holds 6 pixels and a started block counts whole: 1280 / 6 rounds up to 214, and
// 214 × 16 = 3424. Width 12 needs 32 bytes, but the line ends at 20.
void TestTestPatterns::v210Black_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("written");
    QTest::newRow("1280 in 3456 bytes: 214 blocks") << 1280 << 3456 << 3424;
    QTest::newRow("12 in 20 bytes: the second block cut") << 12 << 20 << 20;
    QTest::newRow("1 in 128 bytes") << 1 << 128 << 16;
}

void TestTestPatterns::v210Black()
{
    QFETCH(int, width);
    QFETCH(int, bytesPerLine);
    QFETCH(int, written);
    const int height = 2;
    GuardedPlane buffer(bytesPerLine, height);
    buffer.fill(0x33);
    Media::generate_uyv422_10bit_black_frame(FrameSize(width, height), unsigned(bytesPerLine), buffer.data());
    QVERIFY(buffer.guardsIntact());
    const QByteArray block = QByteArray::fromHex("00020120400008040002012040000804");
    for (int line = 0; line < height; ++line) {
        // The extra block covers a cut one: 20 / 16 + 1 = 2 blocks, trimmed to 20 bytes.
        QCOMPARE(buffer.line(line).left(written), block.repeated(written / 16 + 1).left(written));
        QCOMPARE(buffer.line(line).mid(written), QByteArray(bytesPerLine - written, 0x33));
    }
}

void TestTestPatterns::wordUyvy()
{
    GuardedPlane black(4 * 5, 2);
    black.fill(0x33);
    Media::generate_uyv422_black_frame(FrameSize(5, 2), 20, black.data());
    QVERIFY(black.guardsIntact());
    // Each sample is a 16-bit word, so a pixel takes 4 bytes. Pixels are written in pairs: of
    // width 5, four are black and the last 4 bytes keep 0x33.
    QCOMPARE(black.line(1), QByteArray::fromHex("8000100080001000").repeated(2) + QByteArray(4, 0x33));

    // 33 / 16 = 2 pairs per bar, thus 4 pixels or 16 bytes; the 33rd pixel lies past the eighth
    // bar and is not compared.
    const int width = 33;
    GuardedPlane bars(4 * width, 1);
    Media::generate_uyv422_color_bars(FrameSize(width, 1), 4 * width, bars.data());
    QVERIFY(bars.guardsIntact());
    for (int bar = 0; bar < 8; ++bar) {
        const int *v = barTable[bar];
        QCOMPARE(bars.line(0).mid(16 * bar, 16), bytes({v[1], 0, v[0], 0, v[2], 0, v[0], 0}).repeated(2));
    }
    // Below 16 pixels nothing is written.
    GuardedPlane narrow(60, 1);
    narrow.fill(0x33);
    Media::generate_uyv422_color_bars(FrameSize(15, 1), 60, narrow.data());
    QCOMPARE(narrow.content(), QByteArray(60, 0x33));
}

// Runs the slots without creating an application object. The moc include below is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_APPLESS_MAIN(TestTestPatterns)
#include "tst_testpatterns.moc"
