/*
 * Drives the display widget offscreen and judges it by two things: getImage(), the picture as
 * fitted for showing, and pixels grabbed from the widget. Widget tests start with prepare(), which
 * fixes the size and the black background that their exact pixel positions rely on, then push
 * pictures or change settings. A decoded picture pushed from another thread is taken up later by
 * the GUI thread's event loop, so tests wait for decoded pictures with the QTRY macros, while
 * ready QImages and changed settings are checked at once. The size arithmetic is also tested
 * alone, through the static targetSize() and a table of rows.
 */
#include "playback/display/SimplePlayer.h"

#include "GoldenImage.h"
#include "PicturesInTurn.h"
#include "TestPictures.h"

#include <QtTest>

#include <thread>

using Media::AspectRatio;

namespace {

// Counts its paints.
class CountingPlayer : public SimplePlayer
{
public:
    using SimplePlayer::SimplePlayer;
    // Written in paintEvent(), which Qt runs on the GUI thread, and read by the test on that same
    // thread, so a plain int is enough.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        SimplePlayer::paintEvent(event);
    }
};

const QRgb background = qRgb(0, 0, 0);

// A display on a black background, shown offscreen at that size.
void prepare(SimplePlayer &player, const QSize &size)
{
    QPalette palette = player.palette();
    palette.setColor(QPalette::Window, QColor(background));
    player.setPalette(palette);
    // Without this the palette's Window colour would not be filled in around the picture, and the
    // exact comparisons with background would depend on the style.
    player.setAutoFillBackground(true);
    player.resize(size);
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
}

// Each call renders the widget afresh, so it shows the state at the moment of the call. The
// coordinates are the widget's, not the picture's.
QRgb pixelAt(SimplePlayer &player, int x, int y)
{
    return player.grab().toImage().pixel(x, y);
}

} // namespace

class TestSimplePlayer : public QObject
{
    Q_OBJECT

private slots:
    void targetSize_data();
    void targetSize();
    void shownPicturesMatchLibswscale();
    void pictureIsCentred_data();
    void pictureIsCentred();
    void imagePositions_data();
    void imagePositions();
    void nullPictureKeepsTheLastOne();
    void borderFrame();
    void settingsAndResizesShowAgain();
    void pushFromThePlayerThread();
    void playerThreadPicturesComeInTurn();
    void readyImages();
    void golden();
};

// The rows assume the order force the ratio, then fit the box. A 720 × 576 picture has
// square-pixel proportions of 5:4, which is what the unforced rows keep.
void TestSimplePlayer::targetSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<AspectRatio>("forced");
    QTest::addColumn<bool>("scaling");
    QTest::addColumn<QSize>("expected");

    const AspectRatio none;
    const AspectRatio wide(AspectRatio::Display16_9);
    QTest::newRow("fits, unscaled") << QSize(720, 576) << QSize(1000, 800) << none << false << QSize(720, 576);
    // Forcing 16:9 keeps the height and gives 576 × 16 / 9 = 1024 wide. That is over 1000, so the
    // width is cut to 1000 and the height becomes 562.5, rounded down to 562.
    QTest::newRow("forced 16:9, then fitted")
        << QSize(720, 576) << QSize(1000, 800) << wide << false << QSize(1000, 562);
    QTest::newRow("forced 16:9, fits") << QSize(720, 576) << QSize(2000, 1000) << wide << false << QSize(1024, 576);
    QTest::newRow("scaling enlarges") << QSize(352, 288) << QSize(704, 576) << none << true << QSize(704, 576);
    // Scaling fills the box in the tighter direction: at 5:4, 360 wide gives 288 high, which is
    // within 400.
    QTest::newRow("scaling shrinks too") << QSize(720, 576) << QSize(360, 400) << none << true << QSize(360, 288);
    QTest::newRow("too tall") << QSize(720, 576) << QSize(1000, 400) << none << false << QSize(500, 400);
    QTest::newRow("too wide") << QSize(720, 576) << QSize(700, 800) << none << false << QSize(700, 560);
    // A ratio object that says Square leaves the picture's own proportions alone, just as a
    // default one does.
    QTest::newRow("square is no forced ratio")
        << QSize(720, 576) << QSize(1000, 800) << AspectRatio(AspectRatio::Square) << false << QSize(720, 576);
    QTest::newRow("4:3 forced") << QSize(720, 576) << QSize(1000, 800) << AspectRatio(AspectRatio::Display4_3) << false
                                << QSize(768, 576);
    // Ratios as media state them, any pair of 32-bit terms: the fitted size stays in the box.
    const AspectRatio widest(2147483647, 1, AspectRatio::Display);
    const AspectRatio tallest(1, 2147483647, AspectRatio::Display);
    // 400 / 2147483647 is less than one row, so the height comes out as 0 instead of being raised
    // to 1.
    QTest::newRow("forced 2147483647:1") << QSize(720, 576) << QSize(400, 300) << widest << false << QSize(400, 0);
    QTest::newRow("forced 2147483647:1, scaling")
        << QSize(720, 576) << QSize(400, 300) << widest << true << QSize(400, 0);
    QTest::newRow("forced 1:2147483647") << QSize(720, 576) << QSize(400, 300) << tallest << false << QSize(0, 300);
    QTest::newRow("forced 1:2147483647, scaling")
        << QSize(720, 576) << QSize(400, 300) << tallest << true << QSize(0, 300);
    // The forced width before fitting is 576 × 2147483647, far beyond a 32-bit int. Fitted to the
    // box it is 2147483647 wide and exactly 1 high, which an overflow on the way would spoil.
    QTest::newRow("2147483647:1 in a box of ints' end")
        << QSize(720, 576) << QSize(2147483647, 2147483647) << widest << false << QSize(2147483647, 1);
    QTest::newRow("zero ratio: the picture's")
        << QSize(720, 576) << QSize(2000, 1000) << AspectRatio(0, 1, AspectRatio::Display) << false << QSize(720, 576);
    QTest::newRow("negative ratio: the picture's")
        << QSize(720, 576) << QSize(2000, 1000) << AspectRatio(-16, 9, AspectRatio::Display) << false
        << QSize(720, 576);
    // Sizes that are not positive must give an empty result and no division by zero. A negative
    // width counts as infinitely narrow, so the height still fills the box.
    QTest::newRow("picture of negative width") << QSize(-720, 576) << QSize(400, 300) << none << true << QSize(0, 300);
    QTest::newRow("picture of no height") << QSize(720, 0) << QSize(400, 300) << none << true << QSize(0, 0);
    QTest::newRow("an empty box") << QSize(720, 576) << QSize(0, 0) << widest << false << QSize(0, 0);
}

