/*
 * Checks the frame that joins two views of one buffer: a descriptor through which the kit writes,
 * and a Picture through which the program reads. The layout follows either from a bit depth and a
 * YUV flag or from a FourCC. The tests compare strides and plane offsets, write through the
 * descriptor and read through the picture, whose second and third planes are swapped against
 * memory. Layouts that cannot be made must end in an exception from the constructor. Each test
 * builds its own frames, so the order of the tests does not matter.
 */
#include "media/mainconcept/MainConceptFrame.h"

#include "media/core/FrameGeometry.h"
#include "media/pictures/ColorTable.h"
#include "media/pictures/OwnedPicture.h"
#include "media/pictures/Picture.h"
#include "util/core/QormError.h"

#include "MessageCapture.h"

#include <QtTest>

using namespace Media;

namespace {

// Packs four characters with the first in the lowest byte: "YV16" becomes 0x36315659. The text
// must have at least four characters. The cast to uint8_t keeps a character above 0x7f from
// spreading its sign bit over the higher bytes.
uint32_t code(const char *text)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(text[i])) << (8 * i);
    return value;
}

using Ints = QList<int>;

} // namespace

// Needed for the enum types to serve as test columns, which keep their values in QVariant.
Q_DECLARE_METATYPE(FrameFormat::PixelPacking)
Q_DECLARE_METATYPE(BitDepth)

class TestMainConceptFrame : public QObject
{
    Q_OBJECT

private slots:
    void layoutByBitDepth_data();
    void layoutByBitDepth();
    void layoutByFourcc_data();
    void layoutByFourcc();
    void invalidBitDepth_data();
    void invalidBitDepth();
    void refusedLayouts_data();
    void refusedLayouts();
    void cloneCopiesTheBytes();
};

// Strides and offsets are in bytes and listed in memory order, with offsets counted from the first
// plane. For 1920x1080 at 8 bits the luma takes 2073600 bytes and each chroma plane 1036800, so
// the third plane starts at 3110400.
void TestMainConceptFrame::layoutByBitDepth_data()
{
    QTest::addColumn<BitDepth>("depth");
    QTest::addColumn<bool>("yuv");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<Ints>("strides");
    QTest::addColumn<Ints>("offsets");
    QTest::newRow("8-bit 1920x1080") << BitDepth8 << true << 1920 << 1080 << FrameFormat::PackingYUV422P
                                     << QByteArray("YV16") << Ints {1920, 960, 960}
                                     << Ints {0, 1920 * 1080, 1920 * 1080 + 960 * 1080};
    // At 8 bits the YUV flag changes nothing: asking for RGB gives the same YV16 layout. At 12
    // bits, in the last two rows, it chooses between W412 and R36P.
    QTest::newRow("8-bit, RGB asked") << BitDepth8 << false << 16 << 2 << FrameFormat::PackingYUV422P
                                      << QByteArray("YV16") << Ints {16, 8, 8} << Ints {0, 32, 48};
    // A v210 line is padded to whole groups of 48 pixels in 128 bytes. 1920 pixels are exactly 40
    // groups, or 5120 bytes.
    QTest::newRow("10-bit 1920") << BitDepth10 << true << 1920 << 4 << FrameFormat::PackingUYVY10 << QByteArray("v210")
                                 << Ints {5120} << Ints {0};
    // 1280 pixels fill 26 groups and part of another, so the line takes 27 * 128 = 3456 bytes.
    // This row fails if the rounding is left out.
    QTest::newRow("10-bit 1280") << BitDepth10 << true << 1280 << 4 << FrameFormat::PackingUYVY10 << QByteArray("v210")
                                 << Ints {3456} << Ints {0};
    // A 12-bit sample takes two bytes, so 8 pixels need 16 bytes a line and two lines make 32
    // bytes for each of the three full-size planes.
    QTest::newRow("12-bit YUV") << BitDepth12 << true << 8 << 2 << FrameFormat::PackingYUV444P12 << QByteArray("W412")
                                << Ints {16, 16, 16} << Ints {0, 32, 64};
    QTest::newRow("12-bit RGB") << BitDepth12 << false << 8 << 2 << FrameFormat::PackingRGB12P << QByteArray("R36P")
                                << Ints {16, 16, 16} << Ints {0, 32, 64};
}

