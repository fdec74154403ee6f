// The capture tiles' delegate painted into images and fed events: its geometry from the tile's
// numbers, the thumbnail's scaling and cropping, the frame, sign and label colours of a chosen
// tile in both modes, and the ganged-mode toggling.
#include "FixtureResources.h"
#include "ImageProbes.h"
#include "TestFont.h"

#include "app/capture/CaptureViewItemDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

using ImageProbes::holdsColour;

namespace {

// Grey rather than black, so that a shadow can still darken it: the shadow checks ask for a red
// component below 0x30.
const QColor gBackdrop(0x30, 0x30, 0x30);
// The frame and label colours of a tile that is not chosen. They are compared exactly, so a change
// of shade in the delegate has to be made here too.
const QColor gFrameGrey(91, 91, 91);
const QColor gLabelGrey(159, 159, 163);

// Fills in by hand the option a view would pass to the delegate. The defaults describe an enabled,
// unselected tile in icon mode, with the picture above the label; the tests pass a position or a
// state only where they depart from that.
QStyleOptionViewItem tileOption(const QRect &rect, const QSize &decoration,
    QStyleOptionViewItem::Position position = QStyleOptionViewItem::Top, QStyle::State state = QStyle::State_Enabled)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.decorationSize = decoration;
    option.decorationPosition = position;
    option.state = state;
    // Copied at the time of the call, so the font has to be set on the application before the
    // first option is built.
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    option.textElideMode = Qt::ElideMiddle;
    return option;
}

// A picture whose first half is red and the rest blue, so the colours left after cropping tell
// which part was kept. With an odd length the blue part gets the extra pixel: 5 gives 2 red and 3
// blue.
QPixmap halves(const QSize &size, Qt::Orientation split)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    if (split == Qt::Horizontal)
        painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    else
        painter.fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2, Qt::blue);
    // The painter lets go of the image before the image is turned into a pixmap.
    painter.end();
    return QPixmap::fromImage(image);
}

// Direct neighbours always differ, so a scaling that averages pixels gives greys, while one that
// picks single source pixels gives pure black and white. blended() tells the two apart.
QPixmap checkerboard(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
    return QPixmap::fromImage(image);
}

// Paints one tile with some backdrop left to its right and below it, where the tests look for
// paint that strays. QRect::right() is the last column inside, so m_tile, ending at column 109,
// gives an image 129 wide, with columns 110 to 128 outside the tile.
QImage paintTile(const CaptureViewItemDelegate &delegate, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QImage image(option.rect.right() + 20, option.rect.bottom() + 20, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill neither the backdrop checks nor the
    // comparison of whole images would mean anything.
    image.fill(gBackdrop);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

// Whether any pixel of the area is neither black nor white.
bool blended(const QImage &image, const QRect &area)
{
    return ImageProbes::anyPixel(
        image, area, [](const QColor &pixel) { return pixel != Qt::black && pixel != Qt::white; });
}

// Reads the expected colour from the resource itself, so the tables can name a sign instead of
// repeating its colour.
QColor sign(const char *name)
{
    return FixtureResources::colour(QStringLiteral(":/zuredi/icon/") + QLatin1String(name));
}

} // namespace

// Drives the delegate without a view: each test builds an option, takes the index of the model's
// single item and calls sizeHint(), paint() or editorEvent() itself. Selection and the enabled
// state reach the delegate through the option, check marks, label and picture through the model.
// The pixel positions written out in the tests hold for m_tile with a 100 by 50 decoration, and
// follow from the rectangles that geometry() pins down.
class TestCaptureViewDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sizeHints_data();
    void sizeHints();
    void geometry_data();
    void geometry();
    void invalidIndexPaintsNothing();
    void scaling_data();
    void scaling();
    void cropping_data();
    void cropping();
    void chosenLook_data();
    void chosenLook();
    void noPicture();
    void longLabelElided();
    void gangedEvents();
    void eventsLeftAlone_data();
    void eventsLeftAlone();

private:
    // Holds one item, rebuilt by init(), so a test may change it freely.
    QStandardItemModel m_model;
    // 50 pixels of decoration and 30 of label make up the height of 80. Moving or resizing it
    // invalidates the coordinates in the painting and event tests.
    const QRect m_tile {10, 10, 100, 80};
};

void TestCaptureViewDelegate::initTestCase()
{
    // Comes before any tileOption() call, since the options copy the application's font.
    QVERIFY(TestFont::use(11));
    FixtureResources::install();
    // Shows that the resources are in place; otherwise the sign checks would compare against an
    // invalid colour.
    QVERIFY(sign("preview").isValid());
    // chosenLook() counts on this size when it places the sign within the label's height.
    QCOMPARE(QPixmap(QStringLiteral(":/zuredi/icon/preview")).size(), QSize(16, 16));
}

