/*
 * Checks how Media::Picture and Media::Plane describe image memory and how Plane copies lines
 * between such descriptions. A test fills a Memory or OwnPlane with computable bytes, lays a
 * picture or plane over it and compares line sizes, contents or logged warnings with worked-out
 * values. Pictures and planes only view the memory, so the block behind them has to stay
 * referenced while they are read. Where the warnings matter, a MessageCapture is created ahead of
 * the call and asked afterwards. Slots ending in _data supply rows, and QtTest runs the slot of
 * the same name once per row.
 */
#include "media/pictures/Bands.h"
#include "media/pictures/Picture.h"
#include "media/streams/Frame.h"
#include "util/core/QormError.h"
#include "util/mem/BlockRef.h"

#include "MessageCapture.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <numeric>

using Media::ColorTable;
using Media::FrameFormat;
using Media::FrameGeometry;
using Media::FrameSize;
using Media::Picture;
using Media::Plane;

namespace {

const auto Undefined = FrameFormat::DominanceUndefined;
// Despite its name this is the undefined physical dominance, the same value that a null Picture
// reports.
const auto Interleaved = FrameFormat::PhysicalDominanceUndefined;

// A block of bytes 0, 1, 2 … (modulo 251, so lines of common lengths differ).
struct Memory
{
    explicit Memory(int size)
        : block(Mem::BlockRef::allocate(size))
    {
        quint8 *bytes = block.section().quint8Ptr();
        for (int i = 0; i < size; ++i)
            bytes[i] = quint8(i % 251);
    }
    Mem::Section section() const { return block.section(); }
    quint8 *bytes() const { return block.section().quint8Ptr(); }

    // Keeps the bytes alive for the sections handed out. Once the last reference goes, planes over
    // them turn null, which planeBasics uses.
    Mem::BlockRef block;
};

// A plane of its own memory: lines of `valid` bytes at `stride`, each byte the line number
// times 16 plus its position (modulo 256), padding bytes 0xEE.
struct OwnPlane
{
    OwnPlane(int lines, int stride, int valid, quint8 base = 0)
        : memory(lines * stride)
        , plane(memory.section(), stride, valid)
    {
        for (int line = 0; line < lines; ++line) {
            for (int x = 0; x < stride; ++x)
                memory.bytes()[line * stride + x] = x < valid ? quint8(base + line * 16 + x) : 0xEE;
        }
    }
    // Gives the valid bytes of a line as a separate copy. Padding is not included and has to be
    // read through memory.bytes().
    QByteArray line(int n) const { return plane.line(n).copyToByteArray(); }

    // Must stay declared before plane: members are initialised in declaration order, and plane is
    // built from memory.section().
    Memory memory;
    Plane plane;
};

ColorTable someColours()
{
    return ColorTable(8, 0, 0, {ColorTable::Entry::fromRgb(255, 0, 0), ColorTable::Entry::fromRgb(0, 0, 255)});
}

} // namespace

// Lets the data tables hold a FrameGeometry column, which addColumn and QFETCH handle through Qt's
// metatype system.
Q_DECLARE_METATYPE(Media::FrameGeometry)

class TestPicture : public QObject
{
    Q_OBJECT

private slots:
    void nullPicture();
    void packedUyvy10();
    void packedRefusesWidthTheLayoutCannotExpress();
    void packedOfPlanarPackingIsOnePlane();
    void planarOfPackedPackingIsNull();
    void palettes();
    void planarLineBytes_data();
    void planarLineBytes();
    void fromFrameFormat();
    void withGeometry_data();
    void withGeometry();
    void withGeometryLowersValidBytes();
    void planeIndexThrows_data();
    void planeIndexThrows();
    void fromQImage();
    void fromQImageRefusesOtherFormats();
    void debugOutput();
    void frameCarriesPicture();

