// The colour widgets offscreen: the grid under keys and clicks in both directions, its size
// hints and painting; the colour sample and its tint cache; the popup's size, placement and
// the colour each way of closing it reports; the editor and the button, and what a table
// delegate commits when the popup closes without a choice.
#include "ColourTestSupport.h"
#include "WidgetEvents.h"

#include "ui/widgets/ColorButton.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/ColorGrid.h"
#include "ui/widgets/ColorPainter.h"
#include "ui/widgets/ColorPopup.h"
#include "util/images/UtilPixmap.h"

#include <QPainter>
#include <QStyleFactory>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A new grid holds these colours in this order; newGrid() proves it with colors(). Tests therefore
// read an index here as a value number: in one row it is the column, and with two rows values run
// down each column, so number 5, dark green, sits in row 1 of column 2.
const QList<QColor> gTen
    = {QColor(Qt::red), QColor(Qt::darkRed), QColor(Qt::yellow), QColor(Qt::darkYellow), QColor(Qt::green),
        QColor(Qt::darkGreen), QColor(Qt::blue), QColor(Qt::darkBlue), QColor(Qt::magenta), QColor(Qt::darkMagenta)};

// Distinct hues spread round the colour wheel by integer division: for a count of 4 they are 0,
// 89, 179 and 269. A count of 0 gives an empty list. Each colour goes through rgb() because
// QColor's equality also compares the colour model, and an HSV colour would differ from the same
// colour held as RGB.
QList<QColor> manyColours(int count)
{
    QList<QColor> colours;
    for (int i = 0; i < count; ++i)
        colours << QColor(QColor::fromHsv(i * 359 / qMax(count, 1), 200, 200).rgb());
    return colours;
}

// Grabs the widget as it paints itself, shown or not. The fixed format lets two renderings be
// compared as whole images and their pixels be read as plain ARGB colours.
QImage render(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels of the rectangle that are not the colour; empty when all are.
QString offColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    // QRect's right() and bottom() are the last pixels inside the rectangle, hence the inclusive
    // bounds. The scan stops at the first pixel that differs, so the message names one pixel and
    // not all of them. The rectangle must lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixelColor(x, y) != colour)
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixelColor(x, y).name(QColor::HexArgb), colour.name(QColor::HexArgb));
        }
    }
    return QString();
}

// Shown and drawn, so popups opened from it have a place on the screen.
bool showAndWait(QWidget *widget)
{
    // False when the window is not exposed before QTest's timeout, so callers wrap the call in
    // QVERIFY and stop there instead of opening popups from a window that is not on screen.
    widget->show();
    return QTest::qWaitForWindowExposed(widget);
}

// Where a popup moved to the point shows: the window system may add its own offset.
QPoint shownAt(const QPoint &requested)
{
    // The offset is measured, not assumed: a throwaway window with the same Qt::Popup flag is
    // moved to the point and asked where it ended up. It is closed again before returning, so that
    // it does not stay on as the active popup of the test that follows.
    QWidget reference(nullptr, Qt::Popup);
    reference.resize(10, 10);
    reference.move(requested);
    reference.show();
    const QPoint position = reference.pos();
    reference.close();
    return position;
}

// Closes the popup as a user would; the cell is used by Close::Cell.
void closePopup(ColorPopup *popup, Close way, int column, QWidget *outside)
{
    // Keys and cell clicks are sent to the grid, not to the popup, so they take the path of real
    // input: the grid handles them first, and only what it leaves unaccepted goes on to the popup.
    // A caller that counts the popup's key events relies on this.
    ColorGrid *grid = popup->grid();
    switch (way) {
    case Close::Cell:
        // The popup's grid has a single row, so the column alone names the cell.
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 0, column));
        break;
    case Close::Escape:
        QTest::keyClick(grid, Qt::Key_Escape);
        break;
    case Close::Return:
        QTest::keyClick(grid, Qt::Key_Return);
        break;
    case Close::Space:
        QTest::keyClick(grid, Qt::Key_Space);
        break;
    case Close::Outside:
        // Through the window system, as a click elsewhere reaches Qt while a popup is open.
        QTest::mouseClick(outside->windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
        // The window handle exists only once the widget has been shown, so callers show the
        // outside widget first. The point (2, 2) must also be clear of the popup and of any button
        // in that window, or the click would do something other than close.
        break;
    }
}

} // namespace

// QtTest runs each slot on its own, once per row where a slot of the same name ending in _data
// supplies rows. The tests build their widgets afresh and share only the application's style and
// palette set in initTestCase(), so they do not depend on their order.
class TestColours : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newGrid();
    void sizeHints_data();
    void sizeHints();
    void setColor_data();
    void setColor();
    void indexAndCurrent_data();
    void indexAndCurrent();
    void keys_data();
    void keys();
    void clicks_data();
    void clicks();
    void releaseWithoutPress();
    void doubleClickFinishes();
    void paintsCells_data();
    void paintsCells();

    void painterDraws_data();
    void painterDraws();
    void painterText();
    void tintCache();

    void popupLayout_data();
    void popupLayout();
    void popupOpensAt();
    void popupCloses_data();
    void popupCloses();

    void widgetColour_data();
    void widgetColour();
    void popupPlacement_data();
    void popupPlacement();
    void buttonShowsSampleOnly();
    void buttonToggles();
    void buttonKeepsColour_data();
    void buttonKeepsColour();
    void delegateCommits_data();
    void delegateCommits();
};

