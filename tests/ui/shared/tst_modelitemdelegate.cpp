// The model item delegate painted into images: the progress bar's pieces where the cell's numbers
// put them, the text colours, the cells it leaves to the styled delegate, and thumbnails drawn as
// the thumbnail painter draws them.
#include "FixtureResources.h"
#include "ImageProbes.h"
#include "TestFont.h"

#include "model/assets/Thumbnail.h"
#include "ui/shared/ModelItemDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QtTest>

using Qorm::ModelItemDelegate;

using ImageProbes::holdsColour;

namespace {

// Background of the test images. Probes with no piece name compare against it, so it has to differ
// from the pieces' colours: a pixel that still has it was left unpainted.
const QColor gBackdrop(0x10, 0x20, 0x30);
// The cell of the status tests: a 100-pixel bar from x = 4, 8 pixels high from y = 24.
const QRect gCell(0, 0, 108, 40);
// The bar covers rows 24 to 31, so row 27 runs through the middle of its pieces and away from the
// upper and lower edges.
const int gBarRow = 27;

// Turns a piece's short name into the one colour that stands for it. The resources have to be
// installed first, which initTestCase() does before its first call.
QColor picture(const char *name)
{
    return FixtureResources::colour(QStringLiteral(":/progress/") + QLatin1String(name));
}

// Builds by hand the option a view would pass to paint(). The state decides which palette group
// applies, so the default is an enabled cell in an active window.
QStyleOptionViewItem cellOption(const QRect &rect, QStyle::State state = QStyle::State_Enabled | QStyle::State_Active)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = state;
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    // Assigning the font does not update the metrics, which are a member of their own; set here,
    // both describe the same font.
    option.fontMetrics = QFontMetrics(option.font);
    return option;
}

// The fill is needed for more than the backdrop: a new QImage holds uninitialised memory, and
// comparing two of them would give random results.
QImage blankImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(gBackdrop);
    return image;
}

// Takes the base class, so that the delegate under test and a plain QStyledItemDelegate are
// painted in the same way and their images can be compared whole.
QImage paintCell(const QStyledItemDelegate &delegate, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The image reaches from the origin to the cell's far corner, so the cell keeps its own
    // coordinates: one of 120 x 80 at (10, 6) gives an image of 130 x 86.
    QImage image = blankImage(option.rect.size() + QSize(option.rect.left(), option.rect.top()));
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    // Ended before the return, so that the image is handed over with no painter active on it.
    painter.end();
    return image;
}

// A single colour survives scaling unchanged, so the picture can be found again in a painted cell
// by exact comparison.
QPixmap flatPixmap(const QSize &size, const QColor &colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

// Qt Test runs these slots on one object in the order of their declaration, and a test with a
// "_data" slot once for each row of it. The tests share the model, so each sets the roles its
// result depends on.
class TestModelItemDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void progressBar_data();
    void progressBar();
    void outsideRangeIsPlainText_data();
    void outsideRangeIsPlainText();
    void noColumnsIsStyledDelegate();
    void statusTextColour_data();
    void statusTextColour();
    void thumbnail_data();
    void thumbnail();
    void aspectRatioKept();
    void pictureSizeIsThePaintedArea_data();
    void pictureSizeIsThePaintedArea();

private:
    // One row, with a column for each use: 0 for the plain cells, the aspect ratio and the picture
    // size, 1 for the status column and 2 for the thumbnail. Values stay from test to test until
    // they are overwritten or cleared.
    QStandardItemModel m_model {1, 3};
};

// Runs once before the other slots, and a failure here keeps them from running. A piece without a
// valid colour is therefore reported by its name, instead of as a wrong pixel in a later test.
void TestModelItemDelegate::initTestCase()
{
    // The text test looks for pixels of an exact colour in fixed areas, so the font is settled
    // before a cell is painted.
    QVERIFY(TestFont::use(12));
    FixtureResources::install();
    for (const char *name : {"bg_left", "bg_mid", "bg_right", "fg_left", "fg_mid", "fg_right"})
        QVERIFY2(picture(name).isValid(), name);
}

