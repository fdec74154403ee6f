// The application style through the QStyle API: its metrics, the slider handle, the custom
// pixmaps, the palette and what polishing gives each kind of widget; primitives drawn into
// images and sampled (frames, group boxes, tree branches, tab close buttons, splitters); check
// boxes and radio buttons rendered and measured against their background; and the font
// loader's cache and warnings.
#include "FixtureResources.h"
#include "MessageCapture.h"

#include "ui/style/VelmorantStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Fill of each blank image, and what a sampled pixel has to equal where nothing was drawn. The
// local `background` in indicatorStandsOut() hides this one, because there the colour comes from
// the rendered window.
const QColor background(Qt::white);

// Two blank images of one size compare equal, so a fresh one also serves as the expected picture
// for drawing that must leave no trace. The white is opaque, so premultiplying does not alter it
// and exact colour comparisons hold.
QImage blank(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

// The style's drawing of one primitive into a white image.
QImage drawn(QStyle *style, QStyle::PrimitiveElement element, const QStyleOption &option, const QSize &size,
    const QWidget *widget = nullptr)
{
    QImage image = blank(size);
    QPainter painter(&image);
    style->drawPrimitive(element, &option, &painter, widget);
    // Painting has to be over before the image is handed back and its pixels are read.
    painter.end();
    return image;
}

// A bare option, tied to no widget: beyond the rectangle and state it keeps QStyleOption's
// defaults. A test whose drawing depends on the widget passes that separately to drawn().
QStyleOption optionFor(const QRect &rect, QStyle::State state)
{
    QStyleOption option;
    option.rect = rect;
    option.state = state;
    return option;
}

// The pixels of the column (or row) between the ends, inclusive, that have the colour.
int countOnColumn(const QImage &image, int x, int top, int bottom, const QColor &colour)
{
    // The match is exact, so a blended, antialiased pixel does not count. An end above its start
    // gives 0, and the coordinates must lie inside the image, as nothing is clipped here.
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}
int countOnRow(const QImage &image, int y, int left, int right, const QColor &colour)
{
    int count = 0;
    for (int x = left; x <= right; ++x)
        count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// The contrast ratio of two colours as the accessibility guidelines define it: 1 for equal
// luminance, 21 for black against white. User-interface parts need 3 to be told apart.
double contrast(const QColor &a, const QColor &b)
{
    // Each channel is first turned from its sRGB value, 0 to 1, into linear light, then weighted.
    // The weights add up to 1 (0.2126 + 0.7152 + 0.0722), so white has luminance 1 and black 0.
    // Alpha plays no part.
    const auto luminance = [](const QColor &colour) {
        const auto channel
            = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is never below 1. Black against white gives 1.05 / 0.05 = 21; the added 0.05 also keeps the
    // divisor from being zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast of a pixel in the area against the colour.
double strongestContrast(const QImage &image, const QRect &area, const QColor &against)
{
    // 1 is the lowest ratio there is, so an area with no pixel in the image reports no contrast
    // instead of an undefined value.
    double best = 1;
    // Clipped to the image, because pixelColor() has no valid answer outside it. If the two do not
    // overlap, the rectangle is empty and neither loop runs.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), against));
    return best;
}

QString applicationStyleSheet()
{
    // The path is a macro that the build has to define as a string literal.
    QFile file(QStringLiteral(APPLICATION_STYLE_SHEET));
    // Stops the whole program. An empty string returned here would set no sheet at all, and the
    // rows meant to test the sheet would quietly measure the bare style.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no application style sheet");
    return QString::fromUtf8(file.readAll());
}

QStyle::StandardPixmap custom(int number)
{
    // The sum is a plain int, hence the cast back to the enumeration. Numbers start at 1 in
    // customPixmaps_data(), so the first picture is SP_CustomBase + 1.
    return QStyle::StandardPixmap(QStyle::SP_CustomBase + number);
}

} // namespace

// Qt Test runs the private slots in the order declared here, calling init() before each test and
// each data row, and takes a test's rows from the slot of the same name ending in _data. The tests
// share the installed style, the resources and loadFont()'s cache. The resources are put back by
// init(), but the cache lives on from test to test, so which font names a test asks for matters to
// the ones after it.
class TestVelmorantStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void metrics_data();
    void metrics();
    void otherMetricsFromTheBase();
    void sliderHandle_data();
    void sliderHandle();
    void customPixmaps_data();
    void customPixmaps();
    void otherPixmapsFromTheBase();
    void styleHints_data();
    void styleHints();

    void palette_data();
    void palette();
    void installedPaletteIsTheApplications();
    void polishedWidgets_data();
    void polishedWidgets();
    void productFontProperty();

    void frame_data();
    void frame();
    void groupBoxAndFocusRect();
    void branch_data();
    void branch();
    void selectedBranch();
    void tabClose_data();
    void tabClose();
    void splitterHandleInvisible();
    void focusedCheckBoxHasNoFocusRect();
    void indicatorStandsOut_data();
    void indicatorStandsOut();
    void glowTextIsItemText();

    void loadFontCaches();
    void loadFontMissing();
    void loadFontBadData();

private:
    // Not to be deleted by the tests: QApplication takes ownership in initTestCase(). Installing
    // another application style would destroy this one and leave the pointer dangling.
    VelmorantStyle *m_style = nullptr;
};

void TestVelmorantStyle::initTestCase()
{
    // init() runs only after this function, so the resources have to be put in here as well for
    // the font below to be found.
    FixtureResources::install();
    m_style = new VelmorantStyle;
    // The application owns it from here.
    QApplication::setStyle(m_style);
    // The application font straight from the set: loadFont's cache stays empty for its tests.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/style/fonts/helvetica"));
    // addApplicationFont() answers -1 when the font cannot be read.
    QVERIFY(id >= 0);
    // value(0) gives an empty name instead of asserting if the font brought no family.
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    // A size in pixels does not depend on the screen's resolution, which keeps the measurements of
    // rendered text steadier between machines.
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void TestVelmorantStyle::init()
{
    // customPixmaps(), loadFontCaches() and loadFontMissing() take the resources away, so they are
    // put back before each test and row. Most of the time they are still there, as on the first
    // call right after initTestCase(), so install() has to bear being called twice in a row.
    FixtureResources::install();
}

void TestVelmorantStyle::metrics_data()
{
    QTest::addColumn<int>("metric");
    // Whether the metric is asked with a slider option or with a null one. The tick position
    // counts only in the first case.
    QTest::addColumn<bool>("sliderOption");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("expected");
    const int none = QSlider::NoTicks;
    QTest::newRow("slider thickness") << int(QStyle::PM_SliderThickness) << false << none << 19;
    QTest::newRow("slider control thickness") << int(QStyle::PM_SliderControlThickness) << false << none << 16;
    // The space is the slider's thickness of 19 plus one pixel for each side that has ticks: 20
    // for above or below, 21 for both.
    QTest::newRow("space, no ticks") << int(QStyle::PM_SliderSpaceAvailable) << true << none << 19;
    QTest::newRow("space, ticks above") << int(QStyle::PM_SliderSpaceAvailable) << true << int(QSlider::TicksAbove)
                                        << 20;
    QTest::newRow("space, ticks below") << int(QStyle::PM_SliderSpaceAvailable) << true << int(QSlider::TicksBelow)
                                        << 20;
    QTest::newRow("space, ticks both sides")
        << int(QStyle::PM_SliderSpaceAvailable) << true << int(QSlider::TicksBothSides) << 21;
    QTest::newRow("splitter width") << int(QStyle::PM_SplitterWidth) << false << none << 3;
}

void TestVelmorantStyle::metrics()
{
    QFETCH(int, metric);
    QFETCH(bool, sliderOption);
    QFETCH(int, ticks);
    QFETCH(int, expected);
    QStyleOptionSlider slider;
    slider.tickPosition = QSlider::TickPosition(ticks);
    // The thickness and splitter rows pass null, so the style must answer those metrics without
    // looking at an option.
    const QStyleOption *option = sliderOption ? &slider : nullptr;
    QCOMPARE(m_style->pixelMetric(QStyle::PixelMetric(metric), option), expected);
}

void TestVelmorantStyle::otherMetricsFromTheBase()
{
    QStyle *base = m_style->baseStyle();
    QStyleOption plain;
    // The metric is one the style answers itself for a slider, but this option is of the plain
    // type, not a QStyleOptionSlider. There is no tick position to read, and the answer has to be
    // the base style's.
    QCOMPARE(m_style->pixelMetric(QStyle::PM_SliderSpaceAvailable, &plain),
        base->pixelMetric(QStyle::PM_SliderSpaceAvailable, &plain));
    for (QStyle::PixelMetric metric : {QStyle::PM_SliderLength, QStyle::PM_ButtonMargin, QStyle::PM_ScrollBarExtent})
        QCOMPARE(m_style->pixelMetric(metric), base->pixelMetric(metric));
    // A real splitter takes the width.
    QSplitter splitter;
    // With no width set on it, QSplitter asks its style for PM_SplitterWidth. That reaches m_style
    // because it is the application's style.
    QCOMPARE(splitter.handleWidth(), 3);
}

void TestVelmorantStyle::sliderHandle_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QRect>("rect");
    // Which way the tick offset moves the handle's centre: +1 by the offset, -1 back, 0 not.
    QTest::addColumn<int>("shift");
    // Neither rectangle starts at the origin, so a handle worked out from the width or height
    // alone, without the rectangle's position, would land in the wrong place.
    const QRect wide(10, 20, 200, 40);
    const QRect tall(30, 5, 40, 180);
    QTest::newRow("horizontal, no ticks") << int(Qt::Horizontal) << int(QSlider::NoTicks) << wide << 0;
    // Ticks above take room at the top, so the handle moves down by the offset; ticks below move
    // it up. With both or none it stays in the middle.
    QTest::newRow("horizontal, ticks above") << int(Qt::Horizontal) << int(QSlider::TicksAbove) << wide << 1;
    QTest::newRow("horizontal, ticks below") << int(Qt::Horizontal) << int(QSlider::TicksBelow) << wide << -1;
    QTest::newRow("horizontal, both sides") << int(Qt::Horizontal) << int(QSlider::TicksBothSides) << wide << 0;
    // An odd height has a true middle row: 0 to 24 gives 12. The even height of `wide`, 20 to 59,
    // gives 79 / 2, rounded down to 39.
    QTest::newRow("horizontal, odd height")
        << int(Qt::Horizontal) << int(QSlider::TicksAbove) << QRect(0, 0, 120, 25) << 1;
    QTest::newRow("vertical, no ticks") << int(Qt::Vertical) << int(QSlider::NoTicks) << tall << 0;
    // Qt gives TicksLeft the value of TicksAbove and TicksRight that of TicksBelow, so the signs
    // match the horizontal rows.
    QTest::newRow("vertical, ticks left") << int(Qt::Vertical) << int(QSlider::TicksLeft) << tall << 1;
    QTest::newRow("vertical, ticks right") << int(Qt::Vertical) << int(QSlider::TicksRight) << tall << -1;
    QTest::newRow("vertical, both sides") << int(Qt::Vertical) << int(QSlider::TicksBothSides) << tall << 0;
}

void TestVelmorantStyle::sliderHandle()
{
    QFETCH(int, orientation);
    QFETCH(int, ticks);
    QFETCH(QRect, rect);
    QFETCH(int, shift);
    QSlider slider {Qt::Orientation(orientation)};
    slider.setRange(0, 100);
    slider.setValue(40);
    slider.setTickPosition(QSlider::TickPosition(ticks));
    slider.setGeometry(rect);
    // Filled by hand, since QSlider::initStyleOption() is protected.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    // initFrom() sets the widget's own rectangle, which starts at (0, 0). It is replaced by the
    // one from the data to keep the offset position in play, so this line must come after
    // initFrom().
    option.rect = rect;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = option.sliderValue = slider.value();
    option.tickPosition = slider.tickPosition();

    // The base style decides how far along the groove the handle sits for the value 40 of 0 to
    // 100. The application style keeps that coordinate and changes the size and the position
    // across the groove.
    const QRect base = m_style->baseStyle()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    const QRect handle = m_style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    const int offset = shift * m_style->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option);
    // The size is the same in both orientations: the handle is not turned for a vertical slider.
    QCOMPARE(handle.size(), QSize(16, 19));
    if (orientation == Qt::Horizontal) {
        const int centre = (rect.top() + rect.bottom()) / 2 + offset;
        // Both corners are inclusive. For the row with no ticks the centre is (20 + 59) / 2 = 39,
        // so the handle covers rows 30 to 48, which is 19, and 16 columns from the base style's
        // left edge.
        QCOMPARE(handle, QRect(QPoint(base.left(), centre - 9), QPoint(base.left() + 15, centre + 9)));
    } else {
        const int centre = (rect.left() + rect.right()) / 2 + offset;
        // Sixteen has no middle column, so the handle reaches 8 to the left of the centre and 7 to
        // the right. With left 30 and right 69 the centre is 49 and the handle covers columns 41
        // to 56.
        QCOMPARE(handle, QRect(QPoint(centre - 8, base.top()), QPoint(centre + 7, base.top() + 18)));
    }
    // Other sub-controls, and the handle asked without a slider option, are the base style's.
    QCOMPARE(m_style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove),
        m_style->baseStyle()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove));
    QStyleOptionComplex plain;
    plain.rect = rect;
    QCOMPARE(m_style->subControlRect(QStyle::CC_Slider, &plain, QStyle::SC_SliderHandle),
        m_style->baseStyle()->subControlRect(QStyle::CC_Slider, &plain, QStyle::SC_SliderHandle));
}