// QtTest calls this before every test function and before every row of its data, so no row sees
// the check state, flags or picture left by another.
void TestCaptureViewDelegate::init()
{
    // Deletes the item of the previous run, so a pointer from m_model.item(0) is good only within
    // one row.
    m_model.clear();
    // Three full blocks: solid glyphs leave pixels of the pure label colour, which thin
    // antialiased strokes might not.
    auto *item = new QStandardItem(QString(3, QChar(0x2588)));
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    // Replaces the whole set of flags, so user-checkable has to be named again although
    // setCheckable() has just set it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setData(halves(QSize(160, 90), Qt::Horizontal), Qt::DecorationRole);
    m_model.appendRow(item);
}

void TestCaptureViewDelegate::sizeHints_data()
{
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("hint");

    // With the picture on top the label adds 30 pixels of height, 50 + 30 = 80; in the other
    // positions the hint is the decoration size itself.
    QTest::newRow("icon mode") << QSize(100, 50) << int(QStyleOptionViewItem::Top) << QSize(100, 80);
    QTest::newRow("list mode") << QSize(100, 50) << int(QStyleOptionViewItem::Left) << QSize(100, 50);
    QTest::newRow("right") << QSize(64, 36) << int(QStyleOptionViewItem::Right) << QSize(64, 36);
}

void TestCaptureViewDelegate::sizeHints()
{
    QFETCH(QSize, decoration);
    QFETCH(int, position);
    QFETCH(QSize, hint);

    CaptureViewItemDelegate delegate;
    // A new delegate starts in ganged mode; the tests that never call enableClassicMode() rely on
    // it.
    QVERIFY(!delegate.classicMode());
    const QStyleOptionViewItem option = tileOption(m_tile, decoration, QStyleOptionViewItem::Position(position));
    QCOMPARE(delegate.sizeHint(option, m_model.index(0, 0)), hint);
    // An invalid index gets an invalid size, the same as a default QSize.
    QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(-1, -1));
}

void TestCaptureViewDelegate::geometry_data()
{
    QTest::addColumn<QRect>("tile");
    QTest::addColumn<QSize>("decoration");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRect>("thumbnail");
    QTest::addColumn<QRect>("text");

    // The label takes what the decoration leaves: from y = 10 + 50 = 60 for 30 rows here, and from
    // x = 100 for 300 - 100 = 200 columns in list mode. The thumbnail's last column is 15 + 89 - 1
    // = 103 and its last row 10 + 45 - 1 = 54, the outline used by the painting tests.
    QTest::newRow("icon mode tile") << QRect(10, 10, 100, 80) << QSize(100, 50) << int(QStyleOptionViewItem::Top)
                                    << QRect(15, 10, 89, 45) << QRect(10, 60, 100, 30);
    QTest::newRow("list mode tile") << QRect(0, 0, 300, 50) << QSize(100, 50) << int(QStyleOptionViewItem::Left)
                                    << QRect(5, 0, 90, 45) << QRect(100, 0, 200, 50);
    // Nine tenths of 41 by 37 are 36.9 by 33.3, cut to 36 by 33. The left margin (41 - 36) / 2 is
    // cut to 2 as well.
    QTest::newRow("odd sizes truncate") << QRect(0, 0, 41, 67) << QSize(41, 37) << int(QStyleOptionViewItem::Top)
                                        << QRect(2, 0, 36, 33) << QRect(0, 37, 41, 30);
}

void TestCaptureViewDelegate::geometry()
{
    QFETCH(QRect, tile);
    QFETCH(QSize, decoration);
    QFETCH(int, position);
    QFETCH(QRect, thumbnail);
    QFETCH(QRect, text);

    QRect thumbnailRect;
    QRect textRect;
    CaptureViewItemDelegate::imageRects(
        tileOption(tile, decoration, QStyleOptionViewItem::Position(position)), thumbnailRect, textRect);
    QCOMPARE(thumbnailRect, thumbnail);
    QCOMPARE(textRect, text);
}

void TestCaptureViewDelegate::invalidIndexPaintsNothing()
{
    CaptureViewItemDelegate delegate;
    // Has the size and format of the image paintTile() makes, so that a single painted pixel is
    // enough to make the two differ.
    QImage blank(m_tile.right() + 20, m_tile.bottom() + 20, QImage::Format_ARGB32);
    blank.fill(gBackdrop);
    QCOMPARE(paintTile(delegate, tileOption(m_tile, QSize(100, 50)), QModelIndex()), blank);
}

