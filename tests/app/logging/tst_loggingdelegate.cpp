// The log table's delegate offscreen: its cells against golden pictures and single pixels of
// the fixture pictures, the highlighted entry as the style sees it, rating clicks and keys, an
// editor per column, and edits turned into commands on the undo stack for the rows they are
// meant for, with the confirmation of time changes answered by the test.
#include "DelegateTestSupport.h"
#include "FixtureResources.h"
#include "GoldenImage.h"

#include "interchange/nle/NLE.h"
#include "model/undo/QormCmd.h"
#include "ui/customui/CustomUIWidget.h"
#include "ui/time/TimecodeEdit.h"
#include "ui/widgets/ColorEditor.h"
#include "ui/widgets/ColorGrid.h"
#include "ui/widgets/WrappingTextEdit.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTextLayout>
#include <QtTest>

using namespace DelegateTestSupport;
using LogFixtures::tc;
using Logging::LoggingModelItemDelegate;

// Calls the log table's delegate directly: a test adds entries to a Fixture, takes a cell through
// the sort model, then paints it, sends it an event or opens an editor on it. Edits are judged
// from two sides, by the calls the in-memory list has recorded and by the steps on the undo stack.
// The commands change the list and not the model, so a test that needs both in step writes the
// model itself. The undo stack and the log list instance are shared by the whole process, so one
// Fixture should live at a time; it clears the stack when it is made and when it goes. The
// declarations here let the column and the closing hint travel through test data and signal spies.
Q_DECLARE_METATYPE(Logging::Column)
Q_DECLARE_METATYPE(QAbstractItemDelegate::EndEditHint)

namespace {

// Filled in before each render, so a pixel still near this colour shows that the delegate painted
// nothing there.
const QColor Background(32, 36, 40);

// A fixed look for every render: the Fusion style's palette and a font of the fixture set.
QStyleOptionViewItem cellOption(const QRect &rect, QStyle::State extra = {})
{
    QStyleOptionViewItem option;
    option.rect = rect;
    // The style chooses the palette group from these flags: without State_Enabled the text would
    // take the disabled colours, and without State_Active the inactive ones. The delegate's event
    // handling also looks at the state, as ratingRefused shows with a disabled cell.
    option.state = QStyle::State_Enabled | QStyle::State_Active | extra;
    option.palette = QApplication::style()->standardPalette();
    QFont font(QStringLiteral("DejaVu Sans"));
    // Set in pixels, not points, so the text does not grow or shrink with the screen's resolution
    // and the golden pictures stay comparable.
    font.setPixelSize(11);
    option.font = font;
    // Setting the option's font does not update its metrics, so both have to be set together or
    // the text would be laid out with the measures of another font.
    option.fontMetrics = QFontMetrics(font);
    // As a table view paints: a selected cell is filled whole.
    option.showDecorationSelected = true;
    return option;
}

QImage render(
    const LoggingModelItemDelegate &delegate, const QModelIndex &index, const QSize &size, QStyle::State extra = {})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Background);
    QPainter painter(&image);
    delegate.paint(&painter, cellOption(QRect(QPoint(0, 0), size), extra), index);
    // Ended by hand so that no painter is still active on the image when it is handed to the
    // caller.
    painter.end();
    return image;
}

// Four flat quarters, so the shape kept for the aspect ratio shows.
QImage quarters(int width, int height)
{
    // A new QImage holds uninitialised memory, so the four rectangles have to cover it completely.
    // The right and lower ones therefore take the remainder of the division: a width of 5 splits
    // into 2 and 3, with no column left over.
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(200, 40, 40));
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(40, 200, 40));
    painter.fillRect(0, height / 2, width / 2, height - height / 2, QColor(40, 40, 200));
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(220, 220, 220));
    return image;
}

bool near(QRgb pixel, const QColor &colour)
{
    // Each channel may differ by up to 8, which lets through the small shifts of smoothing and
    // scaling; alpha is not compared. Against (200, 40, 40) a pixel of (208, 32, 40) passes and
    // one of (209, 40, 40) does not.
    return qAbs(qRed(pixel) - colour.red()) <= 8 && qAbs(qGreen(pixel) - colour.green()) <= 8
        && qAbs(qBlue(pixel) - colour.blue()) <= 8;
}

// What the list was asked, one call a line: "setName 3 Renamed".
QStringList calls(const Logging::MemoryLogList &list)
{
    QStringList lines;
    for (const Logging::MemoryLogList::Call &call : list.calls()) {
        QString value;
        // Timecodes and colours get one fixed spelling, such as 10:00:02:00 and #00ff00, so the
        // expected calls can be written as plain text in the data tables. The id of the timecode
        // type is asked for at run time because it is a custom metatype.
        if (call.value.userType() == qMetaTypeId<Media::Timecode>())
            value = call.value.value<Media::Timecode>().toString(Media::Timecode::FormatColon);
        else if (call.value.userType() == QMetaType::QColor)
            value = call.value.value<QColor>().name();
        else
            value = call.value.toString();
        // The value is put in last, so a percent sign followed by a digit inside an edited text is
        // not taken for a place to fill.
        lines << QStringLiteral("%1 %2 %3").arg(call.operation).arg(call.id).arg(value);
    }
    return lines;
}

