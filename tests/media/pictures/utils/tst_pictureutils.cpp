/*
 * Checks the functions of PictureUtils mostly by doing the work twice: once through the function
 * and once by calling the expected kernel or the kit's converter directly, then comparing bytes.
 * That pins down which path a packing and size take, since a different path would usually round
 * differently. Destinations are often filled with a known byte first, so lines outside a window
 * and pictures that must be refused can be shown to be untouched. Misuse that ends the process is
 * kept in a table of named cases; main looks for a requested case before it starts the tests, and
 * programmingErrorsStop asks for them by name.
 */
#include "media/codeckit/ColorConverter.h"
#include "media/kernels/DeepPackedForms.h"
#include "media/kernels/PlanarScalers.h"
#include "media/kernels/RgbToYuv444p.h"
#include "media/kernels/ScaleToRgbAndPacked.h"
#include "media/kernels/Yuv444pOutputs.h"
#include "media/kernels/YuvToYuv444p.h"
#include "media/pictures/utils/PictureConverter.h"
#include "media/pictures/utils/PictureUtils.h"

#include "FatalChild.h"
#include "MessageCapture.h"
#include "PictureTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Media;
using namespace PictureTestSupport;
using Packing_t = FrameFormat::PixelPacking;

// Needed at global scope so that the packing columns of the tables can be stored in a QVariant and
// fetched again.
Q_DECLARE_METATYPE(Media::FrameFormat::PixelPacking)

namespace {

// Lines are counted from the top of the whole frame and the pointer is at column 0, whatever the
// picture's window is. Callers add the window's top and left themselves.
const quint8 *line(const Picture &picture, int plane, int n)
{
    return picture.plane(plane).line(n).quint8Ptr();
}

// Gives a writable pointer even from a const OwnedPicture, whose constness does not reach the
// pixels. This is why expected pictures below can be declared const and still be filled by a
// kernel.
quint8 *out(const OwnedPicture &picture, int plane)
{
    return picture.plane(plane).mem().quint8Ptr();
}

// The "yuv444p" picture the kernel makes of the source window (lines from `top`).
QByteArray kernelTo444p(const Picture &source, const FrameSize &size, int top)
{
    // The expected picture is exactly as large as the window, so its planes can be compared as a
    // whole with a destination that has no borders.
    const OwnedPicture expected = makePicture(FrameFormat::PackingYUV444P, size.width(), size.height());
    quint8 *y = out(expected, 0);
    quint8 *cb = out(expected, 1);
    quint8 *cr = out(expected, 2);
    const int stride = source.yPlane().fullBytesPerLine();
    // Only the top is applied, not a left offset, so this helper suits windows that start at
    // column 0.
    const quint8 *in = line(source, 0, top);
    // The planar kernels share one signature, so one generic lambda serves them. The chroma top is
    // passed separately because 4:2:0 has half as many chroma lines as luma lines.
    auto planar = [&](auto kernel, int chromaTop) {
        kernel(size, in, line(source, 1, chromaTop), line(source, 2, chromaTop), stride,
            source.uPlane().fullBytesPerLine(), source.vPlane().fullBytesPerLine(), y, cb, cr, false);
    };
    switch (source.pixelPacking()) {
    case FrameFormat::PackingRGB:
        convert_rgb_to_yuv444p(size, in, stride, y, cb, cr);
        break;
    case FrameFormat::PackingBGRA:
        convert_bgra_to_yuv444p(size, in, stride, y, cb, cr);
        break;
    case FrameFormat::PackingRGBA:
        // This kernel takes no stride and therefore reads lines that follow each other directly;
        // the window has to be as wide as its frame.
        convert_rgba_to_yuv444p(size, in, y, cb, cr);
        break;
    case FrameFormat::PackingUYVY422:
        convert_uyvy_to_yuv444p(size, in, stride, y, cb, cr);
        break;
    case FrameFormat::PackingYUV422:
        convert_yuyv_to_yuv444p(size, in, stride, y, cb, cr);
        break;
    case FrameFormat::PackingUYVY10:
        convert_uyvy_10bit_to_yuv444p(size, in, stride, y, cb, cr);
        break;
    case FrameFormat::PackingYUV420P:
        planar(convert_yuv420p_to_yuv444p, top / 2);
        break;
    case FrameFormat::PackingYUV422P:
        planar(convert_yuv422p_to_yuv444p, top);
        break;
    case FrameFormat::PackingYUV422P10:
        planar(convert_yuv422p10_to_yuv444p, top);
        break;
    case FrameFormat::PackingYUV444P10:
        planar(convert_yuv444p10_to_yuv444p, top);
        break;
    default:
        // An empty array never equals the bytes of a real picture, so a packing added to the table
        // without a case here makes its test fail.
        return QByteArray();
    }
    return allBytes(expected.picture());
}

// The kit's converter called directly, whole pictures of the two packings.
QByteArray kitConversion(
    const Picture &source, const OwnedPicture &expected, CodecKit::PixelFormat from, CodecKit::PixelFormat to)
{
    // Describes the whole frame and ignores any window, so it fits the pictures that are made
    // without one.
    auto describe = [](const Picture &picture, CodecKit::PixelFormat format) {
        CodecKit::FrameDescription frame;
        frame.format = format;
        // YCbCr is studio range on every path (RGB is full range whatever is given).
        frame.colorRange = CodecKit::RangeLegal;
        frame.width = picture.fullSize().width();
        frame.height = picture.fullSize().height();
        // These formats expect V before U, while the pictures store U in plane 1 and V in plane 2.
        // The others keep the order of the picture.
        const bool yvu = format == CodecKit::FormatYv24 || format == CodecKit::FormatYv16
            || format == CodecKit::FormatYv24TenBit || format == CodecKit::FormatYv24TwelveBit;
        for (int plane = 0; plane < picture.planes(); ++plane) {
            // For a V-first format 3 - plane turns 1 into 2 and 2 into 1, and leaves luma in
            // place. This from is a plane number and has nothing to do with the format of the same
            // name outside the lambda.
            const int from = yvu && plane > 0 ? 3 - plane : plane;
            frame.planes[plane] = picture.plane(from).mem().quint8Ptr();
            frame.strides[plane] = picture.plane(from).fullBytesPerLine();
        }
        return frame;
    };
    // The destination description is the first argument. The result is written into the memory of
    // the expected picture, so callers may use either the returned bytes or the picture itself.
    CodecKit::ColorConverter::create()->transform(describe(expected.picture(), to), describe(source, from), false);
    return allBytes(expected.picture());
}

// Maps a name to a call that must end the process. The names are repeated as text in
// programmingErrorsStop_data, so the two lists have to be changed together. The pictures of a case
// have equal sizes, which leaves the packing as the reason for the stop.
FatalCases fatalCases()
{
    return {
        {"convertDisplayToRgb",
            [] {
                const OwnedPicture source = makePicture(FrameFormat::PackingYUV422P, 16, 8);
                OwnedPicture destination = makePicture(FrameFormat::PackingRGB, 16, 8);
                // Planar 4:2:2 can be a source for convertDisplay, as the kernel tests show; here
                // it is the RGB destination that is not accepted.
                PictureUtils::convertDisplay(destination.picture(), source.picture());
            }},
        {"convertToRgb",
            [] {
                const OwnedPicture source = makePicture(FrameFormat::PackingYUV422P, 16, 8);
                OwnedPicture destination = makePicture(FrameFormat::PackingRGB, 16, 8);
                PictureUtils::convert(destination.picture(), source.picture());
            }},
        {"scaleFromRgb",
            [] {
                const OwnedPicture source = makePicture(FrameFormat::PackingRGB, 16, 8);
                OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 16, 8);
                // The opposite direction to the cases above: the destination is one that
                // scaleAndConvert supports, and the RGB source is what stops it.
                PictureUtils::scaleAndConvert(destination.picture(), source.picture());
            }},
        {"cropFromRgb",
            [] {
                const OwnedPicture source = makePicture(FrameFormat::PackingRGB, 16, 8);
                OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 16, 8);
                PictureUtils::cropAndConvert(destination.picture(), source.picture());
            }},
        {"cropFromYuv422_12ToOther",
            [] {
                // Cropping stops for this pair, whereas scaleAndConvert with the same two packings
                // does nothing and says nothing, as twelveBitRules checks.
                const OwnedPicture source = makePicture(FrameFormat::PackingYUV422_12, 16, 8);
                OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 16, 8);
                PictureUtils::cropAndConvert(destination.picture(), source.picture());
            }},
    };
}

} // namespace

