/*
 * Checks how a FourCC, a width and a height turn into a buffer layout: the stride, offset and line
 * count of the planes and the total size. Fixed rows compare layouts worked out by hand and the
 * reasons for refusing a request, and further tests check the description table for duplicates and
 * known values. The last large test walks that same table, fills the planes of the computed
 * layouts inside guarded memory and reads them back. A new table row is therefore exercised
 * without further code, although the expected row count must be raised with it.
 */
#include "media/codeckit/FrameLayout.h"

#include <QSet>
#include <QtTest>

#include <vector>

using namespace Media::CodecKit;

namespace {

// Puts the first character into the lowest byte, so "YV16" becomes 0x36315659. Text shorter than
// four characters leaves the upper bytes zero, and an empty one gives 0, which the "no FourCC" row
// uses.
uint32_t code(const QByteArray &text)
{
    uint32_t value = 0;
    // The cast to uint8_t in the loop matters where char is signed: a character from 0x80 up would
    // otherwise extend its sign and set the bytes above it.
    for (int i = 0; i < 4 && i < text.size(); ++i)
        value |= uint32_t(uint8_t(text.at(i))) << (8 * i);
    return value;
}

using Ints = QList<int>;
using Offsets = QList<qint64>;

// The FourCCs that have no picture form: two planes, or four.
const QSet<QByteArray> withoutPictureForm
    = {"NV12", "NV21", "NV24", "P010", "P016", "P210", "P216", "010P", "210P", "Y4AP"};

} // namespace

// Lets the result type be a test data column, as refusals_data uses it. The macro must stand
// outside any namespace and before that first use.
Q_DECLARE_METATYPE(FrameLayoutResult)

class TestFrameLayout : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void refusals_data();
    void refusals();
    void tableRows();
    void everyLayoutStaysInsideItsBuffer_data();
    void everyLayoutStaysInsideItsBuffer();
    void fourccInMemoryOrder();
};