// Records the state of every item-view cell and background the style draws, by row and column.
class RecordingStyle : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style created here and forwards the drawing to it,
    // so cells look as they do in the other renders while their state is being recorded.
    RecordingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    void drawControl(
        ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        // Recorded before the call is forwarded. Qt's common style draws an item's background by
        // calling back through the proxy, so one cell can leave a record here and another in
        // drawPrimitive.
        record(element == CE_ItemViewItem, option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawPrimitive(
        PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        record(element == PE_PanelItemViewItem, option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    // Whether every record of the row said read-only (-1 when the row was not drawn).
    int readOnly(int row) const
    {
        // Kept apart from 0, so that a row which was never painted cannot pass for one painted
        // without the highlight.
        if (!states.contains(row))
            return -1;
        // One cell or background without the flag is enough for 0. A highlight that reached only
        // some columns of the row therefore fails a check for 1.
        for (bool readOnly : states.values(row)) {
            if (!readOnly)
                return 0;
        }
        return 1;
    }
    // Mutable because the style's drawing methods are const. The multi-map keeps the records of
    // one row side by side; a plain map would keep only the last cell drawn and hide the others.
    mutable QMultiMap<int, bool> states;

private:
    void record(bool item, const QStyleOption *option) const
    {
        if (!item)
            return;
        // The cast gives null for an option of another type, and an option without a valid index
        // has no row to be filed under. Both are left out.
        const auto *view = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (view && view->index.isValid())
            states.insert(view->index.row(), bool(view->state & State_ReadOnly));
    }
};

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared, and calls a test once
// for each row of the slot with the same name and the ending _data. The class has no fields, so
// the tests are tied together only by what is global: the style, the undo stack and the log list
// instance.
class TestLoggingDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cellsLook_data();
    void cellsLook();
    void cellPixels_data();
    void cellPixels();
    void highlightedEntryTold();
    void hitRect_data();
    void hitRect();
    void pictureSizeIsThePaintedArea_data();
    void pictureSizeIsThePaintedArea();
    void textRectangle();

    void ratingEvents_data();
    void ratingEvents();
    void ratingRefused();

    void editorPerColumn_data();
    void editorPerColumn();
    void editorLoadsAndWrites_data();
    void editorLoadsAndWrites();
    void editsReachMeantRows_data();
    void editsReachMeantRows();
    void unchangedEditPushesNothing();
    void foreignModelWritesNothing();
    void timeChangeConfirmed_data();
    void timeChangeConfirmed();
    void refusedTimeTold_data();
    void refusedTimeTold();
    void nothingWrittenInsideCommand();
    void timeEditorCommitsWhileOpen();
    void colourEditorOpensAndCloses();
    void colourPopupClosed_data();
    void colourPopupClosed();
    void commitSignals();
};

void TestLoggingDelegate::initTestCase()
{
    FixtureResources::install();
    // The spies on closeEditor store its hint argument as a QVariant, which needs the type
    // registered at run time and not only declared.
    qRegisterMetaType<QAbstractItemDelegate::EndEditHint>();
    // The palette in cellOption and the margin in textRectangle are read from the application's
    // style, so it is fixed here, before the first test. The application takes ownership of it.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// Whole cells as the table paints them; a rating of 0 has no picture, a black or missing colour
// shows the black handle, and the rows of highlighted ratings get lines along their cells.
void TestLoggingDelegate::cellsLook_data()
{
    QTest::addColumn<Logging::Column>("column");
    QTest::addColumn<int>("rating");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QSize>("size");
    const QSize thumb(120, 72);
    const QSize cell(60, 24);
    // The row tags double as file names: this row is compared with cell_thumbnail.png. Renaming a
    // row means renaming its golden picture too.
    QTest::newRow("thumbnail") << Logging::ColumnThumb << 3 << QColor(Qt::red) << true << false << thumb;
    QTest::newRow("thumbnail_none") << Logging::ColumnThumb << 3 << QColor(Qt::red) << false << false << thumb;
    QTest::newRow("colour_red") << Logging::ColumnColor << 3 << QColor(Qt::red) << false << false << cell;
    QTest::newRow("colour_black") << Logging::ColumnColor << 3 << QColor(Qt::black) << false << false << cell;
    QTest::newRow("colour_none") << Logging::ColumnColor << 3 << QColor() << false << false << cell;
    QTest::newRow("colour_selected") << Logging::ColumnColor << 3 << QColor(0, 120, 255) << false << true << cell;
    QTest::newRow("rating_0") << Logging::ColumnRating << 0 << QColor(Qt::red) << false << false << cell;
    QTest::newRow("rating_3") << Logging::ColumnRating << 3 << QColor(Qt::red) << false << false << cell;
    QTest::newRow("rating_5_selected") << Logging::ColumnRating << 5 << QColor(Qt::red) << false << true << cell;
    QTest::newRow("highlight_name_1") << Logging::ColumnName << 1 << QColor(Qt::red) << false << false << cell;
    QTest::newRow("highlight_colour_5") << Logging::ColumnColor << 5 << QColor(Qt::blue) << false << false << cell;
    // Rating 3 is not among the highlighted ratings 1 and 5, so this picture has no lines. It is
    // the counterpart of the two rows above it.
    QTest::newRow("highlight_rating_3_none") << Logging::ColumnRating << 3 << QColor(Qt::red) << false << false << cell;
}

void TestLoggingDelegate::cellsLook()
{
    QFETCH(Logging::Column, column);
    QFETCH(int, rating);
    QFETCH(QColor, colour);
    QFETCH(bool, picture);
    QFETCH(bool, selected);
    QFETCH(QSize, size);
    Fixture fixture;
    const int id = fixture.add(
        QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"), rating, colour);
    // Set on the model's entry, because that is where the delegate reads what it paints. The
    // picture is 4:3 while the delegate is told 16:9, so the golden picture also fixes how the
    // cell deals with the difference.
    if (picture)
        fixture.model.entry(id)->setThumbnail(quarters(160, 120));
    fixture.delegate.setAspectRatio(Media::AspectRatio(16, 9, Media::AspectRatio::Display));
    // Applies to all rows of the table, so rating_5_selected covers a highlighted rating in a
    // selected cell.
    fixture.delegate.setHighlightRows({1, 5});
    const QImage image = render(
        fixture.delegate, fixture.cell(id, column), size, selected ? QStyle::State_Selected : QStyle::State_None);
    QString why;
    const QString golden = QStringLiteral("app/logging/golden/cell_%1.png").arg(QTest::currentDataTag());
    QVERIFY2(GoldenImage::matches(image, golden, &why, {24, 0.03}), qPrintable(why));
}

// Where the pictures land, told by their flat fixture colours.
void TestLoggingDelegate::cellPixels_data()
{
    QTest::addColumn<Logging::Column>("column");
    QTest::addColumn<int>("rating");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("picture"); // the fixture picture expected at the point, or none
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("lines"); // along the top and bottom row; invalid: none
    // A 61 x 25 cell: the centre is (30, 12).
    QTest::newRow("black handle centred") << Logging::ColumnColor << 3 << QColor(Qt::black)
                                          << ":/style/marker-handle-black" << QPoint(30, 12) << QColor();
    QTest::newRow("missing colour black handle")
        << Logging::ColumnColor << 3 << QColor() << ":/style/marker-handle-black" << QPoint(26, 10) << QColor();
    // With no picture named in the colour column, the test takes the branch for a tinted handle,
    // which checks only what the pixel is not. The exact shade after tinting is left open.
    QTest::newRow("tinted handle") << Logging::ColumnColor << 3 << QColor(Qt::red) << "" << QPoint(30, 12) << QColor();
    QTest::newRow("rating picture from centre")
        << Logging::ColumnRating << 4 << QColor(Qt::red) << ":/rating/4" << QPoint(30, 6) << QColor();
    QTest::newRow("rating picture end") << Logging::ColumnRating << 2 << QColor(Qt::red) << ":/rating/2"
                                        << QPoint(41, 17) << QColor();
    // The point has no effect in this row: without a picture, and outside the colour column, only
    // the lines are checked.
    QTest::newRow("rated 1 red lines") << Logging::ColumnName << 1 << QColor(Qt::red) << "" << QPoint(30, 12)
                                       << QColor(255, 0, 0);
    QTest::newRow("rated 5 green lines") << Logging::ColumnRating << 5 << QColor(Qt::red) << ":/rating/5"
                                         << QPoint(31, 7) << QColor(78, 255, 0);
    QTest::newRow("rated 3 no lines") << Logging::ColumnComment << 3 << QColor(Qt::red) << "" << QPoint(30, 12)
                                      << QColor();
}

void TestLoggingDelegate::cellPixels()
{
    QFETCH(Logging::Column, column);
    QFETCH(int, rating);
    QFETCH(QColor, colour);
    QFETCH(QString, picture);
    QFETCH(QPoint, at);
    QFETCH(QColor, lines);
    Fixture fixture;
    const int id = fixture.add(
        QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"), rating, colour);
    fixture.delegate.setHighlightRows({1, 5});
    // An odd size gives the cell a true middle pixel: 61 x 25 has 30 columns on each side of x 30
    // and 12 rows on each side of y 12. The last column is 60 and the last row 24, which the line
    // checks below use.
    const QImage image = render(fixture.delegate, fixture.cell(id, column), QSize(61, 25));
    const QColor black = FixtureResources::colour(QStringLiteral(":/style/marker-handle-black"));
    if (!picture.isEmpty()) {
        QVERIFY2(near(image.pixel(at), FixtureResources::colour(picture)), qPrintable(picture));
    } else if (column == Logging::ColumnColor) {
        // The tinted handle: neither the black one nor the background.
        QVERIFY(!near(image.pixel(at), black));
        // Without this check a handle that was not drawn at all would pass too, since the bare
        // background is not black either.
        QVERIFY(!near(image.pixel(at), Background));
    }
    // A rating of 0 has no picture, so there is no colour that could be looked up for it.
    if (column == Logging::ColumnRating && rating > 0) {
        // The picture starts at the centre: the pixel left of it is not the picture's.
        QVERIFY(!near(image.pixel(29, 8), FixtureResources::colour(picture)));
    }
    // Left edge, middle and right edge: the lines have to run along the whole cell, so that those
    // of neighbouring cells join into one line across the row.
    for (int x : {0, 30, 60}) {
        if (lines.isValid()) {
            // Compared exactly, unlike the pictures: the line has to fill its pixel row in full
            // strength, without blending into the background.
            QCOMPARE(QColor(image.pixel(x, 0)), lines);
            QCOMPARE(QColor(image.pixel(x, 24)), lines);
        } else {
            // Only the two highlight colours are ruled out, so other content of the cell may reach
            // the top row.
            QVERIFY(!near(image.pixel(x, 0), QColor(255, 0, 0)) && !near(image.pixel(x, 0), QColor(78, 255, 0)));
        }
    }
}

// The highlighted entry reaches the style as a read-only item, in every cell of its row only;
// moving the highlight repaints the old row and the new.
void TestLoggingDelegate::highlightedEntryTold()
{
    Fixture fixture;
    const int first = fixture.add(QStringLiteral("One"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:02:00"));
    const int second = fixture.add(QStringLiteral("Two"), QStringLiteral("10:00:03:00"), QStringLiteral("10:00:04:00"));
    // Declared before the host, since setStyle does not take ownership: the style has to outlive
    // the widget that refers to it.
    RecordingStyle style;
    QWidget host;
    host.setStyle(&style);
    const auto paintAll = [&] {
        // Records of the previous pass are dropped. Otherwise a row that was highlighted earlier
        // would hold both kinds of record, and readOnly would answer 0 for it.
        style.states.clear();
        QImage image(80, 30, QImage::Format_ARGB32);
        QPainter painter(&image);
        for (int row = 0; row < fixture.sort.rowCount(); ++row) {
            // Runs over the sort model's own column count, so the fixture's three custom columns
            // are painted and checked along with the fixed ones.
            for (int column = 0; column < fixture.sort.columnCount(); ++column) {
                QStyleOptionViewItem option = cellOption(QRect(0, 0, 80, 30));
                // The widget carries the recording style to the delegate. The option's rectangle
                // is the same for each cell, as only the recorded states matter here and the image
                // is thrown away.
                option.widget = &host;
                fixture.delegate.paint(&painter, option, fixture.sort.index(row, column));
            }
        }
    };
    // Watches the logging model and not the sort model, so the indexes in the signals are compared
    // with indexes of the logging model.
    QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);

    // -1 stands for no highlighted entry, and both rows are then expected to be painted without
    // the read-only flag.
    QCOMPARE(fixture.delegate.highlightedEntry(), -1);
    paintAll();
    QCOMPARE(style.readOnly(0), 0);
    QCOMPARE(style.readOnly(1), 0);

    // As the panel moves the highlight: the delegate first, then both rows repainted.
    const QList<int> moves = {first, second};
    int previous = -1;
    for (int id : moves) {
        changed.clear();
        fixture.delegate.highlightEntry(id);
        // Moving the highlight sends no change by itself. Whoever moves it has to have both rows
        // repainted, and only afterwards, as a repaint before the move would draw the old state
        // again.
        QCOMPARE(changed.count(), 0);
        fixture.model.updateDataForEntry(previous);
        fixture.model.updateDataForEntry(id);
        // On the first move the previous id is -1, which matches no entry, so only the new row
        // reports a change. On the second move the old and the new row report one each.
        QCOMPARE(changed.count(), previous == -1 ? 1 : 2);
        // This row is counted in the logging model, while the style records rows of the sort
        // model. The checks below rely on both models showing the two entries in the same order.
        const int row = fixture.model.indexForEntry(id, 0).row();
        const QList<QVariant> last = changed.last();
        QCOMPARE(last.at(0).toModelIndex(), fixture.model.index(row, Logging::ColumnNumber));
        QCOMPARE(last.at(1).toModelIndex(), fixture.model.index(row, Logging::ColumnColor));
        paintAll();
        QCOMPARE(style.readOnly(row), 1);
        // With two rows, 1 - row is the other one: the highlight must have left it, not just have
        // reached the new row.
        QCOMPARE(style.readOnly(1 - row), 0);
        previous = id;
    }
}

void TestLoggingDelegate::hitRect_data()
{
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QRect>("expected");
    // Centre (30, 12): the picture from x 30 to 41, widened by 6 on each side; y 6 to 17.
    QTest::newRow("even") << QRect(0, 0, 60, 24) << QRect(QPoint(24, 6), QPoint(47, 17));
    // Halving 61 and 25 rounds down to 30 and 12, so the odd cell has the same hit area as the
    // even one.
    QTest::newRow("odd") << QRect(0, 0, 61, 25) << QRect(QPoint(24, 6), QPoint(47, 17));
    // The centre is the corner plus half the size: (100 + 20, 40 + 10) = (120, 50). From there x
    // runs from 120 - 6 = 114 to 120 + 17 = 137 and y from 50 - 6 = 44 to 50 + 5 = 55.
    QTest::newRow("moved") << QRect(100, 40, 40, 20) << QRect(QPoint(114, 44), QPoint(137, 55));
}

void TestLoggingDelegate::hitRect()
{
    QFETCH(QRect, cell);
    QFETCH(QRect, expected);
    LoggingModelItemDelegate delegate(nullptr);
    const QRect hit = delegate.hitRect(cell);
    QCOMPARE(hit, expected);
    // A rectangle built from two corners includes both of them: 47 - 24 + 1 = 24 wide and 17 - 6 +
    // 1 = 12 high.
    QCOMPARE(hit.size(), QSize(24, 12));
}

// What a thumbnail cell asks its picture to fit is the area the cell paints it into: a wide
// picture, stretched to fill it, covers exactly that inside its frame.
void TestLoggingDelegate::pictureSizeIsThePaintedArea_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<Media::AspectRatio>("aspectRatio");
    const Media::AspectRatio wide(16, 9, Media::AspectRatio::Display);
    QTest::newRow("the table's first cells") << QSize(64, 49) << wide;
    QTest::newRow("wide cells") << QSize(215, 121) << wide;
    // The picture set by the test is 16:9 in this row too. It still has to cover the whole 4:3
    // area, because the delegate's ratio decides the shape and not the picture's own.
    QTest::newRow("4:3") << QSize(215, 159) << Media::AspectRatio(4, 3, Media::AspectRatio::Display);
    QTest::newRow("taller than the picture") << QSize(64, 200) << wide;
    // No room beside the status column: the smallest picture, never the document's size.
    QTest::newRow("too narrow for any") << QSize(16, 49) << wide;
}

void TestLoggingDelegate::pictureSizeIsThePaintedArea()
{
    QFETCH(QSize, cell);
    QFETCH(Media::AspectRatio, aspectRatio);
    Fixture fixture;
    fixture.delegate.setAspectRatio(aspectRatio);
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    // Larger than the cells of the table, so it is scaled down, and of one flat colour, so that
    // its extent can be read back from the rendered pixels.
    QImage wide(1600, 900, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    fixture.model.entry(id)->setThumbnail(wide);
    const QImage image = render(fixture.delegate, fixture.cell(id, Logging::ColumnThumb), cell);
    // Starts as a null rectangle; uniting that with the first red pixel gives just this pixel, and
    // the loops grow it to the bounding box of all red ones. Pixels mixed with the frame or the
    // background are not pure red and do not count.
    QRect painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == QColor(Qt::red).rgb())
                painted |= QRect(x, y, 1, 1);
        }
    }
    // The frame hides one pixel on each side of the picture, so the box found is widened by one
    // all round before the comparison: 58 x 32 red pixels stand for a picture of 60 x 34. No red
    // pixel at all stands for the smallest size, 1 x 1.
    const QSize asked = fixture.delegate.pictureSize(cell);
    // The thin frame is drawn over the picture's outermost pixels.
    QCOMPARE(asked, painted.isEmpty() ? QSize(1, 1) : painted.adjusted(-1, -1, 1, 1).size());
}

void TestLoggingDelegate::textRectangle()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    // The space Qt's item views leave beside their text, the focus frame margin plus one pixel. It
    // appears on the left and on the right, hence twice in the expected width.
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    const QRect one = Logging::textRectangle(nullptr, QRect(0, 0, 60, 24), font, QStringLiteral("3"));
    QCOMPARE(one.topLeft(), QPoint(0, 0));
    QCOMPARE(one.width(), qRound(metrics.horizontalAdvance(QStringLiteral("3"))) + 2 * margin);
    QCOMPARE(one.height(), qRound(metrics.height()));
    // Words wrap at the width: several lines, none wider than the widest word's line.
    QTextLayout layout(QStringLiteral("one two three four"), font);
    // The call fills the layout with its lines and returns the space they take, so the layout can
    // be examined line by line afterwards.
    const QSizeF wrapped = Logging::doTextLayout(layout, 40);
    QVERIFY(layout.lineCount() > 1);
    // All lines use one font and so have the same height, which makes the total the line count
    // times the height of the first line.
    QCOMPARE(wrapped.height(), layout.lineCount() * layout.lineAt(0).height());
    QVERIFY(wrapped.width() <= 40);
    // The second line starts where the first one ends, with no gap and no indent.
    QCOMPARE(layout.lineAt(1).position(), QPointF(0, layout.lineAt(0).height()));
}

// Clicks, double-clicks and keys on the rating cell of the one selected row.
void TestLoggingDelegate::ratingEvents_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("offset"); // from the centre of the 60 x 24 cell at (30, 12)
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("rating");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("newRating"); // -1: no command
    // Held as int because the column is declared as int, and Qt Test stops on a row whose value
    // has another type than its column.
    const int release = QEvent::MouseButtonRelease;
    const int twice = QEvent::MouseButtonDblClick;
    const int key = QEvent::KeyPress;
    QTest::newRow("release on picture 3 to 4") << release << QPoint(6, 0) << 0 << 3 << true << 4;
    QTest::newRow("release 5 wraps to 1") << release << QPoint(6, 0) << 0 << 5 << true << 1;
    QTest::newRow("release 0 to 1") << release << QPoint(0, 0) << 0 << 0 << true << 1;
    // The offset lands on (24, 6), the first pixel of the hit area tested in hitRect. One pixel
    // further left, two rows down, the release is no longer taken.
    QTest::newRow("release left edge") << release << QPoint(-6, -6) << 0 << 3 << true << 4;
    // The offset lands on (47, 17), the last pixel of the hit area; the next row of the table goes
    // one pixel past the right edge.
    QTest::newRow("release right edge") << release << QPoint(17, 5) << 0 << 3 << true << 4;
    QTest::newRow("release 7 left of picture") << release << QPoint(-7, 0) << 0 << 3 << false << -1;
    QTest::newRow("release right of picture") << release << QPoint(18, 0) << 0 << 3 << false << -1;
    QTest::newRow("release below picture") << release << QPoint(6, 6) << 0 << 3 << false << -1;
    // Taken but without effect. Qt sends a release after the double-click as well, and that
    // release is what changes the rating, so reacting here too would count one click twice.
    QTest::newRow("double-click taken, no change") << twice << QPoint(6, 0) << 0 << 3 << true << -1;
    QTest::newRow("double-click beside") << twice << QPoint(-10, 0) << 0 << 3 << false << -1;
    QTest::newRow("press ignored") << int(QEvent::MouseButtonPress) << QPoint(6, 0) << 0 << 3 << false << -1;
    QTest::newRow("key 1") << key << QPoint() << int(Qt::Key_1) << 3 << true << 1;
    QTest::newRow("key 5") << key << QPoint() << int(Qt::Key_5) << 3 << true << 5;
    // Keys reach from 1 to 5 only. A rating of 0 can be shown but not typed, just as a click on 5
    // goes on to 1 and not to 0.
    QTest::newRow("key 0") << key << QPoint() << int(Qt::Key_0) << 3 << false << -1;
    QTest::newRow("key 6") << key << QPoint() << int(Qt::Key_6) << 3 << false << -1;
    QTest::newRow("key A") << key << QPoint() << int(Qt::Key_A) << 3 << false << -1;
}

void TestLoggingDelegate::ratingEvents()
{
    QFETCH(int, type);
    QFETCH(QPoint, offset);
    QFETCH(int, key);
    QFETCH(int, rating);
    QFETCH(bool, taken);
    QFETCH(int, newRating);
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"),
        rating, QColor(0, 0, 255));
    fixture.list.setSelection({id});
    const QStyleOptionViewItem option = cellOption(QRect(0, 0, 60, 24));
    const QModelIndex cell = fixture.cell(id, Logging::ColumnRating);
    bool result;
    if (type == QEvent::KeyPress) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString::number(key - Qt::Key_0));
        result = fixture.delegate.editorEvent(&event, &fixture.sort, option, cell);
    } else {
        const QPointF at = QPointF(30, 12) + offset;
        // On a release the left button is named as the cause but is no longer among the buttons
        // held down, which is how Qt delivers the event.
        QMouseEvent event(QEvent::Type(type), at, at, Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        result = fixture.delegate.editorEvent(&event, &fixture.sort, option, cell);
    }
    QCOMPARE(result, taken);
    // Covers two cases, an event that is left alone and one that is taken without a change. In
    // both the list must not have been called, not even with the old value.
    if (newRating < 0) {
        QCOMPARE(fixture.stack()->count(), 0);
        QCOMPARE(calls(fixture.list), QStringList());
        return;
    }
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    QCOMPARE(fixture.list.byID(id).rating(), newRating);
    // The row keeps its own colour.
    QCOMPARE(fixture.list.byID(id).color(), QColor(0, 0, 255));
    // The undo has to bring back the rating the row started with, 3 in the rows that begin with 3.
    // The row that begins unrated expects the new rating of 1 to remain.
    fixture.stack()->undo();
    QCOMPARE(fixture.list.byID(id).rating(), rating == 0 ? newRating : rating);
}