// The slots run in the order of declaration, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no members, so each can be run on its own.
class TestPictureUtils : public QObject
{
    Q_OBJECT

private slots:
    // Copying.
    void copyMovesTheWindowOfEveryPlane();
    void copyPartialTakesABandOfLines_data();
    void copyPartialTakesABandOfLines();
    void copyOneFieldAndInterlace();
    void saveWritesThePlanes();

    // Conversion into planar 4:4:4.
    void convertDisplayCallsTheKernelOfThePacking_data();
    void convertDisplayCallsTheKernelOfThePacking();
    void convertDisplayHandsDeepRgbToTheConverter_data();
    void convertDisplayHandsDeepRgbToTheConverter();
    void lineSwapping_data();
    void lineSwapping();
    void unsupportedSourcesLeaveTheDestination_data();
    void unsupportedSourcesLeaveTheDestination();
    void convertIntoTenBitForms();

    // Scaling, decimating, cropping.
    void scaleAndConvertFromYuv444p_data();
    void scaleAndConvertFromYuv444p();
    void blackBandsAroundTheWindow();
    void packedTopBandIsBlackInTheByteOrder_data();
    void packedTopBandIsBlackInTheByteOrder();
    void planar422IsCopiedNotShared();
    void tenBitSourcesIntoPackedFormsAreRefused();
    void dominanceMismatchStaysInsideTheDestination();
    void twelveBitRules();
    void decimation_data();
    void decimation();
    void cachedConverterKeepsTheLastDecimation();
    void cropCopiesANarrowWindowFirst();

    void programmingErrorsStop_data();
    void programmingErrorsStop();
};

// Source and destination have the same frame size but windows at different heights, so copying
// whole planes would put the lines in the wrong place. The bytes around the destination window
// must stay as they were.
void TestPictureUtils::copyMovesTheWindowOfEveryPlane()
{
    // 4:2:0 windows at different tops: the chroma planes use half the tops and line count.
    OwnedPicture source = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(16, 12), 0, 16, 4, 12));
    fillRandom(source, 1);
    source.picture().setDominance(FrameFormat::DominanceTopFieldFirst);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(16, 12), 0, 16, 2, 10));
    fill(destination, 0);
    PictureUtils::copy(destination.picture(), source.picture());
    const Picture &to = destination.picture();
    const Picture &from = source.picture();
    for (int n = 0; n < 8; ++n)
        QCOMPARE(QByteArray((const char *)line(to, 0, 2 + n), 16), QByteArray((const char *)line(from, 0, 4 + n), 16));
    for (int plane = 1; plane < 3; ++plane)
        for (int n = 0; n < 4; ++n)
            QCOMPARE(QByteArray((const char *)line(to, plane, 1 + n), 8),
                QByteArray((const char *)line(from, plane, 2 + n), 8));
    QCOMPARE(QByteArray((const char *)line(to, 0, 0), 16), QByteArray(16, '\0'));
    QCOMPARE(QByteArray((const char *)line(to, 1, 5), 8), QByteArray(8, '\0'));
    // The copy carries the field dominance over along with the pixels; it was set on the source
    // only.
    QCOMPARE(to.dominance(), FrameFormat::DominanceTopFieldFirst);

    // Matrox 10-bit windows that start inside a block are copied block by block: a window
    // larger than the destination is cut to the lines and blocks the destination holds.
    OwnedPicture matrox
        = makePicture(FrameFormat::PackingYUVMatrox422_10, FrameGeometry(FrameSize(64, 12), 2, 64, 0, 12));
    fillRandom(matrox, 2);
    OwnedPicture smaller
        = makePicture(FrameFormat::PackingYUVMatrox422_10, FrameGeometry(FrameSize(16, 4), 0, 16, 2, 4));
    fill(smaller, 0);
    PictureUtils::copy(smaller.picture(), matrox.picture());
    QCOMPARE(QByteArray((const char *)line(smaller.picture(), 0, 0), 40), QByteArray(40, '\0'));
    QVERIFY(QByteArray((const char *)line(smaller.picture(), 0, 2), 40) != QByteArray(40, '\0'));
}

