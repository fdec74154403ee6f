/*
 * Runs pictures of known packing and size through the picture converters and compares the bytes
 * that come out with those of a direct kit call, of the project's own kernels, or of the same work
 * done in two steps. Tests that go through convertWith also watch the unique_ptr holder, which
 * carries a converter from one call to the next: it is filled on success, its converter serves
 * again while the geometry holds, and it is empty after a failed start. Tests that build a
 * converter themselves call initialize before convert. The rest check the decisions made around a
 * conversion: which pairs are accepted, and how a window becomes plane pointers for the kit.
 */
#include "media/codeckit/ColorConverter.h"
#include "media/kernels/PackedTenBitScalers.h"
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/utils/MainConceptPictureConverter.h"
#include "media/pictures/utils/PictureConverter.h"
#include "media/pictures/utils/PictureUtils.h"

#include "MessageCapture.h"
#include "PictureTestSupport.h"

#include <QTest>

using namespace Media;
using namespace PictureTestSupport;
using Packing_t = FrameFormat::PixelPacking;

// Lets the enum travel through QVariant, which addColumn and QFETCH need for the packing columns.
// It has to stand at global scope, outside the namespaces, and before the first test that uses it.
Q_DECLARE_METATYPE(Media::FrameFormat::PixelPacking)