void TestSimplePlayer::targetSize()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, widget);
    QFETCH(AspectRatio, forced);
    QFETCH(bool, scaling);
    QFETCH(QSize, expected);
    QCOMPARE(SimplePlayer::targetSize(picture, widget, forced, scaling), expected);
}

void TestSimplePlayer::shownPicturesMatchLibswscale()
{
    SimplePlayer player;
    prepare(player, QSize(400, 300));
    // Kept in a local because the same picture is needed again below, as the source for the
    // libswscale conversion.
    const Media::OwnedPicture picture = TestPictures::bars(QSize(320, 240));
    player.push(picture.picture());
    QTRY_COMPARE(player.getImage().size(), QSize(320, 240));
    const QImage expected = TestPictures::swscaleRgb(picture.picture());
    const QImage shown = player.grab().toImage();
    // Bar by bar, away from the edges where the chroma of neighbouring bars mixes.
    for (int bar = 0; bar < 8; ++bar) {
        // Eight bars share 320 columns, 40 each, so this is the middle of a bar: 20 for the first,
        // 300 for the last.
        const int x = bar * 40 + 20;
        for (int y : {10, 120, 230}) {
            // The 320 × 240 picture is centred in 400 × 300, so its top left corner is at (40, 30)
            // and the widget's pixels are shifted by that much.
            const QRgb ours = shown.pixel(40 + x, 30 + y);
            const QRgb theirs = expected.pixel(x, y);
            QVERIFY2(TestPictures::channelDifference(ours, theirs) <= 4,
                qPrintable(QString("bar %1: %2 against %3").arg(bar).arg(ours, 0, 16).arg(theirs, 0, 16)));
        }
    }
}

void TestSimplePlayer::pictureIsCentred_data()
{
    QTest::addColumn<AspectRatio>("pictureRatio");
    // The picture's own ratio is not consulted.
    QTest::newRow("no ratio") << AspectRatio();
    QTest::newRow("picture says 16:9") << AspectRatio(AspectRatio::Display16_9);
}

void TestSimplePlayer::pictureIsCentred()
{
    QFETCH(AspectRatio, pictureRatio);
    SimplePlayer player;
    prepare(player, QSize(1000, 800));
    Media::OwnedPicture picture = TestPictures::bars(QSize(720, 576));
    // Set on the picture itself, not through setAspectRatio(). The expected size stays 720 × 576
    // even when the picture claims 16:9.
    picture.picture().setDisplayAspectRatio(pictureRatio);
    player.push(picture.picture());
    QTRY_COMPARE(player.getImage().size(), QSize(720, 576));
    // The margins are (1000 - 720) / 2 = 140 and (800 - 576) / 2 = 112, so the picture covers
    // columns 140 to 859 and rows 112 to 687. Both sides of each edge are probed, so a shift by
    // one pixel fails.
    QCOMPARE(pixelAt(player, 139, 300), background);
    QCOMPARE(pixelAt(player, 300, 111), background);
    QVERIFY(TestPictures::channelDifference(pixelAt(player, 140, 112), TestPictures::barColour(0)) <= 6);
    QVERIFY(TestPictures::channelDifference(pixelAt(player, 859, 687), TestPictures::barColour(7)) <= 6);
    QCOMPARE(pixelAt(player, 860, 300), background);
    QCOMPARE(pixelAt(player, 300, 688), background);
}