// The descriptor the kit writes through names the planes the picture views: the kit writes each
// plane whole, and the picture reads back what was written, its second plane from the third in
// memory. Bytes outside the buffer would be caught by the address sanitizer.
void TestMainConceptFrame::layoutByBitDepth()
{
    QFETCH(BitDepth, depth);
    QFETCH(bool, yuv);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(FrameFormat::PixelPacking, packing);
    QFETCH(QByteArray, fourcc);
    QFETCH(Ints, strides);
    QFETCH(Ints, offsets);
    MainConceptFrame frame(packing, FrameFormat::DominanceTopFieldFirst, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(width, height), depth, yuv, ColorTable());
    CodecKit::frame_tt *descriptor = frame.frame();
    QCOMPARE(int(descriptor->width), width);
    QCOMPARE(int(descriptor->height), height);
    // Compares the code as it lies in memory, where on a little-endian machine the lowest byte,
    // the first character, comes first.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&descriptor->fourcc), 4), fourcc);
    // The start of the buffer must be aligned to 16 bytes; the later planes follow from the
    // offsets checked below.
    QCOMPARE(quintptr(descriptor->planes[0]) % 16, quintptr(0));
    // The descriptor has four slots. Those the layout does not use must be null with stride 0, so
    // that no stale pointer is left in them.
    for (int i = 0; i < 4; ++i) {
        if (i < strides.size()) {
            QCOMPARE(descriptor->strides[i], strides.at(i));
            QCOMPARE(descriptor->planes[i] - descriptor->planes[0], std::ptrdiff_t(offsets.at(i)));
        } else {
            QVERIFY(!descriptor->planes[i]);
            QCOMPARE(descriptor->strides[i], 0);
        }
    }
    const Picture &picture = frame.picture();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.pixelPacking(), packing);
    QCOMPARE(picture.dominance(), FrameFormat::DominanceTopFieldFirst);
    QCOMPARE(picture.fullSize(), FrameSize(width, height));
    QCOMPARE(picture.planes(), strides.size());
    // Memory plane i gets the byte 'a' + i, as a kit would write it.
    for (int i = 0; i < strides.size(); ++i)
        memset(descriptor->planes[i], 'a' + i, size_t(strides.at(i)) * size_t(height));
    // Indexed by the picture's plane, giving the plane in memory. YV16 stores V before U while the
    // picture puts U first, so picture plane 1 must read 'c', the letter of memory plane 2. The
    // 12-bit layouts, RGB included, go through the same exchange.
    const int memoryPlaneOfPicturePlane[3] = {0, 2, 1};
    for (int p = 0; p < picture.planes(); ++p) {
        const int memoryPlane = picture.planes() == 3 ? memoryPlaneOfPicturePlane[p] : 0;
        const Plane &plane = picture.plane(p);
        QCOMPARE(plane.mem().constUint8Ptr(), descriptor->planes[memoryPlane]);
        QCOMPARE(plane.fullBytesPerLine(), strides.at(memoryPlane));
        // One height serves for all the planes because none of these layouts halves the chroma
        // vertically; the 16x2 frame has planes of 32, 16 and 16 bytes.
        QCOMPARE(plane.mem().size(), strides.at(memoryPlane) * height);
        // The last byte is the telling one: a plane that was too long or started too late would
        // end in its neighbour's letter or outside the buffer.
        QCOMPARE(plane.mem().constUint8Ptr()[plane.mem().size() - 1], uint8_t('a' + memoryPlane));
    }
}

// The packing is handed to the constructor next to the FourCC, so the two must describe the same
// layout; the plane count is what follows from them.
void TestMainConceptFrame::layoutByFourcc_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<FrameFormat::PixelPacking>("packing");
    QTest::addColumn<int>("planes");
    QTest::newRow("I420") << QByteArray("I420") << FrameFormat::PackingYUV420P << 3;
    QTest::newRow("I444") << QByteArray("I444") << FrameFormat::PackingYUV444P << 3;
    QTest::newRow("UYVY") << QByteArray("UYVY") << FrameFormat::PackingUYVY422 << 1;
    QTest::newRow("YUY2") << QByteArray("YUY2") << FrameFormat::PackingYUV422 << 1;
    QTest::newRow("BGRA") << QByteArray("BGRA") << FrameFormat::PackingBGRA << 1;
    QTest::newRow("RGB3") << QByteArray("RGB3") << FrameFormat::PackingRGB << 1;
    QTest::newRow("R48P") << QByteArray("R48P") << FrameFormat::PackingRGB16P << 3;
}

void TestMainConceptFrame::layoutByFourcc()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(FrameFormat::PixelPacking, packing);
    QFETCH(int, planes);
    // The code is a uint32_t, which selects the constructor that takes a FourCC in place of a bit
    // depth and a YUV flag.
    MainConceptFrame frame(packing, FrameFormat::DominanceProgressive, FrameFormat::PhysicalDominanceUndefined,
        FrameGeometry::simple(32, 16), code(fourcc.constData()), ColorTable());
    CodecKit::frame_tt *descriptor = frame.frame();
    QCOMPARE(descriptor->fourcc, code(fourcc.constData()));
    QCOMPARE(frame.picture().planes(), planes);
    QCOMPARE(frame.picture().pixelPacking(), packing);
    for (int i = 0; i < planes; ++i) {
        QVERIFY(descriptor->planes[i]);
        // Every plane in use has to be aligned here, not just the first.
        QCOMPARE(quintptr(descriptor->planes[i]) % 16, quintptr(0));
    }
    // Looks at the first slot after those in use: index 3 for three planes, index 1 for one.
    QVERIFY(!descriptor->planes[planes == 3 ? 3 : 1]);
}

// The depth is kept as an int and cast to BitDepth at the call, which lets a row carry a value
// that the constructor must reject.
void TestMainConceptFrame::invalidBitDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::newRow("16") << 16;
    QTest::newRow("1") << 1;
    QTest::newRow("5") << 5;
    QTest::newRow("9") << 9;
}

