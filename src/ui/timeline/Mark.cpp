/*
 * Draws, hit-tests and drags one timeline mark, whose x position is its in frame and whose out
 * frame is kept separately. The slider's private data supplies the conversion between frames and
 * scene pixels, the handle pictures, the other marks and one interaction timer that the marks
 * share. A press decides which edge is held and connects that timer, moves shift the mark and
 * restart it, and its timeout or the release reports the position through the slider's signals.
 * Sequence entries differ: dragging them leaves their frames alone and only announces trim deltas.
 */
#include "ui/timeline/Mark.h"
#include "ui/timeline/TimelineSliderPrivate.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

const QColor sequenceColour(0x80, 0x80, 0x00);

} // namespace

Mark::Mark(TimelineSlider *slider, TimelineSlider::TimelineSliderPrivate *d, MarkType kind, int inFrame, int outFrame)
    : QGraphicsObject(slider)
    , m_slider(slider)
    , d(d)
    , m_kind(kind)
    , m_outFrame(outFrame)
    , m_colour(kind == SequenceEntry ? sequenceColour : QColor(Qt::green))
{
    // Marks other than the cursor keep their pixel size at any zoom, so their painting and extents
    // work in pixels; the cursor scales with the slider and is one frame wide.
    setFlag(ItemIgnoresTransformations, kind != Current);
    setFlag(ItemIsSelectable);
    setAcceptHoverEvents(kind != OnlineSection && kind != ArchivedSection);
    // Sections and sequence entries lie below the handles, log entries and cursor, which therefore
    // get the mouse first where they overlap; online sections cover archived ones.
    setZValue(kind == SequenceEntry || kind == ArchivedSection ? -2 : kind == OnlineSection ? -1 : 0);
    setPos(inFrame, 0);
    refreshHandle();
    // A sequence entry starts with a plain block as its picture. Other kinds start with a null
    // pixmap, which the press and hover code tests for.
    if (kind == SequenceEntry) {
        m_thumbnail = QPixmap(32, 24);
        m_thumbnail.fill(sequenceColour);
    }
}

Mark::~Mark() = default;

void Mark::refreshHandle()
{
    // The scene has to hear of a new extent before the state behind boundingRect changes,
    // otherwise it keeps looking for the mark in the old area and leaves traces there.
    prepareGeometryChange();
    switch (m_kind) {
    case LogEntry:
        m_handle = d->inHandle;
        break;
    case TrimIn:
        m_handle = d->trimInHandle;
        break;
    case TrimOut:
        m_handle = d->trimOutHandle;
        break;
    default:
        m_handle = QPixmap();
    }
}

void Mark::refreshGeometry()
{
    prepareGeometryChange();
    update();
}

void Mark::setOutFrame(int frame)
{
    prepareGeometryChange();
    m_outFrame = frame;
}

void Mark::setThumbnail(const QPixmap &thumbnail)
{
    prepareGeometryChange();
    m_thumbnail = thumbnail;
}

void Mark::setRoom(int head, int tail)
{
    prepareGeometryChange();
    m_headRoom = head;
    m_tailRoom = tail;
}

// The trim handles stay at least one frame apart: with trim out at 100, dragging trim in to 120
// gives 99, and with trim in at 50, dragging trim out to 30 gives 51. The last permitted frame is
// the total less one.
int Mark::boundedFrame(int frame) const
{
    const int total = d->totalInclusiveFrames();
    auto rounded = [](double x) { return int(x + 0.5); };
    switch (m_kind) {
    case TrimIn: {
        const int out = rounded(d->trimOutMark->x());
        return qMax(0, frame < out ? frame : out - 1);
    }
    case TrimOut:
        return qMax(rounded(d->trimInMark->x()) + 1, qMin(frame, total - 1));
    default:
        return qBound(0, frame, total - 1);
    }
}

// An out frame equal to the in frame, or -1, makes a log entry a point, which is drawn and hit as
// a single marker.
bool Mark::isValidRange() const
{
    return m_outFrame >= 0 && m_outFrame > inFrame();
}

void Mark::setMarkSelected(bool selected)
{
    prepareGeometryChange();
    setSelected(selected);
    update();
}

// A log entry from 10 to 20 spans 10 frames. The other kinds include their out frame, so the same
// numbers span 11.
double Mark::pixelLength() const
{
    if (m_kind == LogEntry)
        return d->sceneX(m_outFrame) - d->sceneX(inFrame());
    return d->sceneX(m_outFrame + 1) - d->sceneX(inFrame());
}