void TestVelmorantStyle::customPixmaps_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    // Entry n - 1 belongs to custom pixmap n. Several neighbours share a picture, but 9 and 10 do
    // not: the second is the selected server. The list and the loop's limit of 12 have to change
    // together.
    const char *paths[] = {":/dir/folder_selected", ":/dir/folder_selected", ":/dir/empty_folder_selected",
        ":/dir/empty_folder_selected", ":/dir/folder", ":/dir/folder", ":/dir/empty_folder", ":/dir/empty_folder",
        ":/dir/server", ":/dir/server_selected", ":/icons/device", ":/icons/device"};
    for (int number = 1; number <= 12; ++number)
        QTest::addRow("+%d", number) << number << QString::fromLatin1(paths[number - 1]);
}

void TestVelmorantStyle::customPixmaps()
{
    QFETCH(int, number);
    QFETCH(QString, path);
    const QPixmap pixmap = m_style->standardPixmap(custom(number));
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), QPixmap(path).size());
    // Checked on its own, so that a path for which the fixture has no colour is told apart from a
    // wrong picture.
    QVERIFY(FixtureResources::colour(path).isValid());
    QCOMPARE(pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2), FixtureResources::colour(path));
    // Without its resources the style gives a null picture, and no error.
    FixtureResources::remove();
    // The same picture was given a moment ago, so a null one here also shows that the style does
    // not go on serving pixmaps after their resources are gone. init() puts the resources back for
    // the next row.
    QVERIFY(m_style->standardPixmap(custom(number)).isNull());
}

