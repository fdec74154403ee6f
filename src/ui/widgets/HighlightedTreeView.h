#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

// A tree view that marks one row apart from the selection: the last one the user activated, or
// one chosen by code. The mark follows its row when rows move and goes with it when it is
// removed. It is drawn through the application style, which paints the branch area of a row
// carrying the read-only state in its highlight colours; the row's item gets the state too, for
// style sheets.
class HighlightedTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit HighlightedTreeView(QWidget *parent = nullptr);

public slots:
    // An index of column 0 marks its row; an invalid index takes the mark away.
    void highlightRow(const QModelIndex &index);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // QTreeView gives the branch indicators options of their own, not the row's: the highlighted
    // row's branches are drawn here, with QTreeView's states and the read-only state added.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    // Whether a later sibling of the index is shown.
    bool hasMoreSiblings(const QModelIndex &index) const;

    QPersistentModelIndex m_highlighted;
};