    void planeBasics();
    void fractionalLinesWarn();
    void copySwappingLines();
    void copyAllowingRightCrop();
    void copyWholePlane();
    void copyOneField_data();
    void copyOneField();
    void copyOneFieldStopsAtSourceEnd();
    void copyAllowingCrop();
    void copyAllowingCropSameInEveryBandCount();
};

void TestPicture::nullPicture()
{
    const Picture picture;
    QVERIFY(picture.isNull());
    QCOMPARE(picture.pixelPacking(), FrameFormat::PackingInvalid);
    QCOMPARE(picture.dominance(), FrameFormat::DominanceUndefined);
    QCOMPARE(picture.physicalDominance(), FrameFormat::PhysicalDominanceUndefined);
    QVERIFY(picture.geometry().isNull());
    QCOMPARE(int(picture.preferredTransformation()), 0);
    QVERIFY(picture.palette().isEmpty());
    QVERIFY(!picture.displayAspectRatio().isValid());
    QVERIFY(picture.yPlane().isNull() && picture.uPlane().isNull() && picture.vPlane().isNull());
    QCOMPARE(picture.planesByteSize(), 0);
}

void TestPicture::packedUyvy10()
{
    Memory memory(3456 * 720);
    const Picture picture = Picture::packed(FrameFormat::PackingUYVY10, FrameFormat::DominanceProgressive, Interleaved,
        FrameGeometry::simple(1280, 720), memory.section(), 3456, ColorTable());
    QVERIFY(!picture.isNull());
    // Six pixels take 16 bytes in this packing, and a partly used group is rounded up to a whole
    // byte: 1280 * 16 / 6 = 3413.3, so 3414. The other 42 bytes of the stride are padding, which
    // planesByteSize counts in.
    QCOMPARE(picture.yPlane().validBytesPerLine(), 3414);
    QCOMPARE(picture.yPlane().fullBytesPerLine(), 3456);
    QCOMPARE(picture.yPlane().lineCount(), 720);
    QCOMPARE(picture.planes(), 1);
    QCOMPARE(picture.planesByteSize(), 3456 * 720);
    QCOMPARE(picture.bitDepth(), 10);
    QCOMPARE(picture.dominance(), FrameFormat::DominanceProgressive);
    QVERIFY(!picture.isDisplayCropped());
    // A copy views the same bytes.
    const Picture copy = picture;
    // Written after the copy was made, so a copy with bytes of its own would still show the old
    // value 5.
    memory.bytes()[5] = 0x42;
    QCOMPARE(copy.yPlane().line(0).constUint8Ptr()[5], quint8(0x42));
}

void TestPicture::packedRefusesWidthTheLayoutCannotExpress()
{
    Memory memory(4096);
    MessageCapture capture;
    // In 4:1:1 four pixels share a chroma pair, and 718 = 4 * 179 + 2 leaves a remainder. The
    // width calculation warns first and the refusal of the packing second; comparing the whole
    // list pins both the texts and that order.
    const Picture picture = Picture::packed(FrameFormat::PackingYUV411, Undefined, Interleaved,
        FrameGeometry::simple(718, 2), memory.section(), 2048, ColorTable());
    QVERIFY(picture.isNull());
    QCOMPARE(capture.warnings(),
        QStringList({"PackedPackingImpl: doesn't work for this width", "unhandled packed pixel packing"}));
}

void TestPicture::packedOfPlanarPackingIsOnePlane()
{
    Memory memory(1920 * 1080);
    // A planar packing is not refused here. The single section becomes the Y plane with one byte
    // per pixel, and planes() reports 1 although planar() gives three planes for the same packing.
    const Picture picture = Picture::packed(FrameFormat::PackingYUV420P, Undefined, Interleaved,
        FrameGeometry::simple(1920, 1080), memory.section(), 1920, ColorTable());
    QCOMPARE(picture.planes(), 1);
    QCOMPARE(picture.yPlane().validBytesPerLine(), 1920);
}

