/*
 * Paints the rating column by hand and turns mouse clicks in the lock column into model writes,
 * leaving the other columns to QStyledItemDelegate. Painting asks textRectangle for the size of
 * the rating's text, which lays it out through doTextLayout. A click ends in the model's setData,
 * so the delegate keeps no state of its own.
 */
#include "ui/projects/ProjectModelItemDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

constexpr int RatingColumn = 1;
constexpr int LockColumn = 3;

} // namespace

ProjectModelItemDelegate::ProjectModelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void ProjectModelItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != RatingColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (option.version >= 4 && option.type == QStyleOption::SO_ViewItem) {
        // The base paint is skipped for this column, so the item panel is drawn here; without it a
        // selected row would have a gap in its background.
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, option.widget);
    }
    painter->save();
    const QVariant rating = index.data(Qt::UserRole);
    // Among the tree's items log entries alone give column 1 a value; other rows keep just the
    // panel.
    if (!rating.isNull()) {
        const QRect &cell = option.rect;
        const QImage picture(QStringLiteral(":/rating/%1").arg(rating.toInt()));
        if (!picture.isNull())
            painter->drawImage(QPoint(cell.left() + cell.width() / 2, cell.top() + cell.height() / 2 - 6), picture);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect measured = textRectangle(nullptr, cell, option.font, text);
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active)                                ? QPalette::Active
                                                                                   : QPalette::Inactive;
        const QPalette::ColorRole role
            = (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        painter->setPen(option.palette.color(group, role));
        QRect target(0, 0, measured.width(), measured.height());
        // Text and picture meet at the cell's middle: with left 100 and width 60 the text's right
        // edge is 129 and the picture starts at 130.
        target.moveRight(cell.left() + cell.width() / 2 - 1);
        target.moveTop(cell.top() + cell.height() / 2 - measured.height() / 2);
        painter->drawText(target, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter->restore();
}

QWidget *ProjectModelItemDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == LockColumn)
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

bool ProjectModelItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool click = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
    if (index.column() != LockColumn || !click)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The click area is as wide as the size hint, from the cell's left edge. A hint of 20 in a
    // cell starting at 300 takes x from 300 to 319; a row without a hint gets -1 and takes no
    // click.
    const QVariant hint = index.data(Qt::SizeHintRole);
    const int width = hint.canConvert<QSize>() ? hint.toSize().width() : -1;
    QRect hitArea = option.rect;
    hitArea.setWidth(width);
    const QPoint position = static_cast<QMouseEvent *>(event)->localPos().toPoint();
    if (width <= 0 || !hitArea.contains(position))
        return false;
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    // EntryItemBase::dataWrite does not read the value: it picks acquire or release from the lock
    // it holds.
    return model->setData(index, 42, Qt::EditRole);
}

QSizeF doTextLayout(QTextLayout &layout, int lineWidth)
{
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line is broken at this width, so its height and natural width are read only
        // afterwards.
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

QRect textRectangle(QPainter *, const QRect &rect, const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    const QSizeF size = doTextLayout(layout, rect.width());
    // The margin counts on both sides: text 20 wide with a frame margin of 2 gives 20 + 2 * 3 =
    // 26.
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, nullptr) + 1;
    return QRect(0, 0, qRound(size.width()) + 2 * margin, qRound(size.height()));
}