void TestVelmorantStyle::otherPixmapsFromTheBase()
{
    // custom(13) is the first number past the twelve the style knows, so it must be passed on like
    // Qt's own pixmaps.
    for (QStyle::StandardPixmap pixmap : {QStyle::SP_DirIcon, QStyle::SP_TrashIcon, custom(13)}) {
        // Compared as images, because QPixmap has no equality operator.
        const QImage ours = m_style->standardPixmap(pixmap).toImage();
        QCOMPARE(ours, m_style->baseStyle()->standardPixmap(pixmap).toImage());
    }
}

void TestVelmorantStyle::styleHints_data()
{
    QTest::addColumn<int>("hint");
    QTest::newRow("etched disabled text") << int(QStyle::SH_EtchDisabledText);
    QTest::newRow("dithered disabled text") << int(QStyle::SH_DitherDisabledText);
    QTest::newRow("combo box popup") << int(QStyle::SH_ComboBox_Popup);
}

void TestVelmorantStyle::styleHints()
{
    QFETCH(int, hint);
    QCOMPARE(m_style->styleHint(QStyle::StyleHint(hint)), 0);
    // These do not depend on the row; they show that answering 0 is confined to particular hints
    // and that others are passed on.
    for (QStyle::StyleHint other : {QStyle::SH_Slider_AbsoluteSetButtons, QStyle::SH_ItemView_ActivateItemOnSingleClick,
             QStyle::SH_Menu_SubMenuPopupDelay})
        QCOMPARE(m_style->styleHint(other), m_style->baseStyle()->styleHint(other));
}