// Refusals, and the rows a rating change goes to.
void TestLoggingDelegate::ratingRefused()
{
    Fixture fixture;
    const int a = fixture.add(QStringLiteral("A"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:02:00"), 2);
    const int b = fixture.add(QStringLiteral("B"), QStringLiteral("10:00:03:00"), QStringLiteral("10:00:04:00"), 3);
    const int c = fixture.add(QStringLiteral("C"), QStringLiteral("10:00:05:00"), QStringLiteral("10:00:06:00"), 4);
    const auto press = [&](int id, QAbstractItemModel *model, QStyle::State state, int key = Qt::Key_5) {
        // The event carries no text, so the rating has to come from the key code.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QStyleOptionViewItem option = cellOption(QRect(0, 0, 60, 24));
        // Replaces the whole state set by cellOption, so State_None gives a disabled cell.
        option.state = state;
        // For the other models the id is not used and row 0 is taken, which in the logging model
        // is entry A.
        const QModelIndex cell
            = model == &fixture.sort ? fixture.cell(id, Logging::ColumnRating) : model->index(0, Logging::ColumnRating);
        return fixture.delegate.editorEvent(&event, model, option, cell);
    };
    fixture.list.setSelection({a});

    // A disabled cell, and a model that is not the log-entry model.
    QVERIFY(!press(a, &fixture.sort, QStyle::State_None));
    QStandardItemModel foreign(1, 12);
    // The foreign cell holds a rating under two roles. The refusal therefore rests on the kind of
    // model and not on a lack of data.
    foreign.setData(foreign.index(0, Logging::ColumnRating), 3);
    foreign.setData(foreign.index(0, Logging::ColumnRating), 3, Qt::UserRole);
    QVERIFY(!press(a, &foreign, QStyle::State_Enabled));
    QCOMPARE(fixture.stack()->count(), 0);

    // The model itself, without the sort model, works as well.
    QVERIFY(press(a, &fixture.model, QStyle::State_Enabled, Qt::Key_1));
    QCOMPARE(fixture.list.byID(a).rating(), 1);

    // Several selected: one step for them all, each keeping its colour; refused with batches off.
    fixture.stack()->clear();
    fixture.list.setSelection({a, b, c});
    fixture.delegate.setBatchUpdateEnabled(false);
    // B is part of a selection of three, so with batches off the key is refused altogether; it
    // does not fall back to rating B alone.
    QVERIFY(!press(b, &fixture.sort, QStyle::State_Enabled));
    QCOMPARE(fixture.stack()->count(), 0);
    fixture.delegate.setBatchUpdateEnabled(true);
    QVERIFY(press(b, &fixture.sort, QStyle::State_Enabled));
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Logs[Update Log,Update Log,Update Log]")});
    for (int id : {a, b, c})
        QCOMPARE(fixture.list.byID(id).rating(), 5);
    fixture.stack()->undo();
    // 1 and not the 2 it was created with: the single change made before the stack was cleared is
    // still in force.
    QCOMPARE(fixture.list.byID(a).rating(), 1);
    QCOMPARE(fixture.list.byID(b).rating(), 3);

    // A key on a row outside the selection rates that row alone.
    fixture.stack()->clear();
    fixture.list.setSelection({a, b});
    // C is not selected, so the two selected rows must not follow it. The steps show a plain
    // command and no macro.
    QVERIFY(press(c, &fixture.sort, QStyle::State_Enabled, Qt::Key_2));
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    QCOMPARE(fixture.list.byID(c).rating(), 2);
    QCOMPARE(fixture.list.byID(a).rating(), 1);
    QCOMPARE(fixture.list.byID(b).rating(), 3);

    // Without a log list nothing can change: taken, nothing pushed.
    fixture.stack()->clear();
    Logging::LogList::setInstance(nullptr);
    QVERIFY(press(a, &fixture.sort, QStyle::State_Enabled, Qt::Key_4));
    QCOMPARE(fixture.stack()->count(), 0);
    // The instance belongs to the whole process and not to this test, so the fixture's list is put
    // back before the fixture is torn down.
    Logging::LogList::setInstance(&fixture.list);
}

void TestLoggingDelegate::editorPerColumn_data()
{
    // An int and not a Logging::Column, because the custom columns of the fixture come from
    // another enum.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("kind"); // empty: no editor
    QTest::newRow("colour") << int(Logging::ColumnColor) << "ColorEditor";
    QTest::newRow("name") << int(Logging::ColumnName) << "QLineEdit";
    QTest::newRow("in") << int(Logging::ColumnIn) << "TimecodeEdit";
    QTest::newRow("out") << int(Logging::ColumnOut) << "TimecodeEdit";
    QTest::newRow("comment") << int(Logging::ColumnComment) << "WrappingTextEdit";
    // Ratings are changed through the clicks and keys tested above, so the cell opens no editor.
    QTest::newRow("rating") << int(Logging::ColumnRating) << "";
    QTest::newRow("boolean custom") << int(ColumnFlag) << "";
    QTest::newRow("text custom") << int(ColumnTags) << "WrappingTextEdit";
    QTest::newRow("number custom") << int(ColumnTake) << "QSpinBox";
}

void TestLoggingDelegate::editorPerColumn()
{
    QFETCH(int, column);
    QFETCH(QString, kind);
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    QWidget parent;
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), fixture.cell(id, column));
    if (kind.isEmpty()) {
        QVERIFY(!editor);
        // A column without an editor must not leave an entry behind in the delegate's list of
        // custom editors.
        QVERIFY(fixture.delegate.customEditors().isEmpty());
        return;
    }
    QVERIFY(editor);
    // Compares by class name through the meta-object, so the expected kinds can stay plain strings
    // in the table and a subclass passes as well.
    QVERIFY2(editor->inherits(qPrintable(kind)), editor->metaObject()->className());
    QCOMPARE(editor->parentWidget(), &parent);
    // Typed into: named for the screen reader.
    QVERIFY(!editor->accessibleName().isEmpty());
    // Custom fields take the columns from ColumnFirstCustom upwards. Only their editors are kept
    // in the delegate's list; the built-in ones are plain widgets.
    const bool custom = column >= Logging::ColumnFirstCustom;
    QCOMPARE(fixture.delegate.customEditors().size(), custom ? 1 : 0);
    if (custom)
        QCOMPARE(Logging::customWidgetForEditor(editor, fixture.delegate.customEditors())->widget(), editor);
    if (auto *time = qobject_cast<TimecodeEdit *>(editor))
        QCOMPARE(time->buttonSymbols(), QAbstractSpinBox::NoButtons);
    delete editor;
    if (custom) {
        // The editor object dies with its widget; the list keeps a null reference.
        QTRY_VERIFY(!fixture.delegate.customEditors().first());
        // The list still has its entry, now null, and the lookup has to step over it and find
        // nothing.
        QVERIFY(!Logging::customWidgetForEditor(editor, fixture.delegate.customEditors()));
    }
}

