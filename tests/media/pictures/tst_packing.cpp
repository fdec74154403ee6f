/*
 * Checks the byte arithmetic of every packing layout: line, plane and frame sizes, with and
 * without padding, for packed and planar formats. Data tables give a packing value and a size, and
 * the tests build a Packing from the value and compare its answers with worked numbers. Sizes that
 * cannot be expressed must give 0 together with a warning, which is caught by a capture created
 * before the calls. Misuse that must stop the program is kept as named lambdas, which main offers
 * before any test starts.
 */
#include "media/pictures/Packing.h"

#include "FatalChild.h"
#include "MessageCapture.h"

#include <QtTest>

#include <limits>

using Media::FrameFormat;
using Media::FrameSize;
using Media::Packing;
using Media::PackingImpl;

// Needed for the FrameSize columns; the QList<int> columns work without such a line because Qt
// registers lists of known types itself.
Q_DECLARE_METATYPE(Media::FrameSize)

namespace {

using PixelPacking = FrameFormat::PixelPacking;

// The prefix tells which kind of layout gave up, so a test can check that the packed or the planar
// code issued the warning.
const QString PackedWarning = QStringLiteral("PackedPackingImpl: doesn't work for this width");
const QString PlanarWarning = QStringLiteral("PlanarPackingImpl: doesn't work for this width");

// Keys are either "packing" with a value or the name of a method. programmingErrorsStop_data
// builds the same names, so a value or method added here needs a row there.
FatalCases fatalCases()
{
    FatalCases cases;
    // These values have no layout at all, so the constructor must stop. This differs from the null
    // packing below, which can be built.
    for (int value : {6, 26, 28, 39, -1})
        cases.insert(QStringLiteral("packing%1").arg(value), [value] { Packing(PixelPacking(value)); });
    // Creating and copying a null packing is allowed; only asking it about its layout stops. Each
    // lambda captures its own copy.
    const Packing null;
    const FrameSize size(16, 16);
    cases.insert("planeCount", [null] { null.planeCount(); });
    cases.insert("bytesForPlane", [null, size] { null.bytesForPlane(size, 0); });
    cases.insert("bytesPerLine", [null] { null.bytesPerLine(16, 0); });
    cases.insert("fullBytesForPlane", [null, size] { null.fullBytesForPlane(size, 0); });
    cases.insert("fullBytesPerLine", [null, size] { null.fullBytesPerLine(size, 0); });
    cases.insert("fullBytesForFrame", [null, size] { null.fullBytesForFrame(size); });
    cases.insert("isStoredInBlocksOfPixels", [null] { null.isStoredInBlocksOfPixels(); });
    cases.insert("pixelsPerBlock", [null] { null.pixelsPerBlock(0); });
    return cases;
}

} // namespace

// Each test paired with a _data slot runs once per row, so a failure names the packing concerned.
class TestPacking : public QObject
{
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void lineBytes_data();
    void lineBytes();
    void planarPlanes_data();
    void planarPlanes();
    void packedPlaneIgnoresIndex();
    void namedLayouts();
    void nullPackingIsHeld();
    void wideCountsGiveZero_data();
    void wideCountsGiveZero();
    void programmingErrorsStop_data();
    void programmingErrorsStop();
};