void TestSimplePlayer::imagePositions_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPointF>("expected");

    // A 720 × 576 picture in a 1000 × 800 display lies at (140, 112).
    QTest::newRow("centre") << true << QPoint(500, 400) << QPointF(0.5, 0.5);
    // The far edges count as on the picture: (860 - 140) / 720 is 1. One pixel further gives (0,
    // 0), the same answer as the top left corner itself.
    QTest::newRow("bottom-right corner") << true << QPoint(860, 688) << QPointF(1, 1);
    // (320 - 140) / 720 and (256 - 112) / 576 are both 0.25.
    QTest::newRow("a quarter in") << true << QPoint(320, 256) << QPointF(0.25, 0.25);
    QTest::newRow("one left of it") << true << QPoint(139, 400) << QPointF(0, 0);
    QTest::newRow("one above it") << true << QPoint(500, 111) << QPointF(0, 0);
    QTest::newRow("one right of it") << true << QPoint(861, 400) << QPointF(0, 0);
    QTest::newRow("one below it") << true << QPoint(500, 689) << QPointF(0, 0);
    // Nothing shown: no point is on the picture (and none divides by its zero size).
    QTest::newRow("nothing shown, centre") << false << QPoint(500, 400) << QPointF(0, 0);
    QTest::newRow("nothing shown, elsewhere") << false << QPoint(510, 420) << QPointF(0, 0);
}

void TestSimplePlayer::imagePositions()
{
    QFETCH(bool, picture);
    QFETCH(QPoint, point);
    QFETCH(QPointF, expected);
    SimplePlayer player;
    prepare(player, QSize(1000, 800));
    if (picture) {
        player.push(TestPictures::bars(QSize(720, 576)).picture());
        QTRY_VERIFY(!player.getImage().isNull());
    }
    const QPointF position = player.getImagePos(point);
    QCOMPARE(position, expected);
}

void TestSimplePlayer::nullPictureKeepsTheLastOne()
{
    SimplePlayer player;
    prepare(player, QSize(400, 300));
    player.push(TestPictures::bars(QSize(320, 240)).picture());
    QTRY_VERIFY(!player.getImage().isNull());
    player.push(Media::Picture());
    // A null picture changes nothing that could be waited for, so pending events are run here to
    // give it its chance to do harm before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(player.getImage().size(), QSize(320, 240));
    QVERIFY(TestPictures::channelDifference(pixelAt(player, 60, 150), TestPictures::barColour(0)) <= 6);
}

void TestSimplePlayer::borderFrame()
{
    SimplePlayer player;
    prepare(player, QSize(400, 300));
    const QRgb red = qRgb(255, 0, 0);
    // Nothing to frame yet.
    player.setBorderColor(QColor(red));
    QCOMPARE(player.grab().toImage(), player.grab().toImage());
    const QImage empty = player.grab().toImage();
    // These are points where a frame or the picture would lie if a 320 × 240 picture were shown.
    for (const QPoint &point : {QPoint(40, 30), QPoint(200, 150), QPoint(360, 269)})
        QCOMPARE(empty.pixel(point), background);

    player.push(TestPictures::bars(QSize(320, 240)).picture());
    QTRY_VERIFY(!player.getImage().isNull());
    // The picture lies at (40, 30) to (359, 269); the lines run along its top, bottom and left
    // rows and one past its right edge.
    QImage framed = player.grab().toImage();
    for (const QPoint &point :
        {QPoint(40, 30), QPoint(200, 30), QPoint(200, 269), QPoint(40, 150), QPoint(360, 150), QPoint(360, 269)})
        QVERIFY2(framed.pixel(point) == red, qPrintable(QString("%1,%2").arg(point.x()).arg(point.y())));
    // One pixel inside the corner is already bar colour, so the line is one pixel wide.
    QVERIFY(TestPictures::channelDifference(framed.pixel(41, 31), TestPictures::barColour(0)) <= 6);

    // An invalid colour switches the frame off. The next grab shows the first picture pixel where
    // the line was, and background again just past the right edge.
    player.setBorderColor(QColor());
    framed = player.grab().toImage();
    QVERIFY(TestPictures::channelDifference(framed.pixel(40, 30), TestPictures::barColour(0)) <= 6);
    QCOMPARE(framed.pixel(360, 150), background);
}