namespace {

// The conversion parameters are built anew from the two pictures on every call, so a change of
// packing or size is seen. The holder goes in by reference: the call may fill it, reuse what it
// holds or put something else there, and the tests read it afterwards.
void convertWith(std::unique_ptr<PictureConverter> &holder, OwnedPicture &destination, const OwnedPicture &source)
{
    doConvertWithConverter(
        destination.picture(), source.picture(), ConversionParameters(source.picture(), destination.picture()), holder);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named with _data fills the
// table for the slot of the same name, which then runs once for each row, so the two must be
// renamed together.
class TestPictureConverter : public QObject
{
    Q_OBJECT

private slots:
    void intermediateBufferIsKeptWhileItsSizeHolds();
    void pairsTheConverterHandles_data();
    void pairsTheConverterHandles();
    void holderKeepsTheConverterWhileTheGeometryHolds();
    void matroxSourcesAreRepackedFirst();
    void initialisationRefusesUnknownPackings_data();
    void initialisationRefusesUnknownPackings();
    void failedInitialisationLeavesTheDestination();
    void pictureOfAnotherPackingConvertsWithItsOwn();
    void windowsAreDescribedToTheKit();
    void convertsLikeTheKitCalledDirectly();
    void yuvLevelsAreThoseOfTheOwnKernels_data();
    void yuvLevelsAreThoseOfTheOwnKernels();
};

// Asks for 1024 bytes twice and then for 2048. The same size must give the same address, while a
// new size gives a new block and ends the life of the old one, so a caller may not keep a section
// across a request of another size.
void TestPictureConverter::intermediateBufferIsKeptWhileItsSizeHolds()
{
    PictureConverter converter;
    const Mem::Section first = converter.intermediateBuffer(1024);
    QCOMPARE(first.size(), 1024);
    // Equal addresses prove that the block was reused; equal sizes alone would also hold for a
    // second allocation.
    QCOMPARE(converter.intermediateBuffer(1024).quint8Ptr(), first.quint8Ptr());
    const Mem::Section larger = converter.intermediateBuffer(2048);
    QCOMPARE(larger.size(), 2048);
    // The first block is released: sections of it read as null.
    QVERIFY(first.isNull());
    QVERIFY(!larger.isNull());
}

// The answer depends on the sizes as well as on the packings, so some packings appear with equal
// sizes and others with different ones. The names of the rows show which case is meant.
void TestPictureConverter::pairsTheConverterHandles_data()
{
    QTest::addColumn<Packing_t>("from");
    QTest::addColumn<Packing_t>("to");
    QTest::addColumn<bool>("sameSize");
    QTest::addColumn<bool>("handled");

    QTest::newRow("yuv444p to yuv420p, same size")
        << FrameFormat::PackingYUV444P << FrameFormat::PackingYUV420P << true << true;
    // The same packings as the row above with the other answer: a destination of another size
    // makes the converter decline this pair.
    QTest::newRow("yuv444p to yuv420p, other size")
        << FrameFormat::PackingYUV444P << FrameFormat::PackingYUV420P << false << false;
    QTest::newRow("yuv444p to yuv422p, other size")
        << FrameFormat::PackingYUV444P << FrameFormat::PackingYUV422P << false << false;
    QTest::newRow("yuv444p to yuv422") << FrameFormat::PackingYUV444P << FrameFormat::PackingYUV422 << false << true;
    QTest::newRow("yuv444p to argb16") << FrameFormat::PackingYUV444P << FrameFormat::PackingARGB16 << false << true;
    QTest::newRow("yuv444p to rgb") << FrameFormat::PackingYUV444P << FrameFormat::PackingRGB << true << false;
    QTest::newRow("yuv444p12 to yuv444p")
        << FrameFormat::PackingYUV444P12 << FrameFormat::PackingYUV444P << false << true;
    // Declined even at equal sizes, so a matching geometry is not enough for a pair to be
    // accepted.
    QTest::newRow("yuv444p10 to uyvy10") << FrameFormat::PackingYUV444P10 << FrameFormat::PackingUYVY10 << true
                                         << false;
    QTest::newRow("uyvy10 to rgb") << FrameFormat::PackingUYVY10 << FrameFormat::PackingRGB << false << true;
    QTest::newRow("uyvy422 to yuv444p") << FrameFormat::PackingUYVY422 << FrameFormat::PackingYUV444P << false << true;
    QTest::newRow("yuv422p to yuv422") << FrameFormat::PackingYUV422P << FrameFormat::PackingYUV422 << true << true;
    QTest::newRow("rgb16p to yuv444p") << FrameFormat::PackingRGB16P << FrameFormat::PackingYUV444P << true << true;
    QTest::newRow("argb16 to rgb16p") << FrameFormat::PackingARGB16 << FrameFormat::PackingRGB16P << true << true;
    QTest::newRow("argb16 to rgb") << FrameFormat::PackingARGB16 << FrameFormat::PackingRGB << true << false;
}

// Only asks whether the pair would be taken; no pixels are converted, so the pictures are left
// unfilled.
void TestPictureConverter::pairsTheConverterHandles()
{
    QFETCH(Packing_t, from);
    QFETCH(Packing_t, to);
    QFETCH(bool, sameSize);
    QFETCH(bool, handled);

    const OwnedPicture source = makePicture(from, 48, 16);
    // The other size is half of 48x16 in both directions, 24x8. Its width is still a multiple of
    // both two and six, which suits packings that store pixels in pairs or in groups of six.
    OwnedPicture destination = makePicture(to, sameSize ? 48 : 24, sameSize ? 16 : 8);
    QCOMPARE(canConvertWithConverter(destination.picture(), source.picture()), handled);
}

// Four conversions share one holder. The second repeats the first and must find the same
// converter, the third changes the destination size, and the fourth changes the source packing.
void TestPictureConverter::holderKeepsTheConverterWhileTheGeometryHolds()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingUYVY422, 48, 16);
    fillRandom(source, 1);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 48, 16);
    std::unique_ptr<PictureConverter> holder;

    convertWith(holder, destination, source);
    QVERIFY(holder && holder->isInitialized());
    // A mark on the converter: the same object serves the next picture of the same geometry.
    holder->setFastMode(true);
    // The flag was set from outside after the first conversion. Had a new converter been made
    // here, the flag would be back at its default and the next check would fail.
    convertWith(holder, destination, source);
    QVERIFY(holder->fastMode());

    OwnedPicture smaller = makePicture(FrameFormat::PackingYUV444P, 24, 8);
    convertWith(holder, smaller, source);
    QVERIFY(holder);
    // The mark is gone, so the converter set up for 48x16 was not carried over to the 24x8
    // destination.
    QVERIFY(!holder->fastMode());
    QCOMPARE(holder->destSize(), FrameSize(24, 8));

    const OwnedPicture tenBit = makePicture(FrameFormat::PackingUYVY10, 48, 16);
    convertWith(holder, smaller, tenBit);
    // Sizes are the same as in the call before and only the packing differs, which must be enough
    // for the holder to end up with a converter for the new source.
    QCOMPARE(holder->sourcePacking(), FrameFormat::PackingUYVY10);
    QCOMPARE(holder->sourceSize(), FrameSize(48, 16));
}

