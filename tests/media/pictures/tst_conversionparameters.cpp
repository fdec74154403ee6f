/*
 * Checks which part of each picture a conversion reads and writes, and which format details it
 * takes over from the two pictures. A test describes each picture as a Shape, pictureOf turns it
 * into a UYVY picture over a shared memory block, and the windows are read back from the source
 * and destination formats of the parameters. No pixel is converted, so the content of the block
 * does not matter. A table gives worked cases for lines, columns and field dominance, and a run of
 * random shapes then checks that the destination window stays inside its frame.
 */
#include "media/pictures/ConversionParameters.h"
#include "media/pictures/Picture.h"
#include "util/mem/BlockRef.h"

#include <QRandomGenerator>
#include <QRect>
#include <QtTest>

using Media::ConversionParameters;
using Media::FrameFormat;
using Media::FrameGeometry;
using Media::FrameSize;
using Media::Padding;
using Media::Picture;

namespace {

// A picture description: full size, display window (QRect: left, top, width, height) and
// dominance. The conversion parameters read only these.
struct Shape
{
    FrameSize full;
    QRect window;
    FrameFormat::Dominance dominance = FrameFormat::DominanceProgressive;
};

// A null window stands for the full frame, because a default argument cannot refer to the width
// and height beside it.
Shape shape(
    int width, int height, QRect window = QRect(), FrameFormat::Dominance dominance = FrameFormat::DominanceProgressive)
{
    return {FrameSize(width, height), window.isNull() ? QRect(0, 0, width, height) : window, dominance};
}

// The picture is laid over the block's memory, so the caller keeps the block for as long as the
// picture is used.
Picture pictureOf(const Shape &shape, const Mem::BlockRef &block)
{
    // The edges are given as start and end, the end being one past the last column or line.
    // QRect::right() and bottom() are one less than that, so the sums are written out: top 26 and
    // height 486 end at 512.
    const FrameGeometry geometry(shape.full, shape.window.left(), shape.window.left() + shape.window.width(),
        shape.window.top(), shape.window.top() + shape.window.height());
    // UYVY takes two bytes per pixel, so a line is twice the full width, including the columns
    // outside the window.
    Picture picture
        = Picture::packed(FrameFormat::PackingUYVY422, shape.dominance, FrameFormat::PhysicalDominanceUndefined,
            geometry, block.section(), 2 * shape.full.width(), Media::ColorTable());
    return picture;
}

const auto Tff = FrameFormat::DominanceTopFieldFirst;
const auto Bff = FrameFormat::DominanceBottomFieldFirst;
const auto Progressive = FrameFormat::DominanceProgressive;

} // namespace

// Lets Shape be a column type of the test tables. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Shape)

class TestConversionParameters : public QObject
{
    Q_OBJECT

private slots:
    void padding();
    void defaults();
    void windows_data();
    void windows();
    void formatsCarryThePictures();
    void destinationWindowStaysInsideTheFrame();
};

void TestConversionParameters::padding()
{
    Padding padding;
    QCOMPARE(padding.top, 0);
    QCOMPARE(padding.bottom, 0);
    QCOMPARE(padding.left, 0);
    QCOMPARE(padding.right, 0);
    // The first two values are the top and bottom, which add up to a height of 3; the last two are
    // the sides, with a width of 7.
    padding = {1, 2, 3, 4};
    QCOMPARE(padding.width(), 7);
    QCOMPARE(padding.height(), 3);
}

void TestConversionParameters::defaults()
{
    // Parameters built without pictures hold invalid formats on both sides.
    const ConversionParameters parameters;
    QCOMPARE(parameters.sourceFormat().pixelPacking(), FrameFormat::PackingInvalid);
    QCOMPARE(parameters.destFormat().pixelPacking(), FrameFormat::PackingInvalid);
    QVERIFY(!parameters.destFormat().isValid());
}

