#pragma once

#include "ui/timeline/TimelineSlider.h"

#include <QGraphicsItem>

// The thin bar along the bottom of a zoomed timeline's view: the thumb shows the visible frames
// of the whole period. Dragging the thumb scrolls, a click beside it pages a third of the way
// towards the click, the wheel zooms around the frame under the mouse and a right click zooms
// out to the whole period. A top-level item of the slider's scene, x in frames of the period
// (scaled to the view's width by its transform); hidden while the whole period is visible.
class ScrollBar : public QGraphicsItem
{
public:
    ScrollBar(TimelineSlider *slider, TimelineSlider::TimelineSliderPrivate *d);
    ~ScrollBar() override;

    // The first and last visible frame, kept within -1 ... totalInclusiveFrames + 1; the bar
    // shows while they span less than the period.
    void adjustScroll(double first, double last);
    double first() const { return m_first; }
    double last() const { return m_last; }
    bool isHovered() const { return m_hovered; }
    // The slider is going: the bar no longer reaches it.
    void detach();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int total() const;
    void setHovered(bool hovered);

    TimelineSlider *m_slider;
    TimelineSlider::TimelineSliderPrivate *d;
    double m_first = 0;
    double m_last = 0;
    bool m_hovered = false;
    // Frames to scroll when the press is released without a move.
    double m_clickOffset = 0;
    // The press was beside the thumb.
    bool m_pagePress = false;
};