// The converter in the holder reports UYVY10 as its source packing although the picture handed in
// is Matrox 10-bit. That shows the repacking happens before the converter is set up, at the full
// 96x16, and that the converter does the scaling to 48x8.
void TestPictureConverter::matroxSourcesAreRepackedFirst()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUVMatrox422_10, 96, 16);
    fillRandom(source, 2);
    OwnedPicture destination = makePicture(FrameFormat::PackingUYVY10, 48, 8);
    // Both destinations start as zeros, so bytes that a conversion does not write compare equal
    // and cannot fail the test by chance.
    fill(destination, 0);
    std::unique_ptr<PictureConverter> holder;
    convertWith(holder, destination, source);
    QVERIFY(holder);
    QCOMPARE(holder->sourcePacking(), FrameFormat::PackingUYVY10);
    QCOMPARE(holder->destPacking(), FrameFormat::PackingUYVY10);
    QCOMPARE(holder->sourceSize(), FrameSize(96, 16));

    // The same as repacking by the kernel and scaling the "v210" picture.
    const OwnedPicture repacked = makePicture(FrameFormat::PackingUYVY10, 96, 16);
    // The repacking kernel wants the two frame formats as well as the line lengths, and the
    // parameters object supplies them for this pair of pictures.
    const ConversionParameters parameters(source.picture(), repacked.picture());
    convert_yuvMatrox422_10bit_to_uyvy_10bit(parameters.sourceFormat(), parameters.destFormat(),
        source.picture().yPlane().fullBytesPerLine(), repacked.picture().yPlane().fullBytesPerLine(),
        source.mem().quint8Ptr(), repacked.mem().quint8Ptr());
    OwnedPicture expected = makePicture(FrameFormat::PackingUYVY10, 48, 8);
    fill(expected, 0);
    // A holder of its own keeps this reference conversion independent of the converter that made
    // the result under test.
    std::unique_ptr<PictureConverter> direct;
    convertWith(direct, expected, repacked);
    QCOMPARE(allBytes(destination.picture()), allBytes(expected.picture()));
    // Two untouched pictures of zeros would also compare equal, so this makes sure that something
    // was written.
    QVERIFY(allBytes(destination.picture()) != QByteArray(destination.mem().size(), '\0'));
}

// An empty warning marks a pair that must initialise; a text marks one that must fail and say so.
// The first two rows show that equal packings and a planar 4:2:0 source are accepted by
// initialize.
void TestPictureConverter::initialisationRefusesUnknownPackings_data()
{
    QTest::addColumn<Packing_t>("from");
    QTest::addColumn<Packing_t>("to");
    QTest::addColumn<QString>("warning");

    QTest::newRow("uyvy10 to uyvy10") << FrameFormat::PackingUYVY10 << FrameFormat::PackingUYVY10 << QString();
    QTest::newRow("yuv420p to yuv444p") << FrameFormat::PackingYUV420P << FrameFormat::PackingYUV444P << QString();
    QTest::newRow("yuv411p source") << FrameFormat::PackingYUV411P << FrameFormat::PackingYUV444P
                                    << QString("initialize fails: invalid source pixel packing");
    QTest::newRow("rgba destination") << FrameFormat::PackingYUV444P << FrameFormat::PackingRGBA
                                      << QString("initialize fails: invalid destination pixel packing");
}