void TestColours::initTestCase()
{
    // One style and palette wherever the test runs: the cells' inset is the style's frame width.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Must follow setStyle(), since it asks the style now in use for its palette; the other way
    // round the palette would belong to the style the platform started with.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// The starting state other tests build on: the first cell is current without anyone choosing it. A
// test that expects the first cell has to move away from it first, or it would pass with nothing
// done.
void TestColours::newGrid()
{
    ColorGrid grid;
    QCOMPARE(grid.numRows(), 1);
    QCOMPARE(grid.numCols(), 10);
    QCOMPARE(grid.selectedRow(), 0);
    QCOMPARE(grid.selectedColumn(), 0);
    QCOMPARE(grid.color(), QColor(Qt::red));
    QCOMPARE(grid.colors(), gTen);
    QCOMPARE(grid.objectName(), QStringLiteral("ColorGrid"));
    QCOMPARE(grid.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(grid.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(grid.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QVERIFY(!grid.accessibleName().isEmpty());
}

void TestColours::sizeHints_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("colours"); // -1: the ten of a new grid
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QSize>("hint");
    // The default cell is 28 by 24, so ten columns give 10 * 28 = 280 by 24. An invalid QSize in
    // the cell column leaves that default in place.
    QTest::newRow("ten") << 1 << -1 << QSize() << QSize(280, 24);
    QTest::newRow("four") << 1 << 4 << QSize() << QSize(112, 24);
    // Thirty columns would need 30 * 28 = 840 pixels; the hint stops at 640 while the grid still
    // has all thirty columns.
    QTest::newRow("thirty capped at 640") << 1 << 30 << QSize() << QSize(640, 24);
    // The same for the height: 25 * 24 = 600, held to 480. A single colour gives one column, hence
    // the width of 28.
    QTest::newRow("twenty-five rows capped at 480") << 25 << 1 << QSize() << QSize(28, 480);
    // With no colours the grid has no columns and the width falls to 0, but the row keeps its
    // height.
    QTest::newRow("none") << 1 << 0 << QSize() << QSize(0, 24);
    // Ten columns of 16 by two rows of 10 give 160 by 20, far below both caps.
    QTest::newRow("smaller cells") << 2 << -1 << QSize(16, 10) << QSize(160, 20);
}

void TestColours::sizeHints()
{
    QFETCH(int, rows);
    QFETCH(int, colours);
    QFETCH(QSize, cell);
    QFETCH(QSize, hint);
    ColorGrid grid(nullptr, rows, 10);
    // Zero is a real case here, an empty list set on purpose; only -1 leaves the grid with its own
    // ten. After setColors() the column count follows the number of colours, whatever number of
    // columns the constructor was given.
    if (colours >= 0) {
        grid.setColors(manyColours(colours));
        QCOMPARE(grid.numCols(), colours);
        QCOMPARE(grid.colors(), manyColours(colours));
    }
    if (cell.isValid())
        grid.setCellSize(cell);
    QCOMPARE(grid.sizeHint(), hint);
    // The minimum equals the hint, so a layout that respects minimum sizes does not squeeze the
    // grid below its full cells, except where the hint itself is capped.
    QCOMPARE(grid.minimumSizeHint(), hint);
}

void TestColours::setColor_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QColor>>("colours"); // empty: the ten of a new grid
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("answered");
    QTest::newRow("first") << 1 << 10 << QList<QColor>() << QColor(Qt::red) << 0 << 0 << QColor(Qt::red);
    QTest::newRow("last") << 1 << 10 << QList<QColor>() << QColor(Qt::darkMagenta) << 0 << 9 << QColor(Qt::darkMagenta);
    // Found by value: the name parses to red 128, green 128, blue 0, which is what Qt::darkYellow
    // is, so a colour that was not built from the Qt constant still finds its cell.
    QTest::newRow("by name") << 1 << 10 << QList<QColor>() << QColor(QStringLiteral("#808000")) << 0 << 3
                             << QColor(Qt::darkYellow);
    // A colour the grid does not hold clears the current cell instead of leaving the former one,
    // so color() answers an invalid colour and not a wrong one.
    QTest::newRow("not offered") << 1 << 10 << QList<QColor>() << strayColour() << -1 << -1 << QColor();
    QTest::newRow("invalid") << 1 << 10 << QList<QColor>() << QColor() << -1 << -1 << QColor();
    QTest::newRow("first of two alike") << 1 << 10 << QList<QColor> {Qt::blue, Qt::red, Qt::red} << QColor(Qt::red) << 0
                                        << 1 << QColor(Qt::red);
    // Two rows: values go column by column, and setColor finds the cell color() reads.
    QTest::newRow("two rows, upper") << 2 << 5 << QList<QColor>() << QColor(Qt::yellow) << 0 << 1 << QColor(Qt::yellow);
    // Dark red is value 1. With two rows, column 0 holds values 0 and 1, so it lies at row 1,
    // column 0; yellow, value 2, starts column 1.
    QTest::newRow("two rows, lower") << 2 << 5 << QList<QColor>() << QColor(Qt::darkRed) << 1 << 0
                                     << QColor(Qt::darkRed);
    // Value 9 gives column 9 / 2 = 4 and row 9 % 2 = 1, the bottom right cell.
    QTest::newRow("two rows, last") << 2 << 5 << QList<QColor>() << QColor(Qt::darkMagenta) << 1 << 4
                                    << QColor(Qt::darkMagenta);
}

void TestColours::setColor()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QList<QColor>, colours);
    QFETCH(QColor, colour);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QColor, answered);
    ColorGrid grid(nullptr, rows, columns);
    if (!colours.isEmpty())
        grid.setColors(colours);
    // Leaves the first cell, so that finding red at (0, 0) takes a real move. It also puts the
    // search for the first of two alike on the second red, at column 2, which must give way to
    // column 1.
    grid.setCurrent(0, 2);
    grid.setColor(colour);
    QCOMPARE(grid.selectedRow(), row);
    QCOMPARE(grid.selectedColumn(), column);
    QCOMPARE(grid.color(), answered);
}