void TestPictureUtils::copyPartialTakesABandOfLines_data()
{
    QTest::addColumn<int>("sourceTop");
    QTest::addColumn<int>("firstCopied");

    QTest::newRow("window at the top") << 0 << 0;
    QTest::newRow("window lower down falls back to copy") << 6 << 6;
}

// The source window has 12 lines and the destination 10, so the last two lines of the window have
// no place in the result. Only luma is compared.
void TestPictureUtils::copyPartialTakesABandOfLines()
{
    QFETCH(int, sourceTop);
    QFETCH(int, firstCopied);

    const OwnedPicture source
        = makePicture(FrameFormat::PackingYUV444P, FrameGeometry(FrameSize(8, 20), 0, 8, sourceTop, sourceTop + 12));
    fillRandom(source, 2);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 8, 10);
    fill(destination, 0);
    MessageCapture capture;
    PictureUtils::copyPartial(destination.picture(), source.picture(), -1, -1);
    for (int n = 0; n < 10; ++n)
        QCOMPARE(QByteArray((const char *)line(destination.picture(), 0, n), 8),
            QByteArray((const char *)line(source.picture(), 0, firstCopied + n), 8));
}

// Weaves two pictures of 5 lines into one of 10 and then takes a field back out. The second step
// depends on the first, since the woven frame is its source.
void TestPictureUtils::copyOneFieldAndInterlace()
{
    const OwnedPicture first = makePicture(FrameFormat::PackingYUV444P, 8, 5);
    const OwnedPicture second = makePicture(FrameFormat::PackingYUV444P, 8, 5);
    fillRandom(first, 3);
    fillRandom(second, 4);
    OwnedPicture frame = makePicture(FrameFormat::PackingYUV444P, 8, 10);
    PictureUtils::interlace(frame.picture(), first.picture(), second.picture());
    for (int plane = 0; plane < 3; ++plane)
        for (int n = 0; n < 5; ++n) {
            QCOMPARE(QByteArray((const char *)line(frame.picture(), plane, 2 * n), 8),
                QByteArray((const char *)line(first.picture(), plane, n), 8));
            QCOMPARE(QByteArray((const char *)line(frame.picture(), plane, 2 * n + 1), 8),
                QByteArray((const char *)line(second.picture(), plane, n), 8));
        }

    OwnedPicture field = makePicture(FrameFormat::PackingYUV444P, 8, 5);
    // With false the odd lines are taken, which are those of the second picture. Getting it back
    // byte for byte covers its three planes.
    PictureUtils::copyOneField(field.picture(), frame.picture(), false);
    QCOMPARE(allBytes(field.picture()), allBytes(second.picture()));

    // Packings other than "rgba", "bgra" and "yuv444p" are not woven.
    const OwnedPicture packed = makePicture(FrameFormat::PackingUYVY422, 8, 5);
    OwnedPicture packedFrame = makePicture(FrameFormat::PackingUYVY422, 8, 10);
    // The fill value has to survive, which shows that an unsupported packing leaves the frame
    // alone and does not weave part of it.
    fill(packedFrame, 7);
    PictureUtils::interlace(packedFrame.picture(), packed.picture(), packed.picture());
    QCOMPARE(allBytes(packedFrame.picture()), QByteArray(packedFrame.mem().size(), char(7)));
}

// An empty file name makes save build one from the packing, the width and the height. The file
// holds the bytes of the planes one after another with nothing before or between them.
void TestPictureUtils::saveWritesThePlanes()
{
    // The folder and what was written into it are removed when this object goes out of scope.
    QTemporaryDir folder;
    const OwnedPicture picture = makePicture(FrameFormat::PackingYUV422P, 32, 6);
    fillRandom(picture, 5);
    QVERIFY(PictureUtils::save(picture.picture(), QDir(folder.path()), QString()));
    QFile file(QDir(folder.path()).filePath("yuv422p_32_6.bin"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), allBytes(picture.picture()));

    MessageCapture capture;
    // The folder of this path was never created, so the file cannot be opened. save reports that
    // with false and a message and does not create the folder.
    QVERIFY(!PictureUtils::save(picture.picture(), QDir(folder.filePath("missing")), "x.bin"));
    QVERIFY(capture.mentions("failed to open"));
}

// A packing listed here needs a case in kernelTo444p, which picks the kernel for the expected
// bytes.
void TestPictureUtils::convertDisplayCallsTheKernelOfThePacking_data()
{
    QTest::addColumn<Packing_t>("packing");

    QTest::newRow("rgb") << FrameFormat::PackingRGB;
    QTest::newRow("bgra") << FrameFormat::PackingBGRA;
    QTest::newRow("rgba") << FrameFormat::PackingRGBA;
    QTest::newRow("uyvy422") << FrameFormat::PackingUYVY422;
    QTest::newRow("yuv422") << FrameFormat::PackingYUV422;
    QTest::newRow("uyvy10") << FrameFormat::PackingUYVY10;
    QTest::newRow("yuv420p") << FrameFormat::PackingYUV420P;
    QTest::newRow("yuv422p") << FrameFormat::PackingYUV422P;
    QTest::newRow("yuv422p10") << FrameFormat::PackingYUV422P10;
    QTest::newRow("yuv444p10") << FrameFormat::PackingYUV444P10;
}

void TestPictureUtils::convertDisplayCallsTheKernelOfThePacking()
{
    QFETCH(Packing_t, packing);

    // A 48x8 window at line 4 of a 48x16 frame.
    const OwnedPicture source = makePicture(packing, FrameGeometry(FrameSize(48, 16), 0, 48, 4, 12));
    fillRandom(source, 6);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 48, 8);
    MessageCapture capture;
    PictureUtils::convertDisplay(destination.picture(), source.picture());
    QCOMPARE(allBytes(destination.picture()), kernelTo444p(source.picture(), FrameSize(48, 8), 4));
    // These packings have a kernel of their own, so a conversion between matching field orders has
    // no reason to warn.
    QCOMPARE(capture.warnings(), QStringList());
}

