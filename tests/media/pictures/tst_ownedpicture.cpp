/*
 * Checks how OwnedPicture sizes its memory block, places the planes in it and shares it between
 * copies. Most tests build a picture from a packing, a geometry and sometimes an explicit plane
 * layout, then compare block size, plane offsets and line lengths with hand-worked numbers.
 * Constructor calls that must stop the program cannot run inside a normal test, so they wait as
 * named lambdas in a table. The data rows of the last test refer to those names, and main offers
 * the table before it starts any test.
 */
#include "media/pictures/OwnedPicture.h"

#include "FatalChild.h"
#include "MessageCapture.h"

#include <QtTest>

#include <limits>

using Media::ColorTable;
using Media::FrameFormat;
using Media::FrameGeometry;
using Media::FrameSize;
using Media::OwnedPicture;
using Media::PackingPlaneLayout;

// QFETCH and addColumn keep values in a QVariant, which needs FrameSize to be a known metatype.
Q_DECLARE_METATYPE(Media::FrameSize)

namespace {

const auto Undefined = FrameFormat::DominanceUndefined;
const auto Interleaved = FrameFormat::PhysicalDominanceUndefined;

// Each call builds a new table, so a palette comparison does not pass merely because both sides
// are one object.
ColorTable twoColours()
{
    return ColorTable(8, 1, 2, {ColorTable::Entry::fromRgb(1, 2, 3), ColorTable::Entry::fromRgb(4, 5, 6)});
}

// The frame takes 1920 * 1080 = 2073600 bytes of Y plus two chroma planes of 960 * 540 = 518400,
// so 3110400 in total. Several tests rely on these numbers.
OwnedPicture hd420()
{
    return OwnedPicture(
        FrameFormat::PackingYUV420P, Undefined, Interleaved, FrameGeometry::simple(1920, 1080), ColorTable());
}

// The start of a plane relative to the start of the owned picture's block.
qint32 planeOffset(const OwnedPicture &owned, int plane)
{
    return owned.planeMem(plane).span().start() - owned.mem().span().start();
}

// The keys must match the names in programmingErrorsStop_data. Nothing fails while the table is
// built, because each lambda creates its picture only when it is called.
FatalCases fatalCases()
{
    FatalCases cases;
    cases.insert("plane3", [] { hd420().plane(3); });
    cases.insert("planeMem-1", [] { hd420().planeMem(-1); });
    // Here the constructor itself must stop: the expected message shows that it asks the packing
    // for its plane count.
    cases.insert("invalid", [] {
        OwnedPicture(FrameFormat::PackingInvalid, Undefined, Interleaved, FrameGeometry::simple(4, 4), ColorTable());
    });
    return cases;
}

} // namespace

// QTest runs the private slots as tests and calls a slot ending in _data first to get the rows for
// its namesake. The class lives in a .cpp file, so the .moc include at the end is required.
class TestOwnedPicture : public QObject
{
    Q_OBJECT

private slots:
    void empty();
    void planarLayout();
    void packedLayouts_data();
    void packedLayouts();
    void palettes();
    void fromPicture();
    void copiesShareTheBlock();
    void reAllocMem();
    void frameTooLargeGivesNullPicture();
    void fromPlaneLayout();
    void fromPlaneLayoutRealigns();
    void fromPackedPlaneLayout();
    void programmingErrorsStop_data();
    void programmingErrorsStop();
};

void TestOwnedPicture::empty()
{
    const OwnedPicture owned;
    QVERIFY(owned.picture().isNull());
    QVERIFY(owned.mem().isNull());
    // A request for zero bytes is met even by a null block; one byte is already too much.
    QVERIFY(owned.hasEnoughMem(0));
    QVERIFY(!owned.hasEnoughMem(1));
}

// Planes follow each other without gaps: U starts where Y ends, at 2073600, and V at 2073600 +
// 518400 = 2592000.
void TestOwnedPicture::planarLayout()
{
    const OwnedPicture owned = hd420();
    QCOMPARE(owned.mem().size(), 3110400);
    QCOMPARE(planeOffset(owned, 0), 0);
    QCOMPARE(planeOffset(owned, 1), 2073600);
    QCOMPARE(planeOffset(owned, 2), 2592000);
    QCOMPARE(owned.plane(0).fullBytesPerLine(), 1920);
    QCOMPARE(owned.plane(1).fullBytesPerLine(), 960);
    QCOMPARE(owned.plane(2).fullBytesPerLine(), 960);
    QCOMPARE(owned.plane(2).lineCount(), 540);
    QCOMPARE(owned.picture().planes(), 3);
}

