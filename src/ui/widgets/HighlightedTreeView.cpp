/*
 * Keeps one marked row as a persistent index and has the application style paint it differently.
 * Activating a row, or calling highlightRow, moves the mark and repaints the row that lost it and
 * the row that got it. Both drawing overrides compare their index with the mark: drawRow adds a
 * state to the row's option, while drawBranches builds the branch options by hand for that row
 * alone.
 */
#include "ui/widgets/HighlightedTreeView.h"

#include <QItemSelectionModel>
#include <QPainter>

HighlightedTreeView::HighlightedTreeView(QWidget *parent)
    : QTreeView(parent)
{
    connect(this, &QAbstractItemView::activated, this, &HighlightedTreeView::highlightRow);
}

void HighlightedTreeView::highlightRow(const QModelIndex &index)
{
    // Taken before the assignment, since the old row has to be repainted too. dataChanged is
    // called as the view's own slot, so the model emits nothing.
    const QModelIndex previous = m_highlighted;
    m_highlighted = index;
    if (previous.isValid())
        dataChanged(previous, previous);
    if (index.isValid())
        dataChanged(index, index);
}

void HighlightedTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem marked(option);
    if (m_highlighted == index)
        marked.state |= QStyle::State_ReadOnly;
    QTreeView::drawRow(painter, marked, index);
}

bool HighlightedTreeView::hasMoreSiblings(const QModelIndex &index) const
{
    const QModelIndex parent = index.parent();
    const int count = model()->rowCount(parent);
    // Hidden rows do not count: asked for row 2 of five, with rows 3 and 4 hidden, this gives
    // false.
    for (int row = index.row() + 1; row < count; ++row) {
        if (!isRowHidden(row, parent))
            return true;
    }
    return false;
}

void HighlightedTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (!(m_highlighted == index) || !model()) {
        QTreeView::drawBranches(painter, rect, index);
        return;
    }
    const bool reverse = isRightToLeft();
    const int indent = indentation();
    // A row with two ancestors below the root draws levels 2, 1 and 0 while the root is decorated,
    // but only 2 and 1 otherwise; a top-level row then draws none.
    const int outer = rootIsDecorated() ? 0 : 1;
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid() && up != rootIndex(); up = up.parent())
        ++level;

    QStyleOptionViewItem option = viewOptions();
    QStyle::State extra = QStyle::State_ReadOnly;
    if (isEnabled())
        extra |= QStyle::State_Enabled;
    if (hasFocus())
        extra |= QStyle::State_HasFocus;
    if (window()->isActiveWindow())
        extra |= QStyle::State_Active;
    if (selectionModel() && selectionModel()->isSelected(index))
        extra |= QStyle::State_Selected;
    const QPoint brushOrigin = painter->brushOrigin();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        painter->setBrushOrigin(QPoint(0, verticalOffset()));

    // The innermost branch first, then outwards level by level.
    QRect primitive(reverse ? rect.left() : rect.right() + 1, rect.top(), indent, rect.height());
    if (level >= outer) {
        // Left to right, a rect from 0 to 59 with an indentation of 20 starts at 60 and moves to
        // 40, 20 and 0.
        primitive.moveLeft(reverse ? primitive.left() : primitive.left() - indent);
        option.rect = primitive;
        option.state = QStyle::State_Item | extra;
        if (hasMoreSiblings(index))
            option.state |= QStyle::State_Sibling;
        if (model()->hasChildren(index))
            option.state |= QStyle::State_Children;
        if (isExpanded(index))
            option.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
    }
    QModelIndex current = index.parent();
    for (--level; level >= outer && current.isValid(); --level) {
        primitive.moveLeft(reverse ? primitive.left() + indent : primitive.left() - indent);
        option.rect = primitive;
        option.state = extra;
        // An ancestor's line runs on past this row only if that ancestor has a later shown
        // sibling.
        if (hasMoreSiblings(current))
            option.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
        current = current.parent();
    }
    painter->setBrushOrigin(brushOrigin);
}
