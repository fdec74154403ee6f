#include "ui/shared/ModelItemDelegate.h"

#include "model/assets/Thumbnail.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace Qorm {

namespace {

// The thumbnail keeps this much of the cell free on every side, and so do the status text and
// bar at the sides.
const int cellMargin = 4;

QPalette::ColorGroup colourGroup(const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

} // namespace

ModelItemDelegate::ModelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , m_backgroundLeft(QStringLiteral(":/progress/bg_left"))
    , m_backgroundMiddle(QStringLiteral(":/progress/bg_mid"))
    , m_backgroundRight(QStringLiteral(":/progress/bg_right"))
    , m_foregroundLeft(QStringLiteral(":/progress/fg_left"))
    , m_foregroundMiddle(QStringLiteral(":/progress/fg_mid"))
    , m_foregroundRight(QStringLiteral(":/progress/fg_right"))
{
}

ModelItemDelegate::~ModelItemDelegate() = default;

QSize ModelItemDelegate::pictureSize(const QSize &cell) const
{
    // A cell too narrow for any picture asks for the smallest, not for the document's size.
    return MediaMetaData::Thumbnail::pictureArea(
        cell - QSize(2 * cellMargin, 2 * cellMargin), m_aspectRatio, m_showStatusIcons ? 0 : -1)
        .expandedTo(QSize(1, 1));
}

void ModelItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == m_thumbnailColumn) {
        paintThumbnail(painter, option, index);
        return;
    }
    if (index.column() == m_statusColumn) {
        const int progress = index.data(ProgressRole).toInt();
        // Outside 0 to 100 the cell is a plain text.
        if (progress >= 0 && progress <= 100) {
            paintStatus(painter, option, index, progress);
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void ModelItemDelegate::paintBackground(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Selection and hover as in the other cells.
    QStyleOptionViewItem filled(option);
    initStyleOption(&filled, index);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &filled, painter, option.widget);
}

void ModelItemDelegate::paintThumbnail(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    paintBackground(painter, option, index);
    const QPixmap pixmap = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
    const int flags = m_showStatusIcons ? index.data(StatusFlagsRole).toInt() : -1;
    const QString caption = index.data(CaptionRole).toString();
    MediaMetaData::Thumbnail::paint(painter, option.rect.adjusted(cellMargin, cellMargin, -cellMargin, -cellMargin),
        m_aspectRatio, pixmap, caption, flags, QColor(), false, false, 0);
    painter->restore();
}

void ModelItemDelegate::paintStatus(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, int progress) const
{
    painter->save();
    paintBackground(painter, option, index);

    const QRect cell = option.rect;
    const QPalette::ColorGroup group = colourGroup(option);
    QColor textColour;
    if (option.state & QStyle::State_Selected) {
        textColour = option.palette.color(group, QPalette::HighlightedText);
    } else {
        const QVariant foreground = index.data(Qt::ForegroundRole);
        const QColor given = foreground.canConvert<QColor>() ? qvariant_cast<QColor>(foreground) : QColor();
        textColour = given.isValid() ? given : option.palette.color(group, QPalette::Text);
    }
    painter->setPen(textColour);
    const int middle = cell.top() + cell.height() / 2;
    const QRect textRect(QPoint(cell.left(), cell.top() + cellMargin), QPoint(cell.right(), middle + 3));
    painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());

    const int barLeft = cell.left() + cellMargin;
    const int barTop = middle + cellMargin;
    const int fullWidth = cell.width() - 2 * cellMargin;
    const int barHeight = m_foregroundMiddle.height();
    if (fullWidth > 0 && barHeight > 0) {
        painter->drawTiledPixmap(QRect(barLeft, barTop, fullWidth, barHeight), m_backgroundMiddle);
        if (fullWidth >= 4)
            painter->drawPixmap(cell.right() - m_backgroundRight.width() - 3, barTop, m_backgroundRight);
        // The left cap covers the bar's left end, so even 0 % shows a sliver.
        const int fill = qMax(4, fullWidth * progress / 100);
        painter->drawTiledPixmap(QRect(barLeft, barTop, fill, barHeight), m_foregroundMiddle);
        painter->drawPixmap(barLeft, barTop, m_foregroundLeft);
        painter->drawPixmap(cell.left() + fill + cellMargin - m_foregroundRight.width(), barTop, m_foregroundRight);
    }
    painter->restore();
}

} // namespace Qorm