void TestPicture::planarOfPackedPackingIsNull()
{
    Memory memory(64);
    MessageCapture capture;
    // The reverse mix-up is refused: planar() gives a null picture for a packed packing, while
    // packed() accepts a planar one.
    const Picture picture = Picture::planar(FrameFormat::PackingYUV422, Undefined, Interleaved,
        FrameGeometry::simple(4, 4), memory.section(), 8, memory.section(), 8, memory.section(), 8);
    QVERIFY(picture.isNull());
    QCOMPARE(capture.warnings(), QStringList("unhandled planar pixel packing"));
}

void TestPicture::palettes()
{
    Memory memory(16);
    {
        // A missing palette is only warned about and the picture is still made, so callers cannot
        // rely on isNull() to notice it.
        MessageCapture capture;
        const Picture picture = Picture::packed(FrameFormat::PackingRGBPal8, Undefined, Interleaved,
            FrameGeometry::simple(4, 4), memory.section(), 4, ColorTable());
        QVERIFY(!picture.isNull());
        QCOMPARE(capture.warnings(), QStringList("no valid palette supplied for RGB PAL8"));
    }
    const Picture withPalette = Picture::packed(FrameFormat::PackingRGBPal8, Undefined, Interleaved,
        FrameGeometry::simple(4, 4), memory.section(), 4, someColours());
    QCOMPARE(withPalette.palette(), someColours());
    // A palette handed to a packing that uses none is dropped, not stored.
    const Picture rgb = Picture::packed(FrameFormat::PackingRGB, Undefined, Interleaved, FrameGeometry::simple(1, 4),
        memory.section(), 3, someColours());
    QVERIFY(rgb.palette().isEmpty());
}

void TestPicture::planarLineBytes_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("luma");
    QTest::addColumn<int>("chroma");

    // The first column is the raw PixelPacking number, so renumbering the enumerators breaks these
    // rows. Chroma widths round down: 722 / 4 gives 180 and 1921 / 2 gives 960. Samples deeper
    // than 8 bits take two bytes, so 1920 pixels of 10-bit 4:2:2 need 3840 luma and 1920 chroma
    // bytes.
    QTest::newRow("yuv411p") << 2 << 722 << 722 << 180;
    QTest::newRow("yuv420p") << 4 << 1921 << 1921 << 960;
    QTest::newRow("yuv422p") << 8 << 1920 << 1920 << 960;
    QTest::newRow("yuv422p10") << 9 << 1920 << 3840 << 1920;
    QTest::newRow("yuv444p") << 11 << 7 << 7 << 7;
    QTest::newRow("yuv444p10") << 12 << 7 << 14 << 14;
    QTest::newRow("yuv444p12") << 13 << 7 << 14 << 14;
    QTest::newRow("rgb16p") << 31 << 7 << 14 << 14;
    QTest::newRow("rgb12p") << 32 << 7 << 14 << 14;
}

void TestPicture::planarLineBytes()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(int, luma);
    QFETCH(int, chroma);

    Memory y(4 * luma);
    // Four lines at a stride of chroma + 1 need 4 bytes more than the samples, and the V plane at
    // chroma + 2 needs 8 more. The unequal strides reveal exchanged chroma planes, whose valid
    // byte counts are the same.
    Memory u(4 * chroma + 4);
    Memory v(4 * chroma + 8);
    const Picture picture = Picture::planar(FrameFormat::PixelPacking(value), Undefined, Interleaved,
        FrameGeometry::simple(width, 4), y.section(), luma, u.section(), chroma + 1, v.section(), chroma + 2);
    QCOMPARE(picture.planes(), 3);
    QCOMPARE(picture.yPlane().validBytesPerLine(), luma);
    QCOMPARE(picture.uPlane().validBytesPerLine(), chroma);
    QCOMPARE(picture.vPlane().validBytesPerLine(), chroma);
    // Strides are the creator's.
    QCOMPARE(picture.uPlane().fullBytesPerLine(), chroma + 1);
    QCOMPARE(picture.vPlane().fullBytesPerLine(), chroma + 2);
    QCOMPARE(picture.planesByteSize(), 4 * luma + 4 * chroma + 4 + 4 * chroma + 8);
    QVERIFY(picture.palette().isEmpty());
}