// Every value with a layout: its kind, bytes per pixel (or sample) at width 96, and blocks.
void TestPacking::layouts_data()
{
    // Width 96 is a multiple of 6, 8 and 16, so the formats that store pixels in groups also come
    // out whole: mono gives 96 / 8 = 12 bytes, uyvy10 gives 16 groups of 16 = 256, and Matrox 96 *
    // 40 / 16 = 240.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("planes");
    QTest::addColumn<int>("lineBytesAt96"); // plane 0
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<int>("pixelsPerBlock");

    QTest::newRow("yuv411") << 1 << 1 << 120 << true << 1;
    QTest::newRow("yuv411p") << 2 << 3 << 96 << false << 1;
    QTest::newRow("yuv420") << 3 << 1 << 120 << true << 1;
    QTest::newRow("yuv420p") << 4 << 3 << 96 << false << 1;
    QTest::newRow("yuv422") << 5 << 1 << 192 << false << 1;
    QTest::newRow("yuvmatrox422_10") << 7 << 1 << 240 << true << 16;
    QTest::newRow("yuv422p") << 8 << 3 << 96 << false << 1;
    QTest::newRow("yuv422p10") << 9 << 3 << 192 << false << 1;
    QTest::newRow("yuv444") << 10 << 1 << 288 << false << 1;
    QTest::newRow("yuv444p") << 11 << 3 << 96 << false << 1;
    QTest::newRow("yuv444p10") << 12 << 3 << 192 << false << 1;
    QTest::newRow("yuv444p12") << 13 << 3 << 192 << false << 1;
    QTest::newRow("rgb") << 14 << 1 << 288 << false << 1;
    QTest::newRow("rgb555le") << 15 << 1 << 192 << false << 1;
    QTest::newRow("rgba") << 16 << 1 << 384 << false << 1;
    QTest::newRow("rgb_studio") << 17 << 1 << 288 << false << 1;
    QTest::newRow("rgba_studio") << 18 << 1 << 384 << false << 1;
    QTest::newRow("uyvy422") << 19 << 1 << 192 << false << 1;
    QTest::newRow("uyvy10") << 20 << 1 << 256 << true << 6;
    QTest::newRow("rgbaja10") << 21 << 1 << 384 << false << 1;
    QTest::newRow("argb") << 22 << 1 << 384 << false << 1;
    QTest::newRow("bgra") << 23 << 1 << 384 << false << 1;
    QTest::newRow("rgbpal8") << 24 << 1 << 96 << false << 1;
    QTest::newRow("mono") << 25 << 1 << 12 << true << 1;
    QTest::newRow("bgr") << 27 << 1 << 288 << false << 1;
    QTest::newRow("argb16") << 29 << 1 << 768 << false << 1;
    QTest::newRow("rgb16") << 30 << 1 << 576 << false << 1;
    QTest::newRow("rgb16p") << 31 << 3 << 192 << false << 1;
    QTest::newRow("rgb12p") << 32 << 3 << 192 << false << 1;
    QTest::newRow("yuv422_12") << 33 << 1 << 384 << false << 1;
    QTest::newRow("yuv444_12") << 34 << 1 << 576 << false << 1;
    QTest::newRow("yuv444_10") << 35 << 1 << 576 << false << 1;
    QTest::newRow("yuv4444_fl32") << 36 << 1 << 1536 << false << 1;
    QTest::newRow("rgb10_6 (37)") << 37 << 1 << 576 << false << 1;
    QTest::newRow("rgb12_4 (38)") << 38 << 1 << 576 << false << 1;
}

void TestPacking::layouts()
{
    QFETCH(int, value);
    QFETCH(int, planes);
    QFETCH(int, lineBytesAt96);
    QFETCH(bool, blocks);
    QFETCH(int, pixelsPerBlock);

    const Packing packing {PixelPacking(value)};
    QCOMPARE(int(packing.id()), value);
    QCOMPARE(packing.planeCount(), planes);
    QCOMPARE(packing.bytesPerLine(96, 0), lineBytesAt96);
    // The overload taking a size must agree with the one taking a width; the height has no
    // influence on a line.
    QCOMPARE(packing.bytesPerLine(FrameSize(96, 10), 0), lineBytesAt96);
    QCOMPARE(packing.isStoredInBlocksOfPixels(), blocks);
    QCOMPARE(packing.pixelsPerBlock(0), pixelsPerBlock);
    // Packed lines carry their padding; planar ones carry none.
    if (planes == 3) {
        QCOMPARE(packing.fullBytesPerLine(FrameSize(96, 10), 0), lineBytesAt96);
        QCOMPARE(packing.fullBytesForPlane(FrameSize(96, 10), 0), 10 * lineBytesAt96);
    }
    // This count leaves out line padding, so it holds for packed formats too. Matrox gives 10 *
    // 240 = 2400 here, although its padded line at this width would be 256 bytes.
    QCOMPARE(packing.bytesForPlane(FrameSize(96, 10), 0), 10 * lineBytesAt96);
}

