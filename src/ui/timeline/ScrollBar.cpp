/*
 * Draws a thumb from m_first to m_last on a track of total() frames and turns mouse input into
 * moves of the slider. A press only records what to do, a move cancels it and drags instead, and
 * the release carries it out. After detach() the handlers that would reach the slider just accept
 * their event.
 */
#include "ui/timeline/ScrollBar.h"
#include "ui/timeline/TimelineSliderPrivate.h"

#include <QGraphicsScale>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>

#include <cmath>

ScrollBar::ScrollBar(TimelineSlider *slider, TimelineSlider::TimelineSliderPrivate *d)
    : m_slider(slider)
    , d(d)
{
    setZValue(100);
    setOpacity(0.5);
    setAcceptHoverEvents(true);
    setFlag(ItemIsFocusable);
    adjustScroll(0, total());
}

ScrollBar::~ScrollBar()
{
    // The scene may delete the bar before the slider.
    if (d)
        d->scrollBar = nullptr;
}

void ScrollBar::detach()
{
    m_slider = nullptr;
    d = nullptr;
    // Nothing left to scroll; the scene keeps the bar until it goes itself.
    hide();
}

int ScrollBar::total() const
{
    return d ? d->totalInclusiveFrames() : 0;
}

void ScrollBar::adjustScroll(double first, double last)
{
    const int all = total();
    // With a total of 100, first stays within -1 and 101, and last within first and 101, so the
    // thumb's length is never negative.
    m_first = qMax(-1.0, qMin(first, all + 1.0));
    m_last = qMax(m_first, qMin(last, all + 1.0));
    // The span is rounded to whole frames: 99.6 of 100 counts as 100 and hides the bar.
    setVisible(int(m_last - m_first + 0.5) < all);
    update();
}

QRectF ScrollBar::boundingRect() const
{
    return QRectF(0, m_hovered ? -5 : 0, total(), m_hovered ? 19 : 2);
}

void ScrollBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x80, 0x80, 0x80));
    painter->drawRect(QRectF(0, 0, total(), m_hovered ? 14 : 2));
    painter->setBrush(QColor(0xff, 0xff, 0x00));
    painter->drawRect(QRectF(m_first, m_hovered ? -5 : 0, m_last - m_first, m_hovered ? 19 : 2));
}

void ScrollBar::setHovered(bool hovered)
{
    // Has to come before m_hovered changes, because boundingRect() depends on it.
    prepareGeometryChange();
    m_hovered = hovered;
    update();
}

void ScrollBar::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    m_pagePress = false;
    // A third of the distance from the thumb's middle: with a thumb from 100 to 200, a click at
    // 450 gives (450 - 150) / 3 = 100 frames. A right press gives 0, so its release does not page.
    m_clickOffset = event->button() != Qt::RightButton ? (p.x() - (m_first + m_last) / 2) / 3 : 0;
    if (p.x() < m_first || p.x() > m_last)
        m_pagePress = true;
    event->accept();
}

void ScrollBar::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    m_clickOffset = 0;
    if (m_pagePress || !d) {
        event->accept();
        return;
    }
    const double length = m_last - m_first;
    double first = m_first + (event->pos().x() - event->lastPos().x());
    if (!(first > 0))
        first = -1;
    double last = first + length;
    const int all = total();
    if (last > all) {
        // At the right end the thumb is pushed back whole, keeping its length and with it the
        // zoom.
        last = all + 1;
        first = last - length;
    }
    m_first = first;
    m_last = last;
    update();
    // sceneX(first) is where that frame lies now; moving the slider back by as much puts it at the
    // view's left edge.
    m_slider->setPos(m_slider->x() - d->sceneX(first), 0);
    m_slider->update();
    event->accept();
}

void ScrollBar::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!d) {
        event->accept();
        return;
    }
    if (std::abs(m_clickOffset) > 0.1) {
        const int all = total();
        double offset = m_clickOffset;
        if (m_first + offset < 0)
            offset = -m_first;
        if (m_last + offset > all)
            offset = all - m_last;
        // The difference of two positions turns a distance in frames into scene units, wherever
        // the slider stands.
        m_slider->setPos(m_slider->x() - (d->sceneX(offset) - d->sceneX(0)), 0);
        adjustScroll(m_first + offset, m_last + offset);
    }
    if (event->button() == Qt::RightButton)
        d->startResizeAnimation(0, d->frameCount(), 1.0);
    m_clickOffset = 0;
    event->accept();
}

void ScrollBar::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    if (!d) {
        event->accept();
        return;
    }
    // A wheel delta of 120 makes one step, a factor of 1.2; -120 divides by 1.2.
    const double steps = event->delta() * 24.0 / 2880.0;
    const double scale = d->zoom->xScale() * std::pow(1.2, steps);
    // The bar spreads the whole period over the view while the slider is zoomed, so the mouse goes
    // through the scene to find the frame drawn above it.
    const QPointF anchor = m_slider->mapFromScene(mapToScene(event->pos()));
    d->zoomAround(scale, int(anchor.x()));
    event->accept();
}

void ScrollBar::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setHovered(true);
    event->accept();
}

void ScrollBar::hoverMoveEvent(QGraphicsSceneHoverEvent *) { }

void ScrollBar::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    setHovered(false);
    event->accept();
}

void ScrollBar::focusInEvent(QFocusEvent *) { }