void TestPicture::fromFrameFormat()
{
    Memory memory(1024);
    const FrameFormat format(FrameFormat::DominanceTopFieldFirst, FrameFormat::PhysicalDominanceBottomFieldFirst,
        Media::FrameRate(25, 1, false), 16, 4, Media::AspectRatio(Media::AspectRatio::Display16_9),
        FrameFormat::PackingUYVY422);
    // This constructor takes packing, both dominances and aspect ratio from the format and the
    // line bytes from packing and geometry: 16 pixels of 2 bytes make 32. The palette is passed to
    // show that UYVY422 drops it.
    const Picture picture(format, FrameGeometry::simple(16, 4), memory.section(), 32, someColours());
    QCOMPARE(picture.pixelPacking(), FrameFormat::PackingUYVY422);
    QCOMPARE(picture.dominance(), FrameFormat::DominanceTopFieldFirst);
    QCOMPARE(picture.physicalDominance(), FrameFormat::PhysicalDominanceBottomFieldFirst);
    QCOMPARE(picture.displayAspectRatio(), Media::AspectRatio(Media::AspectRatio::Display16_9));
    QCOMPARE(picture.yPlane().validBytesPerLine(), 32);
    QVERIFY(picture.palette().isEmpty());

    // A width the packing cannot express still gives a picture, with 0 valid bytes.
    FrameFormat mono = format;
    mono.setPixelPacking(FrameFormat::PackingMono);
    MessageCapture capture;
    // The format still says 16 pixels, which one bit per pixel would fit into 2 bytes. The result
    // of 0 shows that the geometry's 12 is what counts, and 12 is not a multiple of 8.
    const Picture odd(mono, FrameGeometry::simple(12, 4), memory.section(), 2, ColorTable());
    QVERIFY(!odd.isNull());
    QCOMPARE(odd.yPlane().validBytesPerLine(), 0);
    // The constructor's warnings start with a capital letter, unlike the otherwise similar ones of
    // Picture::packed and Picture::planar, so the texts are not interchangeable.
    QVERIFY(capture.warnings().contains("Unhandled packed pixel packing"));

    FrameFormat palette = format;
    palette.setPixelPacking(FrameFormat::PackingRGBPal8);
    // Drops the messages of the mono picture, so that the exact comparison below sees the palette
    // warning alone.
    capture.clear();
    const Picture noPalette(palette, FrameGeometry::simple(16, 4), memory.section(), 16, ColorTable());
    QCOMPARE(capture.warnings(), QStringList("No valid palette supplied for RGB PAL8"));
    QCOMPARE(noPalette.pixelPacking(), FrameFormat::PackingRGBPal8);
}

void TestPicture::withGeometry_data()
{
    QTest::addColumn<FrameGeometry>("geometry");
    QTest::addColumn<bool>("fits");

    // The picture is 64 x 8. Sizes up to that fit, with whatever window these rows choose, while
    // one more pixel, one more line or a null geometry is refused.
    QTest::newRow("same size, other window") << FrameGeometry(FrameSize(64, 8), 2, 62, 1, 7) << true;
    QTest::newRow("smaller") << FrameGeometry::simple(32, 4) << true;
    QTest::newRow("wider") << FrameGeometry::simple(65, 8) << false;
    QTest::newRow("taller") << FrameGeometry::simple(64, 9) << false;
    QTest::newRow("null") << FrameGeometry() << false;
}

