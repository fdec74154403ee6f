/*
 * Draws its own line for the drop position and starts drags itself. Enter and move events raise
 * m_dragging, and moves store the rectangle of a row in m_indicator; painting draws the line at
 * its bottom edge, until a leave or a drop lowers the flag. For an outgoing drag the view gathers
 * the selected cells that may be dragged, takes their data from the model and runs the drag
 * through ModalCalls.
 */
#include "ui/widgets/DropIndicatorTableView.h"

#include "ui/modal/ModalCalls.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

DropIndicatorTableView::DropIndicatorTableView(QWidget *parent)
    : QTableView(parent)
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
}

void DropIndicatorTableView::setModalCalls(ModalCalls *calls)
{
    m_calls = calls;
}

void DropIndicatorTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!m_dragging || m_indicator.isNull())
        return;
    // The cells are drawn on the viewport, so the painter opens there, after the base class, to
    // put the line on top of them.
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(Qt::gray), 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const int bottom = m_indicator.bottom();
    painter.drawLine(0, bottom, viewport()->width(), bottom);
}

void DropIndicatorTableView::dragEnterEvent(QDragEnterEvent *event)
{
    m_dragging = true;
    QAbstractItemView::dragEnterEvent(event);
}

void DropIndicatorTableView::dragMoveEvent(QDragMoveEvent *event)
{
    m_dragging = true;
    QAbstractItemView::dragMoveEvent(event);

    const QPoint position = event->posF().toPoint();
    QModelIndex index = indexAt(position);
    // Below the rows the line stands under the last one.
    if (!index.isValid() && viewport()->rect().contains(position) && model()) {
        const int rows = model()->rowCount(rootIndex());
        // With 5 rows this is row 4. An empty model leaves the index invalid, which makes the
        // indicator null and draws no line.
        if (rows > 0)
            index = model()->index(rows - 1, 0, rootIndex());
    }
    m_indicator = index.isValid() ? visualRect(index) : QRect();
}

void DropIndicatorTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragging = false;
    QAbstractItemView::dragLeaveEvent(event);
}

void DropIndicatorTableView::dropEvent(QDropEvent *event)
{
    m_dragging = false;
    QAbstractItemView::dropEvent(event);
}

// As the base view starts it, but run through the modal calls, so a test can answer the drag.
// The models of these lists move rows themselves and offer copy only, so nothing is removed
// after the drag.
void DropIndicatorTableView::startDrag(Qt::DropActions supportedActions)
{
    if (!model())
        return;
    QModelIndexList indexes;
    for (const QModelIndex &index : selectedIndexes()) {
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            indexes << index;
    }
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    QRect area;
    for (const QModelIndex &index : qAsConst(indexes))
        area |= visualRect(index);
    // Selected cells may be scrolled out of sight, and only the visible part can be grabbed. If
    // nothing is visible, the drag runs without a picture.
    area &= viewport()->rect();

    // The drag is a child of the view. Should it be deleted while it runs, the QPointer becomes
    // null and the delete below does nothing.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    if (!area.isEmpty()) {
        drag->setPixmap(viewport()->grab(area));
        // With the pointer at (120, 90) and the area starting at (20, 80), the hot spot is (100,
        // 10), so the picture starts exactly over the cells it shows.
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - area.topLeft());
    }
    // The view's own default action wins if the drag supports it, then copy; otherwise no default
    // is proposed.
    Qt::DropAction defaultAction = Qt::IgnoreAction;
    if (defaultDropAction() != Qt::IgnoreAction && (supportedActions & defaultDropAction()))
        defaultAction = defaultDropAction();
    else if (supportedActions & Qt::CopyAction)
        defaultAction = Qt::CopyAction;
    ModalCalls::orReal(m_calls)->drag(drag, supportedActions, defaultAction);
    delete drag;
}