// Each editor is loaded from the row and writes its new value back as a command.
void TestLoggingDelegate::editorLoadsAndWrites_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("expected");
    // The loaded text is left empty because it is not used for colours: that branch checks that
    // the editor starts without a valid colour.
    QTest::newRow("colour") << int(Logging::ColumnColor) << "" << QVariant(QColor(0, 255, 0))
                            << QStringList {"setColor 1 #00ff00"};
    QTest::newRow("name") << int(Logging::ColumnName) << "Goal" << QVariant("Penalty")
                          << QStringList {"setName 1 Penalty"};
    QTest::newRow("in") << int(Logging::ColumnIn) << "10:00:01:00" << QVariant::fromValue(tc("10:00:02:00"))
                        << QStringList {"setInPoint 1 10:00:02:00"};
    QTest::newRow("out") << int(Logging::ColumnOut) << "10:00:05:00" << QVariant::fromValue(tc("10:00:07:12"))
                         << QStringList {"setOutPoint 1 10:00:07:12"};
    QTest::newRow("comment") << int(Logging::ColumnComment) << "<b>kick</b>" << QVariant("two\nlines")
                             << QStringList {"setComment 1 two\nlines"};
    QTest::newRow("text custom") << int(ColumnTags) << "red" << QVariant("blue")
                                 << QStringList {"setCustomData 1 blue"};
    QTest::newRow("number custom") << int(ColumnTake) << "3" << QVariant(4) << QStringList {"setCustomData 1 4"};
}