// Strides and offsets are in bytes, with offsets counted from the start of the buffer. The small
// pictures keep the sums easy to redo: I420 at 6x4 has 24 luma bytes and two chroma planes of 3 *
// 2 = 6, so they start at 24 and 30 and end at 36.
void TestFrameLayout::layouts_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Ints>("strides");
    QTest::addColumn<Offsets>("offsets");
    QTest::addColumn<Ints>("lines");
    QTest::addColumn<qint64>("size");
    QTest::newRow("YV16 1920x1080") << QByteArray("YV16") << 1920 << 1080 << Ints {1920, 960, 960}
                                    << Offsets {0, 1920 * 1080, 1920 * 1080 + 960 * 1080} << Ints {1080, 1080, 1080}
                                    << qint64(1920 * 1080 * 2);
    // v210 stores 48 pixels in 128 bytes and rounds the line up to whole groups. 1920 is exactly
    // 40 groups, or 5120 bytes; 1280 needs 26.7, so 27 groups and 3456 bytes; even 2 pixels take a
    // full 128.
    QTest::newRow("v210 1920") << QByteArray("v210") << 1920 << 1080 << Ints {5120} << Offsets {0} << Ints {1080}
                               << qint64(5120 * 1080);
    QTest::newRow("v210 1280") << QByteArray("v210") << 1280 << 720 << Ints {3456} << Offsets {0} << Ints {720}
                               << qint64(3456 * 720);
    QTest::newRow("v210 2") << QByteArray("v210") << 2 << 1 << Ints {128} << Offsets {0} << Ints {1} << qint64(128);
    // 12-bit samples occupy two bytes, so 4 pixels make a stride of 8 in each of the three
    // full-size planes.
    QTest::newRow("W412") << QByteArray("W412") << 4 << 2 << Ints {8, 8, 8} << Offsets {0, 16, 32} << Ints {2, 2, 2}
                          << qint64(48);
    QTest::newRow("R36P") << QByteArray("R36P") << 4 << 2 << Ints {8, 8, 8} << Offsets {0, 16, 32} << Ints {2, 2, 2}
                          << qint64(48);
    QTest::newRow("I420") << QByteArray("I420") << 6 << 4 << Ints {6, 3, 3} << Offsets {0, 24, 30} << Ints {4, 2, 2}
                          << qint64(36);
    // Chroma is a quarter in both directions here, 2 bytes by 2 lines for 8x8. The 410P row below
    // quarters the width but only halves the height, so its 4 lines also give 2.
    QTest::newRow("YVU9") << QByteArray("YVU9") << 8 << 8 << Ints {8, 2, 2} << Offsets {0, 64, 68} << Ints {8, 2, 2}
                          << qint64(72);
    QTest::newRow("410P") << QByteArray("410P") << 8 << 4 << Ints {8, 2, 2} << Offsets {0, 32, 36} << Ints {4, 2, 2}
                          << qint64(40);
    QTest::newRow("411P") << QByteArray("411P") << 8 << 2 << Ints {8, 2, 2} << Offsets {0, 16, 20} << Ints {2, 2, 2}
                          << qint64(24);
    // Luma is reduced as well: 8 pixels take a luma stride of 4 and chroma strides of 2, 16 bytes
    // for the two lines.
    QTest::newRow("211P") << QByteArray("211P") << 8 << 2 << Ints {4, 2, 2} << Offsets {0, 8, 12} << Ints {2, 2, 2}
                          << qint64(16);
    QTest::newRow("W010") << QByteArray("W010") << 4 << 2 << Ints {8, 4, 4} << Offsets {0, 16, 20} << Ints {2, 1, 1}
                          << qint64(24);
    QTest::newRow("X210") << QByteArray("X210") << 4 << 2 << Ints {8, 4, 4} << Offsets {0, 16, 24} << Ints {2, 2, 2}
                          << qint64(32);
    // Half a line more than the planes' bytes, so the second chroma plane's view fits.
    QTest::newRow("IMC2 side by side") << QByteArray("IMC2") << 8 << 4 << Ints {8, 8, 8} << Offsets {0, 32, 36}
                                       << Ints {4, 2, 2} << qint64(48 + 4);
    QTest::newRow("IMC1 aligned") << QByteArray("IMC1") << 8 << 4 << Ints {8, 8, 8} << Offsets {0, 128, 256}
                                  << Ints {4, 2, 2} << qint64(8 * (32 + 2));
    QTest::newRow("IMC3 aligned, 20 lines") << QByteArray("IMC3") << 2 << 20 << Ints {2, 2, 2} << Offsets {0, 64, 96}
                                            << Ints {20, 10, 10} << qint64(2 * (48 + 10));
    // Twelve bits a pixel in one packed plane: 16 pixels take 24 bytes.
    QTest::newRow("Y41P") << QByteArray("Y41P") << 16 << 2 << Ints {24} << Offsets {0} << Ints {2} << qint64(48);
    QTest::newRow("Y411") << QByteArray("Y411") << 12 << 2 << Ints {24} << Offsets {0} << Ints {2} << qint64(48);
    QTest::newRow("UYVY") << QByteArray("UYVY") << 4 << 2 << Ints {8} << Offsets {0} << Ints {2} << qint64(16);
    QTest::newRow("GRAY") << QByteArray("GRAY") << 3 << 3 << Ints {3} << Offsets {0} << Ints {3} << qint64(9);
    // The leading space belongs to the code. Without it the text would have three characters and
    // pack to another value.
    QTest::newRow("grey 10") << QByteArray(" Y10") << 3 << 1 << Ints {6} << Offsets {0} << Ints {1} << qint64(6);
    QTest::newRow("RGB3") << QByteArray("RGB3") << 5 << 1 << Ints {15} << Offsets {0} << Ints {1} << qint64(15);
    QTest::newRow("AYUV") << QByteArray("AYUV") << 2 << 1 << Ints {8} << Offsets {0} << Ints {1} << qint64(8);
    QTest::newRow("XYZC") << QByteArray("XYZC") << 1 << 1 << Ints {6} << Offsets {0} << Ints {1} << qint64(6);
    QTest::newRow("Y416") << QByteArray("Y416") << 1 << 1 << Ints {8} << Offsets {0} << Ints {1} << qint64(8);
    QTest::newRow("B32F") << QByteArray("B32F") << 1 << 1 << Ints {16} << Offsets {0} << Ints {1} << qint64(16);
}