// Converts the room at the current zoom: 12 frames at 4 pixels each give 48 pixels.
double Mark::headPixels() const
{
    return d->sceneX(inFrame()) - d->sceneX(inFrame() - m_headRoom);
}

double Mark::tailPixels() const
{
    return d->sceneX(m_outFrame + m_tailRoom) - d->sceneX(m_outFrame);
}

Mark *Mark::neighbour(int step) const
{
    // The result depends on the order in which marksOfType lists the entries. The cast only allows
    // the lookup in a list of non-const pointers.
    const QList<Mark *> entries = d->marksOfType(SequenceEntry);
    const int index = entries.indexOf(const_cast<Mark *>(this)) + step;
    return index >= 0 && index < entries.size() ? entries.at(index) : nullptr;
}

QRectF Mark::cursorPaintRect() const
{
    return QRectF(0, d->baseline - 5, 1, 19);
}

QRectF Mark::boundingRect() const
{
    const int baseline = d->baseline;
    switch (m_kind) {
    case LogEntry:
        if (isValidRange()) {
            // Leaves one handle width on either side of the range: a handle 12 wide and a length
            // of 40 reach from -12 to 52.
            const double w = m_handle.width();
            const double h = m_handle.height();
            return QRectF(-w, baseline - h, pixelLength() + 2 * w, h);
        } else {
            const QPixmap m = d->colouredMarkerHandle(m_colour, isSelected());
            return QRectF(-m.width() / 2.0 - 1, baseline - 1, m.width() + 2, m.height() + 4);
        }
    case Current: {
        // Converts the handle width to frames so that the cursor can be grabbed equally well at
        // any zoom. With a width of 12 and 4 scene units a frame, w is 3 and the area runs from
        // -1.5 to 1.5; at 20 units a frame w is 0.6, and the one-frame rectangle is used instead.
        const double w = m_slider->mapFromScene(QRectF(0, baseline - 2, d->handleWidth, 19)).boundingRect().width();
        if (w < 1)
            return cursorPaintRect();
        return QRectF(-w / 2, 0, w, 19);
    }
    case TrimIn:
        return QRectF(-m_handle.width(), baseline - m_handle.height(), m_handle.width(), m_handle.height());
    case TrimOut:
        return QRectF(0, baseline - m_handle.height(), m_handle.width(), m_handle.height());
    case SequenceEntry: {
        if (inFrame() < 0)
            return QRectF();
        const double len = pixelLength();
        // Only a selected entry shows its trim room, so its extent grows by the head on the left
        // and the tail on the right.
        if (isSelected()) {
            const double head = headPixels();
            return QRectF(-head, 0, len + head + tailPixels(), d->availableHeight);
        }
        return QRectF(0, 0, len, d->availableHeight);
    }
    case OnlineSection:
    case ArchivedSection:
        if (d->showOnlineMarkers && inFrame() >= 0)
            return QRectF(0, baseline - 2, pixelLength(), 3);
        return QRectF();
    }
    return QRectF();
}

// The whole bounding rectangle takes the mouse, so mousePressEvent has to sort out which parts
// really hold an edge.
QPainterPath Mark::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void Mark::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // An unset mark is parked at -1 and draws nothing.
    if (inFrame() < 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    switch (m_kind) {
    case LogEntry:
        paintLogEntry(painter);
        break;
    case Current:
        paintCurrent(painter);
        break;
    case TrimIn:
        painter->drawPixmap(QPointF(-m_handle.width(), d->baseline - m_handle.height()), m_handle);
        break;
    case TrimOut:
        painter->drawPixmap(QPointF(0, d->baseline - m_handle.height()), m_handle);
        break;
    case SequenceEntry:
        paintSequenceEntry(painter);
        break;
    case OnlineSection:
    case ArchivedSection:
        if (d->showOnlineMarkers) {
            painter->setPen(QPen(m_kind == OnlineSection ? QColor(Qt::darkGreen) : QColor("#bb5e00"), 2));
            painter->drawLine(QPointF(0, d->baseline - 2), QPointF(pixelLength(), d->baseline - 2));
        }
        break;
    }
}