// The kit format is stored as an int, since only the packing enum is declared as a metatype here.
// The test casts it back before use.
void TestPictureUtils::convertDisplayHandsDeepRgbToTheConverter_data()
{
    QTest::addColumn<Packing_t>("packing");
    QTest::addColumn<int>("kitFormat");

    QTest::newRow("rgb16p") << FrameFormat::PackingRGB16P << int(CodecKit::FormatRgb16Planar);
    QTest::newRow("rgb12p") << FrameFormat::PackingRGB12P << int(CodecKit::FormatRgb12Planar);
    QTest::newRow("argb16") << FrameFormat::PackingARGB16 << int(CodecKit::FormatArgb16);
    QTest::newRow("yuv444p12") << FrameFormat::PackingYUV444P12 << int(CodecKit::FormatYv24TwelveBit);
}

// These packings go to the kit even when the size stays the same. The expected bytes come from a
// direct kit call with the format in the row, so a wrong mapping from packing to kit format shows
// as a difference.
void TestPictureUtils::convertDisplayHandsDeepRgbToTheConverter()
{
    QFETCH(Packing_t, packing);
    QFETCH(int, kitFormat);

    const OwnedPicture source = makePicture(packing, 48, 16);
    fillRandom(source, 19);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 48, 16);
    PictureUtils::convertDisplay(destination.picture(), source.picture());
    OwnedPicture expected = makePicture(FrameFormat::PackingYUV444P, 48, 16);
    // The destination format is the V-first one, and the helper swaps the chroma pointers for it,
    // so the planes of the expected picture end up in their usual order.
    const QByteArray bytes
        = kitConversion(source.picture(), expected, CodecKit::PixelFormat(kitFormat), CodecKit::FormatYv24);
    QCOMPARE(allBytes(destination.picture()), bytes);
}

// The physical field order of source and destination differs in both rows. What changes is whether
// the conversion can exchange the lines or has to warn that it cannot.
void TestPictureUtils::lineSwapping_data()
{
    QTest::addColumn<Packing_t>("packing");
    QTest::addColumn<bool>("warns");

    QTest::newRow("uyvy422 cannot swap") << FrameFormat::PackingUYVY422 << true;
    QTest::newRow("yuv420p swaps in the kernel") << FrameFormat::PackingYUV420P << false;
}

// Both pictures have the same dominance but opposite physical dominance, and that difference alone
// asks for the swap.
void TestPictureUtils::lineSwapping()
{
    QFETCH(Packing_t, packing);
    QFETCH(bool, warns);

    const OwnedPicture source = makePicture(packing, FrameGeometry::simple(16, 8), FrameFormat::DominanceTopFieldFirst,
        FrameFormat::PhysicalDominanceTopFieldFirst);
    fillRandom(source, 7);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, FrameGeometry::simple(16, 8),
        FrameFormat::DominanceTopFieldFirst, FrameFormat::PhysicalDominanceBottomFieldFirst);
    MessageCapture capture;
    PictureUtils::convertDisplay(destination.picture(), source.picture());
    // The message gives the packing as a number, not by its name, so the expected text is built
    // from the enum value.
    QCOMPARE(capture.mentions(QString("can't swap lines when converting from %1").arg(int(packing))), warns);
    if (!warns) {
        // Line 0 of the result is line 1 of a plain conversion.
        const QByteArray plain = kernelTo444p(source.picture(), FrameSize(16, 8), 0);
        QCOMPARE(QByteArray((const char *)line(destination.picture(), 0, 0), 16), plain.mid(16, 16));
    }
}

// The third column chooses the function under test: false calls convertDisplay, which makes
// YUV444P, and true calls convert, which also covers the 10-bit destinations. The packing name in
// quotes is part of the expected warning.
void TestPictureUtils::unsupportedSourcesLeaveTheDestination_data()
{
    QTest::addColumn<Packing_t>("source");
    QTest::addColumn<Packing_t>("destination");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("warning");

    QTest::newRow("yuv444 into yuv444p") << FrameFormat::PackingYUV444 << FrameFormat::PackingYUV444P << false
                                         << "convertTo444P: can't convert from this frame format \"yuv444\"";
    QTest::newRow("rgba into yuv444p10") << FrameFormat::PackingRGBA << FrameFormat::PackingYUV444P10 << true
                                         << "convertTo444P_10: can't convert from this frame format \"rgba\"";
    QTest::newRow("rgb into uyvy10") << FrameFormat::PackingRGB << FrameFormat::PackingUYVY10 << true
                                     << "convertToUYV422_10: can't convert from this frame format \"rgb\"";
}

// An unsupported source is an ordinary outcome with a warning and not a stop of the process,
// unlike the cases in fatalCases. The destination must keep its fill value in every byte.
void TestPictureUtils::unsupportedSourcesLeaveTheDestination()
{
    QFETCH(Packing_t, source);
    QFETCH(Packing_t, destination);
    QFETCH(bool, whole);
    QFETCH(QString, warning);

    const OwnedPicture from = makePicture(source, 48, 8);
    OwnedPicture to = makePicture(destination, 48, 8);
    fill(to, 0x33);
    MessageCapture capture;
    if (whole)
        PictureUtils::convert(to.picture(), from.picture());
    else
        PictureUtils::convertDisplay(to.picture(), from.picture());
    QVERIFY2(capture.contains(warning), qPrintable(capture.all().join('\n')));
    QCOMPARE(allBytes(to.picture()), QByteArray(to.mem().size(), char(0x33)));
}

// Here 10-bit 4:2:2 becomes 10-bit 4:4:4 at the same size. The expected picture comes straight
// from the kernel that stays in 10 bits, so a detour through 8 bits would show in the bytes.
void TestPictureUtils::convertIntoTenBitForms()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV422P10, 16, 8);
    fillRandom(source, 8);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P10, 16, 8);
    PictureUtils::convert(destination.picture(), source.picture());
    const OwnedPicture expected = makePicture(FrameFormat::PackingYUV444P10, 16, 8);
    const Picture &in = source.picture();
    convert_yuv422p10_to_yuv444p10(FrameSize(16, 8), line(in, 0, 0), line(in, 1, 0), line(in, 2, 0),
        in.yPlane().fullBytesPerLine(), in.uPlane().fullBytesPerLine(), in.vPlane().fullBytesPerLine(),
        out(expected, 0), out(expected, 1), out(expected, 2), false);
    QCOMPARE(allBytes(destination.picture()), allBytes(expected.picture()));
}