void TestPicture::withGeometry()
{
    QFETCH(FrameGeometry, geometry);
    QFETCH(bool, fits);

    Memory memory(3 * 64 * 8);
    // One block of 1536 bytes is cut into three planes of 512 bytes, each 8 lines of 64.
    const Picture picture = Picture::planar(FrameFormat::PackingYUV444P, Undefined, Interleaved,
        FrameGeometry::simple(64, 8), memory.section().left(512), 64, memory.section().subsection(512, 512), 64,
        memory.section().toEndFrom(1024), 64);
    MessageCapture capture;
    const Picture seen = picture.withGeometry(geometry);
    QCOMPARE(!seen.isNull(), fits);
    if (!fits) {
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY(capture.warnings().first().startsWith("WithGeometry: can't apply"));
        return;
    }
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(seen.geometry(), geometry);
    // Only the valid byte count follows the new width. For the row "smaller" it drops to 32 while
    // the stride stays 64, and each plane still spans its 512 bytes, so 8 lines remain reachable
    // although the geometry has 4.
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(seen.plane(index).validBytesPerLine(), geometry.fullSize().width());
        QCOMPARE(seen.plane(index).fullBytesPerLine(), 64);
        QCOMPARE(seen.plane(index).mem().span(), picture.plane(index).mem().span());
    }
    // A null picture stays null even for a geometry that fits the real one, and this costs one
    // warning as well.
    MessageCapture nullCapture;
    QVERIFY(Picture().withGeometry(geometry).isNull());
    QCOMPARE(nullCapture.warnings().size(), 1);
}

void TestPicture::withGeometryLowersValidBytes()
{
    Memory memory(3456 * 4);
    const Picture picture = Picture::packed(FrameFormat::PackingUYVY10, Undefined, Interleaved,
        FrameGeometry::simple(1280, 4), memory.section(), 3456, ColorTable());
    // Valid bytes are computed again from packing and width, not scaled from the old count: 720 *
    // 16 / 6 = 1920, down from 3414. The stride belongs to the memory and stays.
    const Picture narrower = picture.withGeometry(FrameGeometry::simple(720, 4));
    QCOMPARE(narrower.yPlane().validBytesPerLine(), 1920);
    QCOMPARE(narrower.yPlane().fullBytesPerLine(), 3456);
    QVERIFY(narrower.uPlane().isNull());
}

void TestPicture::planeIndexThrows_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
}

void TestPicture::planeIndexThrows()
{
    QFETCH(int, index);
    Picture picture;
    MessageCapture capture;
    // The index follows its text without a space. The number before MediaPicture may be any
    // digits, while the anchors keep anything else from being added at either end.
    const QRegularExpression text(QStringLiteral("^Unexpected plane index%1 at: \\d+MediaPicture$").arg(index));
    try {
        picture.plane(index);
        QFAIL("no exception");
    } catch (const Exceptions::QormError &error) {
        QVERIFY2(text.match(QString::fromUtf8(error.what())).hasMatch(), error.what());
    }
    try {
        // The reference to const selects the const overload of plane(), which has to throw with
        // the same text as the other one.
        const Picture &constant = picture;
        constant.plane(index);
        QFAIL("no exception");
    } catch (const Exceptions::QormError &error) {
        QVERIFY2(text.match(QString::fromUtf8(error.what())).hasMatch(), error.what());
    }
    // Each of the two throws also logs a warning, and the first is checked for carrying the
    // exception's text.
    QCOMPARE(capture.warnings().size(), 2);
    QVERIFY(text.match(capture.warnings().first()).hasMatch());
    // Addresses are compared, not contents: plane() must return the picture's own members, so that
    // 0, 1 and 2 are the Y, U and V planes even in a null picture.
    QCOMPARE(&picture.plane(0), &picture.yPlane());
    QCOMPARE(&picture.plane(1), &picture.uPlane());
    QCOMPARE(&picture.plane(2), &picture.vPlane());
}