void TestColours::indexAndCurrent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("colours"); // -1: the ten of a new grid
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("fourth") << 1 << -1 << 3 << 0 << 3 << QColor(Qt::darkYellow);
    // Cell numbers run along the rows, unlike values: 7 in a grid of five columns is row 7 / 5 =
    // 1, column 7 % 5 = 2. The value there is column * rows + row = 2 * 2 + 1 = 5, dark green.
    // Using one numbering for the other would give a different colour.
    QTest::newRow("two rows, eighth cell") << 2 << -1 << 7 << 1 << 2 << QColor(Qt::darkGreen);
    QTest::newRow("negative") << 1 << -1 << -1 << -1 << -1 << QColor();
    // A cell beyond the grid holds no colour, whatever value its number would reach.
    QTest::newRow("below the only row") << 1 << -1 << 10 << 1 << 0 << QColor();
    // Four colours leave four columns, so cell 3 is the last one and holds the last colour, blue.
    QTest::newRow("beyond the values") << 1 << 4 << 3 << 0 << 3 << QColor(Qt::blue);
    // No columns: no cell, and no division by zero.
    QTest::newRow("no columns") << 1 << 0 << 3 << -1 << -1 << QColor();
}

void TestColours::indexAndCurrent()
{
    QFETCH(int, rows);
    QFETCH(int, colours);
    QFETCH(int, index);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QColor, colour);
    // Ten columns in one row or five in two: either way the grid has exactly ten cells for its ten
    // colours.
    ColorGrid grid(nullptr, rows, rows == 1 ? 10 : 5);
    if (colours >= 0)
        grid.setColors(colours == 4 ? fourColours() : QList<QColor>());
    grid.setIndex(index);
    QCOMPARE(grid.selectedRow(), row);
    QCOMPARE(grid.selectedColumn(), column);
    QCOMPARE(grid.color(), colour);
    if (row >= 0)
        QCOMPARE(grid.index(), index);

    // Current again: nothing; negative: none.
    QSignalSpy selected(&grid, &QWellArray::selected);
    // Unlike setIndex() and setCurrent(), which only move the current cell, setSelected() also
    // emits the signal, once, with the row and column. It does so in each of these cases, the grid
    // without columns included.
    grid.setSelected(0, 1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0), (QVariantList {0, 1}));
    // One negative coordinate is enough to mean no cell: the row given is 0, yet both come back as
    // -1, so callers may test either of them.
    grid.setCurrent(0, -3);
    QCOMPARE(grid.selectedRow(), -1);
    QCOMPARE(grid.selectedColumn(), -1);
    QCOMPARE(grid.color(), QColor());
}

void TestColours::keys_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("selects");
    // Whether the key press is left unaccepted, in which case Qt passes it to the parent widget.
    // Inside a popup the parent is the popup itself, so this decides which keys it gets to see.
    QTest::addColumn<bool>("reachesParent");
    QTest::newRow("right") << 1 << 0 << 0 << int(Qt::Key_Right) << 0 << 1 << false << false;
    QTest::newRow("left") << 1 << 0 << 4 << int(Qt::Key_Left) << 0 << 3 << false << false;
    // At an edge the current cell stays, without wrapping to the other end, and the key still
    // counts as used: the parent does not see it.
    QTest::newRow("left at the edge") << 1 << 0 << 0 << int(Qt::Key_Left) << 0 << 0 << false << false;
    QTest::newRow("right at the edge") << 1 << 0 << 9 << int(Qt::Key_Right) << 0 << 9 << false << false;
    QTest::newRow("up in one row") << 1 << 0 << 4 << int(Qt::Key_Up) << 0 << 4 << false << false;
    QTest::newRow("down in one row") << 1 << 0 << 4 << int(Qt::Key_Down) << 0 << 4 << false << false;
    QTest::newRow("down") << 2 << 0 << 3 << int(Qt::Key_Down) << 1 << 3 << false << false;
    QTest::newRow("up") << 2 << 1 << 3 << int(Qt::Key_Up) << 0 << 3 << false << false;
    // With no cell current the arrows have nothing to start from and do not pick a first cell, yet
    // the key is used up all the same.
    QTest::newRow("right with none current") << 1 << -1 << -1 << int(Qt::Key_Right) << -1 << -1 << false << false;
    // Space chooses the current cell and is used up. Return and Enter choose it too but travel on
    // to the parent, while Escape and letters choose nothing and are left to the parent.
    QTest::newRow("space") << 1 << 0 << 6 << int(Qt::Key_Space) << 0 << 6 << true << false;
    QTest::newRow("return") << 1 << 0 << 6 << int(Qt::Key_Return) << 0 << 6 << true << true;
    QTest::newRow("enter") << 1 << 0 << 6 << int(Qt::Key_Enter) << 0 << 6 << true << true;
    QTest::newRow("escape") << 1 << 0 << 6 << int(Qt::Key_Escape) << 0 << 6 << false << true;
    QTest::newRow("a letter") << 1 << 0 << 6 << int(Qt::Key_A) << 0 << 6 << false << true;
}

void TestColours::keys()
{
    QFETCH(int, rows);
    QFETCH(int, startRow);
    QFETCH(int, startColumn);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, selects);
    QFETCH(bool, reachesParent);
    QWidget parent;
    // Owned by the parent on the stack, which deletes it at the end of each row. The parent is
    // there to receive the keys the grid does not take.
    auto *grid = new ColorGrid(&parent, rows, rows == 1 ? 10 : 5);
    WidgetEvents::Counter parentKeys(QEvent::KeyPress);
    // The filter sits on the parent and not on the grid, so it counts only presses that were
    // passed up. It looks at presses alone because keyClick() sends a release as well.
    parent.installEventFilter(&parentKeys);
    grid->setCurrent(startRow, startColumn);
    QSignalSpy selected(grid, &QWellArray::selected);
    QTest::keyClick(grid, Qt::Key(key));
    QCOMPARE(grid->selectedRow(), row);
    QCOMPARE(grid->selectedColumn(), column);
    QCOMPARE(selected.count(), selects ? 1 : 0);
    if (selects)
        QCOMPARE(selected.at(0), (QVariantList {row, column}));
    QCOMPARE(parentKeys.count(), reachesParent ? 1 : 0);
}

