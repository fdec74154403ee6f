#pragma once

#include "media/core/Timecode.h"
#include "ui/timeline/TimelineSlider.h"

#include <QGraphicsItem>

// The period's start or end timecode printed under one end of the ruler; a child of the slider
// drawn in pixels at its position. Presses go through to the slider.
class TimecodeLabel : public QGraphicsItem
{
public:
    // Qt::AlignLeft or Qt::AlignRight, with Qt::AlignBottom.
    TimecodeLabel(TimelineSlider *slider, TimelineSlider::TimelineSliderPrivate *d, Qt::Alignment alignment);
    ~TimecodeLabel() override;

    void setTimecode(const Media::Timecode &tc);
    Media::Timecode timecode() const { return m_timecode; }
    QString text() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    const Qt::Alignment m_alignment;
    Media::Timecode m_timecode;
    TimelineSlider *m_slider;
    TimelineSlider::TimelineSliderPrivate *d;
};