// The fill is as many pixels long as the percentage, as the bar is 100 pixels wide, but at least
// 4. Its last 4 pixels are the right cap, drawn over whatever piece lies there.
void TestModelItemDelegate::progressBar_data()
{
    QTest::addColumn<int>("progress");
    // x of a pixel on the bar's row, and the picture drawn there (empty: the backdrop).
    QTest::addColumn<QList<QPair<int, QString>>>("probes");

    using Probes = QList<QPair<int, QString>>;
    // 0 %: the fill is still 4 pixels, the right cap over the left one.
    QTest::newRow("0") << 0
                       << Probes {{3, QString()}, {4, "fg_right"}, {7, "fg_right"}, {8, "bg_mid"}, {99, "bg_mid"},
                              {100, "bg_right"}, {103, "bg_right"}, {104, QString()}};
    // One percent would be a single pixel; the fill is held at 4, x = 4 to 7, so the background's
    // middle piece starts at 8 just as at 0 %.
    QTest::newRow("1, still the 4-pixel floor") << 1 << Probes {{7, "fg_right"}, {8, "bg_mid"}};
    // 50 pixels from x = 4 end at 53. The left cap takes 4 to 7, the right cap 50 to 53, and the
    // background shows again from 54.
    QTest::newRow("50") << 50
                        << Probes {{4, "fg_left"}, {7, "fg_left"}, {8, "fg_mid"}, {49, "fg_mid"}, {50, "fg_right"},
                               {53, "fg_right"}, {54, "bg_mid"}, {100, "bg_right"}};
    // 99 pixels from x = 4 end at 102, so the fill's right cap lies on 99 to 102 and x = 103 is
    // the one pixel of the background's right cap still to be seen.
    QTest::newRow("99, integer division")
        << 99 << Probes {{98, "fg_mid"}, {99, "fg_right"}, {102, "fg_right"}, {103, "bg_right"}};
    // The fill ends at 103 with the bar itself and hides the background completely; 104 is outside
    // the bar again.
    QTest::newRow("100") << 100
                         << Probes {{4, "fg_left"}, {8, "fg_mid"}, {99, "fg_mid"}, {100, "fg_right"}, {103, "fg_right"},
                                {104, QString()}};
}

// Paints one status cell and reads single pixels along the bar's row, then a column of pixels at x
// = 60 for the bar's upper and lower ends.
void TestModelItemDelegate::progressBar()
{
    QFETCH(int, progress);
    using Probes = QList<QPair<int, QString>>;
    // The alias is needed because the preprocessor would take the comma inside QPair<int, QString>
    // as the end of the macro's first argument.
    QFETCH(Probes, probes);

    ModelItemDelegate delegate;
    delegate.setStatusColumn(1);
    const QModelIndex index = m_model.index(0, 1);
    m_model.setData(index, progress, ModelItemDelegate::ProgressRole);
    // The display text is emptied so that a value left in the shared model is not drawn into the
    // cell along with the bar.
    m_model.setData(index, QString());

    const QImage image = paintCell(delegate, cellOption(gCell), index);
    for (const auto &probe : probes) {
        // An empty name in the row stands for the backdrop, a pixel the delegate must leave alone.
        const QColor expected = probe.second.isEmpty() ? gBackdrop : picture(probe.second.toLatin1().constData());
        QVERIFY2(image.pixelColor(probe.first, gBarRow) == expected,
            qPrintable(QStringLiteral("x %1: %2 instead of %3")
                           .arg(probe.first)
                           .arg(image.pixelColor(probe.first, gBarRow).name(), expected.name())));
    }
    // The bar is the height of the middle piece, from 4 pixels below the middle.
    QCOMPARE(image.pixelColor(20, 23), gBackdrop);
    // With the rows' values x = 60 lies in no cap: the fill of 50 ends at 53, and the right cap of
    // 99 starts at 99. One of the two middle pieces is therefore expected.
    QCOMPARE(image.pixelColor(60, 24), picture(progress >= 60 ? "fg_mid" : "bg_mid"));
    QCOMPARE(image.pixelColor(60, 31), picture(progress >= 60 ? "fg_mid" : "bg_mid"));
    // The bar's 8 rows are 24 to 31, so 32 is the first one below it, as 23 is the last one above.
    QCOMPARE(image.pixelColor(60, 32), gBackdrop);
}

