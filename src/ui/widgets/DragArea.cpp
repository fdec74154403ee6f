/*
 * Keeps a row of widgets in the same order in a layout and in m_items, and turns mouse events into
 * selection and reordering. A press picks the item under the pointer, and a move beyond the drag
 * distance makes it the dragged one. While the drag lasts, moving over another item re-inserts the
 * dragged one in the layout and rebuilds the list from it. The release ends the drag and reports a
 * selection that the press changed. Painting draws the strips from the same selection.
 */
#include "ui/widgets/DragArea.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>

namespace {

// The bottom margin that leaves room for the highlight strip under an item.
const int kStripRoom = 14;

} // namespace

DragArea::DragArea(QWidget *parent)
    : QWidget(parent)
    , m_itemLayout(new QHBoxLayout)
    , m_spacer(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The items have a layout of their own, without the spacer, so that an index in it is also an
    // index in m_items.
    outer->addLayout(m_itemLayout, 0);
    outer->addItem(m_spacer);
}

DragArea::~DragArea() = default;

QMargins DragArea::itemMargins() const
{
    return QMargins(0, 0, 0, m_movable ? kStripRoom : 0);
}

void DragArea::addItem(QWidget *item)
{
    if (!item || m_items.contains(item))
        return;
    // The movable flag decides here, the highlight flag in setHighlight.
    item->setContentsMargins(itemMargins());
    m_items.append(item);
    m_itemLayout->addWidget(item);
}

void DragArea::removeItem(QWidget *item)
{
    if (!item || !m_items.contains(item))
        return;
    // The layout, the list and both item pointers must let go of the item before it is deleted, as
    // painting and mouse handling would otherwise reach a dead widget.
    m_itemLayout->removeWidget(item);
    m_items.removeAll(item);
    if (m_dragged == item)
        m_dragged = nullptr;
    const bool wasSelected = m_selected == item;
    if (wasSelected)
        m_selected = nullptr;
    delete item;
    // The signal waits until the item is gone, so a slot that reads the area finds it without the
    // item.
    if (wasSelected) {
        update();
        if (m_selectable)
            emit selectionChanged(nullptr);
    }
}

void DragArea::clear()
{
    // The members are emptied before the first delete and the loop runs over a copy, so whatever
    // an item's destruction sets off finds no pointer to a deleted widget.
    const QList<QWidget *> old = m_items;
    m_items.clear();
    m_selected = nullptr;
    m_dragged = nullptr;
    m_selectionPending = false;
    for (QWidget *item : old) {
        m_itemLayout->removeWidget(item);
        delete item;
    }
    update();
}

QWidget *DragArea::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

int DragArea::currentIndex() const
{
    return m_selected ? m_items.indexOf(m_selected) : -1;
}

void DragArea::setCurrentIndex(int index)
{
    if (!m_selectable)
        return;
    // An index outside the list gives null, so -1 clears the selection and is announced with a
    // null widget.
    QWidget *chosen = item(index);
    if (chosen == m_selected)
        return;
    m_selected = chosen;
    update();
    emit selectionChanged(m_selected);
}

QWidget *DragArea::selectedWidget() const
{
    return m_selectable ? m_selected : nullptr;
}

void DragArea::setMovable(bool movable)
{
    if (movable == m_movable)
        return;
    m_movable = movable;
    // A drag under way has to end here, because mouseMoveEvent no longer looks at m_dragged once
    // the area is not movable.
    if (!movable && m_dragged) {
        m_dragged = nullptr;
        unsetCursor();
    }
}

void DragArea::setSelectable(bool selectable)
{
    if (selectable == m_selectable)
        return;
    m_selectable = selectable;
    if (!selectable) {
        m_selected = nullptr;
        m_selectionPending = false;
        update();
    }
}

void DragArea::setHighlight(bool highlight)
{
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    const QMargins margins(0, 0, 0, highlight ? kStripRoom : 0);
    for (QWidget *item : qAsConst(m_items))
        item->setContentsMargins(margins);
    update();
}