void TestPicture::fromQImage()
{
    QImage image(640, 480, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 40));
    Mem::BlockRef holder;
    // The picture holds no reference itself; the caller receives it in holder and decides how long
    // the view lasts. Equal addresses below prove that no pixels are copied. They are taken with
    // constBits(), because bits() could detach a shared image and give another address.
    const Picture picture = Picture::fromQImage(image, holder);
    QCOMPARE(picture.pixelPacking(), FrameFormat::PackingBGRA);
    QCOMPARE(picture.geometry(), FrameGeometry::simple(640, 480));
    QCOMPARE(picture.yPlane().fullBytesPerLine(), 2560);
    QCOMPARE(picture.yPlane().validBytesPerLine(), 2560);
    QCOMPARE(picture.yPlane().lineCount(), 480);
    // The image's own bytes, in memory order B, G, R, A.
    QCOMPARE(picture.yPlane().line(0).constUint8Ptr(), image.constBits());
    // Red 10, green 20, blue 30 and alpha 40 are 0a, 14, 1e and 28 in hexadecimal, so blue comes
    // first in memory.
    const QByteArray first = picture.yPlane().line(0).left(4).copyToByteArray();
    QCOMPARE(first, QByteArray::fromHex("1e140a28"));
    // The picture lives no longer than its holder.
    holder.reset();
    QVERIFY(picture.yPlane().isNull());
}

void TestPicture::fromQImageRefusesOtherFormats()
{
    const QImage image(8, 8, QImage::Format_RGB888);
    Mem::BlockRef holder = Mem::BlockRef::allocate(4);
    // This second reference keeps the first block allocated. If a refused call replaced the block
    // in holder, the new one could not land on the same address and pass unnoticed.
    const Mem::BlockRef before = holder;
    MessageCapture capture;
    QVERIFY(Picture::fromQImage(image, holder).isNull());
    QCOMPARE(capture.warnings(), QStringList("fromQImage: don't handle this format yet QImage::Format_RGB888"));
    QCOMPARE(holder.data(), before.data());
}

void TestPicture::debugOutput()
{
    Memory memory(64);
    Picture picture = Picture::packed(FrameFormat::PackingRGB, FrameFormat::DominanceTopFieldFirst, Interleaved,
        FrameGeometry::simple(4, 4), memory.section(), 12, ColorTable());
    picture.setDisplayAspectRatio(Media::AspectRatio(Media::AspectRatio::Display4_3));
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which writes out what it
    // buffered, so text is complete only from the next line on. The spaces around the line breaks
    // are part of the expected output.
    QDebug(&text) << picture;
    QCOMPARE(text,
        QStringLiteral("Picture: \n geometry      : 4x4 [0-4 x 0-4] \n pixel packing : \"rgb\" \n bit depth     : 8 "
                       "\n dominance     : \"top field first\" \n aspect ratio  : \"4:3\" \n "));
}

void TestPicture::frameCarriesPicture()
{
    Memory memory(64);
    const Picture picture = Picture::packed(FrameFormat::PackingRGB, Undefined, Interleaved,
        FrameGeometry::simple(4, 4), memory.section(), 12, ColorTable());
    Media::Frame frame(picture, Media::InterleavedAudio(), Media::Data());
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.picture().geometry(), picture.geometry());
    // Equal spans show that the frame refers to the picture's bytes instead of copying them, so
    // memory has to outlive the frame's picture too.
    QCOMPARE(frame.picture().yPlane().mem().span(), picture.yPlane().mem().span());
    frame.setDisplayAspectRatio(Media::AspectRatio(Media::AspectRatio::Display16_9));
    QCOMPARE(frame.picture().displayAspectRatio(), Media::AspectRatio(Media::AspectRatio::Display16_9));
    QVERIFY(Media::Frame().isNull());
}