void TestLoggingDelegate::editorLoadsAndWrites()
{
    QFETCH(int, column);
    QFETCH(QString, loaded);
    QFETCH(QVariant, value);
    QFETCH(QStringList, expected);
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"), 3,
        QColor(Qt::red), QStringLiteral("<b>kick</b>"));
    // Set on both sides: the editor loads its value from the model, while the command works on the
    // list and the check after the undo reads the list.
    fixture.model.entry(id)->setCustomData(QStringLiteral("tags"), QStringLiteral("red"));
    fixture.model.entry(id)->setCustomData(QStringLiteral("take"), 3);
    fixture.list.setCustomData(QStringLiteral("tags"), QStringLiteral("red"), id);
    fixture.list.setCustomData(QStringLiteral("take"), 3, id);
    // Filling the list has recorded calls of its own, and the expected lines contain only the one
    // made by the edit.
    fixture.list.clearCalls();
    fixture.list.setSelection({id});
    // The table is written for an entry with id 1, and the real id takes its place here. The
    // spaces around the number keep digits inside a value, as in 10:00:02:00, from being replaced.
    for (QString &line : expected)
        line.replace(QStringLiteral(" 1 "), QStringLiteral(" %1 ").arg(id));

    QWidget parent;
    const QModelIndex cell = fixture.cell(id, column);
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), cell);
    QVERIFY(editor);
    fixture.delegate.setEditorData(editor, cell);
    // Asked before the casts below, since the text field's widget is a text edit as well and would
    // otherwise be taken by the branch for comments.
    CustomUIWidget *custom = Logging::customWidgetForEditor(editor, fixture.delegate.customEditors());
    if (custom) {
        QCOMPARE(custom->value().toString(), loaded);
        custom->setValue(value);
    } else if (auto *colour = qobject_cast<ColorEditor *>(editor)) {
        // The model gives no edit value for colours: the editor starts without one.
        QVERIFY(!colour->color().isValid());
        colour->setColor(value.value<QColor>());
    } else if (auto *time = qobject_cast<TimecodeEdit *>(editor)) {
        QCOMPARE(time->timecode().toString(Media::Timecode::FormatColon), loaded);
        // Committed on every change: nothing reaches the list unless the view writes it.
        QSignalSpy commits(&fixture.delegate, &QAbstractItemDelegate::commitData);
        time->setTimecode(value.value<Media::Timecode>());
        QCOMPARE(commits.count(), 1);
        QCOMPARE(commits.first().first().value<QWidget *>(), editor);
    } else if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        // Other users' text stays text.
        QCOMPARE(text->toPlainText(), loaded);
        text->setPlainText(value.toString());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        QCOMPARE(line->text(), loaded);
        line->setText(value.toString());
    }
    // Changing the editor is not enough to write anything; only setModelData turns the new value
    // into a command.
    QCOMPARE(fixture.stack()->count(), 0);
    fixture.delegate.setModelData(editor, &fixture.sort, cell);
    QCOMPARE(calls(fixture.list), expected);
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    fixture.stack()->undo();
    QCOMPARE(fixture.list.byID(id).name(), QStringLiteral("Goal"));
    QCOMPARE(fixture.list.byID(id).in(), tc(QStringLiteral("10:00:01:00")));
    QCOMPARE(fixture.list.byID(id).customData().value(QStringLiteral("tags")).toString(), QStringLiteral("red"));
    delete editor;
}