void TestColours::clicks_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("first") << int(Qt::LeftToRight) << 3 << 0 << 0 << QColor(Qt::red);
    // x = 3 * 28 + 20 = 104, and 104 / 28 = 3, so the fourth cell is hit well inside its edges.
    // The next row uses 279, the last pixel of the ten cells.
    QTest::newRow("fourth") << int(Qt::LeftToRight) << 3 * 28 + 20 << 0 << 3 << QColor(Qt::darkYellow);
    QTest::newRow("last") << int(Qt::LeftToRight) << 279 << 0 << 9 << QColor(Qt::darkMagenta);
    // Mirrored, the column is 9 minus the drawn position: x = 257 falls on drawn cell 9, which is
    // column 0, and x = 171 further down falls on drawn cell 6, which is column 3.
    QTest::newRow("right-to-left, rightmost is the first")
        << int(Qt::RightToLeft) << 9 * 28 + 5 << 0 << 0 << QColor(Qt::red);
    QTest::newRow("right-to-left, leftmost is the last")
        << int(Qt::RightToLeft) << 5 << 0 << 9 << QColor(Qt::darkMagenta);
    QTest::newRow("right-to-left, fourth from the right")
        << int(Qt::RightToLeft) << 6 * 28 + 3 << 0 << 3 << QColor(Qt::darkYellow);
    QTest::newRow("beside the cells") << int(Qt::LeftToRight) << 350 << -1 << -1 << QColor();
    // The mirrored cells still fill the leftmost 280 pixels and do not move to the right end of a
    // wider grid, so 350 misses them in both directions.
    QTest::newRow("right-to-left, beside the cells") << int(Qt::RightToLeft) << 350 << -1 << -1 << QColor();
}

void TestColours::clicks()
{
    QFETCH(int, direction);
    QFETCH(int, x);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QColor, colour);
    ColorGrid grid;
    grid.setLayoutDirection(Qt::LayoutDirection(direction));
    // Wider than the 280 pixels of the cells, to leave room beside them for the rows that click at
    // 350.
    grid.resize(400, 24);
    // A cell that none of the rows expects, so the press has to change the current cell, to none
    // at all when it falls beside the cells.
    grid.setCurrent(0, 5);
    QSignalSpy selected(&grid, &QWellArray::selected);
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(x, 12));
    QCOMPARE(grid.selectedRow(), row);
    QCOMPARE(grid.selectedColumn(), column);
    QCOMPARE(grid.color(), colour);
    // Chosen at the release.
    QCOMPARE(selected.count(), 0);
    // The release reports whatever the press made current. After a press beside the cells that is
    // (-1, -1), so a receiver of the signal must be ready for a choice without a cell.
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(x, 12));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0), (QVariantList {row, column}));
}

// A release whose press went elsewhere (the press that opened the grid's popup) chooses nothing.
void TestColours::releaseWithoutPress()
{
    ColorGrid grid;
    QSignalSpy selected(&grid, &QWellArray::selected);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, cellCentre(&grid, 0, 4));
    QCOMPARE(selected.count(), 0);
    // Still the first cell of a new grid, although the release was over column 4: a lone release
    // does not move the current cell either.
    QCOMPARE(grid.selectedColumn(), 0);
}

void TestColours::doubleClickFinishes()
{
    ColorGrid grid;
    QSignalSpy finished(&grid, &ColorGrid::editingFinished);
    QSignalSpy selected(&grid, &QWellArray::selected);
    const QPoint third = cellCentre(&grid, 0, 2);
    // As the window system sends a double click: press, release, double click, release.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, third);
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, third);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, third);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(grid.color(), QColor(Qt::yellow));
    // The click's own release reports the choice; the release that ends the double click must not
    // report it a second time. The double click itself is reported by editingFinished.
    QCOMPARE(selected.count(), 1);
}

void TestColours::paintsCells_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("left to right") << int(Qt::LeftToRight);
    QTest::newRow("right to left") << int(Qt::RightToLeft);
}

// Each cell filled with its colour inside its inset; the current one outlined in white dots.
void TestColours::paintsCells()
{
    QFETCH(int, direction);
    ColorGrid grid;
    grid.setLayoutDirection(Qt::LayoutDirection(direction));
    grid.resize(grid.sizeHint());
    grid.setCurrent(0, 3);
    const QImage image = render(&grid);
    QCOMPARE(image.size(), QSize(280, 24));
    const int frame = grid.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &grid);
    for (int column = 0; column < 10; ++column) {
        // The expected colour stays tied to the logical column and only the place is mirrored:
        // from right to left, column 3 is drawn at position 6, from x = 168.
        const int drawn = direction == Qt::RightToLeft ? 9 - column : column;
        const QRect cell(drawn * 28, 0, 28, 24);
        // The inset is one pixel plus the style's frame width on each side. The outline of the
        // current cell stays outside this area, so even that cell must be filled evenly here.
        const QRect contents = cell.adjusted(1 + frame, 1 + frame, -1 - frame, -1 - frame);
        const QString off = offColour(image, contents, gTen.at(column));
        QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("cell %1: %2").arg(column).arg(off)));
        // The outline runs along the inset's top edge: dotted, so some of its pixels are white.
        int white = 0;
        // Starts one pixel in from the cell's left edge and stops before its last pixel, so the
        // corners it shares with its neighbours are left out. None of the ten colours is white, so
        // white pixels can only come from the outline.
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            white += image.pixelColor(x, cell.top() + 1) == QColor(Qt::white) ? 1 : 0;
        if (column == 3)
            QVERIFY2(white >= 4, qPrintable(QString::number(white)));
        else
            QCOMPARE(white, 0);
    }
}