void TestSimplePlayer::settingsAndResizesShowAgain()
{
    SimplePlayer player;
    prepare(player, QSize(1000, 800));
    player.push(TestPictures::bars(QSize(720, 576)).picture());
    QTRY_COMPARE(player.getImage().size(), QSize(720, 576));
    player.setAspectRatio(AspectRatio(AspectRatio::Display16_9));
    // No waiting here: a setting refits the current picture before the setter returns, without
    // another push.
    QCOMPARE(player.getImage().size(), QSize(1000, 562));
    player.setAspectRatio(AspectRatio());
    QCOMPARE(player.getImage().size(), QSize(720, 576));
    player.setImageScaling(true);
    // 1000 / 720 and 800 / 576 are both 1.388…, so the scaled picture fills the whole box.
    QCOMPARE(player.getImage().size(), QSize(1000, 800));
    player.resize(500, 800);
    // A resize is handled through events, so this one is waited for. With 500 as the limit, 5:4
    // gives 400 rows.
    QTRY_COMPARE(player.getImage().size(), QSize(500, 400));
    player.setImageScaling(false);
    QCOMPARE(player.getImage().size(), QSize(500, 400));
    player.resize(1200, 900);
    // With scaling off the picture returns to its full 720 × 576 once it fits, so it is refitted
    // from the original and not from the smaller image.
    QTRY_COMPARE(player.getImage().size(), QSize(720, 576));
}

void TestSimplePlayer::pushFromThePlayerThread()
{
    CountingPlayer player;
    prepare(player, QSize(400, 300));
    // Paints left over from showing the widget are run first, so that they do not count as the
    // repaint expected below.
    QCoreApplication::processEvents();
    const int paints = player.paints;
    const Media::OwnedPicture picture = TestPictures::bars(QSize(320, 240));
    std::thread playerThread([&] { player.push(picture.picture()); });
    // Joined before the widget is looked at: push() has returned, yet the image must still be
    // null, since no event has run on this thread since.
    playerThread.join();
    // Taken, and repainted, on the GUI thread.
    QVERIFY(player.getImage().isNull());
    QTRY_COMPARE(player.getImage().size(), QSize(320, 240));
    // Nothing is grabbed in this test, so the extra paint comes from the widget's own update.
    QTRY_VERIFY(player.paints > paints);
}

void TestSimplePlayer::playerThreadPicturesComeInTurn()
{
    SimplePlayer player;
    prepare(player, QSize(400, 300));
    // The callback pushes a ready image from inside the shared check and returns its size, 200 ×
    // 100, by which that image can be told from others.
    checkPicturesComeInTurn(player, false, [&player] {
        QImage still(200, 100, QImage::Format_RGB32);
        still.fill(Qt::white);
        player.push(still);
        return still.size();
    });
}

void TestSimplePlayer::readyImages()
{
    SimplePlayer player;
    prepare(player, QSize(400, 300));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    player.push(image);
    QCOMPARE(player.getImage().size(), QSize(200, 100));
    QCOMPARE(pixelAt(player, 200, 150), qRgb(10, 200, 30));
    player.setImageScaling(true);
    QCOMPARE(player.getImage().size(), QSize(400, 200));
    // A null image replaces the picture: nothing is painted.
    player.push(QImage());
    QVERIFY(player.getImage().isNull());
    QCOMPARE(pixelAt(player, 200, 150), background);
}

void TestSimplePlayer::golden()
{
    // 75% bars, 16:9 forced on a 4:3 picture, in a green frame.
    SimplePlayer player;
    prepare(player, QSize(240, 160));
    player.setBorderColor(Qt::green);
    player.setAspectRatio(AspectRatio(AspectRatio::Display16_9));
    player.push(TestPictures::bars(QSize(160, 120)).picture());
    // 120 rows at 16:9 make 213.33 columns, cut to 213, which fits the 240 × 160 widget without
    // further shrinking. Waiting for this size keeps the grab from being taken before the picture
    // arrives.
    QTRY_COMPARE(player.getImage().size(), QSize(213, 120));
    QString why;
    GoldenImage::Tolerance tolerance;
    tolerance.channel = 8;
    // The grab is brought to one pixel format first, so the platform's own format does not enter
    // the comparison.
    QVERIFY2(GoldenImage::matches(player.grab().toImage().convertToFormat(QImage::Format_RGB32),
                 QStringLiteral("playback/display/golden/simpleplayer_bars_framed.png"), &why, tolerance),
        qPrintable(why));
}

QTEST_MAIN(TestSimplePlayer)
#include "tst_simpleplayer.moc"