void TestMainConceptFrame::invalidBitDepth()
{
    QFETCH(int, depth);
    MessageCapture capture;
    // Stays empty if nothing is thrown, and the check on the beginning of the text then fails.
    QString text;
    try {
        MainConceptFrame frame(FrameFormat::PackingYUV422P, FrameFormat::DominanceProgressive,
            FrameFormat::PhysicalDominanceUndefined, FrameGeometry::simple(16, 16), BitDepth(depth), true,
            ColorTable());
    } catch (const Exceptions::QormError &error) {
        text = QString::fromUtf8(error.what());
    }
    QVERIFY2(text.startsWith(QLatin1String("Invalid bitdepth at: ")), qPrintable(text));
    QVERIFY(text.endsWith(QLatin1String("mainconcept/MediaMainConceptFrame")));
    // The exception's text must also be logged, once and word for word, with no other warning
    // beside it.
    QCOMPARE(capture.warnings(), QStringList {text});
}

void TestMainConceptFrame::refusedLayouts_data()
{
    QTest::addColumn<QByteArray>("fourcc");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("reason");
    QTest::newRow("zero size") << QByteArray("YV16") << 0 << 0 << "size out of range";
    // YV16 has half as many chroma samples as luma samples in a line, so an odd width cannot be
    // split. I420 halves the height as well, which is why 7 lines are refused below.
    QTest::newRow("odd width, 8-bit") << QByteArray("YV16") << 15 << 8 << "width not a multiple";
    QTest::newRow("odd width, 10-bit") << QByteArray("v210") << 15 << 8 << "width not a multiple";
    QTest::newRow("odd height, 4:2:0") << QByteArray("I420") << 16 << 7 << "height not a multiple";
    // NV12 is refused for its two planes, not as an unknown code: the pictures here have one plane
    // or three. H264 in the next row names no pixel layout at all.
    QTest::newRow("two planes") << QByteArray("NV12") << 16 << 8 << "no picture takes";
    QTest::newRow("unknown") << QByteArray("H264") << 16 << 8 << "unknown FourCC";
}

// A frame the kit could not write into is refused as the invalid bit depth is.
void TestMainConceptFrame::refusedLayouts()
{
    QFETCH(QByteArray, fourcc);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, reason);
    MessageCapture capture;
    QString text;
    try {
        // The packing is the same in each row, so the FourCC and the size are what bring about the
        // refusal.
        MainConceptFrame frame(FrameFormat::PackingYUV422P, FrameFormat::DominanceProgressive,
            FrameFormat::PhysicalDominanceUndefined, FrameGeometry::simple(width, height), code(fourcc.constData()),
            ColorTable());
    } catch (const Exceptions::QormError &error) {
        text = QString::fromUtf8(error.what());
    }
    // The message names the code and the size before the reason, for example "MainConceptFrame:
    // cannot lay out NV12 16x8: ". The reason is then searched for within the text, so words
    // around it may change.
    QVERIFY2(text.startsWith(QStringLiteral("MainConceptFrame: cannot lay out %1 %2x%3: ")
                                 .arg(QString::fromLatin1(fourcc))
                                 .arg(width)
                                 .arg(height)),
        qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
}

// Gives each plane its own value, clones, and then changes the original, so that a copy still
// sharing the buffer would show the new bytes.
void TestMainConceptFrame::cloneCopiesTheBytes()
{
    MainConceptFrame frame(FrameFormat::PackingYUV422P, FrameFormat::DominanceProgressive,
        FrameFormat::PhysicalDominanceUndefined, FrameGeometry::simple(16, 4), BitDepth8, true, ColorTable());
    CodecKit::frame_tt *descriptor = frame.frame();
    memset(descriptor->planes[0], 100, 16 * 4);
    // The chroma planes of a 16x4 frame are 8 bytes wide and keep the full height, hence 8 * 4
    // bytes.
    memset(descriptor->planes[1], 110, 8 * 4);
    memset(descriptor->planes[2], 120, 8 * 4);
    const QSharedPointer<OwnedPicture> copy = frame.clone();
    QVERIFY(copy);
    // Has to come after the clone: the 100 read from the copy below is what proves that the bytes
    // were copied.
    memset(descriptor->planes[0], 1, 16 * 4);
    const Picture &copied = copy->picture();
    QCOMPARE(copied.fullSize(), FrameSize(16, 4));
    QCOMPARE(copied.plane(0).mem().constUint8Ptr()[5], uint8_t(100));
    // The copy keeps the picture's order, so its plane 1 holds the 120 written to memory plane 2,
    // and its plane 2 the 110.
    QCOMPARE(copied.plane(1).mem().constUint8Ptr()[3], uint8_t(120));
    QCOMPARE(copied.plane(2).mem().constUint8Ptr()[3], uint8_t(110));
    QVERIFY(copied.plane(0).mem().constUint8Ptr() != descriptor->planes[0]);
}

QTEST_GUILESS_MAIN(TestMainConceptFrame)
#include "tst_mainconceptframe.moc"