void TestPicture::planeBasics()
{
    const Plane null;
    QVERIFY(null.isNull());
    QCOMPARE(null.fullBytesPerLine(), 0);
    QCOMPARE(null.validBytesPerLine(), 0);
    QCOMPARE(null.lineCount(), 0);

    // Six valid bytes at a stride of 8 leave two bytes of padding, so the plane is not close
    // packed. With 8 valid bytes the returned plane is, over the same memory.
    OwnPlane own(3, 8, 6);
    QVERIFY(!own.plane.isClosePacked());
    QCOMPARE(own.plane.lineCount(), 3);
    QCOMPARE(own.line(1), QByteArray::fromHex("101112131415"));
    QVERIFY(own.plane.withValidByteCount(8).isClosePacked());
    QCOMPARE(own.plane.withValidByteCount(8).mem().span(), own.plane.mem().span());
    // Releases the block while the plane still exists. The plane keeps no reference and turns null
    // instead of pointing at freed bytes.
    own.memory.block.reset();
    QVERIFY(own.plane.isNull());
}

void TestPicture::fractionalLinesWarn()
{
    Memory memory(20);
    MessageCapture capture;
    // 20 bytes hold two and a half lines of 8. The half line is left out of the count and
    // reported, and the plane remains usable.
    const Plane plane(memory.section(), 8, 8);
    QCOMPARE(plane.lineCount(), 2);
    QCOMPARE(capture.warnings(), QStringList("Media::Plane: fractional number of lines 20 8"));
}

void TestPicture::copySwappingLines()
{
    const OwnPlane source(5, 4, 4, 0);
    const OwnPlane destination(5, 4, 4, 0x80);
    MessageCapture capture;
    Plane::copySwappingLines(destination.plane, source.plane);
    QCOMPARE(destination.line(0), source.line(1));
    QCOMPARE(destination.line(1), source.line(0));
    QCOMPARE(destination.line(2), source.line(3));
    QCOMPARE(destination.line(3), source.line(2));
    QCOMPARE(destination.line(4), QByteArray::fromHex("c0c1c2c3")); // untouched
    QVERIFY(!capture.warnings().isEmpty()); // the memory layer's, for the missing line 5
}

void TestPicture::copyAllowingRightCrop()
{
    const OwnPlane wide(3, 2000, 2000);
    const OwnPlane destination(3, 1920, 1920, 0x80);
    // The arguments are destination and its first line, source and its first line, then the line
    // count. Of 2000 source bytes the last 80 fall away at the right.
    Plane::copyAllowingRightCrop(destination.plane, 0, wide.plane, 0, 3);
    for (int line = 0; line < 3; ++line)
        QCOMPARE(destination.line(line), wide.line(line).left(1920));

    const OwnPlane narrow(3, 1800, 1800, 0x40);
    const OwnPlane untouched(3, 1920, 1920, 0x80);
    MessageCapture capture;
    // Cropping works in one direction only. A source line of 1800 bytes cannot fill 1920, so the
    // destination line is left whole instead of being partly written, with one warning for each of
    // the two lines.
    Plane::copyAllowingRightCrop(untouched.plane, 1, narrow.plane, 0, 2);
    QCOMPARE(untouched.line(1), OwnPlane(3, 1920, 1920, 0x80).line(1));
    QCOMPARE(capture.count(QtWarningMsg, "Mem::Section::setFrom - sizes don't match"), 2);

    // Counts of 0 or less copy nothing.
    MessageCapture none;
    Plane::copy(destination.plane, 0, narrow.plane, 0, 0);
    Plane::copy(destination.plane, 0, narrow.plane, 0, -3);
    QVERIFY(none.warnings().isEmpty());
}

void TestPicture::copyWholePlane()
{
    // Strides of 10 and 7 around 6 valid bytes force the copy to step through each plane by its
    // own stride. One block copy would carry padding along and shift the later lines.
    const OwnPlane source(4, 10, 6, 0x20);
    const OwnPlane destination(4, 7, 6, 0x90);
    Plane::copy(destination.plane, source.plane);
    for (int line = 0; line < 4; ++line)
        QCOMPARE(destination.line(line), source.line(line));
    // Padding stays.
    QCOMPARE(destination.memory.bytes()[6], quint8(0xEE));
}