void TestPacking::lineBytes_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("fullBytesPerLine");
    QTest::addColumn<QString>("warning");

    // For uyvy10 the expected bytes are 16 for each full group of 6 pixels plus 3 for each pixel
    // left over. Width 718 is 119 groups and 4 pixels: 1904 + 12 = 1916, not the 1915 that
    // rounding up 718 * 8 / 3 would give. The full line is then rounded up to a multiple of 128,
    // here 1920.
    QTest::newRow("uyvy10 1920") << 20 << 1920 << 5120 << 5120 << QString();
    QTest::newRow("uyvy10 1280") << 20 << 1280 << 3414 << 3456 << QString();
    QTest::newRow("uyvy10 720") << 20 << 720 << 1920 << 1920 << QString();
    QTest::newRow("uyvy10 718") << 20 << 718 << 1916 << 1920 << QString();
    QTest::newRow("uyvy10 100") << 20 << 100 << 268 << 384 << QString();
    // Matrox lines are padded to 128 bytes as well: 1800 becomes 1920, while 3200 is already 25 *
    // 128 and stays.
    QTest::newRow("matrox 1920") << 7 << 1920 << 4800 << 4864 << QString();
    QTest::newRow("matrox 1280") << 7 << 1280 << 3200 << 3200 << QString();
    QTest::newRow("matrox 720") << 7 << 720 << 1800 << 1920 << QString();
    QTest::newRow("yuv411 720") << 1 << 720 << 900 << 900 << QString();
    // At 5 bytes per 4 pixels, 718 pixels would need 897.5 bytes. Such a width is refused with 0
    // and a warning instead of being rounded, as is mono at 100 pixels, which would need 12.5.
    QTest::newRow("yuv411 718") << 1 << 718 << 0 << 0 << PackedWarning;
    QTest::newRow("yuv420 720") << 3 << 720 << 900 << 900 << QString();
    QTest::newRow("yuv420 718") << 3 << 718 << 0 << 0 << PackedWarning;
    QTest::newRow("mono 1920") << 25 << 1920 << 240 << 240 << QString();
    QTest::newRow("mono 100") << 25 << 100 << 0 << 0 << PackedWarning;
    QTest::newRow("rgb 1920") << 14 << 1920 << 5760 << 5760 << QString();
    QTest::newRow("uyvy422 1") << 19 << 1 << 2 << 2 << QString();
    // An empty line is a valid 0 without a warning, so a zero result alone does not mean failure.
    QTest::newRow("rgb 0") << 14 << 0 << 0 << 0 << QString();
}

void TestPacking::lineBytes()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(int, bytesPerLine);
    QFETCH(int, fullBytesPerLine);
    QFETCH(QString, warning);

    const Packing packing {PixelPacking(value)};
    // Must come before the size calls, or their warnings would be missed.
    MessageCapture capture;
    QCOMPARE(packing.bytesPerLine(width, 0), bytesPerLine);
    QCOMPARE(packing.fullBytesPerLine(FrameSize(width, 4), 0), fullBytesPerLine);
    QCOMPARE(packing.fullBytesForPlane(FrameSize(width, 4), 0), 4 * fullBytesPerLine);
    // A packed frame is a single plane, so frame and plane sizes are equal.
    QCOMPARE(packing.fullBytesForFrame(FrameSize(width, 4)), 4 * fullBytesPerLine);
    QCOMPARE(packing.bytesForPlane(FrameSize(width, 4), 0), 4 * bytesPerLine);
    // Without an expected warning nothing at all may be logged. Otherwise it is enough that the
    // text occurs, since several of the calls above can issue it.
    if (warning.isEmpty())
        QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join('\n')));
    else
        QVERIFY(capture.warnings().contains(warning));
}