void Mark::paintLogEntry(QPainter *painter)
{
    const int baseline = d->baseline;
    const bool selected = isSelected();
    painter->setOpacity(selected ? 1.0 : 0.5);
    if (isValidRange()) {
        const QPixmap h = d->colouredInHandle(m_colour, selected);
        painter->drawPixmap(QPointF(-h.width(), baseline - h.height()), h);
        const double len = pixelLength();
        painter->fillRect(QRectF(0, baseline - h.height(), len, 5), m_colour);
        const QPixmap o = d->colouredOutHandle(m_colour, selected);
        painter->drawPixmap(QPointF(len, baseline - o.height()), o);
        painter->setPen(m_colour);
        painter->setBrush(m_colour);
        painter->drawRect(QRectF(0, baseline - o.height(), len, 5));
    } else {
        const QPixmap m = d->colouredMarkerHandle(m_colour, selected);
        painter->drawPixmap(QPointF(-m.width() / 2.0, baseline), m);
    }
}

void Mark::paintCurrent(QPainter *painter)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
    painter->setOpacity(0.5);
    painter->drawRect(cursorPaintRect());
    // The translucent bar above is one frame wide and may be thinner than a pixel when zoomed out.
    // The position is therefore mapped to device coordinates, and with the transform reset a sharp
    // line of constant width and height is drawn there.
    const QPointF at = painter->transform().map(QPointF(0, d->baseline));
    painter->resetTransform();
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::red, 0));
    const int x = int(std::floor(at.x()));
    const int y = int(std::floor(at.y()));
    painter->drawLine(x, y - 5, x, y + 14);
}

void Mark::paintSequenceEntry(QPainter *painter)
{
    const int baseline = d->baseline;
    const double len = pixelLength();
    const double top = baseline - 4.5;
    painter->setPen(Qt::NoPen);
    if (!isSelected()) {
        painter->setOpacity(0.7);
        painter->fillRect(QRectF(0, top, len, 9), QColor(0x50, 0x50, 0x50));
    } else {
        painter->drawPixmap(QPointF(0, baseline - m_thumbnail.height()), m_thumbnail);
        painter->setBrush(m_colour);
        painter->setPen(QPen(QColor(0x20, 0x20, 0x00), 3.0));
        const Mark *previous = neighbour(-1);
        const Mark *next = neighbour(1);
        const double headPx = headPixels();
        const double tailPx = tailPixels();
        double h = 0;
        // With the previous entry selected too, the two share a cut: the head room is drawn solid,
        // and h keeps this entry's own bar clear of the previous one's tail room.
        if (previous && previous->isSelected()) {
            painter->setOpacity(1.0);
            painter->fillRect(QRectF(-headPx, top + 5, headPx, 9), m_colour);
            h = previous->tailPixels();
        } else {
            painter->setOpacity(0.7);
            painter->fillRect(QRectF(-headPx, top + 9, headPx, 5), m_colour);
            painter->drawLine(QPointF(-headPx, top + 11), QPointF(-2, top + 11));
        }
        double n = 0;
        const bool nextSelected = next && next->isSelected();
        if (nextSelected) {
            painter->setOpacity(1.0);
            painter->fillRect(QRectF(len, top + 5, tailPx, 9), m_colour);
            n = next->headPixels();
        } else {
            painter->setOpacity(0.7);
            painter->fillRect(QRectF(len, top + 9, tailPx, 5), m_colour);
        }
        painter->setOpacity(0.7);
        // The bar leaves out what the selected neighbours' rooms take: a length of 200 with h 30
        // and n 20 is filled from 30 for 150 pixels.
        painter->fillRect(QRectF(h, top + 5, len - h - n, 9), m_colour);
        if (!nextSelected) {
            painter->drawLine(QPointF(len, top + 11), QPointF(len + tailPx, top + 11));
            painter->drawLine(QPointF(len - 2, top + 2), QPointF(len - 2, top + 11));
        }
    }
    QPen dashed(QColor(0x84, 0x95, 0x29));
    dashed.setStyle(Qt::DashLine);
    painter->setPen(dashed);
    painter->setOpacity(1.0);
    painter->drawLine(QPointF(1, (d->handleHeight - 2) / 2 + 1), QPointF(1, d->availableHeight - 5));
}