// 101 and -1 are the nearest values outside the range of 0 to 100 that draws a bar; the large one
// lies far beyond it.
void TestModelItemDelegate::outsideRangeIsPlainText_data()
{
    QTest::addColumn<QVariant>("progress");
    QTest::newRow("101") << QVariant(101);
    QTest::newRow("-1") << QVariant(-1);
    QTest::newRow("large") << QVariant(100000);
}

// A value outside the range must not be clamped to an empty or full bar. The cell is expected to
// be identical, pixel for pixel, to what a QStyledItemDelegate paints for the same option and
// index.
void TestModelItemDelegate::outsideRangeIsPlainText()
{
    QFETCH(QVariant, progress);

    ModelItemDelegate delegate;
    delegate.setStatusColumn(1);
    const QModelIndex index = m_model.index(0, 1);
    m_model.setData(index, progress, ModelItemDelegate::ProgressRole);
    m_model.setData(index, QStringLiteral("Waiting"));

    QStyledItemDelegate styled;
    const QImage painted = paintCell(delegate, cellOption(gCell), index);
    QCOMPARE(painted, paintCell(styled, cellOption(gCell), index));
    // The area is the bar's rows, 24 to 31, over the cell's full width; none of the bar's
    // background may show in it.
    QVERIFY(!holdsColour(painted, QRect(0, 24, 108, 8), picture("bg_mid")));
}

// Data alone must not switch the special painting on. Column 0 gets a picture and a valid progress
// of 40, but as no column is set on the delegate, its cells equal the styled delegate's.
void TestModelItemDelegate::noColumnsIsStyledDelegate()
{
    ModelItemDelegate delegate;
    QStyledItemDelegate styled;
    m_model.setData(m_model.index(0, 0), QStringLiteral("Clip 1"));
    m_model.setData(m_model.index(0, 0), flatPixmap(QSize(16, 16), Qt::green), Qt::DecorationRole);
    m_model.setData(m_model.index(0, 0), 40, ModelItemDelegate::ProgressRole);
    for (int column = 0; column < 3; ++column) {
        const QModelIndex index = m_model.index(0, column);
        // The cast gives both list items the type QStyle::State; a bare enumerator beside a
        // combination of flags would leave the loop no single type to deduce.
        for (QStyle::State state :
            {QStyle::State(QStyle::State_Enabled), QStyle::State_Enabled | QStyle::State_Selected}) {
            QCOMPARE(paintCell(delegate, cellOption(gCell, state), index),
                paintCell(styled, cellOption(gCell, state), index));
        }
    }
}