void TestPacking::planarPlanes_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<QList<int>>("lineBytes"); // planes 0, 1, 2
    QTest::addColumn<QList<int>>("planeBytes");
    QTest::addColumn<int>("frameBytes");

    QTest::newRow("yuv420p 1080") << 4 << FrameSize(1920, 1080) << QList<int> {1920, 960, 960}
                                  << QList<int> {2073600, 518400, 518400} << 3110400;
    // Chroma height rounds down: 1081 lines give 540, so U and V stay at 960 * 540 = 518400 and
    // only Y grows, to 2075520.
    QTest::newRow("yuv420p odd height") << 4 << FrameSize(1920, 1081) << QList<int> {1920, 960, 960}
                                        << QList<int> {2075520, 518400, 518400} << 3112320;
    // Chroma is a quarter of the width at full height: 180 * 480 = 86400.
    QTest::newRow("yuv411p 480") << 2 << FrameSize(720, 480) << QList<int> {720, 180, 180}
                                 << QList<int> {345600, 86400, 86400} << 518400;
    // Samples take two bytes, so the 960 chroma samples of a line fill 1920 bytes.
    QTest::newRow("yuv422p10 1080") << 9 << FrameSize(1920, 1080) << QList<int> {3840, 1920, 1920}
                                    << QList<int> {4147200, 2073600, 2073600} << 8294400;
    // Chroma width rounds down too: 721 / 2 gives 360, and the frame is 1442 + 720 + 720 = 2882.
    QTest::newRow("yuv422p odd width") << 8 << FrameSize(721, 2) << QList<int> {721, 360, 360}
                                       << QList<int> {1442, 720, 720} << 2882;
    QTest::newRow("rgb16p") << 31 << FrameSize(10, 3) << QList<int> {20, 20, 20} << QList<int> {60, 60, 60} << 180;
}

// Planar lines have no padding, so the plain and the full counts must match for each of the three
// planes.
void TestPacking::planarPlanes()
{
    QFETCH(int, value);
    QFETCH(FrameSize, size);
    QFETCH(QList<int>, lineBytes);
    QFETCH(QList<int>, planeBytes);
    QFETCH(int, frameBytes);

    const Packing packing {PixelPacking(value)};
    for (int plane = 0; plane < 3; ++plane) {
        QCOMPARE(packing.bytesPerLine(size, plane), lineBytes.at(plane));
        QCOMPARE(packing.fullBytesPerLine(size, plane), lineBytes.at(plane));
        QCOMPARE(packing.bytesForPlane(size, plane), planeBytes.at(plane));
        QCOMPARE(packing.fullBytesForPlane(size, plane), planeBytes.at(plane));
        QCOMPARE(packing.pixelsPerBlock(plane), 1);
    }
    QCOMPARE(packing.fullBytesForFrame(size), frameBytes);
}

// A packed layout has one plane and answers the same for whatever index it is given, even 7.
// Callers get no error for a wrong index.
void TestPacking::packedPlaneIgnoresIndex()
{
    const Packing packing(FrameFormat::PackingUYVY10);
    for (int plane : {0, 1, 2, 7})
        QCOMPARE(packing.fullBytesPerLine(FrameSize(1280, 720), plane), 3456);
}

void TestPacking::namedLayouts()
{
    QCOMPARE(int(PackingImpl::nullPackingImpl->id()), 0);
    // The names are easy to mix up: rgb16 is value 15, while the layout called "rgb16" in the
    // table above is rgb16bit, value 30.
    QCOMPARE(int(PackingImpl::rgb16->id()), 15); // "rgb555le"
    QCOMPARE(int(PackingImpl::rgb16bit->id()), 30); // "rgb16"
    QCOMPARE(int(PackingImpl::rgb10_6->id()), 37);
    QCOMPARE(int(PackingImpl::rgb12_4->id()), 38);
    QCOMPARE(int(PackingImpl::uyvy422TenBit->id()), 20);
    QCOMPARE(int(PackingImpl::yuvMatrox422TenBit->id()), 7);
    // Compares pointers: a Packing refers to the shared named instance and does not create a
    // layout of its own.
    QCOMPARE(Packing(FrameFormat::PackingUYVY10).impl(), PackingImpl::uyvy422TenBit);
    // Bayer has no layout but is a known value, so it maps to the null layout instead of stopping.
    QCOMPARE(PackingImpl::forPacking(FrameFormat::PackingBayer), PackingImpl::nullPackingImpl);

    // Matrox keeps its fraction unreduced; "uyvy10" is reduced.
    const auto *matrox = dynamic_cast<const Media::PackedPackingImpl *>(PackingImpl::yuvMatrox422TenBit);
    // The cast gives null if the layout is of another class; stopping here prevents the checks
    // below from using a null pointer.
    QVERIFY(matrox);
    QCOMPARE(matrox->bytesPerPixel(), Rational(40, 16, false));
    QCOMPARE(matrox->lineAlignment(), 128);
    const auto *v210 = dynamic_cast<const Media::PackedPackingImpl *>(PackingImpl::uyvy422TenBit);
    QCOMPARE(v210->bytesPerPixel(), Rational(8, 3, false));
}