void Mark::slotInteractionTimerTimeout()
{
    int x = int(inFrame());
    switch (m_kind) {
    case TrimOut:
        emit m_slider->trimOutChanged(d->frameToTimecode(x));
        break;
    case TrimIn:
        emit m_slider->trimInChanged(d->frameToTimecode(x));
        break;
    case LogEntry:
        if (m_outEdgeDrag) {
            x = m_outFrame;
            emit m_slider->outChanged(d->frameToTimecode(x), m_id);
        } else {
            // A moved in point is not reported as inChanged here. The mark registers itself as the
            // one waiting, and the currentChanged below asks the player to go to the frame first.
            d->interactionMark = this;
        }
        break;
    default:
        break;
    }
    emit m_slider->currentChanged(d->frameToTimecode(x));
}

QVariant Mark::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Selected marks take more room (the big marker handle, a sequence entry's trim room), also
    // when the scene clears the selection.
    if (change == ItemSelectedChange)
        prepareGeometryChange();
    return QGraphicsObject::itemChange(change, value);
}

bool Mark::sceneEvent(QEvent *event)
{
    return QGraphicsObject::sceneEvent(event);
}

void Mark::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Remembers how far from the in frame the mark was grabbed, so that it doesn't jump to the
    // pointer on the first move.
    m_grabOffset = event->scenePos().x() - d->sceneX(inFrame());
    m_accumulatedDrag = QPointF();
    m_outEdgeDrag = false;
    // Sent even if the press then turns out to miss both edges and is ignored.
    if (m_kind == LogEntry) {
        emit m_slider->logSelected(m_id);
        emit m_slider->markerSelected(-1);
    }
    const QPointF p = event->pos();
    bool accepted = false;
    bool headDrag = false;
    switch (m_kind) {
    case Current:
    case TrimIn:
    case TrimOut:
        accepted = true;
        break;
    case LogEntry: {
        // The in edge can be grabbed over the width of the picture, or of the handle without one,
        // and up to 10 pixels to its right. The out edge answers only on a selected range.
        const double w = m_thumbnail.isNull() ? m_handle.width() : m_thumbnail.width();
        if (p.x() >= -w && p.x() <= 10) {
            accepted = true;
        } else if (isSelected() && isValidRange() && std::abs(p.x() - pixelLength()) <= 10) {
            accepted = true;
            m_outEdgeDrag = true;
            m_grabOffset = event->scenePos().x() - d->sceneX(m_outFrame);
        }
        break;
    }
    case SequenceEntry:
        if (isSelected()) {
            const double x = event->scenePos().x();
            // The visible end is the start of the frame after the out frame. It is tested first,
            // so on a very short entry the out edge wins.
            if (std::abs(x - d->sceneX(m_outFrame + 1)) <= 10) {
                accepted = true;
                m_outEdgeDrag = true;
                m_grabOffset = x - d->sceneX(m_outFrame);
            } else if (std::abs(x - d->sceneX(inFrame())) <= 10) {
                accepted = true;
                headDrag = true;
            }
        }
        break;
    default:
        break;
    }
    if (!accepted) {
        // An ignored press goes on to the item below, and this mark gets no moves or release for
        // it.
        event->ignore();
        return;
    }
    event->accept();
    if (scene())
        scene()->clearSelection();
    setMarkSelected(true);
    // Clearing the selection also dropped the neighbours. A head drag selects the remembered
    // entries again, because moveSequenceEdge moves a shared cut only if the previous entry is
    // selected.
    if (headDrag) {
        for (Mark *entry : d->marksOfType(SequenceEntry))
            if (d->selectedEntries.contains(entry->id()))
                entry->setMarkSelected(true);
    }
    // The timer is shared, so a mark listens only between press and release; the unique connection
    // keeps a second press from causing double reports.
    connect(d->interactionTimer, &QTimer::timeout, this, &Mark::slotInteractionTimerTimeout, Qt::UniqueConnection);
    update();
}