void TestVelmorantStyle::palette_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("enabled");
    QTest::addColumn<QColor>("disabled");
    // Text and ButtonText use this pair, and BrightText uses the dim colour when disabled.
    // Elsewhere the disabled group has the same colour as the enabled ones.
    const QColor text(0x8c, 0x94, 0x9d);
    const QColor dim(0x40, 0x48, 0x51);
    // The role is converted to int because Qt Test insists that a value streamed into a row has
    // exactly the type of its column.
    const auto row = [](const char *name, QPalette::ColorRole role, const QColor &enabled, const QColor &disabled) {
        QTest::newRow(name) << int(role) << enabled << disabled;
    };
    row("WindowText", QPalette::WindowText, Qt::white, Qt::white);
    row("Button", QPalette::Button, QColor(0x16, 0x1b, 0x21), QColor(0x16, 0x1b, 0x21));
    row("Light", QPalette::Light, QColor(0x6e, 0x6e, 0x6e), QColor(0x6e, 0x6e, 0x6e));
    row("Midlight", QPalette::Midlight, QColor(0x7d, 0x7d, 0x7d), QColor(0x7d, 0x7d, 0x7d));
    row("Dark", QPalette::Dark, QColor(0x42, 0x42, 0x42), QColor(0x42, 0x42, 0x42));
    row("Mid", QPalette::Mid, QColor(0x37, 0x37, 0x37), QColor(0x37, 0x37, 0x37));
    row("Text", QPalette::Text, text, dim);
    row("BrightText", QPalette::BrightText, Qt::white, dim);
    row("ButtonText", QPalette::ButtonText, text, dim);
    row("Base", QPalette::Base, QColor(0x23, 0x28, 0x2f), QColor(0x23, 0x28, 0x2f));
    row("Window", QPalette::Window, QColor(0x26, 0x2b, 0x32), QColor(0x26, 0x2b, 0x32));
    row("Shadow", QPalette::Shadow, Qt::black, Qt::black);
    row("Highlight", QPalette::Highlight, QColor(0xb4, 0xb4, 0xb4), QColor(0xb4, 0xb4, 0xb4));
    row("HighlightedText", QPalette::HighlightedText, Qt::white, Qt::white);
}

void TestVelmorantStyle::palette()
{
    QFETCH(int, role);
    QFETCH(QColor, enabled);
    QFETCH(QColor, disabled);
    // Whatever it was given, the palette comes back as the product's.
    QPalette palette(Qt::magenta, Qt::green);
    m_style->polish(palette);
    const auto colorRole = QPalette::ColorRole(role);
    QCOMPARE(palette.color(QPalette::Active, colorRole), enabled);
    QCOMPARE(palette.color(QPalette::Inactive, colorRole), enabled);
    QCOMPARE(palette.color(QPalette::Disabled, colorRole), disabled);
    // color() alone would not reveal a patterned brush, so the brush style is checked in each
    // group too.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(palette.brush(group, colorRole).style(), Qt::SolidPattern);
}

void TestVelmorantStyle::installedPaletteIsTheApplications()
{
    // Nothing here sets the palette: QApplication::setStyle() in initTestCase() has the style
    // polish it.
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(QPalette::Window), QColor(0x26, 0x2b, 0x32));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x40, 0x48, 0x51));
    // Roles the style leaves alone keep a default palette's values.
    QPalette polished;
    m_style->polish(polished);
    QCOMPARE(polished.color(QPalette::ToolTipBase), QPalette().color(QPalette::ToolTipBase));
    QCOMPARE(polished.color(QPalette::Link), QPalette().color(QPalette::Link));
}

void TestVelmorantStyle::polishedWidgets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<int>("indentation"); // -1: not a tree
    QTest::addColumn<bool>("hover");
    // Tables, trees and lists get this darker base. The other kinds keep the Base colour of the
    // application palette, the same value as in palette_data().
    const QColor dark(0x0e, 0x12, 0x16);
    const QColor plain(0x23, 0x28, 0x2f);
    QTest::newRow("table view") << "table" << dark << -1 << false;
    QTest::newRow("tree view") << "tree" << dark << 12 << false;
    QTest::newRow("list view") << "list" << dark << -1 << false;
    QTest::newRow("line edit") << "line" << plain << -1 << false;
    QTest::newRow("push button") << "push" << plain << -1 << true;
    QTest::newRow("tool button") << "tool" << plain << -1 << true;
    QTest::newRow("label") << "label" << plain << -1 << false;
}

void TestVelmorantStyle::polishedWidgets()
{
    QFETCH(QString, kind);
    QFETCH(QColor, base);
    QFETCH(int, indentation);
    QFETCH(bool, hover);
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("table"))
        widget.reset(new QTableView);
    else if (kind == QLatin1String("tree"))
        widget.reset(new QTreeView);
    else if (kind == QLatin1String("list"))
        widget.reset(new QListView);
    else if (kind == QLatin1String("line"))
        widget.reset(new QLineEdit);
    else if (kind == QLatin1String("push"))
        widget.reset(new QPushButton);
    else if (kind == QLatin1String("tool"))
        widget.reset(new QToolButton);
    else
        widget.reset(new QLabel);
    // Qt normally polishes a widget when it is first shown. This makes the style's polish run now,
    // with no window on the screen.
    widget->ensurePolished();
    // Disabled views keep the dark base as well.
    widget->setEnabled(false);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(widget->palette().color(group, QPalette::Base), base);
    // The cast succeeds for the tree alone, so the -1 of the other rows is never compared.
    if (auto *tree = qobject_cast<QTreeView *>(widget.get()))
        QCOMPARE(tree->indentation(), indentation);
    // With this attribute Qt repaints a widget as the mouse enters or leaves it, which a button
    // needs for a hovered look.
    QCOMPARE(widget->testAttribute(Qt::WA_Hover), hover);
}