void TestColours::painterDraws_data()
{
    QTest::addColumn<QSize>("pixmap"); // empty: none
    QTest::addColumn<QRect>("rect");
    // The colour passed to paint(), against the painter's own from its constructor in the next
    // column. A valid given colour wins, then the painter's own; with neither, a pixmap is drawn
    // as it is.
    QTest::addColumn<QColor>("given");
    QTest::addColumn<QColor>("own");
    QTest::addColumn<QRect>("drawn");
    QTest::addColumn<QColor>("colour");
    const QRect cell(0, 0, 40, 20);
    // Without a pixmap the sample is the whole rectangle, so the area drawn is the rectangle
    // itself.
    QTest::newRow("no pixmap fills") << QSize() << cell << QColor(Qt::red) << QColor() << cell << QColor(Qt::red);
    QTest::newRow("no pixmap, own colour")
        << QSize() << cell << QColor() << QColor(Qt::blue) << cell << QColor(Qt::blue);
    QTest::newRow("given colour wins") << QSize() << cell << QColor(Qt::green) << QColor(Qt::blue) << cell
                                       << QColor(Qt::green);
    QTest::newRow("12 x 12 at (14, 4)") << QSize(12, 12) << cell << QColor(Qt::red) << QColor() << QRect(14, 4, 12, 12)
                                        << QColor(Qt::red);
    // The pixmap is centred in the rectangle and not on the device: 10 + (40 - 12) / 2 = 24 and 6
    // + (20 - 12) / 2 = 10.
    QTest::newRow("moved rectangle") << QSize(12, 12) << QRect(10, 6, 40, 20) << QColor(Qt::red) << QColor()
                                     << QRect(24, 10, 12, 12) << QColor(Qt::red);
    QTest::newRow("odd halves round down") << QSize(13, 13) << QRect(0, 0, 41, 21) << QColor(Qt::red) << QColor()
                                           << QRect(14, 4, 13, 13) << QColor(Qt::red);
    // Neither scaled nor clipped: 20 + (6 - 12) / 2 = 17, so the pixmap reaches three pixels
    // beyond the rectangle on each side. A caller with little room has to clip for itself.
    QTest::newRow("pixmap larger than the rectangle") << QSize(12, 12) << QRect(20, 20, 6, 6) << QColor(Qt::red)
                                                      << QColor() << QRect(17, 17, 12, 12) << QColor(Qt::red);
    QTest::newRow("own colour tints") << QSize(12, 12) << cell << QColor() << QColor(Qt::darkGreen)
                                      << QRect(14, 4, 12, 12) << QColor(Qt::darkGreen);
    // The marker's own grey is 128 in each channel, which shows that an invalid colour leaves the
    // pixmap as it is and does not turn it black.
    QTest::newRow("no colour, untinted") << QSize(12, 12) << cell << QColor() << QColor() << QRect(14, 4, 12, 12)
                                         << QColor(128, 128, 128);
}

// Only the sample's pixels change: a grey marker tinted fully takes the colour itself.
void TestColours::painterDraws()
{
    QFETCH(QSize, pixmap);
    QFETCH(QRect, rect);
    QFETCH(QColor, given);
    QFETCH(QColor, own);
    QFETCH(QRect, drawn);
    QFETCH(QColor, colour);
    const ColorPainter painter(pixmap.isValid() ? greyMarker(pixmap.width(), pixmap.height()) : QPixmap(), own);
    // Without a pixmap the size is 0 by 0, as a null QPixmap reports it, and not the invalid QSize
    // the table uses to mean none.
    QCOMPARE(painter.size(), pixmap.isValid() ? pixmap : QSize(0, 0));
    // Larger than each rectangle in the table and transparent, so paint that lands outside the
    // expected area shows up as a wrong pixel.
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter p(&image);
        painter.paint(&p, rect, given);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor expected = drawn.contains(x, y) ? colour : QColor(Qt::transparent);
            QVERIFY2(image.pixelColor(x, y) == expected,
                qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(image.pixelColor(x, y).name())));
        }
    }
}