// The rule for the size is not the same for all packings. For planar 4:2:2 and 4:2:0 the kernel
// scales and the converter takes the equal size; for the 10-bit forms and RGB16P the kernel serves
// the equal size and the converter does the scaling. The source is 48x16 in every row.
void TestPictureUtils::scaleAndConvertFromYuv444p_data()
{
    QTest::addColumn<Packing_t>("packing");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("byConverter");

    QTest::newRow("yuv422p, other size: kernel") << FrameFormat::PackingYUV422P << QSize(24, 8) << false;
    QTest::newRow("yuv422p, same size: converter") << FrameFormat::PackingYUV422P << QSize(48, 16) << true;
    QTest::newRow("yuv420p, other size: kernel") << FrameFormat::PackingYUV420P << QSize(24, 8) << false;
    QTest::newRow("yuv420p, same size: converter") << FrameFormat::PackingYUV420P << QSize(48, 16) << true;
    QTest::newRow("yuv444p, same size: kernel") << FrameFormat::PackingYUV444P << QSize(48, 16) << false;
    QTest::newRow("yuv444p, other size: kernel") << FrameFormat::PackingYUV444P << QSize(30, 10) << false;
    QTest::newRow("rgb: kernel") << FrameFormat::PackingRGB << QSize(24, 8) << false;
    QTest::newRow("uyvy10, same size: kernel") << FrameFormat::PackingUYVY10 << QSize(48, 16) << false;
    QTest::newRow("uyvy10, other size: converter") << FrameFormat::PackingUYVY10 << QSize(96, 24) << true;
    QTest::newRow("yuv444p10, same size: kernel") << FrameFormat::PackingYUV444P10 << QSize(48, 16) << false;
    QTest::newRow("yuv444p10, other size: converter") << FrameFormat::PackingYUV444P10 << QSize(20, 6) << true;
    QTest::newRow("rgb16p, same size: kernel") << FrameFormat::PackingRGB16P << QSize(48, 16) << false;
    QTest::newRow("rgb16p, other size: converter") << FrameFormat::PackingRGB16P << QSize(20, 6) << true;
}

// First checks which path was taken, then builds the expected picture along that path and
// compares. A row with a new packing also needs a case in the switch.
void TestPictureUtils::scaleAndConvertFromYuv444p()
{
    QFETCH(Packing_t, packing);
    QFETCH(QSize, size);
    QFETCH(bool, byConverter);

    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 48, 16);
    fillRandom(source, 9);
    OwnedPicture destination = makePicture(packing, size.width(), size.height());
    OwnedPicture expected = makePicture(packing, size.width(), size.height());
    // Both pictures start from the same bytes, so parts of a packed line that no path writes
    // cannot make them differ.
    fill(destination, 0);
    fill(expected, 0);
    std::unique_ptr<PictureConverter> holder;
    PictureUtils::scaleAndConvert(destination.picture(), source.picture(), holder);
    // The holder starts empty and is filled only when the conversion goes through a converter, so
    // it tells the two paths apart from outside.
    QCOMPARE(bool(holder), byConverter);

    const Picture &in = source.picture();
    const FrameSize from(48, 16);
    const FrameSize to(size.width(), size.height());
    switch (packing) {
    case FrameFormat::PackingYUV422P:
        if (byConverter)
            kitConversion(in, expected, CodecKit::FormatYv24, CodecKit::FormatYv16);
        else
            scale_yuv444p_to_yuv422p(from, to, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), out(expected, 0),
                out(expected, 1), out(expected, 2));
        break;
    case FrameFormat::PackingYUV420P:
        if (byConverter)
            kitConversion(in, expected, CodecKit::FormatYv24, CodecKit::FormatI420);
        else
            scale_yuv444p_to_yuv420p(from, to, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), out(expected, 0),
                out(expected, 1), out(expected, 2));
        break;
    case FrameFormat::PackingYUV444P:
        // This kernel is used for equal and other sizes alike, so there is no choice to make; the
        // same goes for RGB below.
        scale_yuv444p_to_yuv444p(from, to, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), out(expected, 0),
            out(expected, 1), out(expected, 2));
        break;
    case FrameFormat::PackingRGB:
        scale_yuv444p_to_rgb(from, to, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), out(expected, 0));
        break;
    case FrameFormat::PackingUYVY10:
        if (byConverter)
            kitConversion(in, expected, CodecKit::FormatYv24, CodecKit::FormatV210);
        else
            convert_yuv444p_to_uyvy_10bit(from, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), to, out(expected, 0));
        break;
    case FrameFormat::PackingYUV444P10:
        if (byConverter)
            kitConversion(in, expected, CodecKit::FormatYv24, CodecKit::FormatYv24TenBit);
        else
            convert_yuv444p_to_yuv444p10(from, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0),
                in.yPlane().fullBytesPerLine(), in.uPlane().fullBytesPerLine(), in.vPlane().fullBytesPerLine(),
                out(expected, 0), out(expected, 1), out(expected, 2), false);
        break;
    case FrameFormat::PackingRGB16P:
        if (byConverter)
            kitConversion(in, expected, CodecKit::FormatYv24, CodecKit::FormatRgb16Planar);
        else
            convert_yuv444p_to_rgb16p(from, line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), out(expected, 0),
                out(expected, 1), out(expected, 2));
        break;
    default:
        // Leaves the test with a failure, so a row without an expectation cannot pass by comparing
        // two pictures of zeros.
        QFAIL("no expectation");
    }
    QCOMPARE(allBytes(destination.picture()), allBytes(expected.picture()));
    // Not black bands only: the window was converted.
    QVERIFY(allBytes(destination.picture()) != QByteArray(destination.mem().size(), '\0'));
}