void TestVelmorantStyle::productFontProperty()
{
    QLabel named;
    // Set before polishing, since that is when the style turns the property into a font.
    named.setProperty("qorm-font", QStringLiteral("microgamma"));
    named.ensurePolished();
    QCOMPARE(named.font().family(), loadFont(QStringLiteral("microgamma")).family());
    // QFontInfo reports the family that was really matched, whereas font().family() above merely
    // repeats the name asked for.
    QCOMPARE(QFontInfo(named.font()).family(), QStringLiteral("DejaVu Sans"));

    QLabel plain;
    // Read before polishing, so that a change made by the style to a label without the property
    // would be seen.
    const QFont before = plain.font();
    plain.ensurePolished();
    QCOMPARE(plain.font(), before);
}

void TestVelmorantStyle::frame_data()
{
    QTest::addColumn<bool>("isFrame");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("fill");
    const int sunken = QStyle::State_Sunken;
    const int raised = QStyle::State_Raised;
    // It takes both a QFrame and the sunken state to get this colour. Raised, plain, or any widget
    // that is not a QFrame gets black.
    QTest::newRow("sunken frame") << true << sunken << QColor(0x16, 0x1b, 0x21);
    QTest::newRow("raised frame") << true << raised << QColor(Qt::black);
    QTest::newRow("plain frame") << true << 0 << QColor(Qt::black);
    QTest::newRow("sunken, no frame") << false << sunken << QColor(Qt::black);
    QTest::newRow("raised, no frame") << false << raised << QColor(Qt::black);
}

void TestVelmorantStyle::frame()
{
    QFETCH(bool, isFrame);
    QFETCH(int, state);
    QFETCH(QColor, fill);
    QFrame frame;
    QWidget other;
    // The cast gives both branches of the conditional the same pointer type.
    const QWidget *widget = isFrame ? static_cast<QWidget *>(&frame) : &other;
    const QRect rect(4, 4, 20, 12);
    const QImage image = drawn(m_style, QStyle::PE_Frame, optionFor(rect, QStyle::State(state)), QSize(32, 24), widget);
    QCOMPARE(image.pixelColor(rect.center()), fill);
    // One pixel in from the corner, to stay off the outline: for this rectangle, columns 4 to 23
    // and rows 4 to 15, the samples are (5, 5) and (22, 14).
    QCOMPARE(image.pixelColor(rect.left() + 1, rect.top() + 1), fill);
    QCOMPARE(image.pixelColor(rect.right() - 1, rect.bottom() - 1), fill);
    // Nothing beyond the rectangle and its outline.
    QCOMPARE(image.pixelColor(1, 1), background);
    QCOMPARE(image.pixelColor(30, 22), background);
}

void TestVelmorantStyle::groupBoxAndFocusRect()
{
    const QRect rect(4, 4, 24, 16);
    const QImage box = drawn(m_style, QStyle::PE_FrameGroupBox, optionFor(rect, {}), QSize(32, 24));
    QCOMPARE(box.pixelColor(rect.center()), QColor(0x1d, 0x1d, 0x1d));
    // The outline lies on the rectangle's own first column and row, not outside them. It is
    // sampled at the middle of each side, away from the corners.
    QCOMPARE(box.pixelColor(rect.left(), rect.center().y()), QColor(0x16, 0x1b, 0x21));
    QCOMPARE(box.pixelColor(rect.center().x(), rect.top()), QColor(0x16, 0x1b, 0x21));
    QCOMPARE(box.pixelColor(1, 1), background);

    QStyleOptionFocusRect focus;
    focus.rect = rect;
    // Styles commonly draw the focus frame only once the keyboard has been used, so both states
    // are set. The picture must stay blank even so.
    focus.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    QCOMPARE(drawn(m_style, QStyle::PE_FrameFocusRect, focus, QSize(32, 24)), blank(QSize(32, 24)));
}

void TestVelmorantStyle::branch_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("picture"); // at (cx - 3, cy - 5), or none
    QTest::addColumn<bool>("across"); // the line from the centre to the right
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    // Held as ints so that they can be combined with | and streamed into the int column.
    const int item = QStyle::State_Item;
    const int sibling = QStyle::State_Sibling;
    const int children = QStyle::State_Children;
    const int open = QStyle::State_Open;
    // The rows spell out these rules: an item has the line to the right, an item or a sibling the
    // line up, a sibling the line down. A picture needs both an item and children, and the open
    // state then picks minus instead of plus.
    QTest::newRow("nothing") << 0 << QString() << false << false << false;
    QTest::newRow("last item") << item << QString() << true << true << false;
    QTest::newRow("item with a sibling") << (item | sibling) << QString() << true << true << true;
    QTest::newRow("sibling only") << sibling << QString() << false << true << true;
    QTest::newRow("collapsed parent") << (item | children) << ":/tree/plus" << true << true << false;
    QTest::newRow("expanded parent") << (item | children | open) << ":/tree/minus" << true << true << false;
    QTest::newRow("expanded parent, sibling")
        << (item | children | open | sibling) << ":/tree/minus" << true << true << true;
    // Children without the item state: no picture and no line to the right, just the vertical line
    // that the sibling calls for.
    QTest::newRow("children, no item") << (children | sibling) << QString() << false << true << true;
}