// The null packing may be held and asked for its id; the default constructor and PackingInvalid
// both lead to it.
void TestPacking::nullPackingIsHeld()
{
    const Packing null;
    QCOMPARE(int(null.id()), 0);
    const Packing zero(FrameFormat::PackingInvalid);
    QCOMPARE(zero.impl(), PackingImpl::nullPackingImpl);
}

// Sizes from file headers can be anything: counts beyond 32 bits (or of a null size) are 0 with
// the layout's warning, never a wrapped small count.
void TestPacking::wideCountsGiveZero_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<FrameSize>("size");
    QTest::addColumn<QString>("warning");

    // 1073741823 is a valid width, but already two bytes per pixel over several planes, or four in
    // one, exceed an int.
    const int huge = std::numeric_limits<int>::max() / 2;
    QTest::newRow("rgba line") << 16 << FrameSize(huge, 1) << PackedWarning;
    // The product is 3 * 65536 * 65536, exactly three times 2^32, so a wrapped 32-bit result would
    // also be 0. Only the warning tells the two apart.
    QTest::newRow("rgb plane") << 14 << FrameSize(65536, 65536) << PackedWarning;
    QTest::newRow("uyvy10 padded line") << 20 << FrameSize(huge, 1) << PackedWarning;
    // One line of 2147483646 bytes still just fits in an int; it is the sum of three planes that
    // does not.
    QTest::newRow("yuv444p10 line") << 12 << FrameSize(huge, 1) << PlanarWarning;
    // Each plane of 1600000000 bytes fits, but the frame needs 4800000000, which would wrap to
    // 505032704.
    QTest::newRow("yuv444p frame") << 11 << FrameSize(40000, 40000) << PlanarWarning;
    // A null size warns, unlike the width of 0 in lineBytes_data, which is accepted silently.
    QTest::newRow("null size packed") << 14 << FrameSize() << PackedWarning;
    QTest::newRow("null size planar") << 11 << FrameSize() << PlanarWarning;
}

void TestPacking::wideCountsGiveZero()
{
    QFETCH(int, value);
    QFETCH(FrameSize, size);
    QFETCH(QString, warning);

    const Packing packing {PixelPacking(value)};
    MessageCapture capture;
    QCOMPARE(packing.fullBytesForFrame(size), 0);
    QVERIFY(capture.warnings().contains(warning));
    // Plane 0 alone may fit where the frame does not, as with yuv444p above, so the test asks only
    // that the count is not negative.
    QVERIFY(packing.bytesForPlane(size, 0) >= 0);
}

void TestPacking::programmingErrorsStop_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("message");

    // The same values as in fatalCases; a name without an entry there would have no case to run.
    for (int value : {6, 26, 28, 39, -1})
        QTest::addRow("packing %d", value)
            << QStringLiteral("packing%1").arg(value) << QByteArray("PackingImpl: unknown PixelPacking");
    for (const char *operation : {"planeCount", "bytesForPlane", "bytesPerLine", "fullBytesForPlane",
             "fullBytesPerLine", "fullBytesForFrame", "isStoredInBlocksOfPixels", "pixelsPerBlock"}) {
        // The sum starts with a QByteArray because two plain character pointers cannot be added.
        QTest::newRow(operation) << QString::fromLatin1(operation)
                                 << QByteArray("NullPackingImpl::") + operation + " called";
    }
}

void TestPacking::programmingErrorsStop()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, message);

    const FatalRun run = runFatalCase(name);
    // The process must really have stopped, and for the expected reason: the message check keeps
    // an unrelated crash from passing.
    QVERIFY2(run.stopped, run.errors.constData());
    QVERIFY2(run.errors.contains(message), run.errors.constData());
    QVERIFY(!run.errors.contains("not stopped"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The table is built on every start, also for a normal test run, so the failing calls have to
    // stay inside the lambdas.
    const int child = runFatalCaseIfAsked(fatalCases());
    if (child >= 0)
        return child;
    TestPacking test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packing.moc"