void TestPicture::copyOneField_data()
{
    QTest::addColumn<bool>("firstField");
    QTest::newRow("first field") << true;
    QTest::newRow("second field") << false;
}

void TestPicture::copyOneField()
{
    QFETCH(bool, firstField);
    // Eight source lines fill four destination lines, with 0, 2, 4 and 6 as the first field and 1,
    // 3, 5 and 7 as the second.
    const OwnPlane source(8, 12, 10);
    const OwnPlane destination(4, 11, 10, 0x80);
    Plane::copyOneField(destination.plane, source.plane, firstField);
    for (int line = 0; line < 4; ++line)
        QCOMPARE(destination.line(line), source.line(2 * line + (firstField ? 0 : 1)));
    QCOMPARE(destination.memory.bytes()[10], quint8(0xEE));
}

// A source shorter than two lines per destination line, or narrower, is read only as far as it
// goes: the copy stops at its last whole line and copies no more of a line than it holds.
void TestPicture::copyOneFieldStopsAtSourceEnd()
{
    const OwnPlane source(5, 6, 6);
    const OwnPlane destination(4, 8, 8, 0x80);
    const OwnPlane before(4, 8, 8, 0x80);
    Plane::copyOneField(destination.plane, source.plane, false);
    QCOMPARE(destination.line(0).left(6), source.line(1));
    QCOMPARE(destination.line(1).left(6), source.line(3));
    QCOMPARE(destination.line(0).mid(6), before.line(0).mid(6));
    QCOMPARE(destination.line(2), before.line(2));
    QCOMPARE(destination.line(3), before.line(3));

    const OwnPlane first(4, 8, 8, 0x80);
    Plane::copyOneField(first.plane, source.plane, true);
    QCOMPARE(first.line(2).left(6), source.line(4));
    QCOMPARE(first.line(3), before.line(3));
}

void TestPicture::copyAllowingCrop()
{
    const OwnPlane source(6, 20, 16);
    const OwnPlane destination(5, 24, 20, 0x80);
    const OwnPlane before(5, 24, 20, 0x80);
    Plane::copyAllowingCrop(destination.plane, 1, 3, source.plane, 2, 4, 3, 9);
    for (int line = 0; line < 5; ++line) {
        QByteArray expected = before.line(line);
        if (line >= 1 && line <= 3)
            expected.replace(3, 9, source.line(line + 1).mid(4, 9));
        QCOMPARE(destination.line(line), expected);
    }
    // Padding between lines stays.
    for (int line = 0; line < 5; ++line)
        QCOMPARE(destination.memory.bytes()[line * 24 + 22], quint8(0xEE));
}

void TestPicture::copyAllowingCropSameInEveryBandCount()
{
    // 37 is prime, so no band count from 2 to 8 divides the lines evenly and an error at the seams
    // or in the last band has a chance to show.
    const int lines = 37;
    const OwnPlane source(lines, 40, 33);
    QByteArray reference;
    for (int bands = 1; bands <= 8; ++bands) {
        // Has to be a named object: it lives to the end of this pass, while an unnamed one would
        // be gone before the copy runs.
        const Media::ScopedBandCount count(bands);
        const OwnPlane destination(lines, 40, 33, 0x80);
        Plane::copyAllowingCrop(destination.plane, 0, 1, source.plane, 0, 2, lines, 30);
        // Takes the whole block with padding and untouched columns, so a stray write outside bytes
        // 1 to 30 of a line shows too.
        const QByteArray bytes = destination.memory.section().copyToByteArray();
        if (bands == 1)
            reference = bytes;
        QCOMPARE(bytes, reference);
    }
    // The loop above only proves that the band counts agree with each other. Here the common
    // result is checked against the source, from its byte 2 to destination byte 1.
    for (int line = 0; line < lines; ++line)
        QCOMPARE(reference.mid(line * 40 + 1, 30), source.line(line).mid(2, 30));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(TestPicture)

#include "tst_picture.moc"