void TestFrameLayout::layouts()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(Ints, strides);
    QFETCH(Offsets, offsets);
    QFETCH(Ints, lines);
    QFETCH(qint64, size);
    FrameLayout layout;
    QCOMPARE(layoutFrame(code(fourcc), width, height, &layout), LayoutOk);
    // Compared first because the loop runs to layout.planeCount and indexes the expected lists,
    // which must be as long.
    QCOMPARE(layout.planeCount, strides.size());
    for (int i = 0; i < layout.planeCount; ++i) {
        QCOMPARE(layout.strides[i], strides.at(i));
        QCOMPARE(qint64(layout.offsets[i]), offsets.at(i));
        QCOMPARE(layout.lines[i], lines.at(i));
    }
    QCOMPARE(qint64(layout.size), size);
}

// Width and height are 64-bit here, unlike in layouts_data, so that a row can ask for more lines
// than an int can hold. Two rows expect success, to mark the near side of a limit.
void TestFrameLayout::refusals_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<FrameLayoutResult>("result");
    QTest::newRow("unknown") << QByteArray("H264") << qint64(16) << qint64(16) << LayoutUnknownFourcc;
    QTest::newRow("no FourCC") << QByteArray() << qint64(16) << qint64(16) << LayoutUnknownFourcc;
    QTest::newRow("zero width") << QByteArray("YV16") << qint64(0) << qint64(16) << LayoutBadSize;
    QTest::newRow("zero height") << QByteArray("YV16") << qint64(16) << qint64(0) << LayoutBadSize;
    QTest::newRow("negative") << QByteArray("GRAY") << qint64(-16) << qint64(16) << LayoutBadSize;
    // Three planes of two-byte samples make 20000 * 20000 * 6 = 2400000000 bytes, above the
    // 2147483648 of 2 GiB.
    QTest::newRow("past 2 GiB") << QByteArray("W412") << qint64(20000) << qint64(20000) << LayoutBadSize;
    QTest::newRow("B32F 1x1") << QByteArray("B32F") << qint64(1) << qint64(1) << LayoutOk;
    // The row above accepts the same format and width, so the height is what fails. 2^40 lines of
    // 16 bytes are 2^44 bytes, and 2^40 cut to 32 bits would be 0, so the check has to work on the
    // full values.
    QTest::newRow("huge, overflowing") << QByteArray("B32F") << qint64(1) << (qint64(1) << 40) << LayoutBadSize;
    QTest::newRow("4:2:0 odd height") << QByteArray("I420") << qint64(16) << qint64(15) << LayoutBadHeight;
    QTest::newRow("4:1:0 odd height") << QByteArray("410P") << qint64(16) << qint64(15) << LayoutBadHeight;
    // 6 is even but not a multiple of four, and a quarter of it would be one and a half chroma
    // lines.
    QTest::newRow("YVU9 height 6") << QByteArray("YVU9") << qint64(16) << qint64(6) << LayoutBadHeight;
    QTest::newRow("v210 odd width") << QByteArray("v210") << qint64(1281) << qint64(720) << LayoutBadWidth;
    // The table lists an alignment of 6 for v210, yet the layout accepts 4 and refuses the odd
    // 1281 above. widthAlignment is therefore not the rule layoutFrame applies to this format.
    QTest::newRow("v210 width 4 (alignment 6 not applied)") << QByteArray("v210") << qint64(4) << qint64(2) << LayoutOk;
    QTest::newRow("YV16 odd width") << QByteArray("YV16") << qint64(1919) << qint64(1080) << LayoutBadWidth;
    QTest::newRow("Y41P width 12") << QByteArray("Y41P") << qint64(12) << qint64(2) << LayoutBadWidth;
    QTest::newRow("UYVY odd width") << QByteArray("UYVY") << qint64(3) << qint64(2) << LayoutBadWidth;
    QTest::newRow("NV12") << QByteArray("NV12") << qint64(16) << qint64(16) << LayoutNoPictureForm;
    QTest::newRow("P010") << QByteArray("P010") << qint64(16) << qint64(16) << LayoutNoPictureForm;
    QTest::newRow("four planes") << QByteArray("Y4AP") << qint64(16) << qint64(16) << LayoutNoPictureForm;
}