void TestVelmorantStyle::branch()
{
    QFETCH(int, state);
    QFETCH(QString, picture);
    QFETCH(bool, across);
    QFETCH(bool, up);
    QFETCH(bool, down);
    const QRect rect(0, 0, 40, 50);
    // For 40 by 50 the centre is (39 / 2, 49 / 2), rounded down to (19, 24). The style has to
    // round in the same way, or the lines would miss the column and row sampled below.
    const int cx = (rect.left() + rect.right()) / 2;
    const int cy = (rect.top() + rect.bottom()) / 2;
    const QImage image = drawn(m_style, QStyle::PE_IndicatorBranch, optionFor(rect, QStyle::State(state)), rect.size());
    const QColor line(0x42, 0x42, 0x42);
    // Dotted lines: every other pixel or so.
    QCOMPARE(countOnRow(image, cy, cx + 6, rect.right(), line) > 2, across);
    // The counts keep clear of the picture, which reaches 3 pixels to each side of the centre and
    // 5 above and below. Here rows 0 to 16 are read. Asking for more than two matches leaves open
    // on which pixel the dots begin.
    QCOMPARE(countOnColumn(image, cx, rect.top(), cy - 8, line) > 2, up);
    QCOMPARE(countOnColumn(image, cx, cy + 8, rect.bottom(), line) > 2, down);
    // No state draws a line to the left of the centre.
    QCOMPARE(countOnRow(image, cy, rect.left(), cx - 6, line), 0);
    if (picture.isEmpty()) {
        // The pixel (17, 21) lies within the picture's place but on neither line, so it stays
        // white when there is no picture.
        QCOMPARE(image.pixelColor(cx - 2, cy - 3), background);
        return;
    }
    const QColor colour = FixtureResources::colour(picture);
    // The opposite corners (16, 19) and (22, 29) make the picture 7 by 11. The three checks
    // further down look one pixel beyond its left, top and right edges, so a shifted or stretched
    // picture fails.
    QCOMPARE(image.pixelColor(cx - 3, cy - 5), colour);
    QCOMPARE(image.pixelColor(cx + 3, cy + 5), colour);
    QVERIFY(image.pixelColor(cx - 4, cy - 5) != colour);
    QVERIFY(image.pixelColor(cx - 3, cy - 6) != colour);
    QVERIFY(image.pixelColor(cx + 4, cy + 5) != colour);
}

void TestVelmorantStyle::selectedBranch()
{
    const QRect rect(2, 3, 12, 20);
    const QSize size(40, 30);
    // Selected: the brown fill with an orange line along each edge.
    const QImage selected = drawn(m_style, QStyle::PE_IndicatorBranch, optionFor(rect, QStyle::State_Selected), size);
    // A count equal to the width means the edge line is solid and runs from end to end, unlike the
    // dotted branch lines.
    QCOMPARE(countOnRow(selected, rect.top(), rect.left(), rect.right(), QColor(0xd3, 0x4f, 0x00)), rect.width());
    QCOMPARE(countOnRow(selected, rect.bottom(), rect.left(), rect.right(), QColor(0xbc, 0x47, 0x00)), rect.width());
    QCOMPARE(selected.pixelColor(rect.left() + 3, rect.top() + 5), QColor(0x6b, 0x2d, 0x14));
    // The first column to the right of the rectangle, and below it the row just above: the fill
    // must not spill over.
    QCOMPARE(selected.pixelColor(rect.right() + 1, rect.top() + 5), background);
    QCOMPARE(selected.pixelColor(rect.left(), rect.top() - 1), background);

    // Read-only (the highlighted row of a tree): the red fill, no edge lines.
    const QImage marked = drawn(m_style, QStyle::PE_IndicatorBranch, optionFor(rect, QStyle::State_ReadOnly), size);
    QCOMPARE(marked.pixelColor(rect.left() + 3, rect.top() + 5), QColor(0xff, 0x3b, 0x14));
    // In the selected drawing this corner belongs to the orange edge line; here it must have the
    // fill.
    QCOMPARE(marked.pixelColor(rect.left(), rect.top()), QColor(0xff, 0x3b, 0x14));
    QCOMPARE(marked.pixelColor(rect.right() + 1, rect.top() + 5), background);

    // Both: the read-only fill under the selection's edges.
    const QImage both = drawn(
        m_style, QStyle::PE_IndicatorBranch, optionFor(rect, QStyle::State_ReadOnly | QStyle::State_Selected), size);
    QCOMPARE(both.pixelColor(rect.left() + 3, rect.top() + 5), QColor(0xff, 0x3b, 0x14));
    // The same column as the line before, but on the top row, where the edge line has to be drawn
    // after the fill in order to survive.
    QCOMPARE(both.pixelColor(rect.left() + 3, rect.top()), QColor(0xd3, 0x4f, 0x00));
}

void TestVelmorantStyle::tabClose_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("picture"); // empty: the disabled look made from the normal one
    // Hovering is passed as State_Raised and pressing as State_Sunken, each together with
    // State_Enabled. A state of 0 is the disabled button.
    const int enabled = QStyle::State_Enabled;
    QTest::newRow("enabled") << enabled << ":/tabs/tab-close";
    QTest::newRow("hovered") << (enabled | QStyle::State_Raised) << ":/tabs/tab-close-hover";
    QTest::newRow("pressed") << (enabled | QStyle::State_Sunken) << ":/tabs/tab-close-on";
    QTest::newRow("disabled") << 0 << QString();
}

void TestVelmorantStyle::tabClose()
{
    QFETCH(int, state);
    QFETCH(QString, picture);
    const QRect rect(0, 0, 30, 30);
    const QImage image
        = drawn(m_style, QStyle::PE_IndicatorTabClose, optionFor(rect, QStyle::State(state)), rect.size());
    // 20 x 20, centred.
    QCOMPARE(image.pixelColor(4, 15), background);
    QCOMPARE(image.pixelColor(25, 15), background);
    const QColor centre = image.pixelColor(15, 15);
    if (!picture.isEmpty()) {
        QCOMPARE(centre, FixtureResources::colour(picture));
        QCOMPARE(image.pixelColor(5, 5), centre);
        QCOMPARE(image.pixelColor(24, 24), centre);
        return;
    }
    // The disabled look has no resource to compare with. It is enough that something was drawn and
    // that its colour is none of the three pictures' own.
    QVERIFY(centre != background);
    for (const char *path : {":/tabs/tab-close", ":/tabs/tab-close-hover", ":/tabs/tab-close-on"})
        QVERIFY(centre != FixtureResources::colour(QString::fromLatin1(path)));
}

