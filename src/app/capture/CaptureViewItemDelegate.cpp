/*
 * Draws each capture tile and turns clicks and keys into check-mark changes. paint and editorEvent
 * both take the tile's geometry from imageRects, so the area that reacts to a click is the area
 * where the thumbnail is drawn. The mode flag decides whether the selection or the check mark
 * lights a tile, and whether input is handled here or by the base class. The check marks live in
 * the model under Qt::CheckStateRole; the delegate holds no state per tile, and scaled thumbnails
 * go into the application-wide QPixmapCache.
 */
#include "app/capture/CaptureViewItemDelegate.h"

#include "LibraryLogging.h"

#include "ui/shared/UtilPainting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStyle>

namespace {

const int labelHeight = 30;
// Below this height a thumbnail is scaled fast: the difference does not show.
const int smoothScalingHeight = 33;

// A function static loads the picture at the first paint; a global QPixmap would be built before
// the application object that it needs exists.
const QPixmap &previewSign()
{
    static const QPixmap sign(QStringLiteral(":/zuredi/icon/preview"));
    return sign;
}

const QPixmap &previewSignLit()
{
    static const QPixmap sign(QStringLiteral(":/zuredi/icon/preview_hover"));
    return sign;
}

} // namespace

CaptureViewItemDelegate::CaptureViewItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

CaptureViewItemDelegate::~CaptureViewItemDelegate() = default;

// The thumbnail takes nine tenths of the decoration, rounded down, centred across it but flush
// with its top. A 100 x 70 decoration on top gives a base width of 99 and a thumbnail of 89 x 63,
// 5 pixels in from the tile's left edge; the label box starts 70 pixels down and is 100 wide.
void CaptureViewItemDelegate::imageRects(const QStyleOptionViewItem &option, QRect &thumbnail, QRect &text)
{
    const QRect &tile = option.rect;
    const QSize decoration = option.decorationSize;
    const bool onLeft = option.decorationPosition == QStyleOptionViewItem::Left;
    const int baseWidth = onLeft ? decoration.width() : decoration.width() - 1;
    const int width = int(baseWidth * 0.9);
    const int height = int(decoration.height() * 0.9);
    thumbnail = QRect(tile.left() + (baseWidth - width) / 2, tile.top(), width, height);
    if (onLeft)
        text = QRect(QPoint(tile.left() + decoration.width(), tile.top()), QPoint(tile.right(), tile.bottom()));
    else
        text = QRect(QPoint(tile.left(), tile.top() + decoration.height()),
            QPoint(tile.left() + decoration.width() - 1, tile.bottom()));
}

QSize CaptureViewItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return QSize(-1, -1);
    QSize size = option.decorationSize;
    // Only the top position adds room for the label: 100 x 70 becomes 100 x 100.
    if (option.decorationPosition == QStyleOptionViewItem::Top)
        size.rheight() += labelHeight;
    return size;
}

void CaptureViewItemDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // An editor covers the label and leaves the thumbnail visible; the maximum width keeps one
    // that grows with its text inside the tile.
    const QRect rect = option.rect.adjusted(0, option.decorationSize.height(), 0, 0);
    editor->setGeometry(rect);
    editor->setMaximumWidth(rect.width());
}

void CaptureViewItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // Qt::Unchecked is 0 and a missing value also reads as 0, so a partly checked tile counts as
    // checked.
    const bool checked = index.data(Qt::CheckStateRole).toInt() != 0;
    QStyleOptionViewItem filled(option);
    initStyleOption(&filled, index);
    painter->save();

    // The tile's geometry comes from the view's option: filling it from the index would make the
    // decoration the picture's own size.
    QRect thumbnail;
    QRect text;
    imageRects(option, thumbnail, text);

    // The shadow is two translucent layers, a faint one 6 pixels out and a darker one 4 pixels
    // out. They must come before the picture, which covers all but their right and bottom edges.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(10, 10, 10, 10));
    painter->drawRoundedRect(thumbnail.translated(6, 6), 2, 2);
    painter->setBrush(QColor(10, 10, 10, 100));
    painter->drawRoundedRect(thumbnail.translated(4, 4), 2, 2);
    painter->setBrush(Qt::NoBrush);

    const QPixmap picture = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
    if (picture.isNull()) {
        qCWarning(lcLibrary) << "CaptureView: no pixmap!";
    } else if (!thumbnail.isEmpty()) {
        const Qt::TransformationMode mode
            = thumbnail.height() >= smoothScalingHeight ? Qt::SmoothTransformation : Qt::FastTransformation;
        // Covers the rectangle; what reaches beyond it on the right or at the bottom is cut off.
        // A live picture is painted many times before the next one comes, so its scaled form is
        // kept (by the picture's cache key) rather than made again at every paint.
        const QString key = QStringLiteral("capture-tile/%1/%2x%3/%4")
                                .arg(picture.cacheKey())
                                .arg(thumbnail.width())
                                .arg(thumbnail.height())
                                .arg(int(mode));
        QPixmap scaled;
        if (!QPixmapCache::find(key, &scaled)) {
            // For example, a 1920 x 1080 picture for an 89 x 63 rectangle is scaled to 112 x 63,
            // and the source rectangle below leaves out the 23 columns on the right.
            scaled = picture.scaled(thumbnail.size(), Qt::KeepAspectRatioByExpanding, mode);
            QPixmapCache::insert(key, scaled);
        }
        painter->drawPixmap(thumbnail.topLeft(), scaled, QRect(QPoint(0, 0), thumbnail.size()));
    }

    const bool selected = option.state & QStyle::State_Selected;
    const bool highlighted = m_classicMode ? selected : checked;
    painter->setPen(QPen(highlighted ? QColor(Qt::red) : QColor(91, 91, 91), 1));
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle, so it is
    // shrunk by one to keep the frame on the thumbnail.
    painter->drawRect(thumbnail.adjusted(0, 0, -1, -1));

    // From here on coordinates count from the label box's corner; the restore at the end undoes
    // this shift together with the pen and brush.
    painter->translate(text.topLeft());
    // The sign follows the selection in both modes, so a checked tile in ganged mode can have a
    // lit frame and an unlit sign. Both signs are drawn at the plain one's size, which keeps the
    // label from moving when the sign changes.
    const QPixmap &sign = selected ? previewSignLit() : previewSign();
    const QSize signSize = previewSign().size();
    painter->drawPixmap(QRect(QPoint(0, (text.height() - signSize.height()) / 2), signSize), sign);

    if (!filled.text.isEmpty()) {
        QColor colour(159, 159, 163);
        if (!(option.state & QStyle::State_Enabled))
            colour = Qt::gray;
        else if (highlighted)
            colour = Qt::white;
        painter->setPen(QPen(colour, 1, Qt::SolidLine));
        paintLabel(painter, filled, QRect(signSize.width(), 0, text.width() - signSize.width(), text.height()));
    }
    painter->restore();
}

void CaptureViewItemDelegate::paintLabel(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box) const
{
    // Not clipped: a line may reach past the box's foot, as the tiles have always shown it.
    UtilPainting::drawItemText(painter, option, box, false);
}

// A partly checked tile becomes checked, like an unchecked one. The result tells the view that the
// event was used, whatever setData returns.
bool CaptureViewItemDelegate::toggle(QAbstractItemModel *model, const QModelIndex &index) const
{
    const int state = index.data(Qt::CheckStateRole).toInt();
    model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

bool CaptureViewItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (m_classicMode)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    // A tile that cannot be checked by the user, is disabled or has no check state leaves the
    // event unused, so the view goes on with its own handling.
    if (!flags.testFlag(Qt::ItemIsUserCheckable) || !(option.state & QStyle::State_Enabled)
        || !flags.testFlag(Qt::ItemIsEnabled))
        return false;
    if (!index.data(Qt::CheckStateRole).isValid())
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QRect thumbnail;
        QRect text;
        imageRects(option, thumbnail, text);
        // Other buttons and clicks beside the thumbnail, such as on the label, take the base's
        // path, so a click there can still make the tile current.
        if (mouse->button() != Qt::LeftButton || !thumbnail.contains(mouse->pos()))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The press is taken, so the click does not move the current tile.
        if (event->type() == QEvent::MouseButtonPress)
            return true;
        // Only the release toggles; toggling on the press as well would undo the change within one
        // click.
        return toggle(model, index);
    }
    case QEvent::MouseButtonDblClick:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select)
            return toggle(model, index);
        return false;
    }
    default:
        return false;
    }
}