void TestFrameLayout::refusals()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(FrameLayoutResult, result);
    FrameLayout layout;
    // A value no layout gives. It must still be there after a refusal, so callers may count on
    // their layout being left alone unless the result is LayoutOk.
    layout.planeCount = 99;
    QCOMPARE(layoutFrame(code(fourcc), width, height, &layout), result);
    if (result != LayoutOk)
        QCOMPARE(layout.planeCount, 99);
}

void TestFrameLayout::tableRows()
{
    size_t count = 0;
    const FourccDescription *rows = fourccDescriptions(&count);
    // Fixes the table's length, so adding or removing a row needs this number changed along with
    // it.
    QCOMPARE(int(count), 140);
    QSet<uint32_t> seen;
    for (size_t i = 0; i < count; ++i) {
        QVERIFY2(!seen.contains(rows[i].fourcc), rows[i].name);
        seen.insert(rows[i].fourcc);
        // Compares addresses: the lookup must return the table's own row and not merely an equal
        // one. Together with the duplicate check above, this shows that no row hides another.
        QCOMPARE(fourccDescription(rows[i].fourcc), &rows[i]);
        QVERIFY(rows[i].widthAlignment >= 1);
    }
    QVERIFY(!fourccDescription(code("H264")));
    // bitsPerPixel counts storage for W412, where 12-bit samples in 16-bit words make 48, but
    // leaves out the line padding of v210, where two 10-bit samples a pixel make 20.
    const struct
    {
        const char *fourcc;
        ColorFamily family;
        int bits;
        ChromaLayout chroma;
        int bitsPerPixel;
        int alignment;
    } used[] = {{"YV16", FamilyYuv, 8, Chroma422, 16, 2}, {"v210", FamilyYuv, 10, Chroma422, 20, 6},
        {"W412", FamilyYuv, 12, Chroma444, 48, 1}, {"R36P", FamilyRgb, 12, Chroma444, 48, 1}};
    for (const auto &row : used) {
        const FourccDescription *description = fourccDescription(code(row.fourcc));
        QVERIFY(description);
        QCOMPARE(description->family, row.family);
        QCOMPARE(description->bitsPerSample, row.bits);
        QCOMPARE(description->chroma, row.chroma);
        QCOMPARE(description->bitsPerPixel, row.bitsPerPixel);
        QCOMPARE(description->widthAlignment, row.alignment);
    }
}

// Takes its rows from the table itself, so a format added there is tested without touching this
// file.
void TestFrameLayout::everyLayoutStaysInsideItsBuffer_data()
{
    QTest::addColumn<uint32_t>("fourcc");
    size_t count = 0;
    const FourccDescription *rows = fourccDescriptions(&count);
    for (size_t i = 0; i < count; ++i)
        QTest::newRow(rows[i].name) << rows[i].fourcc;
}