void TestOwnedPicture::packedLayouts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("validBytes");
    QTest::addColumn<int>("blockBytes");

    // The stride is the valid byte count rounded up to 128: 3414 becomes 27 * 128 = 3456, and 720
    // lines give 2488320. The Matrox row goes from 4800 to 38 * 128 = 4864 in the same way, while
    // RGB has no padding: 5 * 3 = 15.
    QTest::newRow("uyvy10 720p") << 20 << FrameSize(1280, 720) << 3456 << 3414 << 2488320;
    QTest::newRow("matrox 1080") << 7 << FrameSize(1920, 1080) << 4864 << 4800 << 5253120;
    QTest::newRow("rgb") << 14 << FrameSize(5, 3) << 15 << 15 << 45;
}

void TestOwnedPicture::packedLayouts()
{
    QFETCH(int, value);
    QFETCH(FrameSize, size);
    QFETCH(int, stride);
    QFETCH(int, validBytes);
    QFETCH(int, blockBytes);

    const OwnedPicture owned(
        FrameFormat::PixelPacking(value), Undefined, Interleaved, FrameGeometry::simple(size), ColorTable());
    QCOMPARE(owned.mem().size(), blockBytes);
    QCOMPARE(owned.plane(0).fullBytesPerLine(), stride);
    QCOMPARE(owned.plane(0).validBytesPerLine(), validBytes);
    QCOMPARE(owned.plane(0).lineCount(), size.height());
    // A packed picture has only plane 0. Asking for plane 1 gives a null plane and does not stop
    // the program, unlike plane 3 in the fatal cases.
    QVERIFY(owned.plane(1).isNull());
    QCOMPARE(owned.picture().planes(), 1);
}

// The same colour table is passed twice, but only the palette packing keeps it; for planar YUV it
// is dropped.
void TestOwnedPicture::palettes()
{
    const OwnedPicture palette(
        FrameFormat::PackingRGBPal8, Undefined, Interleaved, FrameGeometry::simple(4, 4), twoColours());
    QCOMPARE(palette.picture().palette(), twoColours());
    const OwnedPicture planar(
        FrameFormat::PackingYUV444P, Undefined, Interleaved, FrameGeometry::simple(4, 4), twoColours());
    QVERIFY(planar.picture().palette().isEmpty());
}

void TestOwnedPicture::fromPicture()
{
    const OwnedPicture model(FrameFormat::PackingRGBPal8, FrameFormat::DominanceBottomFieldFirst,
        FrameFormat::PhysicalDominanceTopFieldFirst, FrameGeometry::simple(6, 4), twoColours());
    model.mem().fillWithChar(7);
    const OwnedPicture copy(model.picture());
    // Building from a Picture allocates a separate block, whereas copying an OwnedPicture shares
    // the existing one.
    QVERIFY(copy.mem().constStartPtr() != model.mem().constStartPtr());
    QCOMPARE(copy.picture().pixelPacking(), FrameFormat::PackingRGBPal8);
    QCOMPARE(copy.picture().dominance(), FrameFormat::DominanceBottomFieldFirst);
    QCOMPARE(copy.picture().physicalDominance(), FrameFormat::PhysicalDominanceTopFieldFirst);
    QCOMPARE(copy.picture().geometry(), FrameGeometry::simple(6, 4));
    QCOMPARE(copy.picture().palette(), twoColours());
    QCOMPARE(copy.mem().size(), 24);
}