void TestCaptureViewDelegate::scaling_data()
{
    QTest::addColumn<int>("decorationHeight");
    QTest::addColumn<bool>("smooth");
    // 36 gives a 32-pixel thumbnail, 37 one of 33.
    QTest::newRow("36: fast") << 36 << false;
    // The rows lie on either side of the switch: nine tenths of 36 and 37, cut to whole pixels,
    // are 32 and 33, and only the taller thumbnail is scaled smoothly.
    QTest::newRow("37: smooth") << 37 << true;
}

void TestCaptureViewDelegate::scaling()
{
    QFETCH(int, decorationHeight);
    QFETCH(bool, smooth);

    // Larger than the thumbnail and no neat multiple of it, so smooth scaling has to mix black
    // with white.
    m_model.item(0)->setData(checkerboard(QSize(97, 91)), Qt::DecorationRole);
    CaptureViewItemDelegate delegate;
    const QStyleOptionViewItem option = tileOption(QRect(0, 0, 60, decorationHeight + 30), QSize(60, decorationHeight));
    QRect thumbnail;
    QRect text;
    CaptureViewItemDelegate::imageRects(option, thumbnail, text);
    // Makes sure the row really meets the height it is about before the pixels are judged.
    QCOMPARE(thumbnail.height(), smooth ? 33 : 32);
    const QImage image = paintTile(delegate, option, m_model.index(0, 0));
    // One pixel is left out on each side, because the grey frame on the outline would count as
    // blended.
    QCOMPARE(blended(image, thumbnail.adjusted(1, 1, -1, -1)), smooth);
}

void TestCaptureViewDelegate::cropping_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("split");
    // Scaled just far enough to cover 89 by 45, this picture becomes 180 by 45 with its colours
    // meeting at column 90, so the 89 columns kept from the left are all red. The tall one becomes
    // 89 by 356, split at row 178, far below the 45 rows shown.
    QTest::newRow("wide picture loses its right part") << QSize(400, 100) << int(Qt::Horizontal);
    QTest::newRow("tall picture loses its bottom part") << QSize(100, 400) << int(Qt::Vertical);
}

void TestCaptureViewDelegate::cropping()
{
    QFETCH(QSize, size);
    QFETCH(int, split);

    m_model.item(0)->setData(halves(size, Qt::Orientation(split)), Qt::DecorationRole);
    CaptureViewItemDelegate delegate;
    const QImage image = paintTile(delegate, tileOption(m_tile, QSize(100, 50)), m_model.index(0, 0));
    // The thumbnail without its frame: columns 16 to 102 and rows 11 to 53.
    const QRect inside(16, 11, 87, 43);
    // Covered edge to edge, by the picture's red half alone.
    QCOMPARE(image.pixelColor(inside.topLeft()), QColor(Qt::red));
    QCOMPARE(image.pixelColor(inside.bottomRight()), QColor(Qt::red));
    // A crop around the middle would let blue in, so this also settles which end of the picture is
    // cut off.
    QVERIFY(!holdsColour(image, inside, Qt::blue));
}

// Being chosen, which means a red frame and a white label, follows the selection in classic mode
// and the check mark in ganged mode. The sign follows the selection in both. The rows where check
// mark and selection disagree are the ones that tell the modes apart.
void TestCaptureViewDelegate::chosenLook_data()
{
    QTest::addColumn<bool>("classic");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("frame");
    QTest::addColumn<QColor>("label");
    QTest::addColumn<QString>("sign");

    const QColor red(Qt::red);
    const QColor white(Qt::white);
    QTest::newRow("classic, selected") << true << false << true << red << white << "preview_hover";
    QTest::newRow("classic, selected and checked") << true << true << true << red << white << "preview_hover";
    QTest::newRow("classic, checked only") << true << true << false << gFrameGrey << gLabelGrey << "preview";
    QTest::newRow("ganged, checked") << false << true << false << red << white << "preview";
    QTest::newRow("ganged, selected only") << false << false << true << gFrameGrey << gLabelGrey << "preview_hover";
    QTest::newRow("ganged, checked and selected") << false << true << true << red << white << "preview_hover";
    QTest::newRow("neither") << false << false << false << gFrameGrey << gLabelGrey << "preview";
}