void TestConversionParameters::windows_data()
{
    QTest::addColumn<Shape>("source");
    QTest::addColumn<Shape>("destination");
    QTest::addColumn<QRect>("sourceWindow");
    QTest::addColumn<QRect>("destinationWindow");

    QTest::newRow("equal, windows at the origin")
        << shape(720, 486) << shape(720, 486) << QRect(0, 0, 720, 486) << QRect(0, 0, 720, 486);
    // The source has 8 lines more than its window and the destination none, so a window at the top
    // moves down by 8.
    QTest::newRow("1088 source read from line 8") << shape(1920, 1088, QRect(0, 0, 1920, 1080)) << shape(1920, 1080)
                                                  << QRect(0, 8, 1920, 1080) << QRect(0, 0, 1920, 1080);
    QTest::newRow("512 destination written from line 26")
        << shape(720, 486) << shape(720, 512, QRect(0, 0, 720, 486)) << QRect(0, 0, 720, 486) << QRect(0, 26, 720, 486);
    QTest::newRow("source window at 26 keeps it, destination follows")
        << shape(720, 512, QRect(0, 26, 720, 486)) << shape(720, 512, QRect(0, 0, 720, 486)) << QRect(0, 26, 720, 486)
        << QRect(0, 26, 720, 486);
    QTest::newRow("fewer destination extra lines, windows at the origin")
        << shape(720, 512, QRect(0, 0, 720, 486)) << shape(720, 496, QRect(0, 0, 720, 486)) << QRect(0, 16, 720, 486)
        << QRect(0, 0, 720, 486);
    // A destination moved down one line that would end below its frame loses that line; the
    // source gives one line less anyway.
    QTest::newRow("dominance mismatch at the frame's end")
        << shape(720, 486, QRect(), Tff) << shape(720, 486, QRect(), Bff) << QRect(0, 0, 720, 485)
        << QRect(0, 1, 720, 485);
    QTest::newRow("dominance mismatch with room below")
        << shape(720, 512, QRect(0, 26, 720, 486), Bff) << shape(720, 512, QRect(0, 10, 720, 486), Tff)
        << QRect(0, 26, 720, 485) << QRect(0, 11, 720, 486);
    // Only opposite field dominances shift the destination; equal ones, or a progressive picture
    // on one side, leave the windows alone.
    QTest::newRow("equal dominances") << shape(720, 486, QRect(), Tff) << shape(720, 486, QRect(), Tff)
                                      << QRect(0, 0, 720, 486) << QRect(0, 0, 720, 486);
    QTest::newRow("one progressive") << shape(720, 486, QRect(), Tff) << shape(720, 486, QRect(), Progressive)
                                     << QRect(0, 0, 720, 486) << QRect(0, 0, 720, 486);
    // With display windows of equal size, each picture keeps its own left edge, 8 and 12.
    QTest::newRow("equal sizes, windows off the left edge")
        << shape(736, 486, QRect(8, 0, 720, 486)) << shape(740, 486, QRect(12, 0, 720, 486)) << QRect(8, 0, 720, 486)
        << QRect(12, 0, 720, 486);
    // The source has 1920 - 1900 = 20 extra columns, and half of them, 10, becomes the left edge
    // in both pictures.
    QTest::newRow("other sizes, centred by the source's columns")
        << shape(1920, 1080, QRect(0, 0, 1900, 1080)) << shape(1280, 720, QRect(0, 0, 1260, 720))
        << QRect(10, 0, 1900, 1080) << QRect(10, 0, 1260, 720);
    // The destination has 20 spare columns of its own, but it stays at 0 because the source has
    // none.
    QTest::newRow("other sizes, source without extra columns")
        << shape(1920, 1080) << shape(1280, 720, QRect(0, 0, 1260, 720)) << QRect(0, 0, 1920, 1080)
        << QRect(0, 0, 1260, 720);
    // A source window that does not start at column 0 is not centred, and both left edges stay as
    // given.
    QTest::newRow("other sizes, source's window left kept")
        << shape(1920, 1080, QRect(6, 0, 1900, 1080)) << shape(1280, 720, QRect(4, 0, 1260, 720))
        << QRect(6, 0, 1900, 1080) << QRect(4, 0, 1260, 720);
    // Half the source's 200 extra columns would put the window 80 columns past the
    // destination's lines: it is held at the destination's own 20.
    QTest::newRow("centring held inside the destination")
        << shape(1920, 1080, QRect(0, 0, 1720, 1080)) << shape(1280, 720, QRect(0, 0, 1260, 720))
        << QRect(100, 0, 1720, 1080) << QRect(20, 0, 1260, 720);
    // With windows of different sizes each picture moves down by its own extra lines, 8 and 26,
    // not by their difference.
    QTest::newRow("other sizes, extra lines at both")
        << shape(1920, 1088, QRect(0, 0, 1920, 1080)) << shape(720, 512, QRect(0, 0, 720, 486))
        << QRect(0, 8, 1920, 1080) << QRect(0, 26, 720, 486);
}

