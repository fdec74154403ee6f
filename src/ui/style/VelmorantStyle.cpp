/*
 * Gives widgets a dark look and leaves to QProxyStyle what it does not handle. Colours start in
 * one palette function: polish(QPalette) installs its result as it is, and polish(QWidget) gives
 * item views a copy with a darker base. At paint time drawPrimitive picks a case and hands tree
 * branches and tick indicators to helpers that restore the painter before they return. Fonts and
 * the tab close icon sit in one shared object, filled on first use and emptied when the
 * application object goes. The slider numbers in pixelMetric and subControlRect belong together
 * and have to change together.
 */
#include "ui/style/VelmorantStyle.h"
#include "LibraryLogging.h"
#include "util/core/ResourceData.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLinearGradient>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QResource>
#include <QStyleOption>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

// Empty, but it must be a complete type before the destructor below, where the header's unique_ptr
// deletes it.
class VelmorantStylePrivate
{
};

namespace {

const QColor viewBase(0x0e, 0x12, 0x16);
const QColor textColour(0x8c, 0x94, 0x9d);
const QColor disabledTextColour(0x40, 0x48, 0x51);
const QColor buttonColour(0x16, 0x1b, 0x21);
const QColor groupBoxFill(0x1d, 0x1d, 0x1d);
const QColor branchLineColour(0x42, 0x42, 0x42);
const int treeIndentation = 12;
const int tabCloseSize = 20;

// What the style keeps for the whole run. Pictures and fonts are let go with the application
// (a post routine), not at exit, when there is no GUI left to free them into.
struct Shared
{
    QHash<QString, QFont> fonts;
    QIcon tabClose;
    bool tabCloseBuilt = false;
    const QPen selectedTop {QBrush(QColor(0xd3, 0x4f, 0x00)), 1};
    const QPen selectedBottom {QBrush(QColor(0xbc, 0x47, 0x00)), 1};
};

Shared &shared()
{
    // The object is never deleted, so no destructor runs at exit; the post routine empties what
    // needs the GUI. That routine may call shared() because it runs long after this initialiser
    // has ended; a call from within the initialiser would enter it again.
    static Shared *instance = [] {
        auto *made = new Shared;
        qAddPostRoutine([] {
            shared().fonts.clear();
            shared().tabClose = QIcon();
            shared().tabCloseBuilt = false;
        });
        return made;
    }();
    return *instance;
}

// The product's palette; views add their own base.
QPalette productPalette()
{
    QPalette palette;
    // Active and inactive get the same brush, so a window keeps its colours when it loses the
    // focus; only the disabled group can differ.
    const auto set = [&palette](QPalette::ColorRole role, const QColor &enabled, const QColor &disabled) {
        palette.setBrush(QPalette::Active, role, QBrush(enabled));
        palette.setBrush(QPalette::Inactive, role, QBrush(enabled));
        palette.setBrush(QPalette::Disabled, role, QBrush(disabled));
    };
    const auto both = [&set](QPalette::ColorRole role, const QColor &colour) { set(role, colour, colour); };
    both(QPalette::WindowText, Qt::white);
    both(QPalette::Button, buttonColour);
    both(QPalette::Light, QColor(0x6e, 0x6e, 0x6e));
    both(QPalette::Midlight, QColor(0x7d, 0x7d, 0x7d));
    both(QPalette::Dark, QColor(0x42, 0x42, 0x42));
    both(QPalette::Mid, QColor(0x37, 0x37, 0x37));
    set(QPalette::Text, textColour, disabledTextColour);
    set(QPalette::BrightText, Qt::white, disabledTextColour);
    set(QPalette::ButtonText, textColour, disabledTextColour);
    both(QPalette::Base, QColor(0x23, 0x28, 0x2f));
    both(QPalette::Window, QColor(0x26, 0x2b, 0x32));
    both(QPalette::Shadow, Qt::black);
    both(QPalette::Highlight, QColor(0xb4, 0xb4, 0xb4));
    both(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Built on the first call, since pixmaps need a running GUI application. No picture is added for
// the disabled mode; QIcon derives that one from those it has.
const QIcon &tabCloseIcon()
{
    Shared &state = shared();
    if (!state.tabCloseBuilt) {
        state.tabClose.addPixmap(QPixmap(QStringLiteral(":/tabs/tab-close")), QIcon::Normal, QIcon::Off);
        state.tabClose.addPixmap(QPixmap(QStringLiteral(":/tabs/tab-close-on")), QIcon::Normal, QIcon::On);
        state.tabClose.addPixmap(QPixmap(QStringLiteral(":/tabs/tab-close-hover")), QIcon::Active, QIcon::Off);
        state.tabCloseBuilt = true;
    }
    return state.tabClose;
}

void fillRect(QPainter *painter, const QRect &rect, const QColor &fill, const QPen &outline)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(outline);
    painter->setBrush(fill);
    painter->drawRect(rect);
    painter->restore();
}

// Draws one cell of a tree's branch area. State_Item marks the cell next to the item itself,
// State_Sibling that another item of this level follows below; a cell with neither gets no lines.
// The order matters: background, dotted lines, the plus or minus over them, and last the
// selection's edges.
void drawBranch(const QStyleOption *option, QPainter *painter)
{
    const QRect r = option->rect;
    const int cx = (r.left() + r.right()) / 2;
    const int cy = (r.top() + r.bottom()) / 2;
    const QStyle::State state = option->state;
    painter->save();
    if (state & QStyle::State_ReadOnly) {
        QLinearGradient gradient(QPointF(100, 100), QPointF(200, 200));
        gradient.setColorAt(0, QColor(0xff, 0x3b, 0x14));
        gradient.setColorAt(1, QColor(0xff, 0x2d, 0x14));
        painter->fillRect(r, gradient);
    } else if (state & QStyle::State_Selected) {
        QLinearGradient gradient;
        gradient.setColorAt(0, QColor(0x88, 0x3b, 0x14));
        gradient.setColorAt(1, QColor(0x6b, 0x2d, 0x14));
        painter->fillRect(r, gradient);
    }
    painter->setPen(QPen(QBrush(branchLineColour), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    if (state & QStyle::State_Item) {
        // The elbow runs right to the item and up towards the one before. It goes on down only
        // when a sibling follows, so the last child ends in a corner.
        painter->drawLine(cx, cy, r.right(), cy);
        painter->drawLine(cx, cy, cx, r.top());
        if (state & QStyle::State_Sibling)
            painter->drawLine(cx, cy, cx, r.bottom());
        if (state & QStyle::State_Children) {
            const QString picture
                = (state & QStyle::State_Open) ? QStringLiteral(":/tree/minus") : QStringLiteral(":/tree/plus");
            // The offsets are fixed, not taken from the picture's size. In a cell from x 0 to 11
            // the centre is 5 and the picture starts at 2.
            painter->drawPixmap(cx - 3, cy - 5, QPixmap(picture));
        }
    } else if (state & QStyle::State_Sibling) {
        // The level of an ancestor: the line passes straight through to that ancestor's next
        // sibling.
        painter->drawLine(cx, r.top(), cx, r.bottom());
    }
    if (state & QStyle::State_Selected) {
        painter->setPen(shared().selectedTop);
        painter->drawLine(r.left(), r.top(), r.right(), r.top());
        painter->setPen(shared().selectedBottom);
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    painter->restore();
}

// A check box's or radio button's indicator: a dark well outlined in the colour of the label's
// text, so that an unticked one stands out from the product's dark backgrounds as its label does
// (the base style outlines it in a shade of the background). Ticked ones carry a mark in the same
// colour; a disabled one is drawn faded.
void drawIndicator(const QStyleOption *option, QPainter *painter, bool round)
{
    QColor ink = option->palette.color(QPalette::WindowText);
    if (!(option->state & QStyle::State_Enabled))
        ink.setAlphaF(0.5);
    // Half a pixel in on each side puts the 1-pixel outline on whole pixels and inside the
    // rectangle: a 13-pixel box spans 0.5 to 12.5, its line covers pixels 0 and 12, and w is 12.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(ink, 1));
    painter->setBrush(viewBase);
    if (round)
        painter->drawEllipse(box);
    else
        painter->drawRoundedRect(box, 2, 2);
    const qreal w = box.width();
    const qreal h = box.height();
    if (round && (option->state & QStyle::State_On)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawEllipse(box.center(), w / 4, h / 4);
    } else if (!round && (option->state & QStyle::State_NoChange)) {
        // Partly ticked is tested before State_On, so the dash wins if both are set.
        painter->setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(
            QPointF(box.left() + w * 0.25, box.center().y()), QPointF(box.right() - w * 0.25, box.center().y()));
    } else if (!round && (option->state & QStyle::State_On)) {
        painter->setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The points are shares of the box, so the tick scales with it: with w and h at 12 and the
        // corner at 0.5, the lowest point is x 5.54, y 9.14.
        const QPointF tick[] = {QPointF(box.left() + w * 0.22, box.top() + h * 0.52),
            QPointF(box.left() + w * 0.42, box.top() + h * 0.72), QPointF(box.left() + w * 0.78, box.top() + h * 0.28)};
        painter->drawPolyline(tick, 3);
    }
    painter->restore();
}

// Numbers count from SP_CustomBase. For folders the selected pictures come first (1 to 4) and the
// plain ones after (5 to 8); for the server it is the other way round. An unknown number gives an
// empty path, which sends standardPixmap to the base style.
QString customPixmapPath(int number)
{
    switch (number) {
    case 1:
    case 2:
        return QStringLiteral(":/dir/folder_selected");
    case 3:
    case 4:
        return QStringLiteral(":/dir/empty_folder_selected");
    case 5:
    case 6:
        return QStringLiteral(":/dir/folder");
    case 7:
    case 8:
        return QStringLiteral(":/dir/empty_folder");
    case 9:
        return QStringLiteral(":/dir/server");
    case 10:
        return QStringLiteral(":/dir/server_selected");
    case 11:
    case 12:
        return QStringLiteral(":/icons/device");
    default:
        return QString();
    }
}

} // namespace

// Registers the resource's bytes with Qt's font database and makes a font from the first family
// found in them. Only the family is set, so a widget given this font still takes its size from its
// parent or the application.
QFont loadFont(const QString &name)
{
    QHash<QString, QFont> &cache = shared().fonts;
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return *cached;
    const QString path = QStringLiteral(":/style/fonts/%1").arg(name);
    const QResource resource(path, QLocale());
    if (!resource.isValid()) {
        qCWarning(lcLibrary) << "No font resource for:" << name << path;
        return QFont();
    }
    const int id = QFontDatabase::addApplicationFontFromData(getResourceData(resource));
    // A negative id means Qt refused the data; it becomes an empty list, so that case and a font
    // without families share one exit.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcLibrary) << "Failed to load the font from data:" << name;
        return QFont();
    }
    const QFont font(families.first());
    cache.insert(name, font);
    return font;
}

VelmorantStyle::VelmorantStyle()
    : d(new VelmorantStylePrivate)
{
}

VelmorantStyle::~VelmorantStyle() = default;

// The casts also match subclasses such as QTableWidget and QTreeWidget. Views get a whole new
// palette, so colours set on them before polishing do not survive it.
void VelmorantStyle::polish(QWidget *widget)
{
    const auto darkBase = [widget] {
        QPalette palette = productPalette();
        palette.setBrush(QPalette::All, QPalette::Base, QBrush(viewBase));
        widget->setPalette(palette);
    };
    if (qobject_cast<QTableView *>(widget))
        darkBase();
    if (auto *tree = qobject_cast<QTreeView *>(widget)) {
        darkBase();
        tree->setIndentation(treeIndentation);
    }
    if (qobject_cast<QListView *>(widget))
        darkBase();
    // Hover events make Qt repaint the button as the pointer enters and leaves; without them a
    // hover look could lag behind the pointer.
    if (qobject_cast<QPushButton *>(widget) || qobject_cast<QToolButton *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    // The property is read only here, so one set after polishing has no effect until the widget is
    // polished again.
    const QVariant font = widget->property("qorm-font");
    if (font.isValid())
        widget->setFont(loadFont(font.toString()));
}

void VelmorantStyle::polish(QPalette &palette)
{
    palette = productPalette();
}

void VelmorantStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    // A sunken QFrame gets the button colour, a raised one black with an outline, and anything
    // else plain black. A null widget takes the last way, since qobject_cast accepts null.
    case PE_Frame:
        if (qobject_cast<const QFrame *>(widget) && (option->state & State_Sunken))
            fillRect(painter, option->rect, buttonColour, Qt::NoPen);
        else if (qobject_cast<const QFrame *>(widget) && (option->state & State_Raised))
            fillRect(painter, option->rect, Qt::black, QPen(QBrush(Qt::black), 1));
        else
            fillRect(painter, option->rect, Qt::black, Qt::NoPen);
        return;
    case PE_FrameFocusRect:
        return;
    case PE_FrameGroupBox:
        painter->save();
        painter->setPen(QPen(QBrush(buttonColour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(groupBoxFill);
        painter->drawRect(option->rect);
        painter->restore();
        return;
    case PE_IndicatorBranch:
        drawBranch(option, painter);
        return;
    case PE_IndicatorCheckBox:
        drawIndicator(option, painter, false);
        return;
    case PE_IndicatorRadioButton:
        drawIndicator(option, painter, true);
        return;
    case PE_IndicatorTabClose: {
        // Disabled is tested first, so a disabled button does not light up under the pointer. Qt's
        // tab bar marks the hovered close button as raised and the pressed one as sunken.
        const QIcon::Mode mode = !(option->state & State_Enabled) ? QIcon::Disabled
            : (option->state & State_Raised)                      ? QIcon::Active
                                                                  : QIcon::Normal;
        const QIcon::State state = (option->state & State_Sunken) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = tabCloseIcon().pixmap(QSize(tabCloseSize, tabCloseSize), mode, state);
        drawItemPixmap(painter, option->rect, Qt::AlignCenter, pixmap);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void VelmorantStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    // Splitter handles take their width but stay invisible.
    if (element == CE_Splitter)
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect VelmorantStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl subControl, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_Slider || subControl != SC_SliderHandle || !slider)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // The base style's answer is used only for the handle's place along the slider; its size and
    // its place across are set here.
    const QRect handle = QProxyStyle::subControlRect(control, option, subControl, widget);
    const int tickOffset = pixelMetric(PM_SliderTickmarkOffset, option, widget);
    // Ticks on one side push the handle towards the other: above adds, below subtracts, and with
    // both the two cancel out.
    const int offset = ((slider->tickPosition & QSlider::TicksAbove) ? tickOffset : 0)
        - ((slider->tickPosition & QSlider::TicksBelow) ? tickOffset : 0);
    const QRect r = slider->rect;
    if (slider->orientation == Qt::Horizontal) {
        // A QRect made from two points includes both, so the handle is 16 wide and 19 high. A
        // slider 19 high without ticks has c = 9 and a handle from y 0 to 18, which fills the
        // thickness pixelMetric reports.
        const int c = (r.top() + r.bottom()) / 2 + offset;
        return QRect(QPoint(handle.left(), c - 9), QPoint(handle.left() + 15, c + 9));
    }
    const int c = (r.left() + r.right()) / 2 + offset;
    // The handle is not turned for a vertical slider: it stays 16 wide, now across, and 19 high,
    // now along.
    return QRect(QPoint(c - 8, handle.top()), QPoint(c + 7, handle.top() + 18));
}

int VelmorantStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_SliderThickness:
        return 19;
    case PM_SliderControlThickness:
        return 16;
    case PM_SliderSpaceAvailable:
        // One pixel more for each side with ticks: 19, 20 or 21. Without a slider option the base
        // style answers.
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            if (slider->tickPosition == QSlider::TicksBothSides)
                return 21;
            if (slider->tickPosition == QSlider::TicksAbove || slider->tickPosition == QSlider::TicksBelow)
                return 20;
            return 19;
        }
        break;
    case PM_SplitterWidth:
        return 3;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int VelmorantStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    switch (hint) {
    // Zero keeps disabled text flat, so its palette colour is what marks it, and makes a combo box
    // open its list as a drop-down instead of over the box.
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
    case SH_ComboBox_Popup:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QPixmap VelmorantStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const
{
    // SP_CustomBase itself is no picture, hence the strict comparison. SP_CustomBase + 9 becomes
    // 9, the server; a number without a picture falls through to the base style.
    if (pixmap > SP_CustomBase) {
        const QString path = customPixmapPath(int(pixmap - SP_CustomBase));
        if (!path.isEmpty())
            return QPixmap(path);
    }
    return QProxyStyle::standardPixmap(pixmap, option, widget);
}

void VelmorantStyle::drawGlowItemText(QPainter *painter, const QRect &rect, int size, QStyle::State state,
    int alignment, const QPalette &palette, bool enabled, const QString &text, QPalette::ColorRole textRole) const
{
    drawItemText(painter, rect, alignment, palette, enabled, text, textRole);
}