// The expected colour is either a palette entry, named by group and role, or the colour in "given"
// when the role is -1.
void TestModelItemDelegate::statusTextColour_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("foreground");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("given");

    // The palette group follows from these two flags: both give Active, Enabled alone gives
    // Inactive, and without Enabled it is Disabled, even when Active is set as in the last row.
    const int active = QStyle::State_Enabled | QStyle::State_Active;
    const int inactive = QStyle::State_Enabled;
    const QColor blue(0, 0, 255);
    QTest::newRow("palette text") << active << QVariant() << int(QPalette::Active) << int(QPalette::Text) << QColor();
    QTest::newRow("foreground colour") << active << QVariant(blue) << int(QPalette::Active) << -1 << blue;
    // The variant is set but the colour in it is not valid, so the palette's text colour has to be
    // used as if there were no foreground at all.
    QTest::newRow("invalid foreground") << active << QVariant(QColor()) << int(QPalette::Active) << int(QPalette::Text)
                                        << QColor();
    // The selection goes first: on the highlight, the text takes HighlightedText although the
    // model gives a valid colour.
    QTest::newRow("selected over foreground") << int(active | QStyle::State_Selected) << QVariant(blue)
                                              << int(QPalette::Active) << int(QPalette::HighlightedText) << QColor();
    QTest::newRow("inactive window") << inactive << QVariant() << int(QPalette::Inactive) << int(QPalette::Text)
                                     << QColor();
    QTest::newRow("disabled") << int(QStyle::State_Active) << QVariant() << int(QPalette::Disabled)
                              << int(QPalette::Text) << QColor();
}

// Paints a status cell with a text and looks for the one colour the row expects. Exact comparison
// is enough, because the possible colours are all different.
void TestModelItemDelegate::statusTextColour()
{
    QFETCH(int, state);
    QFETCH(QVariant, foreground);
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, given);

    QStyleOptionViewItem option = cellOption(gCell, QStyle::State(state));
    // Colours of their own, so a text pixel tells which one was taken.
    option.palette.setColor(QPalette::Active, QPalette::Text, QColor(250, 10, 10));
    option.palette.setColor(QPalette::Inactive, QPalette::Text, QColor(10, 250, 10));
    option.palette.setColor(QPalette::Disabled, QPalette::Text, QColor(200, 200, 10));
    option.palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(10, 250, 250));
    // A negative role is no palette entry and selects the row's own colour; it must not reach the
    // cast to ColorRole in the other branch.
    const QColor expected
        = role < 0 ? given : option.palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role));

    ModelItemDelegate delegate;
    delegate.setStatusColumn(1);
    const QModelIndex index = m_model.index(0, 1);
    // A value within 0 to 100 keeps the cell a status cell; with one outside it, the styled
    // delegate would choose the text colour.
    m_model.setData(index, 30, ModelItemDelegate::ProgressRole);
    // U+2588 is Unicode's full block. Its solid inside gives pixels in the pure text colour, where
    // thin letters may have only blended ones.
    m_model.setData(index, QString(3, QChar(0x2588)));
    m_model.setData(index, foreground, Qt::ForegroundRole);

    const QImage image = paintCell(delegate, option, index);
    // The text stands in the upper half, centred: from 4 below the top to 3 below the middle.
    QVERIFY(holdsColour(image, QRect(40, 4, 28, 19), expected));
    // The left 30 pixels beside the text stay free of its colour, which shows that the text is
    // centred and not aligned to the left.
    QVERIFY(!holdsColour(image, QRect(0, 0, 30, 24), expected));
    // The model outlives the test, so the foreground is taken out again before another test paints
    // this cell.
    m_model.setData(index, QVariant(), Qt::ForegroundRole);
}

// "flags" is what the model holds and "drawnFlags" what the thumbnail painter is expected to be
// given; the two differ where the value is no number or the icons are off.
void TestModelItemDelegate::thumbnail_data()
{
    QTest::addColumn<bool>("showIcons");
    QTest::addColumn<QVariant>("flags");
    QTest::addColumn<int>("drawnFlags");
    QTest::addColumn<int>("state");

    const int plain = QStyle::State_Enabled;
    const int selected = QStyle::State_Enabled | QStyle::State_Selected;
    // The flag goes in by its name and is expected to be drawn as 1, which ties StatusOnline to
    // that value.
    QTest::newRow("icons") << true << QVariant(int(MediaMetaData::Thumbnail::StatusOnline)) << 1 << plain;
    QTest::newRow("icons, selected") << true << QVariant(0x5) << 0x5 << selected;
    // A string that cannot be converted counts as 0, so the icons are still asked for, with no
    // flag set.
    QTest::newRow("no number counts 0") << true << QVariant(QStringLiteral("abc")) << 0 << plain;
    // -1 stands for no icons at all, unlike 0. The model's flag of 1 must not get through.
    QTest::newRow("icons off") << false << QVariant(0x1) << -1 << plain;
}