// The return value and isInitialized have to agree in both outcomes, and deinitialize has to
// succeed even when initialize did not.
void TestPictureConverter::initialisationRefusesUnknownPackings()
{
    QFETCH(Packing_t, from);
    QFETCH(Packing_t, to);
    QFETCH(QString, warning);

    MessageCapture capture;
    MainConceptPictureConverter converter(FrameSize(16, 16), from, FrameSize(16, 16), to);
    QCOMPARE(converter.initialize(), warning.isEmpty());
    QCOMPARE(converter.isInitialized(), warning.isEmpty());
    // The text is looked for only in the failing rows. On a mismatch the captured messages are
    // printed, which shows what was said in its place.
    if (!warning.isEmpty())
        QVERIFY2(capture.mentions(warning), qPrintable(capture.all().join('\n')));
    QVERIFY(converter.deinitialize());
    QVERIFY(!converter.isInitialized());
}

// RGBA is refused as a destination by initialize, so the conversion fails before any pixel is
// written. The fill value 0x5a has to survive in every byte.
void TestPictureConverter::failedInitialisationLeavesTheDestination()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 16, 8);
    OwnedPicture destination = makePicture(FrameFormat::PackingRGBA, 16, 8);
    fill(destination, 0x5a);
    std::unique_ptr<PictureConverter> holder;
    MessageCapture capture;
    convertWith(holder, destination, source);
    // A converter that could not start is not left in the holder, so a caller can test the holder
    // to learn whether there is a usable one.
    QVERIFY(!holder);
    QCOMPARE(allBytes(destination.picture()), QByteArray(destination.mem().size(), char(0x5a)));
}

// The converter is set up for UYVY422 but receives a YUV444P picture. The conversion goes by the
// picture's own packing and adds a warning, so it still returns true.
void TestPictureConverter::pictureOfAnotherPackingConvertsWithItsOwn()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 16, 8);
    fillRandom(source, 3);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV444P, 16, 8);
    MainConceptPictureConverter converter(
        FrameSize(16, 8), FrameFormat::PackingUYVY422, FrameSize(16, 8), FrameFormat::PackingYUV444P);
    QVERIFY(converter.initialize());
    MessageCapture capture;
    QVERIFY(converter.convert(source.picture(), destination.picture(), 0, 0));
    QVERIFY(capture.mentions("convert: picture pixel packing should match the converter's pixel packing"));
    // Source and destination have the same packing and size, so a right conversion gives back the
    // same bytes. Reading the planar source as UYVY422 would not.
    QCOMPARE(allBytes(destination.picture()), allBytes(source.picture()));
}