// An edit goes to every selected row when the edited row is one of them, else to that row alone.
void TestLoggingDelegate::editsReachMeantRows_data()
{
    QTest::addColumn<QList<int>>("selected"); // rows 0, 1, 2
    QTest::addColumn<int>("edited");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("names"); // of rows 0, 1, 2 afterwards
    // The third entry is called "Same" from the start, which is also the name the test types.
    // Naming it again is no change, and that is what the last rows of the table are about.
    const QStringList none {"A", "B", "Same"};
    QTest::newRow("the one selected") << QList<int> {0} << 0 << true << QStringList {"Update Log"}
                                      << QStringList {"Same", "B", "Same"};
    QTest::newRow("two selected, one step")
        << QList<int> {0, 1} << 1 << true << QStringList {"Update Logs[Update Log,Update Log]"}
        << QStringList {"Same", "Same", "Same"};
    // The whole edit is refused. The edited row is not changed alone either, as that would touch
    // one of two rows the user had selected.
    QTest::newRow("two selected, batches off") << QList<int> {0, 1} << 1 << false << QStringList() << none;
    QTest::newRow("edited outside the selection")
        << QList<int> {1} << 0 << true << QStringList {"Update Log"} << QStringList {"Same", "B", "Same"};
    // The batch switch counts only when the edited row belongs to a selection of several. Row 0
    // lies outside it, so the edit is a single one and goes through.
    QTest::newRow("edited outside, batches off")
        << QList<int> {1, 2} << 0 << false << QStringList {"Update Log"} << QStringList {"Same", "B", "Same"};
    QTest::newRow("nothing selected") << QList<int>() << 1 << true << QStringList {"Update Log"}
                                      << QStringList {"A", "Same", "Same"};
    // The row already holding the name gets a command the stack refuses: no step for one change.
    QTest::newRow("one selected holds it")
        << QList<int> {0, 2} << 0 << true << QStringList {"Update Log"} << QStringList {"Same", "B", "Same"};
    // Three rows but two commands in the macro, because the third row already holds the name.
    QTest::newRow("three selected") << QList<int> {0, 1, 2} << 1 << true
                                    << QStringList {"Update Logs[Update Log,Update Log]"}
                                    << QStringList {"Same", "Same", "Same"};
}

void TestLoggingDelegate::editsReachMeantRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, edited);
    QFETCH(bool, batch);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, names);
    Fixture fixture;
    // A braced list evaluates its calls from left to right, so the ids stand in the order of the
    // rows and ids.at(row) can be used for the row numbers in the table.
    const QList<int> ids {
        fixture.add(QStringLiteral("A"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:02:00"), 1,
            QColor(Qt::red), QStringLiteral("first")),
        fixture.add(QStringLiteral("B"), QStringLiteral("10:00:03:00"), QStringLiteral("10:00:04:00"), 2,
            QColor(Qt::red), QStringLiteral("second")),
        fixture.add(QStringLiteral("Same"), QStringLiteral("10:00:05:00"), QStringLiteral("10:00:06:00"), 3,
            QColor(Qt::red), QStringLiteral("third")),
    };
    QList<int> selection;
    for (int row : selected)
        selection << ids.at(row);
    fixture.list.setSelection(selection);
    fixture.delegate.setBatchUpdateEnabled(batch);

    QWidget parent;
    const QModelIndex cell = fixture.cell(ids.at(edited), Logging::ColumnName);
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), cell);
    fixture.delegate.setEditorData(editor, cell);
    qobject_cast<QLineEdit *>(editor)->setText(QStringLiteral("Same"));
    fixture.delegate.setModelData(editor, &fixture.sort, cell);

    // Compared with the texts of the macro's commands included, so a macro with one command too
    // many is noticed as well.
    QCOMPARE(fixture.steps(), steps);
    QStringList after;
    for (int id : ids)
        after << fixture.list.byID(id).name();
    QCOMPARE(after, names);
    // Each row keeps its own comment and event.
    QCOMPARE(fixture.list.byID(ids.at(0)).comments(), QStringLiteral("first"));
    QCOMPARE(fixture.list.byID(ids.at(1)).comments(), QStringLiteral("second"));
    // One undo step takes it all back.
    if (!steps.isEmpty()) {
        // Undoing a single time has to be enough for the macros too, or the user would have to
        // take back a batch row by row.
        fixture.stack()->undo();
        QCOMPARE(fixture.list.byID(ids.at(0)).name(), QStringLiteral("A"));
        QCOMPARE(fixture.list.byID(ids.at(1)).name(), QStringLiteral("B"));
    }
}

void TestLoggingDelegate::unchangedEditPushesNothing()
{
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    fixture.list.setSelection({id});
    QWidget parent;
    // Covers each kind of text and time editor. The custom field has no value here, so its empty
    // editor must not count as a change from no value to an empty text.
    for (int column : {int(Logging::ColumnName), int(Logging::ColumnIn), int(Logging::ColumnOut),
             int(Logging::ColumnComment), int(ColumnTags)}) {
        const QModelIndex cell = fixture.cell(id, column);
        QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), cell);
        fixture.delegate.setEditorData(editor, cell);
        fixture.delegate.setModelData(editor, &fixture.sort, cell);
        delete editor;
        // Checked inside the loop with the column as the message, so a failure tells which editor
        // wrote something back unchanged.
        QVERIFY2(fixture.stack()->count() == 0, qPrintable(QString::number(column)));
    }
    QCOMPARE(calls(fixture.list), QStringList());
}

void TestLoggingDelegate::foreignModelWritesNothing()
{
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    // Gives a write somewhere to go, so that the empty stack at the end is due to the refusals and
    // not to a missing target.
    fixture.list.setSelection({id});
    QStandardItemModel foreign(1, 12);
    QLineEdit editor;
    editor.setText(QStringLiteral("Other"));
    fixture.delegate.setModelData(&editor, &foreign, foreign.index(0, Logging::ColumnName));
    // A proxy over another model as well.
    QSortFilterProxyModel proxy;
    // Sitting behind a proxy is not enough: the delegate has to look at the model underneath it,
    // which here is the foreign one.
    proxy.setSourceModel(&foreign);
    fixture.delegate.setModelData(&editor, &proxy, proxy.index(0, Logging::ColumnName));
    // An editor of another kind for the column.
    QTextEdit wrong;
    wrong.setPlainText(QStringLiteral("Other"));
    // Model and cell are the right ones this time. The name column is edited in a line edit, so a
    // text edit must be refused instead of being read as one.
    fixture.delegate.setModelData(&wrong, &fixture.sort, fixture.cell(id, Logging::ColumnName));
    QCOMPARE(fixture.stack()->count(), 0);
}

// A time change is confirmed once, before anything is pushed, whatever the number of rows.
void TestLoggingDelegate::timeChangeConfirmed_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("steps");
    const QStringList both {"Update Logs[Update Log,Update Log]"};
    QTest::newRow("in, OK") << int(Logging::ColumnIn) << true << 1 << both;
    QTest::newRow("in, Cancel") << int(Logging::ColumnIn) << false << 1 << QStringList();
    QTest::newRow("out, OK") << int(Logging::ColumnOut) << true << 1 << both;
    QTest::newRow("out, Cancel") << int(Logging::ColumnOut) << false << 1 << QStringList();
    // The answer would be Cancel, yet both rows change: for a name the question is not put at all.
    QTest::newRow("name never asks") << int(Logging::ColumnName) << false << 0 << both;
    QTest::newRow("comment never asks") << int(Logging::ColumnComment) << false << 0 << both;
}

