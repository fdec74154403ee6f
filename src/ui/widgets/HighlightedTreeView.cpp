#include "ui/widgets/HighlightedTreeView.h"

HighlightedTreeView::HighlightedTreeView(QWidget *parent)
    : QTreeView(parent)
{
    connect(this, &QAbstractItemView::activated, this, &HighlightedTreeView::highlightRow);
}

void HighlightedTreeView::highlightRow(const QModelIndex &index)
{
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