// initFrame turns a picture's window into the width, height, plane pointers and strides that the
// kit takes. It returns false where the window's corner or its chroma cannot be expressed that
// way, and the cases below go through these limits one at a time.
void TestPictureConverter::windowsAreDescribedToTheKit()
{
    // The whole width: line 0 of each plane, V before U for planar 4:2:2.
    const OwnedPicture whole = makePicture(FrameFormat::PackingYUV422P, 32, 8);
    CodecKit::FrameDescription frame;
    QVERIFY(MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatYv16, whole.picture()));
    QCOMPARE(frame.width, 32);
    QCOMPARE(frame.height, 8);
    QCOMPARE(frame.planes[0], whole.picture().yPlane().mem().quint8Ptr());
    QCOMPARE(frame.planes[1], whole.picture().vPlane().mem().quint8Ptr());
    QCOMPARE(frame.planes[2], whole.picture().uPlane().mem().quint8Ptr());
    QCOMPARE(frame.strides[1], whole.picture().vPlane().fullBytesPerLine());

    // A window at (8, 2) in a 4:2:0 frame: chroma at half the left and half the top.
    const OwnedPicture window = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(32, 8), 8, 24, 2, 6));
    QVERIFY(MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatI420, window.picture()));
    QCOMPARE(frame.width, 16);
    QCOMPARE(frame.height, 4);
    QCOMPARE(frame.planes[0], window.picture().yPlane().mem().quint8Ptr() + 2 * 32 + 8);
    QCOMPARE(frame.planes[1], window.picture().uPlane().mem().quint8Ptr() + 1 * 16 + 4);

    // The planes of 4:2:0 round odd sizes down, the kit rounds them up: a window whose chroma
    // the kit would take past the end of its plane cannot be described, one inside it can.
    const OwnedPicture oddFrame
        = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(32, 7), 0, 32, 2, 6));
    QVERIFY(MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatI420, oddFrame.picture()));
    QCOMPARE(frame.planes[1], oddFrame.picture().uPlane().mem().quint8Ptr() + 1 * 16);
    const OwnedPicture oddWindow
        = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(32, 7), 0, 32, 2, 7));
    QVERIFY(!MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatI420, oddWindow.picture()));
    const OwnedPicture oddWidth = makePicture(FrameFormat::PackingYUV420P, FrameGeometry(FrameSize(9, 4), 0, 9, 0, 4));
    // The same limit across the width: 9 pixels leave 4 chroma bytes in a line, while the kit
    // would read 5.
    QVERIFY(!MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatI420, oddWidth.picture()));

    // Packed 4:2:2 keeps two pixels and their chroma in four bytes: a left edge between them
    // cannot be described.
    const OwnedPicture packedPair
        = makePicture(FrameFormat::PackingUYVY422, FrameGeometry(FrameSize(32, 4), 5, 21, 0, 4));
    // The left edge 5 is odd and so falls on the second pixel of a pair.
    QVERIFY(!MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatUyvy, packedPair.picture()));

    // "v210" stores pixels in groups of six: a left edge inside one cannot be described.
    const OwnedPicture blocks = makePicture(FrameFormat::PackingUYVY10, FrameGeometry(FrameSize(96, 4), 4, 52, 0, 4));
    // The left edge 4 lies within the first group of six, whose next boundary is at 6.
    QVERIFY(!MainConceptPictureConverter::initFrame(&frame, CodecKit::FormatV210, blocks.picture()));
    QCOMPARE(MainConceptPictureConverter::getFormat(FrameFormat::PackingRGBA), CodecKit::FormatNone);
}

// Rebuilds by hand the two frame descriptions for a scaling conversion, calls the kit with them,
// and expects the same bytes. A wrong plane order, stride or colour range in the converter would
// show as a difference.
void TestPictureConverter::convertsLikeTheKitCalledDirectly()
{
    const OwnedPicture source = makePicture(FrameFormat::PackingYUV444P, 48, 16);
    fillRandom(source, 4);
    OwnedPicture destination = makePicture(FrameFormat::PackingYUV422P, 24, 8);
    MainConceptPictureConverter converter(
        FrameSize(48, 16), FrameFormat::PackingYUV444P, FrameSize(24, 8), FrameFormat::PackingYUV422P);
    QVERIFY(converter.initialize());
    // Goes with the true that ends the direct transform call below; both runs must use the same
    // setting for the bytes to match.
    converter.setFastMode(true);
    QVERIFY(converter.convert(source.picture(), destination.picture(), 0, 0));

    OwnedPicture expected = makePicture(FrameFormat::PackingYUV422P, 24, 8);
    CodecKit::FrameDescription from;
    CodecKit::FrameDescription to;
    const Picture &in = source.picture();
    const Picture &out = expected.picture();
    // Planes are given as Y, V, U. The strides are written as numbers, so they hold only while
    // makePicture leaves no padding at the end of a line.
    from = {CodecKit::FormatYv24, 48, 16,
        {in.yPlane().mem().quint8Ptr(), in.vPlane().mem().quint8Ptr(), in.uPlane().mem().quint8Ptr()}, {48, 48, 48},
        CodecKit::RangeLegal, true};
    // Planar 4:2:2 halves the chroma width but not its height, hence strides of 24, 12 and 12.
    to = {CodecKit::FormatYv16, 24, 8,
        {out.yPlane().mem().quint8Ptr(), out.vPlane().mem().quint8Ptr(), out.uPlane().mem().quint8Ptr()}, {24, 12, 12},
        CodecKit::RangeLegal, true};
    QCOMPARE(CodecKit::ColorConverter::create()->transform(to, from, true), int(CodecKit::ResultOk));
    QCOMPARE(allBytes(destination.picture()), allBytes(expected.picture()));
}