// Builds the expected image from the same calls the delegate has to make, the panel first and the
// thumbnail over it, and compares the two images whole.
void TestModelItemDelegate::thumbnail()
{
    QFETCH(bool, showIcons);
    QFETCH(QVariant, flags);
    QFETCH(int, drawnFlags);
    QFETCH(int, state);

    ModelItemDelegate delegate;
    delegate.setThumbnailColumn(2);
    delegate.setShowStatusIcons(showIcons);
    const QModelIndex index = m_model.index(0, 2);
    const QPixmap pixmap = flatPixmap(QSize(160, 90), QColor(200, 120, 40));
    m_model.setData(index, pixmap, Qt::DecorationRole);
    m_model.setData(index, flags, ModelItemDelegate::StatusFlagsRole);
    m_model.setData(index, QStringLiteral("A001C003"), ModelItemDelegate::CaptionRole);

    // The cell lies away from the origin on purpose: a delegate that ignored the option's position
    // would paint in the wrong place and fail the comparison.
    const QRect cell(10, 6, 120, 80);
    const QStyleOptionViewItem option = cellOption(cell, QStyle::State(state));
    const QImage painted = paintCell(delegate, option, index);

    // The same as the background panel and the thumbnail painter, 4 pixels inside the cell.
    QImage expected = blankImage(painted.size());
    QPainter painter(&expected);
    QStyleOptionViewItem panel(option);
    // initStyleOption() is protected in QStyledItemDelegate; the using declaration in this small
    // subclass makes it callable from the test.
    struct Filler : QStyledItemDelegate
    {
        using QStyledItemDelegate::initStyleOption;
    } filler;
    // The panel depends on the index's data as well as on the state, so the option is filled from
    // the model before the style draws it.
    filler.initStyleOption(&panel, index);
    QApplication::style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, &painter, nullptr);
    // Four pixels off each side turn the cell of 120 x 80 at (10, 6) into a picture area of 112 x
    // 72 at (14, 10).
    MediaMetaData::Thumbnail::paint(&painter, cell.adjusted(4, 4, -4, -4), Media::AspectRatio(), pixmap,
        QStringLiteral("A001C003"), drawnFlags, QColor(), false, false, 0);
    painter.end();
    QCOMPARE(painted, expected);
    // The picture itself is there, and nothing is drawn in the 4-pixel margin but the panel.
    QVERIFY(holdsColour(painted, cell.adjusted(4, 4, -4, -4), QColor(200, 120, 40)));
    // Checks the margin above the picture, rows 6 to 9 of the image, over the cell's full width.
    QVERIFY(!holdsColour(painted, QRect(cell.left(), cell.top(), cell.width(), 4), QColor(200, 120, 40)));
}

// Checks that the ratio is returned as it was set, then that it has an effect on the painting.
void TestModelItemDelegate::aspectRatioKept()
{
    ModelItemDelegate delegate;
    // A new delegate holds a default-constructed ratio, which leaves a picture in its own shape.
    QCOMPARE(delegate.aspectRatio(), Media::AspectRatio());
    delegate.setAspectRatio(Media::AspectRatio(Media::AspectRatio::Display4_3));
    QCOMPARE(delegate.aspectRatio(), Media::AspectRatio(Media::AspectRatio::Display4_3));

    // A 4:3 shape of the same picture differs from its own 16:9 one.
    delegate.setThumbnailColumn(0);
    const QModelIndex index = m_model.index(0, 0);
    m_model.setData(index, flatPixmap(QSize(160, 90), QColor(200, 120, 40)), Qt::DecorationRole);
    // The cell is so wide that its height limits the picture. At a height of 72, for example, a
    // 4:3 shape is 96 pixels wide and a 16:9 one 128, so the two images cannot be equal.
    const QImage fourThree = paintCell(delegate, cellOption(QRect(0, 0, 200, 80)), index);
    // Going back on the same delegate shows that the ratio is read at each painting and not kept
    // from the first one.
    delegate.setAspectRatio(Media::AspectRatio());
    QVERIFY(fourThree != paintCell(delegate, cellOption(QRect(0, 0, 200, 80)), index));
}