void Mark::moveSequenceEdge(QGraphicsSceneMouseEvent *event)
{
    // Small movements add up until they make a whole frame: at 10 pixels a frame, three moves of 4
    // pixels give nothing, nothing, then a delta of 1.
    m_accumulatedDrag += event->scenePos() - event->lastScenePos();
    const int delta = int(d->frameAtSceneX(m_accumulatedDrag.x()) - d->frameAtSceneX(0));
    if (delta == 0)
        return;
    m_accumulatedDrag = QPointF();
    d->entryTrimInProgress = true;
    Mark *previous = neighbour(-1);
    if (previous && !previous->isSelected())
        previous = nullptr;
    Mark *next = neighbour(1);
    if (next && !next->isSelected())
        next = nullptr;
    if (!m_outEdgeDrag) {
        // Moving left is limited by the head room: a delta of -8 with 5 frames of room gives -5.
        // With a selected previous entry and enough room, a delta of 3 sends 3 for this head and
        // -3 for that tail, and exactly one of the two signals asks for its frame to be shown.
        const int head = qMax(delta, -m_headRoom);
        emit m_slider->breakChanged(head, 0, m_id, head < 0 || !previous);
        if (previous) {
            const int p = qMin(delta, previous->tailRoom());
            emit m_slider->breakChanged(0, -p, previous->id(), head >= 0);
        }
    } else {
        // The sign turns because the signal counts frames taken off the out point: a delta of 12
        // with 10 frames of tail room gives -10, an extension by 10.
        const int tail = qMax(-delta, -m_tailRoom);
        emit m_slider->breakChanged(0, tail, m_id, tail > 0 || !next);
        if (next) {
            const int n = qMin(delta, next->headRoom());
            emit m_slider->breakChanged(-n, 0, next->id(), !(tail > 0));
        }
    }
}

void Mark::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // In a read-only timeline the cursor can still be dragged.
    if (d->readOnly && m_kind != Current) {
        event->ignore();
        return;
    }
    int x = int(d->frameAtSceneX(event->scenePos().x() - m_grabOffset));
    if (event->modifiers() & Qt::ShiftModifier || event->buttons() & Qt::RightButton)
        x = d->snapFrame(this, x);
    switch (m_kind) {
    case SequenceEntry:
        moveSequenceEdge(event);
        event->accept();
        update();
        return;
    case Current:
    case TrimIn:
    case TrimOut: {
        const int f = boundedFrame(x);
        // Movement within the same frame leaves the timer running, so a nearly still pointer
        // doesn't delay the report.
        if (f == inFrame())
            break;
        setPos(f, 0);
        // Each new frame restarts the 150 ms, so a quick drag doesn't send the player a request
        // for every frame it crosses.
        d->interactionTimer->start(150);
        break;
    }
    case LogEntry:
        if (m_outEdgeDrag) {
            if (x == m_outFrame)
                break;
            // The out point stays at least one frame after the in point, so a range can't shrink
            // to a point: with in at 40, dragging to 35 gives 41.
            if (x <= inFrame())
                x = int(inFrame()) + 1;
            x = qMin(x, d->totalInclusiveFrames() - 1);
            setOutFrame(x);
        } else {
            // The in point stays inside the period (and before the out point of a range): a
            // frame before the start would reach the player and the log as the day's last.
            x = boundedFrame(x);
            if (isValidRange())
                x = qMin(x, m_outFrame - 1);
            if (x == inFrame())
                break;
            // The out frame stays where it is, so moving the in point also changes the length and
            // with it the extent.
            prepareGeometryChange();
            setPos(x, 0);
        }
        d->interactionTimer->start(150);
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
    update();
}

void Mark::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    d->entryTrimInProgress = false;
    disconnect(d->interactionTimer, &QTimer::timeout, this, &Mark::slotInteractionTimerTimeout);
    event->accept();
    // A pending position is reported at once. Disconnecting first leaves this direct call as the
    // only report.
    if (d->interactionTimer->isActive()) {
        d->interactionTimer->stop();
        slotInteractionTimerTimeout();
    }
}

void Mark::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (!d->readOnly)
        d->openMarkerEditor();
}

void Mark::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    event->accept();
}

void Mark::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    event->accept();
    const double x = event->scenePos().x();
    // The resize cursor appears only on selected marks, as a sequence entry's edges and a log
    // entry's out edge can't be dragged before selection.
    if (!isSelected())
        return;
    if (m_kind == LogEntry) {
        const double in = d->sceneX(inFrame());
        const double before = m_thumbnail.isNull() ? 10 : m_thumbnail.width();
        const bool onOut = isValidRange() && std::abs(x - d->sceneX(m_outFrame)) <= 10;
        const bool onIn = x >= in - before && x <= in + 10;
        setCursor(onOut || onIn ? Qt::SizeHorCursor : Qt::ArrowCursor);
    } else if (m_kind == SequenceEntry) {
        const bool onEdge = std::abs(x - d->sceneX(inFrame())) <= 10 || std::abs(x - d->sceneX(m_outFrame + 1)) <= 10;
        setCursor(onEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
}

void Mark::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    event->accept();
    setCursor(Qt::ArrowCursor);
}