// One picture shows with the same levels whichever path converts it: through the converter,
// YCbCr is studio range (white 235, black 16) as the own kernels make and read it, both from RGB
// and into RGB. The two round differently, so samples may differ by a few steps, never by a range.
void TestPictureConverter::yuvLevelsAreThoseOfTheOwnKernels_data()
{
    QTest::addColumn<bool>("fromRgb");
    QTest::newRow("rgb to yuv444p") << true;
    QTest::newRow("yuv444p to rgb") << false;
}

// Converts one 16x4 picture by the project's own code and by the converter, then compares them
// byte by byte. The six known pixels at the start pin down the levels; the random ones cover the
// range between.
void TestPictureConverter::yuvLevelsAreThoseOfTheOwnKernels()
{
    QFETCH(bool, fromRgb);
    const int width = 16, height = 4;
    const Packing_t from = fromRgb ? FrameFormat::PackingRGB : FrameFormat::PackingYUV444P;
    const Packing_t to = fromRgb ? FrameFormat::PackingYUV444P : FrameFormat::PackingRGB;
    const OwnedPicture source = makePicture(from, width, height);
    // Black and white first, then grey and colours; the rest random.
    const quint8 rgbLevels[][3] = {{0, 0, 0}, {255, 255, 255}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const quint8 yuvLevels[][3]
        = {{16, 128, 128}, {235, 128, 128}, {126, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};
    fillRandom(source, 5);
    // RGB keeps its samples interleaved in one plane, so component c of a pixel is at 3 * pixel +
    // c. YUV444P has a plane per component, so the pixel number is the offset.
    for (int pixel = 0; pixel < 6; ++pixel) {
        for (int c = 0; c < 3; ++c) {
            if (fromRgb)
                source.picture().yPlane().mem().quint8Ptr()[3 * pixel + c] = rgbLevels[pixel][c];
            else
                source.picture().plane(c).mem().quint8Ptr()[pixel] = yuvLevels[pixel][c];
        }
    }
    // The two directions need different functions: PictureUtils::convert does not take RGB as a
    // destination, and scaleAndConvert does not take it as a source.
    OwnedPicture own = makePicture(to, width, height);
    if (fromRgb)
        PictureUtils::convert(own.picture(), source.picture());
    else
        PictureUtils::scaleAndConvert(own.picture(), source.picture());
    OwnedPicture kit = makePicture(to, width, height);
    MainConceptPictureConverter converter(FrameSize(width, height), from, FrameSize(width, height), to);
    QVERIFY(converter.initialize());
    QVERIFY(converter.convert(source.picture(), kit.picture(), 0, 0));
    const QByteArray ownBytes = allBytes(own.picture()), kitBytes = allBytes(kit.picture());
    QCOMPARE(kitBytes.size(), ownBytes.size());
    // The bytes go through quint8 before they are widened, because char may be signed: 235 would
    // otherwise read as -21 and the difference would be wrong.
    for (int i = 0; i < ownBytes.size(); ++i)
        QVERIFY2(qAbs(int(quint8(ownBytes[i])) - int(quint8(kitBytes[i]))) <= 3,
            qPrintable(
                QStringLiteral("byte %1: %2 against %3").arg(i).arg(quint8(ownBytes[i])).arg(quint8(kitBytes[i]))));
    if (fromRgb) {
        // The luma plane comes first in the bytes, so bytes 0 and 1 are the first two pixels,
        // black and white. These are held to exact values, not to the tolerance of 3.
        QCOMPARE(int(quint8(kitBytes[0])), 16); // black
        QCOMPARE(int(quint8(kitBytes[1])), 235); // white
    } else {
        // Two RGB pixels, black then white. The length 6 is given because the text starts with
        // zero bytes, at which a plain C string would end.
        QCOMPARE(kitBytes.left(6), QByteArray("\0\0\0\xff\xff\xff", 6));
    }
}

// Creates a QCoreApplication, so the test runs without a display. The moc include that follows is
// needed because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPictureConverter)
#include "tst_pictureconverter.moc"