void DragArea::showSpacer(bool show)
{
    m_spacer->changeSize(0, 20, show ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A layout caches the sizes of its items, so the spacer's new size takes effect only after the
    // layout is invalidated.
    layout()->invalidate();
}

Qt::Alignment DragArea::alignment(const QRect &rect, const QPoint &position)
{
    // Shifting the point by half the width keeps it inside only from the left half. With a left
    // edge of 100 and a width of 60 (100 to 159), x = 120 becomes 150 and gives left, x = 130
    // becomes 160 and gives right. This holds for a point inside the rectangle, which widgetAtPos
    // checks first.
    return rect.contains(QPoint(position.x() + rect.width() / 2, position.y())) ? Qt::AlignLeft : Qt::AlignRight;
}

QWidget *DragArea::widgetAtPos(const QPoint &position, Qt::Alignment &alignment) const
{
    for (QWidget *item : m_items) {
        if (item->geometry().contains(position)) {
            alignment = DragArea::alignment(item->geometry(), position);
            return item;
        }
    }
    return nullptr;
}

void DragArea::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectable && !m_movable) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_selectionPending = false;
    QWidget *previous = m_selected;
    m_pressPosition = event->localPos().toPoint();
    Qt::Alignment half = Qt::AlignLeft;
    // On an area that is only movable this is the item to drag.
    m_selected = widgetAtPos(m_pressPosition, half);
    // The signal is held back until the release. Pressing the selected item again leaves nothing
    // pending, while a press on empty space selects null and is reported too.
    if (m_selected != previous)
        m_selectionPending = true;
    update();
}

void DragArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_movable) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->localPos().toPoint();
    if (!m_dragged) {
        // The distance is the sum of both axes: with a drag distance of 10, a move by (6, 4) is
        // still a click and (6, 5) starts the drag.
        if ((position - m_pressPosition).manhattanLength() > QApplication::startDragDistance() && m_selected) {
            m_dragged = m_selected;
            setCursor(Qt::SizeHorCursor);
        }
        if (!m_dragged)
            return;
    }
    moveDragged(position);
}

void DragArea::moveDragged(const QPoint &position)
{
    Qt::Alignment half = Qt::AlignLeft;
    QWidget *under = widgetAtPos(position, half);
    if (!under || under == m_dragged)
        return;
    // The dragged item leaves the layout first, so that the index counts only the others. In A B
    // C, dragging A over the right half of C leaves B C, where C is 1; the right half makes it 2,
    // and the row becomes B C A. Over the left half, A goes in at 1: B A C.
    m_itemLayout->removeWidget(m_dragged);
    int at = m_itemLayout->indexOf(under);
    if (half == Qt::AlignRight)
        ++at;
    m_itemLayout->insertWidget(at, m_dragged);
    m_items.clear();
    for (int i = 0; i < m_itemLayout->count(); ++i) {
        if (QWidget *item = m_itemLayout->itemAt(i)->widget())
            m_items.append(item);
    }
    emit layoutChanged();
}

void DragArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selectable && !m_movable) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    unsetCursor();
    m_pressPosition = QPoint();
    m_dragged = nullptr;
    // All press state is reset before the signal goes out, so a slot that calls back into the area
    // meets neither a drag nor a pending selection.
    const bool pending = m_selectionPending;
    m_selectionPending = false;
    if (pending && m_selectable)
        emit selectionChanged(m_selected);
}

void DragArea::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_highlight)
        return;
    QLinearGradient gradient;
    gradient.setColorAt(0, QColor(QStringLiteral("#883b14")));
    gradient.setColorAt(1, QColor(QStringLiteral("#6b2d14")));
    QPainter painter(this);
    for (QWidget *item : qAsConst(m_items)) {
        if (m_selectable && item != m_selected)
            continue;
        const QRect geometry = item->geometry();
        // The six pixel rows above the item's bottom edge, inside its bottom margin.
        painter.fillRect(QRect(geometry.left(), geometry.bottom() - 6, geometry.width(), 6), gradient);
    }
}