void TestVelmorantStyle::splitterHandleInvisible()
{
    // Three pixels wide, as the style's splitter width, with the image no larger, so the whole
    // handle is compared.
    QStyleOption option = optionFor(QRect(0, 0, 3, 30), QStyle::State_Enabled | QStyle::State_Horizontal);
    QImage image = blank(QSize(3, 30));
    QPainter painter(&image);
    m_style->drawControl(QStyle::CE_Splitter, &option, &painter);
    painter.end();
    QCOMPARE(image, blank(QSize(3, 30)));
    // Other controls still draw.
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 40, 20);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    // No widget fills this option, so the application's palette is given to it by hand.
    button.palette = QApplication::palette();
    QImage pushed = blank(QSize(40, 20));
    QPainter buttonPainter(&pushed);
    m_style->drawControl(QStyle::CE_PushButtonBevel, &button, &buttonPainter);
    buttonPainter.end();
    // Guards against a style that passes the splitter check because its drawControl() draws
    // nothing at all.
    QVERIFY(pushed != blank(QSize(40, 20)));
}

void TestVelmorantStyle::focusedCheckBoxHasNoFocusRect()
{
    QCheckBox box(QStringLiteral("Lock"));
    box.resize(80, 24);
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    // initFrom() knows nothing of check marks, so the unticked state is added here.
    option.state |= QStyle::State_Off;
    // The option is captured by reference on purpose: the focus states added to it later must
    // reach the next calls of render().
    const auto render = [&option](QStyle *style) {
        QImage image = blank(QSize(80, 24));
        QPainter painter(&image);
        style->drawControl(QStyle::CE_CheckBox, &option, &painter);
        return image;
    };
    // Where a focus rectangle goes: on the label (the indicator may change its look with focus).
    const QRect label = m_style->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, &box).adjusted(-1, -1, 1, 1);
    // Not installed in the application, so this test owns it and the pointer frees it.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QImage plain = render(m_style).copy(label);
    const QImage fusionPlain = render(fusion.get()).copy(label);
    // From here on render() draws the focused box, while the two plain pictures were taken without
    // the focus.
    option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    QCOMPARE(render(m_style).copy(label), plain);
    // The base style draws one there.
    QVERIFY(render(fusion.get()).copy(label) != fusionPlain);
}

void TestVelmorantStyle::indicatorStandsOut_data()
{
    QTest::addColumn<bool>("radio");
    QTest::addColumn<bool>("styleSheet");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    // The lowest contrast that passes, used for the outline and, where there is one, for the mark.
    QTest::addColumn<double>("least");
    const int off = Qt::Unchecked;
    const int on = Qt::Checked;
    const int partly = Qt::PartiallyChecked;
    // The five rows run first with the bare style and then under the sheet, since a sheet can take
    // over the drawing of the indicator. A partly ticked row exists for the check box alone: a
    // radio button has no such state.
    for (bool sheet : {false, true}) {
        const QString under = sheet ? QStringLiteral(" under the application style sheet") : QString();
        QTest::newRow(qPrintable("check box, unticked" + under)) << false << sheet << off << true << 3.0;
        QTest::newRow(qPrintable("check box, ticked" + under)) << false << sheet << on << true << 3.0;
        QTest::newRow(qPrintable("check box, partly" + under)) << false << sheet << partly << true << 3.0;
        QTest::newRow(qPrintable("radio button, unticked" + under)) << true << sheet << off << true << 3.0;
        QTest::newRow(qPrintable("radio button, ticked" + under)) << true << sheet << on << true << 3.0;
    }
    // Faded, yet still to be seen.
    QTest::newRow("check box, unticked, disabled, under the application style sheet")
        << false << true << off << false << 1.5;
}

// A check box or radio button as the user sees it, its indicator measured against the window's
// background around it: the outline stands out of an unticked one, and a tick or dot out of the
// indicator's own well.
void TestVelmorantStyle::indicatorStandsOut()
{
    QFETCH(bool, radio);
    QFETCH(bool, styleSheet);
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(double, least);

    // Declared before the button and its parent, so it deletes the button at the end of the test.
    QWidget window;
    // Set on this window and not on the application, so the sheet does not leak into other tests.
    if (styleSheet)
        window.setStyleSheet(applicationStyleSheet());
    window.resize(200, 40);
    QAbstractButton *button = nullptr;
    if (radio)
        button = new QRadioButton(QStringLiteral("Transcript"), &window);
    else
        button = new QCheckBox(QStringLiteral("Remember Login"), &window);
    button->move(10, 10);
    button->adjustSize();
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        // A third state is allowed just for the row that needs it.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(Qt::CheckState(state));
    } else {
        button->setChecked(state == Qt::Checked);
    }
    button->setEnabled(enabled);
    // The window is never shown, so it and the button are polished by hand, which brings in the
    // palette and the sheet before anything is measured.
    window.ensurePolished();
    button->ensurePolished();
    // grab() renders the window with its children off screen. The positions below are used
    // directly as pixels of this image, which holds at a device pixel ratio of 1.
    const QImage image = window.grab().toImage();

    QStyleOptionButton option;
    option.initFrom(button);
    // Asked of the button's own style, not of m_style: under a sheet Qt puts a style of its own in
    // front, and the sheet may move or resize the indicator. The answer is in the button's
    // coordinates, so it is shifted by the button's position to fit the image of the window.
    const QRect indicator
        = button->style()
              ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button)
              .translated(button->pos());
    QVERIFY(!indicator.isEmpty());
    // A pixel near the bottom right corner, away from the button, which starts at (10, 10) and is
    // only as large as its text needs.
    const QColor background = image.pixelColor(window.width() - 2, window.height() - 2);
    // Takes the best pixel of the whole indicator, so a thin outline suffices. On a ticked one the
    // mark may supply that pixel, which is why it is measured separately below.
    const double outline = strongestContrast(image, indicator, background);
    QVERIFY2(
        outline >= least, qPrintable(QStringLiteral("contrast %1 against %2").arg(outline).arg(background.name())));
    if (state == Qt::Unchecked)
        return;
    // The mark inside: against the well's colour, taken just inside the outline.
    const QColor well = image.pixelColor(indicator.left() + 2, indicator.center().y());
    // The 5 by 5 pixels around the centre: two on each side of it. The outline is meant to stay
    // outside this square, so that it cannot pass for the mark.
    const QRect middle(indicator.center() - QPoint(2, 2), QSize(5, 5));
    const double mark = strongestContrast(image, middle, well);
    QVERIFY2(mark >= least, qPrintable(QStringLiteral("mark contrast %1 against %2").arg(mark).arg(well.name())));
}