void TestOwnedPicture::copiesShareTheBlock()
{
    // Declared outside the inner scope so that it outlives both owners. It does not keep the block
    // alive itself.
    Media::Picture view;
    {
        OwnedPicture owned(FrameFormat::PackingRGB, Undefined, Interleaved, FrameGeometry::simple(2, 2), ColorTable());
        const OwnedPicture copy = owned;
        owned.mem().fillWithChar(3);
        QCOMPARE(copy.mem().constStartPtr(), owned.mem().constStartPtr());
        // The fill went through the other object, so reading 3s here proves the sharing. A line is
        // 2 pixels of 3 bytes, hence 6.
        QCOMPARE(copy.picture().yPlane().line(1).copyToByteArray(), QByteArray(6, 3));
        // Changes through picture() change the owned picture's picture.
        owned.picture().setDominance(FrameFormat::DominanceTopFieldFirst);
        QCOMPARE(owned.picture().dominance(), FrameFormat::DominanceTopFieldFirst);
        view = copy.picture();
        QVERIFY(!view.yPlane().isNull());
    }
    // The last owner is gone: the view reads as null.
    QVERIFY(view.yPlane().isNull());
}

void TestOwnedPicture::reAllocMem()
{
    OwnedPicture owned = hd420();
    owned.mem().fillWithChar(9);
    // This copy holds on to the old block while the original moves to a new one.
    const OwnedPicture before = owned;
    owned.reAllocMem(10000000);
    QCOMPARE(owned.mem().size(), 10000000);
    QVERIFY(owned.hasEnoughMem(10000000));
    QVERIFY(!owned.hasEnoughMem(10000001));
    // The extra bytes do not shift the planes: their offsets equal those of the tightly sized
    // block, and U still ends where V begins.
    QCOMPARE(planeOffset(owned, 1), 2073600);
    QCOMPARE(planeOffset(owned, 2), 2592000);
    QCOMPARE(owned.plane(1).mem().size(), 518400);
    // The copy made before keeps the old block and its pixels.
    QVERIFY(before.mem().constStartPtr() != owned.mem().constStartPtr());
    QCOMPARE(before.mem().size(), 3110400);
    QCOMPARE(before.plane(2).line(539).copyToByteArray(), QByteArray(960, 9));
    // A smaller minimum keeps the frame's own size.
    owned.reAllocMem(16);
    QCOMPARE(owned.mem().size(), 3110400);
}

// Sizes from a damaged header must not wrap into a small block that the planes overrun.
void TestOwnedPicture::frameTooLargeGivesNullPicture()
{
    // The capture must exist before the pictures, since the warnings come while they are
    // constructed.
    MessageCapture capture;
    // One plane of 30000 * 2 * 30000 = 1800000000 bytes still fits in an int, but three make
    // 5400000000. Cut to 32 bits that would be 1105032704, a plausible but far too small block.
    const OwnedPicture planar(
        FrameFormat::PackingYUV444P10, Undefined, Interleaved, FrameGeometry::simple(30000, 30000), ColorTable());
    QVERIFY(planar.picture().isNull());
    QCOMPARE(planar.mem().size(), 0);
    // Here the single plane is already too large: 40000 * 4 * 40000 = 6400000000 bytes.
    const OwnedPicture packed(
        FrameFormat::PackingRGBA, Undefined, Interleaved, FrameGeometry::simple(40000, 40000), ColorTable());
    QVERIFY(packed.picture().isNull());
    QCOMPARE(packed.mem().size(), 0);
    QVERIFY(capture.warnings().contains("PlanarPackingImpl: doesn't work for this width"));
    QVERIFY(capture.warnings().contains("PackedPackingImpl: doesn't work for this width"));
}

void TestOwnedPicture::fromPlaneLayout()
{
    PackingPlaneLayout layout;
    layout.width = 8;
    layout.height = 4;
    layout.planeCount = 3;
    // Strides are wider than the pixels need: Y takes 16 * 4 = 64 bytes and U 8 * 4 = 32, which
    // gives the offsets 64 and 96. V needs 32 more, up to 128, so a frame size of 136 leaves 8
    // spare bytes at the end.
    layout.stride[0] = 16;
    layout.stride[1] = 8;
    layout.stride[2] = 8;
    layout.planeOffset[0] = 0;
    layout.planeOffset[1] = 64;
    layout.planeOffset[2] = 96;
    layout.frameSize = 136;
    MessageCapture capture;
    const OwnedPicture owned(
        FrameFormat::PackingYUV422P, Undefined, Interleaved, FrameGeometry::simple(8, 4), layout, ColorTable());
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(owned.mem().size(), 136);
    QCOMPARE(planeOffset(owned, 0), 0);
    QCOMPARE(owned.plane(0).mem().size(), 64);
    QCOMPARE(planeOffset(owned, 1), 64);
    QCOMPARE(owned.plane(1).mem().size(), 32);
    QCOMPARE(planeOffset(owned, 2), 96);
    QCOMPARE(owned.plane(2).mem().size(), 40); // to the end of the block
    QCOMPARE(owned.plane(0).fullBytesPerLine(), 16);
    // Valid bytes come from the picture width and packing, not from the stride: 8 for Y, and 4 for
    // the half-width chroma.
    QCOMPARE(owned.plane(0).validBytesPerLine(), 8);
    QCOMPARE(owned.plane(1).validBytesPerLine(), 4);
}