void TestCaptureViewDelegate::chosenLook()
{
    QFETCH(bool, classic);
    QFETCH(bool, checked);
    QFETCH(bool, selected);
    QFETCH(QColor, frame);
    QFETCH(QColor, label);
    // Hides the helper of the same name, hence the leading :: where the helper is called below.
    QFETCH(QString, sign);

    // The check mark goes through the model, the selection through the option's state, as the
    // delegate reads them from different places.
    m_model.item(0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    CaptureViewItemDelegate delegate;
    delegate.enableClassicMode(classic);
    QStyle::State state = QStyle::State_Enabled;
    if (selected)
        state |= QStyle::State_Selected;
    const QImage image = paintTile(
        delegate, tileOption(m_tile, QSize(100, 50), QStyleOptionViewItem::Top, state), m_model.index(0, 0));

    // The frame on the thumbnail's outline (15, 10) to (103, 54).
    QCOMPARE(image.pixelColor(15, 30), frame);
    // One pixel for each side of the frame: the left and right columns halfway down, then the top
    // and bottom rows near the middle.
    QCOMPARE(image.pixelColor(103, 30), frame);
    QCOMPARE(image.pixelColor(60, 10), frame);
    QCOMPARE(image.pixelColor(60, 54), frame);
    // The sign at the label area's left, centred in its 30 pixels: (10, 67) to (25, 82).
    QCOMPARE(image.pixelColor(17, 74), ::sign(sign.toLatin1().constData()));
    // The row just above the sign is still backdrop. This fixes the centring: 60 + (30 - 16) / 2 =
    // 67 is the sign's first row.
    QCOMPARE(image.pixelColor(10, 66), gBackdrop);
    // The label beside it.
    QVERIFY(holdsColour(image, QRect(26, 60, 84, 30), label));
    // The shadow, down and right of the thumbnail.
    const QColor shadow = image.pixelColor(106, 57);
    // The point lies 3 pixels beyond the thumbnail's corner (103, 54). Only a darkening is asked
    // for, not an exact shade.
    QVERIFY(shadow != gBackdrop);
    QVERIFY(shadow.red() < gBackdrop.red());
}

void TestCaptureViewDelegate::noPicture()
{
    // An invalid value leaves the item without a decoration.
    m_model.item(0)->setData(QVariant(), Qt::DecorationRole);
    CaptureViewItemDelegate delegate;
    // Has to come before the painting. QtTest also fails the test if the announced warning does
    // not appear.
    QTest::ignoreMessage(QtWarningMsg, "CaptureView: no pixmap!");
    // No state flags means the tile is not enabled, so the same image serves to check the disabled
    // label's colour.
    const QImage image = paintTile(delegate,
        tileOption(m_tile, QSize(100, 50), QStyleOptionViewItem::Top, QStyle::State_None), m_model.index(0, 0));
    // The frame is drawn even when there is nothing to put inside it.
    QCOMPARE(image.pixelColor(15, 30), gFrameGrey);
    // No picture over the shadow.
    QVERIFY(image.pixelColor(60, 30).red() < gBackdrop.red());
    // A disabled tile's label is grey.
    QVERIFY(holdsColour(image, QRect(26, 60, 84, 30), QColor(Qt::gray)));
}

void TestCaptureViewDelegate::longLabelElided()
{
    // Forty blocks would have to be about 2 pixels wide each to fit the 84 pixels beside the sign.
    m_model.item(0)->setText(QString(40, QChar(0x2588)));
    CaptureViewItemDelegate delegate;
    const QImage image = paintTile(delegate, tileOption(m_tile, QSize(100, 50)), m_model.index(0, 0));
    // Elided in the middle to the box from the sign to the tile's right edge: nothing beyond it.
    QVERIFY(holdsColour(image, QRect(26, 60, 84, 30), gLabelGrey));
    // Columns 110 to 128, all that the image has to the right of the tile.
    QVERIFY(!holdsColour(image, QRect(110, 60, 19, 30), gLabelGrey));
}

// One item is carried through a chain of events, so each expected state depends on the step before
// it.
void TestCaptureViewDelegate::gangedEvents()
{
    CaptureViewItemDelegate delegate;
    const QModelIndex index = m_model.index(0, 0);
    const QStyleOptionViewItem option = tileOption(m_tile, QSize(100, 50));
    const QPoint onThumbnail(60, 30);

    QMouseEvent press(QEvent::MouseButtonPress, onThumbnail, Qt::LeftButton, Qt::LeftButton, {});
    // The press is answered as handled but leaves the mark alone; the release does the toggling,
    // so a whole click toggles once.
    QVERIFY(delegate.editorEvent(&press, &m_model, option, index));
    QCOMPARE(m_model.item(0)->checkState(), Qt::Unchecked);
    QMouseEvent release(QEvent::MouseButtonRelease, onThumbnail, Qt::LeftButton, Qt::NoButton, {});
    QVERIFY(delegate.editorEvent(&release, &m_model, option, index));
    QCOMPARE(m_model.item(0)->checkState(), Qt::Checked);
    // The same release again stands for a second click and takes the mark off. No press is needed
    // before it, so the delegate keeps no memory of one.
    QVERIFY(delegate.editorEvent(&release, &m_model, option, index));
    QCOMPARE(m_model.item(0)->checkState(), Qt::Unchecked);

    // A partly checked tile becomes checked.
    m_model.item(0)->setCheckState(Qt::PartiallyChecked);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, {});
    QVERIFY(delegate.editorEvent(&space, &m_model, option, index));
    QCOMPARE(m_model.item(0)->checkState(), Qt::Checked);
    QKeyEvent select(QEvent::KeyPress, Qt::Key_Select, {});
    QVERIFY(delegate.editorEvent(&select, &m_model, option, index));
    QCOMPARE(m_model.item(0)->checkState(), Qt::Unchecked);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, {});
    // Other keys are answered with false, which leaves them to the caller.
    QVERIFY(!delegate.editorEvent(&other, &m_model, option, index));
    QCOMPARE(m_model.item(0)->checkState(), Qt::Unchecked);

    // On the label, a click is the base's: it does not toggle.
    const QPoint onLabel(60, 75);
    QMouseEvent labelRelease(QEvent::MouseButtonRelease, onLabel, Qt::LeftButton, Qt::NoButton, {});
    // The answer is not checked, as it is the base class's; what counts is that the mark stays.
    delegate.editorEvent(&labelRelease, &m_model, option, index);
    QCOMPARE(m_model.item(0)->checkState(), Qt::Unchecked);
    // The place is right and the button wrong: only a left click toggles.
    QMouseEvent rightRelease(QEvent::MouseButtonRelease, onThumbnail, Qt::RightButton, Qt::NoButton, {});
    delegate.editorEvent(&rightRelease, &m_model, option, index);
    QCOMPARE(m_model.item(0)->checkState(), Qt::Unchecked);
}