void TestVelmorantStyle::glowTextIsItemText()
{
    const QRect rect(2, 2, 90, 20);
    QPalette palette = QApplication::palette();
    for (bool enabled : {true, false}) {
        QImage glow = blank(QSize(100, 24));
        QImage item = blank(QSize(100, 24));
        QPainter glowPainter(&glow);
        // The 7 and the sunken state have no counterpart in the drawItemText() call below, yet the
        // pictures must be equal, so neither may affect the result. The remaining arguments are
        // the same in both calls.
        m_style->drawGlowItemText(&glowPainter, rect, 7, QStyle::State_Sunken, Qt::AlignCenter, palette, enabled,
            QStringLiteral("Glow"), QPalette::Text);
        glowPainter.end();
        QPainter itemPainter(&item);
        m_style->drawItemText(
            &itemPainter, rect, Qt::AlignCenter, palette, enabled, QStringLiteral("Glow"), QPalette::Text);
        itemPainter.end();
        QCOMPARE(glow, item);
        // Two empty pictures would be equal as well, so this makes sure that text was drawn, in
        // the disabled case too.
        QVERIFY(glow != blank(QSize(100, 24)));
    }
}

void TestVelmorantStyle::loadFontCaches()
{
    const QFont first = loadFont(QStringLiteral("helvetica_bold"));
    QCOMPARE(QFontInfo(first).family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(first.italic(), false);
    // The bold in the resource's name does not reach the QFont: its weight stays normal, it is not
    // italic, and its size is the default one of a font made from the family name.
    QCOMPARE(first.weight(), int(QFont::Normal));
    QCOMPARE(first.pointSize(), QFont(first.family()).pointSize());
    // The second request is answered from the cache: the resources are gone, no warning comes.
    FixtureResources::remove();
    // Begun after the first request, so that only messages of the second one are gathered.
    MessageCapture capture;
    const QFont second = loadFont(QStringLiteral("helvetica_bold"));
    QCOMPARE(second, first);
    QVERIFY2(capture.warnings().isEmpty(), qPrintable(capture.warnings().join(QLatin1Char('\n'))));
}

void TestVelmorantStyle::loadFontMissing()
{
    // Nothing is cached for a name without a resource: it warns on every call, and finds the font
    // once the resource is there.
    FixtureResources::remove();
    {
        MessageCapture capture;
        QCOMPARE(loadFont(QStringLiteral("microgamma_wide")), QFont());
        QCOMPARE(loadFont(QStringLiteral("microgamma_wide")), QFont());
        const QStringList warnings = capture.warnings();
        // One warning for each call: the failure is not remembered, and the second call looks for
        // the resource again.
        QCOMPARE(warnings.size(), 2);
        for (const QString &warning : warnings) {
            QVERIFY2(warning.startsWith(QLatin1String("No font resource for:")), qPrintable(warning));
            QVERIFY(warning.contains(QLatin1String("microgamma_wide")));
            QVERIFY(warning.contains(QLatin1String(":/style/fonts/microgamma_wide")));
        }
    }
    // A name of the set, asked for before the set is there, then after.
    {
        MessageCapture capture;
        // Relies on no earlier test having asked loadFont() for this name. A cached font would be
        // returned here even without the resources, which is why initTestCase() registers the same
        // font directly with QFontDatabase.
        QCOMPARE(loadFont(QStringLiteral("helvetica")), QFont());
        QCOMPARE(capture.warnings().size(), 1);
    }
    FixtureResources::install();
    // A fresh capture, as the one above ended with its block and its warning must not be counted
    // here.
    MessageCapture capture;
    // The default font returned by the failed request must not have been cached, or it would come
    // back now in place of the real one.
    QCOMPARE(QFontInfo(loadFont(QStringLiteral("helvetica"))).family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(capture.warnings().isEmpty());
}

void TestVelmorantStyle::loadFontBadData()
{
    // ":/style/fonts/broken" is text (broken_font.qrc).
    for (int call = 0; call < 2; ++call) {
        // A new capture on each pass, so the count of 1 holds for each call. The second pass shows
        // that a font that failed to load is not cached either, and the warning is repeated.
        MessageCapture capture;
        QCOMPARE(loadFont(QStringLiteral("broken")), QFont());
        QCOMPARE(capture.warnings().size(), 1);
        QVERIFY2(capture.warnings().first().startsWith(QLatin1String("Failed to load the font from data:")),
            qPrintable(capture.warnings().first()));
        QVERIFY(capture.warnings().first().contains(QLatin1String("broken")));
    }
}

// Supplies main() with a QApplication, which the widgets, the style and the font database need
// before initTestCase() runs.
QTEST_MAIN(TestVelmorantStyle)
#include "tst_style.moc"