void TestColours::painterText()
{
    ColorPainter painter(QPixmap(), Qt::white);
    painter.setText(QStringLiteral("MM"));
    QCOMPARE(painter.text(), QStringLiteral("MM"));
    const QRect rect(10, 10, 80, 40);
    QImage image(100, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // An invalid colour makes the painter fall back on its own white. The text is then the
        // only thing that can darken the sample.
        painter.paint(&p, rect, QColor());
    }
    QRect ink;
    bool black = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (!rect.contains(x, y)) {
                // Neither the sample nor the letters may leave the rectangle.
                QCOMPARE(pixel, QColor(Qt::transparent));
            } else if (pixel != QColor(Qt::white)) {
                // Black ink, its edges blended with the white sample.
                QCOMPARE(pixel.red(), pixel.blue());
                black = black || pixel == QColor(Qt::black);
                // Grows the bounding box of the ink pixel by pixel, starting from an empty
                // rectangle, which a union ignores.
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY(black);
    QVERIFY(!ink.isEmpty());
    // Centred, within what the font's own side bearings and descent shift.
    QVERIFY2(qAbs(ink.center().x() - rect.center().x()) <= 3, qPrintable(QString::number(ink.center().x())));
    // The rectangle's centre is (49, 29) in whole pixels, so the ink may be centred between 46 and
    // 52 across and between 24 and 34 down.
    QVERIFY2(qAbs(ink.center().y() - rect.center().y()) <= 5, qPrintable(QString::number(ink.center().y())));
}

// Tints are made once per colour and kept while the pixmap stays the same.
void TestColours::tintCache()
{
    const QPixmap marker = greyMarker(12, 12);
    ColorPainter painter(marker, Qt::red);
    // Kept for the whole test, as its cacheKey() is what later answers are measured against.
    // Copies of a QPixmap share the key, and a newly made one gets its own, so equal keys mean the
    // tint was not made again.
    const QPixmap red = painter.markerPixmap(Qt::red);
    QCOMPARE(red.size(), marker.size());
    QCOMPARE(red.toImage().pixelColor(5, 5), QColor(Qt::red));
    // A hit: the very pixmap made before.
    QCOMPARE(painter.markerPixmap(QColor(0xff, 0, 0)).cacheKey(), red.cacheKey());
    const QPixmap blue = painter.markerPixmap(Qt::blue);
    QVERIFY(blue.cacheKey() != red.cacheKey());
    // Blue joined the cache without pushing anything out of place: asking again gives the same
    // pixmap.
    QCOMPARE(painter.markerPixmap(Qt::blue).cacheKey(), blue.cacheKey());
    // No colour: the marker itself.
    QCOMPARE(painter.markerPixmap(QColor()).cacheKey(), marker.cacheKey());

    // The same pixmap again keeps the tints.
    painter.setPixmap(marker);
    QCOMPARE(painter.markerPixmap(Qt::red).cacheKey(), red.cacheKey());
    // Another one empties the cache: back on the first, red is tinted anew.
    const QPixmap other = greyMarker(8, 8);
    painter.setPixmap(other);
    QCOMPARE(painter.size(), QSize(8, 8));
    QCOMPARE(painter.markerPixmap(Qt::red).size(), QSize(8, 8));
    painter.setPixmap(marker);
    const QPixmap again = painter.markerPixmap(Qt::red);
    QVERIFY(again.cacheKey() != red.cacheKey());
    // A new pixmap with the same pixels: emptying the cache costs time but does not change what is
    // drawn.
    QCOMPARE(again.toImage(), red.toImage());

    // Without a pixmap there is nothing to tint.
    ColorPainter bare;
    QVERIFY(bare.markerPixmap(Qt::red).isNull());
    QVERIFY(!bare.color().isValid());
}

void TestColours::popupLayout_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<QSize>("size");
    // The grid's hint plus the margin of 2 on each side: 4 * 28 + 4 = 116 by 24 + 4 = 28.
    QTest::newRow("four") << 4 << QSize(116, 28);
    QTest::newRow("ten") << 10 << QSize(284, 28);
    // Here the capped hint counts: 640 + 4, and not 30 * 28 + 4 = 844.
    QTest::newRow("thirty") << 30 << QSize(644, 28);
}

void TestColours::popupLayout()
{
    QFETCH(int, colours);
    QFETCH(QSize, size);
    ColorPopup popup;
    QVERIFY(popup.windowFlags() & Qt::Popup);
    QCOMPARE(popup.layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    QCOMPARE(popup.layout()->spacing(), 2);
    QCOMPARE(popup.grid()->numRows(), 1);
    QCOMPARE(popup.grid()->numCols(), 10);
    QCOMPARE(popup.grid()->focusPolicy(), Qt::StrongFocus);
    popup.setColors(colours == 4 ? fourColours() : manyColours(colours));
    QCOMPARE(popup.grid()->numCols(), colours);
    QCOMPARE(popup.size(), size);
    // Back to four from more.
    popup.setColors(fourColours());
    // The popup has to shrink as well as grow. A size that only ever grew would leave an empty
    // strip beside the four cells.
    QCOMPARE(popup.size(), QSize(116, 28));
    popup.setColor(Qt::green);
    QCOMPARE(popup.color(), QColor(Qt::green));
    QCOMPARE(popup.grid()->selectedColumn(), 2);
}

void TestColours::popupOpensAt()
{
    ColorPopup popup;
    popup.setColors(fourColours());
    popup.open(QPoint(200, 300));
    QVERIFY(popup.isVisible());
    // The point is the middle of the popup's left edge: the popup is 28 high, so its top lies 14
    // above it, 300 - 14 = 286. Both sides go through the window system's offset, so they stay
    // comparable.
    QCOMPARE(popup.pos(), shownAt(QPoint(200, 286)));
    QSignalSpy closing(&popup, &ColorPopup::aboutToClose);
    popup.close();
    QVERIFY(!popup.isVisible());
    // A plain close() reports too, once. The owners learn of the closing through this signal
    // whichever way it comes about.
    QCOMPARE(closing.count(), 1);
}

void TestColours::popupCloses_data()
{
    QTest::addColumn<Close>("way");
    QTest::addColumn<QColor>("shown");
    // Read only by Close::Cell; the other ways ignore it and have 0 here.
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("reported");
    QTest::addColumn<bool>("reachesPopup");
    QTest::newRow("cell") << Close::Cell << QColor(Qt::red) << 2 << QColor(Qt::green) << false;
    QTest::newRow("cell, colour not offered") << Close::Cell << strayColour() << 3 << QColor(Qt::blue) << false;
    QTest::newRow("space") << Close::Space << QColor(Qt::yellow) << 0 << QColor(Qt::yellow) << false;
    // Return closes and still reaches the popup, the grid's parent.
    QTest::newRow("return") << Close::Return << QColor(Qt::blue) << 0 << QColor(Qt::blue) << true;
    // Escape is not a cancel: it reports the current cell's colour, just as Return does. It
    // differs only in that the grid does not choose the cell.
    QTest::newRow("escape") << Close::Escape << QColor(Qt::yellow) << 0 << QColor(Qt::yellow) << true;
    QTest::newRow("outside") << Close::Outside << QColor(Qt::yellow) << 0 << QColor(Qt::yellow) << false;
    // With no cell current the popup has no colour to report; its owners keep theirs.
    QTest::newRow("escape, colour not offered") << Close::Escape << strayColour() << 0 << QColor() << true;
    QTest::newRow("outside, colour not offered") << Close::Outside << strayColour() << 0 << QColor() << false;
}

void TestColours::popupCloses()
{
    QFETCH(Close, way);
    QFETCH(QColor, shown);
    QFETCH(int, column);
    QFETCH(QColor, reported);
    QFETCH(bool, reachesPopup);
    QWidget outside;
    // Well away from the popup opened at (300, 300), so the click at (2, 2) of this window is
    // outside it.
    outside.setGeometry(0, 0, 100, 100);
    QVERIFY(showAndWait(&outside));
    ColorPopup popup;
    popup.setColors(fourColours());
    popup.setColor(shown);
    popup.open(QPoint(300, 300));
    QVERIFY(popup.isVisible());
    // Qt hands mouse events to the active popup first, which is how a click elsewhere gets to
    // close it. If another popup held that place, the outside rows would prove nothing.
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget *>(&popup));
    WidgetEvents::Counter popupKeys(QEvent::KeyPress);
    // Installed after opening, so only keys sent while closing are counted.
    popup.installEventFilter(&popupKeys);
    QSignalSpy closing(&popup, &ColorPopup::aboutToClose);
    closePopup(&popup, way, column, &outside);
    QVERIFY(!popup.isVisible());
    // Exactly once, even where a cell is chosen and the popup then hides: a second report would
    // make the owners finish their editing twice.
    QCOMPARE(closing.count(), 1);
    QCOMPARE(closing.at(0).at(0).value<QColor>(), reported);
    QCOMPARE(popupKeys.count(), reachesPopup ? 1 : 0);
}