void TestLoggingDelegate::timeChangeConfirmed()
{
    QFETCH(int, column);
    QFETCH(bool, answer);
    QFETCH(int, asked);
    QFETCH(QStringList, steps);
    Fixture fixture;
    const int a = fixture.add(QStringLiteral("A"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:03:00"));
    const int b = fixture.add(QStringLiteral("B"), QStringLiteral("10:00:04:00"), QStringLiteral("10:00:06:00"));
    fixture.list.setSelection({a, b});
    int questions = 0;
    // Starts at -1, so it can be told apart from 0, which means the question came while the stack
    // was still empty.
    int stepsWhenAsked = -1;
    fixture.delegate.setTimeChangeConfirmation([&] {
        ++questions;
        stepsWhenAsked = fixture.stack()->count();
        // Asked outside any command.
        return answer && !QormCmd::pushBlocked();
    });

    QWidget parent;
    const QModelIndex cell = fixture.cell(a, column);
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), cell);
    fixture.delegate.setEditorData(editor, cell);
    // A time that fits both rows: an in point before either out point, an out point after
    // either in point.
    if (auto *time = qobject_cast<TimecodeEdit *>(editor))
        time->setTimecode(
            tc(column == Logging::ColumnIn ? QStringLiteral("10:00:02:00") : QStringLiteral("10:00:07:00")));
    else if (auto *text = qobject_cast<QTextEdit *>(editor))
        text->setPlainText(QStringLiteral("new"));
    else
        qobject_cast<QLineEdit *>(editor)->setText(QStringLiteral("new"));
    fixture.delegate.setModelData(editor, &fixture.sort, cell);

    QCOMPARE(questions, asked);
    if (asked)
        QCOMPARE(stepsWhenAsked, 0);
    QCOMPARE(fixture.steps(), steps);
    // A cancelled change must not have touched the list at all, not even by changing it and
    // putting it back.
    if (steps.isEmpty())
        QCOMPARE(calls(fixture.list), QStringList());
    // Each row keeps its own other point.
    if (column == Logging::ColumnIn && answer) {
        QCOMPARE(fixture.list.byID(a).out(), tc(QStringLiteral("10:00:03:00")));
        QCOMPARE(fixture.list.byID(b).out(), tc(QStringLiteral("10:00:06:00")));
        QCOMPARE(fixture.list.byID(b).in(), tc(QStringLiteral("10:00:02:00")));
    }
    delete editor;
}

// A finished time that does not fit one of the selected rows changes none of them and is told
// once, however often the editor commits it; a keystroke's commit tells nothing.
void TestLoggingDelegate::refusedTimeTold_data()
{
    QTest::addColumn<bool>("typing");
    QTest::newRow("finished") << false;
    QTest::newRow("while typing") << true;
}

void TestLoggingDelegate::refusedTimeTold()
{
    QFETCH(bool, typing);
    Fixture fixture;
    const int a = fixture.add(QStringLiteral("A"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:03:00"));
    const int b = fixture.add(QStringLiteral("B"), QStringLiteral("10:00:04:00"), QStringLiteral("10:00:06:00"));
    fixture.list.setSelection({a, b});
    int questions = 0;
    // Answers yes and counts. A refusal in this test therefore cannot come from the confirmation,
    // and the count shows whether it was asked.
    fixture.delegate.setTimeChangeConfirmation([&] { return ++questions > 0; });
    QStringList told;
    fixture.delegate.setRefusalNotice([&](const QString &title, const QString &text) { told << title + ": " + text; });
    QSignalSpy commits(&fixture.delegate, &QAbstractItemDelegate::commitData);
    // Plays the part of the table view, which answers each commit of an editor by writing it back
    // through setModelData.
    QObject::connect(&fixture.delegate, &QAbstractItemDelegate::commitData, [&](QWidget *editor) {
        fixture.delegate.setModelData(editor, &fixture.sort, fixture.cell(a, Logging::ColumnOut));
    });

    QWidget parent;
    const QModelIndex cell = fixture.cell(a, Logging::ColumnOut);
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), cell);
    fixture.delegate.setEditorData(editor, cell);
    auto *time = qobject_cast<TimecodeEdit *>(editor);
    QVERIFY(time);
    // Commits made while the editor was created and loaded do not count; the next one has to come
    // from the new time.
    commits.clear();
    // After A's in point, before B's: the keystroke's commit.
    time->setTimecode(tc(QStringLiteral("10:00:02:00")));
    // That one commit has already run through the connection above, so the delegate has refused
    // the time once without telling anybody.
    QCOMPARE(commits.count(), 1);
    if (!typing) {
        // Return, then the focus going to the message: two commits of the finished entry.
        fixture.delegate.setModelData(editor, &fixture.sort, cell);
        fixture.delegate.setModelData(editor, &fixture.sort, cell);
    }
    // 10:00:02:00 would fit A, which starts at 10:00:01:00, but not B, which starts at
    // 10:00:04:00. The message names B's in point, and A stays unchanged as well.
    QCOMPARE(told,
        typing ? QStringList()
               : QStringList {"Timecode out of range: The out point 10:00:02:00 is not after the in point "
                              "10:00:04:00. Nothing was changed."});
    // The range is checked before the question, so the user is not asked to confirm a change that
    // is then refused.
    QCOMPARE(questions, 0);
    QCOMPARE(fixture.steps(), QStringList());
    QCOMPARE(calls(fixture.list), QStringList());
    delete editor;
}

// An editor committed while a command runs (the command's change reloading it) neither asks nor
// pushes.
void TestLoggingDelegate::nothingWrittenInsideCommand()
{
    // A command whose only work is the function it is given, which lets the test run code while
    // the stack is carrying out a command.
    struct Running : QormCmd
    {
        explicit Running(std::function<void()> work)
            : QormCmd(QStringLiteral("Running"), NoCommand, -1)
            , work(std::move(work))
        {
        }
        void redoImpl() override { work(); }
        std::function<void()> work;
    };
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    fixture.list.setSelection({id});
    int questions = 0;
    fixture.delegate.setTimeChangeConfirmation([&] { return ++questions > 0; });
    QWidget parent;
    const QModelIndex cell = fixture.cell(id, Logging::ColumnIn);
    QWidget *editor = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), cell);
    // Differs from the entry's 10:00:01:00, so there is a real change to hold back. An unchanged
    // value would push nothing anyway and prove nothing.
    qobject_cast<TimecodeEdit *>(editor)->setTimecode(tc(QStringLiteral("10:00:02:00")));
    // The push runs redoImpl at once, so setModelData is called in the middle of the command. The
    // stack takes ownership of the command.
    QVERIFY(fixture.stack()->push(new Running([&] { fixture.delegate.setModelData(editor, &fixture.sort, cell); })));
    QCOMPARE(questions, 0);
    // Only the outer command is there: a push made from inside it would have shown up as a second
    // step or as its child.
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Running")});
    QCOMPARE(calls(fixture.list), QStringList());
    delete editor;
}

// Shows the fixture in the view with the entry selected and opens the editor of its cell.
static QModelIndex editSelectedEntry(Fixture &fixture, QTableView &view, int id, int column)
{
    // Set on the list and not in the view, because the delegate asks the list which entries are
    // selected.
    fixture.list.setSelection({id});
    view.setModel(&fixture.sort);
    // The view does not take ownership of the delegate or the model. The callers declare the view
    // after the fixture, so it is destroyed before the two it points to.
    view.setItemDelegate(&fixture.delegate);
    view.resize(900, 200);
    view.show();
    const QModelIndex cell = fixture.cell(id, column);
    view.setCurrentIndex(cell);
    view.edit(cell);
    return cell;
}