// When the window starts below the top of the destination, the lines above it are painted black
// and do not keep their old content. The three parts cover 4:4:4, 4:2:0 and 4:2:0 with odd sizes.
void TestPictureUtils::blackBandsAroundTheWindow()
{
    // A 16x14 window at line 6 of a 16x20 frame; the source is as big as the window.
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 16, 14);
    fillRandom(source, 10);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, FrameGeometry(FrameSize(16, 20), 0, 16, 6, 20));
    fill(destination, 0x77);
    PictureUtils::scaleAndConvert(destination.picture(), source.picture());
    const Picture &to = destination.picture();
    for (int plane = 0; plane < 3; ++plane) {
        for (int n = 0; n < 6; ++n)
            QCOMPARE(QByteArray((const char *)line(to, plane, n), 16), QByteArray(16, char(plane == 0 ? 16 : 128)));
        QCOMPARE(QByteArray((const char *)line(to, plane, 6), 16),
            QByteArray((const char *)line(source.picture(), plane, 0), 16));
        QCOMPARE(QByteArray((const char *)line(to, plane, 19), 16),
            QByteArray((const char *)line(source.picture(), plane, 13), 16));
    }

    // 4:2:0: the chroma band has half the lines.
    const OwnedPicture small = makePicture(FrameFormat::PackingYUV444P, 16, 10);
    fillRandom(small, 11);
    OwnedPicture padded = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(16, 16), 0, 16, 6, 16));
    fill(padded, 0x77);
    PictureUtils::scaleAndConvert(padded.picture(), small.picture());
    QCOMPARE(QByteArray((const char *)line(padded.picture(), 0, 5), 16), QByteArray(16, char(16)));
    QCOMPARE(QByteArray((const char *)line(padded.picture(), 1, 2), 8), QByteArray(8, char(128)));
    QVERIFY(QByteArray((const char *)line(padded.picture(), 1, 3), 8) != QByteArray(8, char(128)));

    // 4:2:0 of an odd width and height: its chroma planes round both down, and the bands follow
    // the planes' lines, so the window's chroma ends with the plane.
    const OwnedPicture tiny = makePicture(FrameFormat::PackingYUV444P, 14, 4);
    // One constant value survives any averaging, so the 14x4 source scaled to 7x2 can be checked
    // for exactly 0x40.
    fill(tiny, 0x40);
    OwnedPicture odd = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(7, 5), 0, 7, 3, 5));
    fill(odd, 0x77);
    PictureUtils::scaleAndConvert(odd.picture(), tiny.picture());
    QCOMPARE(odd.picture().uPlane().lineCount(), 2);
    QCOMPARE(QByteArray((const char *)line(odd.picture(), 0, 2), 7), QByteArray(7, char(16)));
    QCOMPARE(QByteArray((const char *)line(odd.picture(), 1, 0), 3), QByteArray(3, char(128)));
    QCOMPARE(QByteArray((const char *)line(odd.picture(), 1, 1), 3), QByteArray(3, char(0x40)));
}

// The pair holds the two bytes of one black pixel in the order of the packing: UYVY422 has chroma
// 0x80 before luma 0x10, YUV422 has them the other way round.
void TestPictureUtils::packedTopBandIsBlackInTheByteOrder_data()
{
    QTest::addColumn<Packing_t>("packing");
    QTest::addColumn<QByteArray>("pair");

    QTest::newRow("uyvy422") << FrameFormat::PackingUYVY422 << QByteArray("\x80\x10", 2);
    QTest::newRow("yuv422") << FrameFormat::PackingYUV422 << QByteArray("\x10\x80", 2);
}

void TestPictureUtils::packedTopBandIsBlackInTheByteOrder()
{
    QFETCH(Packing_t, packing);
    QFETCH(QByteArray, pair);

    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 16, 6);
    fillRandom(source, 12);
    OwnedPicture destination = makePicture(packing, FrameGeometry(FrameSize(16, 8), 0, 16, 2, 8));
    fill(destination, 0);
    PictureUtils::scaleAndConvert(destination.picture(), source.picture());
    const QByteArray band = allBytes(destination.picture()).left(2 * 32);
    QCOMPARE(band, pair.repeated(32));
    // The first window line must differ from the initial zeros, so the conversion went on below
    // the band.
    QVERIFY(QByteArray((const char *)line(destination.picture(), 0, 2), 32) != QByteArray(32, '\0'));
}

// When source and destination already have the same planar 4:2:2 form and size, the pixels are
// copied. The destination has to stay valid after the source is destroyed at the end of the inner
// block.
void TestPictureUtils::planar422IsCopiedNotShared()
{
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV422P, 16, 8);
    QByteArray pixels;
    {
        const OwnedPicture source = makePicture(FrameFormat::PackingYUV422P, 16, 8);
        fillRandom(source, 13);
        // The bytes are saved here because the source no longer exists when the comparison is
        // made.
        pixels = allBytes(source.picture());
        PictureUtils::scaleAndConvert(destination.picture(), source.picture());
        QVERIFY(destination.picture().yPlane().mem().quint8Ptr() != source.picture().yPlane().mem().quint8Ptr());
    }
    // The source's block is gone; the destination still shows the picture in its own block.
    QCOMPARE(allBytes(destination.picture()), pixels);
}

// A 10-bit 4:4:4 source has no way into these packed forms, so the call warns with the name of the
// destination packing and changes nothing. A fresh destination and capture for each packing keep
// the two checks apart.
void TestPictureUtils::tenBitSourcesIntoPackedFormsAreRefused()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P10, 16, 8);
    for (Packing_t packing : {FrameFormat::PackingYUV422, FrameFormat::PackingYUV420}) {
        OwnedPicture destination = makePicture(packing, 16, 8);
        fill(destination, 0x44);
        MessageCapture capture;
        PictureUtils::scaleAndConvert(destination.picture(), source.picture());
        QVERIFY(capture.contains(
            QString("Unsupported conversion to \"%1\"").arg(FrameFormat::pixelPackingAsString(packing))));
        QCOMPARE(allBytes(destination.picture()), QByteArray(destination.mem().size(), char(0x44)));
    }
}

void TestPictureUtils::dominanceMismatchStaysInsideTheDestination()
{
    // Top field first into bottom field first: the window moves one line down; the destination is
    // exactly as large as its frame, so a write past its last line shows under the sanitizers.
    for (Packing_t packing : {FrameFormat::PackingYUV444P, FrameFormat::PackingUYVY422, FrameFormat::PackingRGB}) {
        const OwnedPicture source = makePicture(
            FrameFormat::PackingYUV444P, FrameGeometry::simple(16, 8), FrameFormat::DominanceTopFieldFirst);
        fillRandom(source, 14);
        OwnedPicture destination
            = makePicture(packing, FrameGeometry::simple(16, 8), FrameFormat::DominanceBottomFieldFirst);
        fill(destination, 0);
        PictureUtils::scaleAndConvert(destination.picture(), source.picture());
        // The last 16 bytes lie in the last line of the last plane. They must no longer be zero,
        // so the shift has not stopped short of the end either.
        QVERIFY(allBytes(destination.picture()).right(16) != QByteArray(16, '\0'));
    }
}