void TestColours::widgetColour_data()
{
    QTest::addColumn<bool>("button");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("column");
    for (bool button : {false, true}) {
        const char *kind = button ? "button" : "editor";
        QTest::addRow("%s, offered", kind) << button << QColor(Qt::blue) << 3;
        // Not among the offered colours: no cell current, and color() answers the colour set.
        QTest::addRow("%s, not offered", kind) << button << strayColour() << -1;
        QTest::addRow("%s, none", kind) << button << QColor() << -1;
    }
}

// The editor and the button answer alike.
template<class Widget>
static void checkColour(const QColor &colour, int column)
{
    Widget widget;
    // The popup exists as a child from construction on, before it is first opened. The word
    // template is needed because the type of widget depends on the parameter.
    auto *popup = widget.template findChild<ColorPopup *>();
    QVERIFY(popup);
    QCOMPARE(widget.focusPolicy(), Qt::StrongFocus);
    QVERIFY(!widget.accessibleName().isEmpty());
    widget.setColors(fourColours());
    QCOMPARE(popup->size(), QSize(116, 28));
    widget.setColor(colour);
    // The grid and the widget may disagree on purpose: for a colour not offered the grid has no
    // current cell, while the widget still answers the colour it was given.
    QCOMPARE(popup->grid()->selectedColumn(), column);
    QCOMPARE(widget.color(), colour);
}

void TestColours::widgetColour()
{
    QFETCH(bool, button);
    QFETCH(QColor, colour);
    QFETCH(int, column);
    if (button)
        checkColour<ColorButton>(colour, column);
    else
        checkColour<ColorEditor>(colour, column);
}

void TestColours::popupPlacement_data()
{
    QTest::addColumn<bool>("button");
    QTest::addColumn<QPoint>("anchor");
    // Right of the centred 12-pixel marker; on the editor's middle or the button's bottom edge.
    QTest::newRow("editor") << false << QPoint(50 + 12, 10);
    QTest::newRow("button") << true << QPoint(50 + 12, 20);
}

template<class Widget>
static void checkPlacement(const QPoint &anchor)
{
    QWidget window;
    window.setGeometry(300, 200, 200, 100);
    auto *widget = new Widget(&window);
    widget->setGeometry(30, 40, 100, 20);
    widget->setPixmap(greyMarker(12, 12));
    widget->setColors(fourColours());
    QVERIFY(showAndWait(&window));
    auto *popup = widget->template findChild<ColorPopup *>();
    // Taken only after the window is exposed; before that its place on the screen is not settled
    // and the global point could be stale.
    const QPoint global = widget->mapToGlobal(anchor);
    // Half the popup's height of 28 is taken off, so the popup's left edge is centred on the
    // anchor. Worked out before open(), as the reference popup would otherwise appear over the one
    // under test.
    const QPoint expected = shownAt(QPoint(global.x(), global.y() - 14));
    widget->open();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->pos(), expected);
    popup->close();
}

void TestColours::popupPlacement()
{
    QFETCH(bool, button);
    QFETCH(QPoint, anchor);
    if (button)
        checkPlacement<ColorButton>(anchor);
    else
        checkPlacement<ColorEditor>(anchor);
}

// Only the sample, filling the button: no bevel, and checked looks the same.
void TestColours::buttonShowsSampleOnly()
{
    ColorButton button;
    button.resize(40, 20);
    button.setColors(fourColours());
    button.setColor(strayColour());
    const QImage unchecked = render(&button);
    QCOMPARE(offColour(unchecked, unchecked.rect(), strayColour()), QString());
    button.setChecked(true);
    // The whole image is compared, so a pressed-in frame or a shifted sample would show up as well
    // as a change of colour.
    QCOMPARE(render(&button), unchecked);
    button.setChecked(false);

    button.setPixmap(greyMarker(12, 12));
    const QImage marked = render(&button);
    QCOMPARE(offColour(marked, QRect(14, 4, 12, 12), strayColour()), QString());
    // With a marker set, the colour goes into the marker alone: at (2, 2), outside the 12 by 12
    // pixels that start at (14, 4), the button no longer shows it.
    QVERIFY(marked.pixelColor(2, 2) != strayColour());
}