void TestConversionParameters::windows()
{
    QFETCH(Shape, source);
    QFETCH(Shape, destination);
    QFETCH(QRect, sourceWindow);
    QFETCH(QRect, destinationWindow);

    // Large enough for the biggest shape in the table at two bytes per pixel. Both pictures may
    // share it because only their geometry is read.
    const Mem::BlockRef block = Mem::BlockRef::allocate(2 * 1920 * 1088);
    const ConversionParameters parameters(pictureOf(source, block), pictureOf(destination, block));
    QCOMPARE(parameters.sourceFormat().displayRect(), sourceWindow);
    QCOMPARE(parameters.destFormat().displayRect(), destinationWindow);
    // Moving a window leaves the full size of the frame as it was.
    QCOMPARE(parameters.sourceFormat().size(), source.full);
    QCOMPARE(parameters.destFormat().size(), destination.full);
}

void TestConversionParameters::formatsCarryThePictures()
{
    const Mem::BlockRef block = Mem::BlockRef::allocate(64 * 64 * 4);
    // 32 pixels of four bytes make the line of 128 bytes.
    const Picture source = Picture::packed(FrameFormat::PackingRGBA, Tff, FrameFormat::PhysicalDominanceTopFieldFirst,
        FrameGeometry::simple(32, 16), block.section(), 128, Media::ColorTable());
    // Each plane is 16 by 8 bytes, so the three lie one after another at 0, 128 and 256. They
    // overlap the source, which does no harm as nothing is converted.
    const Picture destination = Picture::planar(FrameFormat::PackingYUV444P, Progressive,
        FrameFormat::PhysicalDominanceUndefined, FrameGeometry::simple(16, 8), block.section().left(128), 16,
        block.section().subsection(128, 128), 16, block.section().subsection(256, 128), 16);
    const ConversionParameters parameters(source, destination);
    QCOMPARE(parameters.sourceFormat().pixelPacking(), FrameFormat::PackingRGBA);
    QCOMPARE(parameters.sourceFormat().dominance(), Tff);
    QCOMPARE(parameters.sourceFormat().physicalDominance(), FrameFormat::PhysicalDominanceTopFieldFirst);
    QCOMPARE(parameters.destFormat().pixelPacking(), FrameFormat::PackingYUV444P);
    QCOMPARE(parameters.destFormat().dominance(), Progressive);
    QCOMPARE(parameters.destFormat().displaySize(), FrameSize(16, 8));
}

// Whatever the two pictures' sizes, windows and dominances, the window a conversion writes
// through lies inside the destination frame.
void TestConversionParameters::destinationWindowStaysInsideTheFrame()
{
    // The fixed seed gives the same shapes on each run of a build, so the round number in a
    // failure message leads back to the same case.
    QRandomGenerator random(35);
    // The upper bound of bounded() is not included, so no side is longer than 63 and the block
    // holds every shape.
    const Mem::BlockRef block = Mem::BlockRef::allocate(2 * 64 * 64);
    const FrameFormat::Dominance dominances[] = {Progressive, Tff, Bff};
    const auto randomShape = [&] {
        const int width = random.bounded(1, 64);
        const int height = random.bounded(1, 64);
        // The corner is drawn before the window's size, which depends on the room left beyond it.
        // With width 10 and left 9 the window can only be 1 wide; the + 1 in the bounds makes up
        // for the excluded upper limit, so a window may reach the frame's edge but is never empty.
        const int left = random.bounded(width);
        const int top = random.bounded(height);
        return shape(width, height,
            QRect(left, top, random.bounded(1, width - left + 1), random.bounded(1, height - top + 1)),
            dominances[random.bounded(3)]);
    };
    for (int round = 0; round < 20000; ++round) {
        const Shape source = randomShape();
        const Shape destination = randomShape();
        const ConversionParameters parameters(pictureOf(source, block), pictureOf(destination, block));
        const QRect window = parameters.destFormat().displayRect();
        const QRect frame(QPoint(0, 0), QSize(destination.full.width(), destination.full.height()));
        // A window that touches the frame's edge counts as inside. A window with neither width nor
        // height does not, so one shrunk to nothing would fail as well.
        QVERIFY2(frame.contains(window),
            qPrintable(QStringLiteral("round %1: window %2,%3 %4x%5 in %6x%7")
                           .arg(round)
                           .arg(window.left())
                           .arg(window.top())
                           .arg(window.width())
                           .arg(window.height())
                           .arg(frame.width())
                           .arg(frame.height())));
    }
}

QTEST_MAIN(TestConversionParameters)

#include "tst_conversionparameters.moc"