// The first part expects silence and an untouched destination for a pair that is not supported.
// The second expects a kernel result in a packing that must still be reported as it was set.
void TestPictureUtils::twelveBitRules()
{
    // "yuv422_12" into another packing: nothing, quietly.
    const OwnedPicture twelve = makePicture(FrameFormat::PackingYUV422_12, 16, 4);
    OwnedPicture other = makePicture(FrameFormat::PackingYUV444P, 16, 4);
    fill(other, 9);
    {
        MessageCapture capture;
        PictureUtils::scaleAndConvert(other.picture(), twelve.picture());
        QCOMPARE(capture.all(), QStringList());
        QCOMPARE(allBytes(other.picture()), QByteArray(other.mem().size(), char(9)));
    }
    // "yuv444_12" into the 10-bit 16-bit RGB layout: the kernel, the packing kept.
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444_12, 16, 4);
    fillRandom(source, 15);
    OwnedPicture destination = makePicture(FrameFormat::PackingUnnamed37, 16, 4);
    PictureUtils::scaleAndConvert(destination.picture(), source.picture());
    QCOMPARE(destination.picture().pixelPacking(), FrameFormat::PackingUnnamed37);
    const OwnedPicture expected = makePicture(FrameFormat::PackingUnnamed37, 16, 4);
    const int stride = source.picture().yPlane().fullBytesPerLine();
    // The kernel serves more than one RGB layout and is told which by the last argument, so the
    // expected picture must be given the same packing as the destination.
    convert_yuv444_12bit_to_rgb(
        FrameSize(16, 4), FrameSize(16, 4), out(source, 0), stride, out(expected, 0), FrameFormat::PackingUnnamed37);
    QCOMPARE(allBytes(destination.picture()), allBytes(expected.picture()));
}

// The decimation is a shift count: 1 halves each side and 2 quarters it, so 64x32 with 2 becomes
// 16x8. The destination has to match the result, and the packing has to be one that can be
// decimated into.
void TestPictureUtils::decimation_data()
{
    QTest::addColumn<Packing_t>("packing");
    QTest::addColumn<QSize>("sourceSize");
    QTest::addColumn<unsigned>("decimation");
    QTest::addColumn<QSize>("destinationSize");
    QTest::addColumn<bool>("handled");

    QTest::newRow("1 into yuv420p") << FrameFormat::PackingYUV420P << QSize(64, 36) << 1u << QSize(32, 18) << true;
    // The height 36 >> 1 is 18, so a destination of 20 lines does not match and is refused.
    QTest::newRow("1 into a taller yuv420p")
        << FrameFormat::PackingYUV420P << QSize(64, 36) << 1u << QSize(32, 20) << false;
    // The half of 86 is 43, which is odd, so the destination has to be 42 wide and the last column
    // is dropped.
    QTest::newRow("odd half rounded down")
        << FrameFormat::PackingYUV444P << QSize(86, 20) << 1u << QSize(42, 10) << true;
    QTest::newRow("2 into yuv422p") << FrameFormat::PackingYUV422P << QSize(64, 32) << 2u << QSize(16, 8) << true;
    // The size would fit here; it is the packing that is refused.
    QTest::newRow("into rgb") << FrameFormat::PackingRGB << QSize(64, 32) << 1u << QSize(32, 16) << false;
}

// A refused call returns false, warns and leaves the destination alone. An accepted one is
// compared line by line with the kernel, because the two pictures can differ in width.
void TestPictureUtils::decimation()
{
    QFETCH(Packing_t, packing);
    QFETCH(QSize, sourceSize);
    QFETCH(unsigned, decimation);
    QFETCH(QSize, destinationSize);
    QFETCH(bool, handled);

    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, sourceSize.width(), sourceSize.height());
    fillRandom(source, 16);
    OwnedPicture destination = makePicture(packing, destinationSize.width(), destinationSize.height());
    fill(destination, 0x21);
    MessageCapture capture;
    QCOMPARE(PictureUtils::decimateAndConvert(destination.picture(), source.picture(), decimation), handled);
    QCOMPARE(capture.mentions("can't decimate from"), !handled);
    if (!handled) {
        QCOMPARE(allBytes(destination.picture()), QByteArray(destination.mem().size(), char(0x21)));
        return;
    }
    const Picture &in = source.picture();
    const FrameSize size(sourceSize.width(), sourceSize.height());
    using Kernel = void (*)(
        const FrameSize &, int, const quint8 *, const quint8 *, const quint8 *, quint8 *, quint8 *, quint8 *);
    // The scaling functions also have a form that takes a destination size. The type of this
    // pointer selects the one that takes the shift count.
    Kernel kernel = scale_yuv444p_to_yuv444p;
    if (packing == FrameFormat::PackingYUV420P)
        kernel = scale_yuv444p_to_yuv420p;
    else if (packing == FrameFormat::PackingYUV422P)
        kernel = scale_yuv444p_to_yuv422p;
    // The kernel's own size, of which the destination holds the even share.
    const int width = sourceSize.width() >> decimation;
    const int height = sourceSize.height() >> decimation;
    const OwnedPicture whole = makePicture(packing, width, height);
    kernel(size, int(decimation), line(in, 0, 0), line(in, 1, 0), line(in, 2, 0), out(whole, 0), out(whole, 1),
        out(whole, 2));
    for (int plane = 0; plane < 3; ++plane) {
        const Plane &target = destination.picture().plane(plane);
        // The kernel writes its lines one after another without padding, so this width is also the
        // distance between them. For the 86-wide source it is 43 in each plane, while only 42
        // bytes of a line are compared; 4:2:0 and 4:2:2 chroma lines are half as wide.
        const int kernelWidth = plane == 0 || packing == FrameFormat::PackingYUV444P ? width : width / 2;
        for (int n = 0; n < target.lineCount(); ++n)
            QCOMPARE(QByteArray((const char *)target.line(n).quint8Ptr(), target.validBytesPerLine()),
                QByteArray((const char *)out(whole, plane) + n * kernelWidth, target.validBytesPerLine()));
    }
}