void TestColours::buttonToggles()
{
    QWidget window;
    auto *button = new ColorButton(&window);
    button->setGeometry(10, 10, 40, 20);
    button->setColors(fourColours());
    button->setColor(Qt::yellow);
    QVERIFY(showAndWait(&window));
    auto *popup = button->findChild<ColorPopup *>();
    QSignalSpy finished(button, &ColorButton::editingFinished);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    QVERIFY(popup->isVisible());
    QCOMPARE(finished.count(), 0);
    // The second click closes without a choice. It counts as finished editing all the same, and
    // the colour stays as it was.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    QVERIFY(!popup->isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(button->color(), QColor(Qt::yellow));

    // Chosen in the popup: the button unchecks and takes the colour.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(popup->grid(), Qt::LeftButton, {}, cellCentre(popup->grid(), 0, 3));
    QVERIFY(!button->isChecked());
    QVERIFY(!popup->isVisible());
    // One more and not two: the choice in the grid and the closing of the popup together make a
    // single end of editing.
    QCOMPARE(finished.count(), 2);
    QCOMPARE(button->color(), QColor(Qt::blue));
    QCOMPARE(render(button).pixelColor(20, 10), QColor(Qt::blue));
}

void TestColours::buttonKeepsColour_data()
{
    QTest::addColumn<Close>("way");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<QColor>("kept");
    QTest::newRow("escape") << Close::Escape << strayColour() << strayColour();
    QTest::newRow("outside") << Close::Outside << strayColour() << strayColour();
    QTest::newRow("return") << Close::Return << strayColour() << strayColour();
    // Space and Return choose the current cell even when there is none, so the button may be told
    // of a choice without a colour and must keep its own.
    QTest::newRow("space") << Close::Space << strayColour() << strayColour();
    QTest::newRow("escape, offered") << Close::Escape << QColor(Qt::green) << QColor(Qt::green);
    QTest::newRow("cell") << Close::Cell << strayColour() << QColor(Qt::red);
}

// The fault: closing without a current cell reported an invalid colour, which the button took.
void TestColours::buttonKeepsColour()
{
    QFETCH(Close, way);
    QFETCH(QColor, shown);
    QFETCH(QColor, kept);
    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    auto *button = new ColorButton(&window);
    // Clear of (2, 2), where closePopup() clicks for an outside close. A click that met the button
    // could toggle it again and spoil the count.
    button->setGeometry(100, 60, 40, 20);
    button->setColors(fourColours());
    button->setColor(shown);
    QVERIFY(showAndWait(&window));
    auto *popup = button->findChild<ColorPopup *>();
    QSignalSpy finished(button, &ColorButton::editingFinished);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    closePopup(popup, way, 0, &window);
    QVERIFY(!popup->isVisible());
    QVERIFY(!button->isChecked());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(button->color(), kept);
    // The middle of the button's 40 by 20 pixels: the colour kept must also be the one drawn, not
    // just the one color() answers.
    QCOMPARE(render(button).pixelColor(20, 10), kept);
}

void TestColours::delegateCommits_data()
{
    QTest::addColumn<Close>("way");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("committed");
    QTest::newRow("cell") << Close::Cell << QColor(Qt::red) << 2 << QColor(Qt::green);
    QTest::newRow("cell, colour not offered") << Close::Cell << strayColour() << 1 << QColor(Qt::yellow);
    QTest::newRow("return") << Close::Return << QColor(Qt::blue) << 0 << QColor(Qt::blue);
    QTest::newRow("escape") << Close::Escape << QColor(Qt::yellow) << 0 << QColor(Qt::yellow);
    QTest::newRow("outside") << Close::Outside << QColor(Qt::yellow) << 0 << QColor(Qt::yellow);
    // The fault: these committed an invalid colour, and the entry lost its own.
    QTest::newRow("escape, colour not offered") << Close::Escape << strayColour() << 0 << strayColour();
    QTest::newRow("outside, colour not offered") << Close::Outside << strayColour() << 0 << strayColour();
    QTest::newRow("return, colour not offered") << Close::Return << strayColour() << 0 << strayColour();
    QTest::newRow("space, colour not offered") << Close::Space << strayColour() << 0 << strayColour();
}

// A table cell edited as the log and marker tables edit colours; what reaches the model.
void TestColours::delegateCommits()
{
    QFETCH(Close, way);
    QFETCH(QColor, shown);
    QFETCH(int, column);
    QFETCH(QColor, committed);
    // The edited entry is the second one. The grey first one is there to show that the commit goes
    // to the edited index and nowhere else.
    RecordingModel model({Qt::darkGray, shown});
    QTableView view;
    view.setGeometry(0, 0, 300, 200);
    ColourDelegate delegate;
    // The view does not take ownership of its delegate, so the delegate has to live as long as the
    // editing does.
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    QVERIFY(showAndWait(&view));
    const QModelIndex cell = model.index(1, 0);
    const QRect cellRect = view.visualRect(cell);
    // Opens the editor and, through the delegate, the popup in the same call, which is why the
    // popup is looked for straight away without waiting.
    view.edit(cell);
    auto *editor = view.findChild<ColorEditor *>();
    QVERIFY(editor);
    auto *popup = editor->findChild<ColorPopup *>();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->size(), QSize(116, 28));
    // The popup's place beside the cell is checked in real windows.
    QCOMPARE(editor->geometry(), cellRect);

    closePopup(popup, way, column, &view);
    // The list holds one entry per commit, so this checks both the colour and that it was written
    // only once.
    QCOMPARE(model.committed, QVariantList {committed});
    QCOMPARE(cell.data(Qt::EditRole).value<QColor>(), committed);
    QCOMPARE(model.index(0, 0).data(Qt::EditRole).value<QColor>(), QColor(Qt::darkGray));
    // The view lets go of its editor with deleteLater(), so it is gone only after the event loop
    // has run, hence the waiting check.
    QTRY_VERIFY(!view.findChild<ColorEditor *>());
}

QTEST_MAIN(TestColours)
#include "tst_colours.moc"