// In a table offscreen: each change in an open time editor is a command at once, and the changes
// of one point form one undo step.
void TestLoggingDelegate::timeEditorCommitsWhileOpen()
{
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    QTableView view;
    const QModelIndex cell = editSelectedEntry(fixture, view, id, Logging::ColumnIn);
    // indexWidget also returns an editor that is open on the cell, so this is the widget the view
    // got from the delegate.
    auto *time = qobject_cast<TimecodeEdit *>(view.indexWidget(cell));
    QVERIFY(time);
    QCOMPARE(fixture.stack()->count(), 0);
    // No key is pressed and no focus moves: the commit sent by the change itself makes the view
    // call setModelData.
    time->setTimecode(tc(QStringLiteral("10:00:01:10")));
    QCOMPARE(fixture.list.byID(id).in(), tc(QStringLiteral("10:00:01:10")));
    // The model shows the list's change as the panel would write it.
    fixture.model.entry(id)->setIn(tc(QStringLiteral("10:00:01:10")));
    time->setTimecode(tc(QStringLiteral("10:00:01:20")));
    QCOMPARE(fixture.list.byID(id).in(), tc(QStringLiteral("10:00:01:20")));
    // Both changes concern the same point of the same entry, so the second is merged into the
    // first and the undo below goes back to 10:00:01:00, past 10:00:01:10.
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    // Committing must not close the editor, since the user may still be typing.
    QVERIFY(view.indexWidget(cell));
    fixture.stack()->undo();
    QCOMPARE(fixture.list.byID(id).in(), tc(QStringLiteral("10:00:01:00")));
}

// The colour editor opens its popup at once, and commits and closes when a colour is picked.
void TestLoggingDelegate::colourEditorOpensAndCloses()
{
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    QTableView view;
    const QModelIndex cell = editSelectedEntry(fixture, view, id, Logging::ColumnColor);
    auto *colour = qobject_cast<ColorEditor *>(view.indexWidget(cell));
    QVERIFY(colour);
    bool popupShown = false;
    for (QWidget *top : QApplication::topLevelWidgets())
        popupShown |= top->inherits("ColorPopup") && top->isVisible();
    QVERIFY(popupShown);
    QSignalSpy closed(&fixture.delegate, &QAbstractItemDelegate::closeEditor);
    colour->setColor(QColor(0, 255, 0));
    // Sent by hand in place of a pick in the popup. The delegate answers it by committing the
    // colour and closing the editor.
    emit colour->editingFinished();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(fixture.list.byID(id).color(), QColor(0, 255, 0));
    QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    QTRY_VERIFY(!view.indexWidget(cell));
}

// The user opens the colour cell and closes its popup by keys: with Escape (no choice) the entry
// keeps its colour, whatever it is, and nothing goes on the stack; a choice is committed.
void TestLoggingDelegate::colourPopupClosed_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("choose");
    QTest::newRow("escape, red kept") << QColor(255, 0, 0) << false;
    // Black and a missing colour are painted with the same handle, so a mix-up would not show in
    // the table. This row and the next one compare the stored colours instead.
    QTest::newRow("escape, black kept") << QColor(Qt::black) << false;
    QTest::newRow("escape, no colour kept") << QColor() << false;
    QTest::newRow("second colour chosen") << QColor(255, 0, 0) << true;
}

void TestLoggingDelegate::colourPopupClosed()
{
    QFETCH(QColor, colour);
    QFETCH(bool, choose);
    Fixture fixture;
    const int id
        = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"), 3, colour);
    QTableView view;
    const QModelIndex cell = editSelectedEntry(fixture, view, id, Logging::ColumnColor);
    QVERIFY(qobject_cast<ColorEditor *>(view.indexWidget(cell)));
    // The popup is a window of its own and not a child of the view, so it is looked for among the
    // top-level widgets by its class name.
    QWidget *popup = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("ColorPopup") && top->isVisible())
            popup = top;
    }
    QVERIFY(popup);
    QWidget *grid = popup->findChild<ColorGrid *>();
    QVERIFY(grid);
    QSignalSpy closed(&fixture.delegate, &QAbstractItemDelegate::closeEditor);
    const QList<QColor> offered = NLE::markerColours();
    if (choose) {
        // The second cell of the one row of offered colours.
        const int cellWidth = grid->sizeHint().width() / offered.size();
        // One and a half cells from the left: with cells 20 pixels wide the click falls on x 30,
        // the middle of the second cell, which spans 20 to 39.
        QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(cellWidth + cellWidth / 2, grid->height() / 2));
    } else {
        QTest::keyClick(grid, Qt::Key_Escape);
    }
    // Expected once for a choice and for Escape alike; a second closeEditor would reach the view
    // for an editor it has already let go.
    QTRY_COMPARE(closed.count(), 1);
    QTRY_VERIFY(!view.indexWidget(cell));
    const QColor now = fixture.list.byID(id).color();
    if (choose) {
        QCOMPARE(now, offered.at(1));
        // A command that changes nothing is refused by the stack, so this step also needs the
        // second offered colour to differ from the entry's red.
        QCOMPARE(fixture.steps(), QStringList {QStringLiteral("Update Log")});
    } else {
        QCOMPARE(now, colour);
        // The entry in the model is compared too, so that a colour written past the undo stack
        // would be noticed.
        QCOMPARE(fixture.model.entry(id)->color(), colour);
        QVERIFY(fixture.steps().isEmpty());
    }
}

// Commits name the editor widget: a custom-field editor's widget, or the sending widget.
void TestLoggingDelegate::commitSignals()
{
    Fixture fixture;
    const int id = fixture.add(QStringLiteral("Goal"), QStringLiteral("10:00:01:00"), QStringLiteral("10:00:05:00"));
    QWidget parent;
    // Three editors are open at once, so a commit that named merely the latest one, or the first,
    // would be caught below.
    QWidget *tags
        = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), fixture.cell(id, ColumnTags));
    QWidget *take
        = fixture.delegate.createEditor(&parent, cellOption(QRect(0, 0, 60, 24)), fixture.cell(id, ColumnTake));
    QWidget *comment = fixture.delegate.createEditor(
        &parent, cellOption(QRect(0, 0, 60, 24)), fixture.cell(id, Logging::ColumnComment));
    QSignalSpy commits(&fixture.delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(&fixture.delegate, &QAbstractItemDelegate::closeEditor);

    emit Logging::customWidgetForEditor(take, fixture.delegate.customEditors())->valueChanged();
    QCOMPARE(commits.count(), 1);
    // takeFirst also empties the spy, so the counts that follow start from zero.
    QCOMPARE(commits.takeFirst().first().value<QWidget *>(), take);
    // A changed number is only committed. The editor stays open, as the user may go on stepping
    // through values.
    QCOMPARE(closes.count(), 0);

    // A text field's editor also commits (its value changed as well) and closes when its editing
    // ends.
    emit qobject_cast<WrappingTextEdit *>(tags)->editingFinished();
    // The number of commits is left open, since the changed value and the end of editing may each
    // send one; what counts is that they all name this widget.
    QVERIFY(!commits.isEmpty());
    for (const QList<QVariant> &commit : qAsConst(commits))
        QCOMPARE(commit.first().value<QWidget *>(), tags);
    commits.clear();
    QCOMPARE(closes.count(), 1);
    QCOMPARE(closes.takeFirst().first().value<QWidget *>(), tags);

    emit qobject_cast<WrappingTextEdit *>(comment)->editingFinished();
    QCOMPARE(commits.takeFirst().first().value<QWidget *>(), comment);
    QCOMPARE(closes.count(), 1);
    // No hint, so the view just closes the editor and does not move on to edit the next cell.
    QCOMPARE(closes.first().at(1).value<QAbstractItemDelegate::EndEditHint>(), QAbstractItemDelegate::NoHint);

    // Called directly (no sender): nothing.
    fixture.delegate.emitCommitData();
    fixture.delegate.emitCommitDataAndClose();
    QCOMPARE(commits.count(), 0);
}

// Creates the QApplication that the widgets, fonts and styles above need, then runs the slots of
// the class.
QTEST_MAIN(TestLoggingDelegate)
#include "tst_loggingdelegate.moc"