// What a thumbnail cell asks its picture to fit is the area the cell paints it into: a wide
// picture, stretched to fill it, covers exactly that (inside its frame, where icons are shown);
// without an aspect ratio it keeps its own shape, fitted to that area.
void TestModelItemDelegate::pictureSizeIsThePaintedArea_data()
{
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<Media::AspectRatio>("aspectRatio");
    QTest::addColumn<bool>("showIcons");
    const Media::AspectRatio wide(16, 9, Media::AspectRatio::Display);
    QTest::newRow("the first width") << QSize(64, 39) << wide << true;
    QTest::newRow("wide cells") << QSize(215, 111) << wide << true;
    QTest::newRow("4:3") << QSize(215, 149) << Media::AspectRatio(4, 3, Media::AspectRatio::Display) << true;
    QTest::newRow("the picture's own shape") << QSize(120, 60) << Media::AspectRatio() << true;
    QTest::newRow("no icons") << QSize(64, 39) << wide << false;
    // No room beside the status column: the smallest picture, never the document's size.
    QTest::newRow("too narrow for any") << QSize(20, 39) << wide << true;
}

// Measures the painted picture by its pixels and compares the result with what pictureSize()
// answers for the same cell, so that the two calculations cannot drift apart.
void TestModelItemDelegate::pictureSizeIsThePaintedArea()
{
    QFETCH(QSize, cell);
    QFETCH(Media::AspectRatio, aspectRatio);
    QFETCH(bool, showIcons);
    ModelItemDelegate delegate;
    delegate.setThumbnailColumn(0);
    delegate.setAspectRatio(aspectRatio);
    delegate.setShowStatusIcons(showIcons);
    const QModelIndex index = m_model.index(0, 0);
    const QColor red(Qt::red);
    // The picture is larger than every cell in the rows, so it has to be scaled down and its
    // painted size depends on the cell, not on the source.
    m_model.setData(index, flatPixmap(QSize(1600, 900), red), Qt::DecorationRole);
    m_model.setData(index, 0, ModelItemDelegate::StatusFlagsRole);
    const QImage image = paintCell(delegate, cellOption(QRect(QPoint(0, 0), cell)), index);
    // Starts empty and grows by each red pixel found, ending as the smallest rectangle around the
    // painted picture. It stays empty if there is no room for one.
    QRect painted;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == red)
                painted |= QRect(x, y, 1, 1);
        }
    }
    // The thin frame, drawn with the icons, covers the picture's outermost pixels.
    const QRect area = painted.isEmpty() || !showIcons ? painted : painted.adjusted(-1, -1, 1, 1);
    const QSize asked = delegate.pictureSize(cell);
    // With a ratio set, the size asked for is the painted area itself. If no red was found, the
    // answer has to be 1 x 1, a size that is still valid to scale to.
    if (aspectRatio.isValid())
        QCOMPARE(asked, area.isEmpty() ? QSize(1, 1) : area.size());
    else
        QCOMPARE(area.size(), QSize(1600, 900).scaled(asked, Qt::KeepAspectRatio));
    // Both roles are cleared so that neither the large picture nor the flags stay behind in the
    // shared model.
    m_model.setData(index, QVariant(), Qt::DecorationRole);
    m_model.setData(index, QVariant(), ModelItemDelegate::StatusFlagsRole);
}

// Creates the QApplication that pixmaps, palette and style need, then runs the slots. The moc
// output is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestModelItemDelegate)
#include "tst_modelitemdelegate.moc"