// Each plane is written whole (stride by lines) into a buffer between guard bytes, each with a
// byte of its own: every plane keeps its bytes, and nothing outside the buffer is touched. The
// planes together hold at least the bits per pixel the table gives.
void TestFrameLayout::everyLayoutStaysInsideItsBuffer()
{
    QFETCH(uint32_t, fourcc);
    // Reads the code's bytes in memory order, which spells the name on a little-endian machine,
    // where the first character is in the lowest byte.
    const QByteArray name(reinterpret_cast<const char *>(&fourcc), 4);
    // 96 is a multiple of 6, 16 and 48, and 64 of 4 and 16, so no format may refuse this picture
    // for its size.
    const int width = 96;
    const int height = 64;
    FrameLayout layout;
    const FrameLayoutResult result = layoutFrame(fourcc, width, height, &layout);
    // These formats are in the table, but their expected outcome is the specific refusal, and
    // there is no layout to fill.
    if (withoutPictureForm.contains(name)) {
        QCOMPARE(result, LayoutNoPictureForm);
        return;
    }
    QCOMPARE(result, LayoutOk);
    const int guard = 64;
    // The buffer sits between two guards of 64 bytes. The fill value differs from the plane
    // values, which begin at 1, so a stray write shows.
    std::vector<uint8_t> memory(size_t(layout.size) + 2 * guard, 0xA5);
    uint8_t *buffer = memory.data() + guard;
    qint64 planeBytes = 0;
    for (int i = 0; i < layout.planeCount; ++i) {
        QVERIFY(layout.strides[i] > 0 && layout.lines[i] > 0);
        const qint64 bytes = qint64(layout.strides[i]) * layout.lines[i];
        // Uses the full stride even for chroma planes side by side. The second one starts half a
        // line in, so its view ends half a line later, which is why the IMC2 size includes that
        // extra half line.
        QVERIFY(layout.offsets[i] >= 0 && layout.offsets[i] + bytes <= layout.size);
        // IMC2 and IMC4 put the chroma planes side by side: each writes its own half line.
        const bool sideBySide = name == "IMC2" || name == "IMC4";
        // With a stride of 96, such a chroma line is 48 bytes long. Writing all 96 would run into
        // the other chroma plane and report an overlap that is not there.
        const int lineBytes = sideBySide && i > 0 ? layout.strides[i] / 2 : layout.strides[i];
        for (int line = 0; line < layout.lines[i]; ++line)
            memset(buffer + layout.offsets[i] + qint64(line) * layout.strides[i], 1 + i, size_t(lineBytes));
        planeBytes += qint64(lineBytes) * layout.lines[i];
    }
    // A separate pass, run after the last plane is written: if two planes overlapped, the later
    // one would have replaced the earlier one's value, which a check inside the first loop would
    // miss.
    for (int i = 0; i < layout.planeCount; ++i) {
        const bool sideBySide = name == "IMC2" || name == "IMC4";
        const int lineBytes = sideBySide && i > 0 ? layout.strides[i] / 2 : layout.strides[i];
        for (int line = 0; line < layout.lines[i]; ++line) {
            const uint8_t *start = buffer + layout.offsets[i] + qint64(line) * layout.strides[i];
            for (int x = 0; x < lineBytes; ++x)
                QCOMPARE(int(start[x]), 1 + i);
        }
    }
    for (int i = 0; i < guard; ++i) {
        QCOMPARE(int(memory[size_t(i)]), 0xA5);
        QCOMPARE(int(memory[memory.size() - 1 - size_t(i)]), 0xA5);
    }
    const FourccDescription *description = fourccDescription(fourcc);
    // A lower bound, since padding may add bytes. v210 at 96 pixels has a line of 256 bytes, or
    // 2048 bits, against 96 * 20 = 1920 from the table.
    QVERIFY(planeBytes * 8 >= qint64(width) * height * description->bitsPerPixel);
}

// Checks makeFourcc through the bytes as they lie in the frame record, and once against a plain
// number: 'I' is 0x49 and '4' is 0x34, so "I444" is 0x34343449 with the first character lowest.
void TestFrameLayout::fourccInMemoryOrder()
{
    frame_tt frame;
    frame.fourcc = makeFourcc("YV16");
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&frame.fourcc), 4), QByteArray("YV16"));
    QCOMPARE(makeFourcc("I444"), uint32_t(0x34343449));
}

QTEST_GUILESS_MAIN(TestFrameLayout)
#include "tst_framelayout.moc"