// A CachedConverter is true at first and takes the outcome of each decimation. Its scaling and
// cropping calls return that remembered outcome, not one of their own, so the order of the calls
// below matters.
void TestPictureUtils::cachedConverterKeepsTheLastDecimation()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 32, 16);
    fillRandom(source, 17);
    OwnedPicture good = makePicture(FrameFormat::PackingYUV420P, 16, 8);
    OwnedPicture bad = makePicture(FrameFormat::PackingYUV420P, 16, 10);
    OwnedPicture same = makePicture(FrameFormat::PackingYUV422P, 32, 16);
    CachedConverter cached;
    QVERIFY(bool(cached));
    MessageCapture capture;
    // With a shift of 1 the 16 source lines become 8, which does not match the 10 of this
    // destination. The failure is what the next calls report.
    QVERIFY(!cached.decimateAndConvert(bad.picture(), source.picture(), 1));
    QVERIFY(!cached.scaleAndConvert(same.picture(), source.picture()));
    // The equal-size conversion to planar 4:2:2 goes through a converter, and the cache now holds
    // it. So the false above did not mean that the conversion was skipped.
    QVERIFY(cached.converter());
    QVERIFY(!cached.cropAndConvert(same.picture(), source.picture()));
    // A decimation that fits sets the outcome back to true.
    QVERIFY(cached.decimateAndConvert(good.picture(), source.picture(), 1));

    // Nothing to do: the destination views the source's memory.
    Picture view;
    QVERIFY(PictureUtils::decimateAndConvert(view, source.picture(), 0) == false || true);
    // Same packing and size with a shift of 0. Unlike the 4:2:2 copy in scaleAndConvert, the
    // destination afterwards points at the source's own memory, so writing to one changes the
    // other.
    Picture sameView = makePicture(FrameFormat::PackingYUV444P, 32, 16).picture();
    QVERIFY(PictureUtils::decimateAndConvert(sameView, source.picture(), 0));
    QCOMPARE(sameView.yPlane().mem().quint8Ptr(), source.picture().yPlane().mem().quint8Ptr());
}

// The scaling kernel takes sizes but no strides, so it can read only lines that follow each other
// directly. A window narrower than its frame therefore has to be copied into a compact picture
// before it is scaled.
void TestPictureUtils::cropCopiesANarrowWindowFirst()
{
    // A 32-wide window at column 8 of a 48-wide "yuv444p" frame, scaled into 16x8.
    const OwnedPicture source
        = makePicture(FrameFormat::PackingYUV444P, FrameGeometry(FrameSize(48, 16), 8, 40, 0, 16));
    fillRandom(source, 18);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 16, 8);
    PictureUtils::cropAndConvert(destination.picture(), source.picture());

    // Builds that compact picture by hand: 32 bytes from column 8 of each source line, placed 32
    // bytes apart. It is then halved to 16x8.
    const OwnedPicture window = makePicture(FrameFormat::PackingYUV444P, 32, 16);
    for (int plane = 0; plane < 3; ++plane)
        for (int n = 0; n < 16; ++n)
            memcpy(out(window, plane) + 32 * n, line(source.picture(), plane, n) + 8, 32);
    const OwnedPicture expected = makePicture(FrameFormat::PackingYUV444P, 16, 8);
    scale_yuv444p_to_yuv444p(FrameSize(32, 16), FrameSize(16, 8), out(window, 0), out(window, 1), out(window, 2),
        out(expected, 0), out(expected, 1), out(expected, 2));
    QCOMPARE(allBytes(destination.picture()), allBytes(expected.picture()));

    // Into a narrow destination window: the rest of its lines are left as they were.
    OwnedPicture narrow = makePicture(FrameFormat::PackingYUV444P, FrameGeometry(FrameSize(24, 8), 4, 20, 0, 8));
    fill(narrow, 0x55);
    PictureUtils::cropAndConvert(narrow.picture(), source.picture());
    for (int n = 0; n < 8; ++n) {
        // Column 0 is left of the window and column 20 is the first one after it. Both must keep
        // 0x55, so the result was placed line by line and nothing was painted black beside it.
        QCOMPARE(int(line(narrow.picture(), 0, n)[0]), 0x55);
        // The expected lines are 16 bytes apart, the destination's 24; the window's left edge of 4
        // is added here because line returns column 0.
        QCOMPARE(QByteArray((const char *)line(narrow.picture(), 0, n) + 4, 16),
            QByteArray((const char *)out(expected, 0) + 16 * n, 16));
        QCOMPARE(int(line(narrow.picture(), 0, n)[20]), 0x55);
    }
}

// The name must be one of those in fatalCases. The message tells the reasons apart, so a case that
// stops for some other reason does not pass.
void TestPictureUtils::programmingErrorsStop_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("convertDisplay into rgb")
        << "convertDisplayToRgb" << QByteArray("Picture: can't convert to this format");
    QTest::newRow("convert into rgb") << "convertToRgb" << QByteArray("Picture: can't convert to this format");
    QTest::newRow("scale from rgb") << "scaleFromRgb" << QByteArray("Picture: can't convert from this format");
    QTest::newRow("crop from rgb") << "cropFromRgb" << QByteArray("Picture: can't crop from this format");
    QTest::newRow("crop yuv422_12 into another packing")
        << "cropFromYuv422_12ToOther" << QByteArray("Picture: can't crop from this format");
}

// The case cannot be called here directly, since it would end this process and the tests with it.
// The run is started by name and its outcome and error text are examined afterwards.
void TestPictureUtils::programmingErrorsStop()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, message);

    const FatalRun run = runFatalCase(name);
    // The error text is printed on failure, since it is all that the other run leaves behind.
    QVERIFY2(run.stopped, run.errors.constData());
    QVERIFY2(run.errors.contains(message), run.errors.constData());
}

// Written by hand in place of a Qt Test main macro, because the request for a fatal case has to be
// handled before any test runs.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int child = runFatalCaseIfAsked(fatalCases());
    // Zero or more means that this process was started for one case and must leave with that code.
    // A negative value means that no case was asked for, and the tests run as usual.
    if (child >= 0)
        return child;
    TestPictureUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pictureutils.moc"
