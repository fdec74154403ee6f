#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class QHBoxLayout;
class QSpacerItem;

// A row of item widgets, left to right, that the user selects by pressing one and reorders by
// dragging one over the others. A strip under the selected item (or under every item of an area
// that is not selectable) marks the selection. The area owns its items.
class DragArea : public QWidget
{
    Q_OBJECT

public:
    explicit DragArea(QWidget *parent = nullptr);
    ~DragArea() override;

    // An item already in the area is not added again.
    void addItem(QWidget *item);
    // Deletes the item; a widget that is no item is left alone.
    void removeItem(QWidget *item);
    // Deletes every item; no signal.
    void clear();

    // Null for a position outside the list.
    QWidget *item(int index) const;
    QWidget *widget(int index) const { return item(index); }
    QList<QWidget *> items() const { return m_items; }

    // The item last pressed, whether or not the area is selectable; -1 for none.
    int currentIndex() const;
    void setCurrentIndex(int index);
    // Null on an area that is not selectable.
    QWidget *selectedWidget() const;

    bool isMovable() const { return m_movable; }
    bool isSelectable() const { return m_selectable; }
    bool highlight() const { return m_highlight; }
    void setMovable(bool movable);
    void setSelectable(bool selectable);
    void setHighlight(bool highlight);
    // The trailing space after the items: expanding when shown, none when hidden.
    void showSpacer(bool show);

    // The first item under the point, and which half of it the point is in; the alignment is
    // left as it was when no item is there.
    QWidget *widgetAtPos(const QPoint &position, Qt::Alignment &alignment) const;
    static Qt::Alignment alignment(const QRect &rect, const QPoint &position);

signals:
    void selectionChanged(QWidget *selected);
    // A drag changed the order of the items.
    void layoutChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins itemMargins() const;
    void moveDragged(const QPoint &position);

    QList<QWidget *> m_items;
    QHBoxLayout *m_itemLayout;
    QSpacerItem *m_spacer;
    QWidget *m_selected = nullptr;
    QWidget *m_dragged = nullptr;
    QPoint m_pressPosition;
    bool m_selectionPending = false;
    bool m_movable = true;
    bool m_selectable = true;
    bool m_highlight = true;
};