// Each ganged row takes away a single condition that gangedEvents() has fulfilled, so a failing
// row points to the one the delegate did not check.
void TestCaptureViewDelegate::eventsLeftAlone_data()
{
    QTest::addColumn<bool>("classic");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("enabledState");
    QTest::addColumn<bool>("checkState");

    const int all = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    QTest::newRow("classic mode") << true << all << true << true;
    QTest::newRow("not user-checkable") << false << int(Qt::ItemIsSelectable | Qt::ItemIsEnabled) << true << true;
    // Being enabled is asked twice, of the item's flags here and of the option's state in the next
    // row; either one missing is enough to stop the toggling.
    QTest::newRow("item disabled") << false << int(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable) << true << true;
    QTest::newRow("option disabled") << false << all << false << true;
    QTest::newRow("no check state") << false << all << true << false;
}

void TestCaptureViewDelegate::eventsLeftAlone()
{
    QFETCH(bool, classic);
    QFETCH(int, flags);
    QFETCH(bool, enabledState);
    QFETCH(bool, checkState);

    QStandardItem *item = m_model.item(0);
    item->setFlags(Qt::ItemFlags(flags));
    // An item without a check state is not the same as an unchecked one: the role then holds an
    // invalid value although the flags still allow checking.
    if (!checkState)
        item->setData(QVariant(), Qt::CheckStateRole);
    CaptureViewItemDelegate delegate;
    delegate.enableClassicMode(classic);
    const QStyleOptionViewItem option = tileOption(
        m_tile, QSize(100, 50), QStyleOptionViewItem::Top, enabledState ? QStyle::State_Enabled : QStyle::State_None);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, {});
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(60, 30), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(60, 30), Qt::LeftButton, Qt::NoButton, {});
    // Kept as a variant, so the row without a check state also notices if a state appears where
    // there was none.
    const QVariant before = item->data(Qt::CheckStateRole);
    // In classic mode the answer is the base class's and is not pinned; only the unchanged mark
    // below is.
    if (!classic) {
        QVERIFY(!delegate.editorEvent(&space, &m_model, option, m_model.index(0, 0)));
        QVERIFY(!delegate.editorEvent(&press, &m_model, option, m_model.index(0, 0)));
    }
    delegate.editorEvent(&release, &m_model, option, m_model.index(0, 0));
    // In classic mode the base toggles only on its own check box, which a tile does not have there.
    QCOMPARE(item->data(Qt::CheckStateRole), before);
}

// Creates the QApplication that pixmaps, fonts and the palette need.
QTEST_MAIN(TestCaptureViewDelegate)
#include "tst_captureviewdelegate.moc"