// The buffer start is realigned only when it is not aligned already; the warning says so.
void TestOwnedPicture::fromPlaneLayoutRealigns()
{
    PackingPlaneLayout layout;
    layout.planeCount = 3;
    layout.stride[0] = layout.stride[1] = layout.stride[2] = 4;
    layout.planeOffset[1] = 16;
    layout.planeOffset[2] = 32;
    layout.frameSize = 48;
    // Whether the allocator already returns an aligned start is not known beforehand, so either
    // outcome is accepted as long as block size and warning agree.
    for (int alignment : {16, 4096}) {
        layout.alignment = alignment;
        MessageCapture capture;
        const OwnedPicture owned(
            FrameFormat::PackingYUV444P, Undefined, Interleaved, FrameGeometry::simple(4, 4), layout, ColorTable());
        const quintptr start = quintptr(owned.plane(0).mem().constStartPtr());
        QCOMPARE(start % quintptr(alignment), quintptr(0));
        // Realigning adds alignment - 1 bytes, enough to move the start forward to the next
        // boundary: 63 bytes for 16, or 4143 for 4096. A size other than 48 therefore shows that
        // it happened.
        const bool realigned = owned.mem().size() != 48;
        QCOMPARE(realigned,
            capture.contains(
                QStringLiteral("Media::OwnedPicture:init: buffer start position aligned to %1 bytes").arg(alignment)));
        if (realigned)
            QCOMPARE(owned.mem().size(), 48 + alignment - 1);
        // V runs to the end of the block.
        QCOMPARE(owned.plane(2).mem().size(), owned.mem().size() - planeOffset(owned, 2));
        // Moving the start must carry all planes along, so the distance from Y to V stays 32.
        QCOMPARE(planeOffset(owned, 2) - planeOffset(owned, 0), 32);
    }
}

void TestOwnedPicture::fromPackedPlaneLayout()
{
    PackingPlaneLayout layout;
    layout.planeCount = 1;
    // 32 one-byte pixels in a 40-byte line leave 8 bytes of padding, and 4 lines make the frame
    // size of 160.
    layout.stride[0] = 40;
    layout.frameSize = 160;
    const OwnedPicture owned(
        FrameFormat::PackingRGBPal8, Undefined, Interleaved, FrameGeometry::simple(32, 4), layout, twoColours());
    QCOMPARE(owned.plane(0).fullBytesPerLine(), 40);
    QCOMPARE(owned.plane(0).validBytesPerLine(), 32);
    QCOMPARE(owned.plane(0).lineCount(), 4);
    QCOMPARE(owned.picture().palette(), twoColours());
}

void TestOwnedPicture::programmingErrorsStop_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("plane 3") << "plane3" << QByteArray("Media::OwnedPicture: unexpected plane");
    QTest::newRow("planeMem -1") << "planeMem-1" << QByteArray("Media::OwnedPicture: unexpected plane");
    QTest::newRow("invalid packing") << "invalid" << QByteArray("NullPackingImpl::planeCount called");
}

void TestOwnedPicture::programmingErrorsStop()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, message);

    const FatalRun run = runFatalCase(name);
    QVERIFY2(run.stopped, run.errors.constData());
    // The message is searched for within the error output, which is also printed if the check
    // fails.
    QVERIFY2(run.errors.contains(message), run.errors.constData());
}

// A result of 0 or more means a fatal case was asked for, so the process must end with that code
// instead of running the tests.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int child = runFatalCaseIfAsked(fatalCases());
    if (child >= 0)
        return child;
    TestOwnedPicture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ownedpicture.moc"
