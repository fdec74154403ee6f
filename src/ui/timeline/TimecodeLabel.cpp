/*
 * Prints a timecode in the scene's font and measures its rectangle afresh from the text on each
 * call, so no stored size can go stale.
 */
#include "ui/timeline/TimecodeLabel.h"
#include "ui/timeline/TimelineSliderPrivate.h"

#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

TimecodeLabel::TimecodeLabel(TimelineSlider *slider, TimelineSlider::TimelineSliderPrivate *d, Qt::Alignment alignment)
    : QGraphicsItem(slider)
    , m_alignment(alignment)
    , m_slider(slider)
    , d(d)
{
    // Keeps the slider's horizontal scale from stretching the text; the position still follows the
    // slider.
    setFlag(ItemIgnoresTransformations);
}

TimecodeLabel::~TimecodeLabel() = default;

void TimecodeLabel::setTimecode(const Media::Timecode &tc)
{
    // Must precede the new value, since the rectangle depends on the text.
    prepareGeometryChange();
    m_timecode = tc;
    update();
}

QString TimecodeLabel::text() const
{
    return m_timecode.toString(Media::Timecode::FormatColon);
}

QRectF TimecodeLabel::boundingRect() const
{
    const QFont font = scene() ? scene()->font() : QFont();
    const QRect r = QFontMetrics(font).boundingRect(text());
    const int height = r.bottom() - r.top() + 1;
    const int width = r.right() - r.left() + 1;
    QRectF rect(r.x(), 27 + 5 + height + r.y(), width, height);
    // The text then ends near the item's position instead of starting there: a rectangle 60 wide
    // at x 0 moves to -60.
    if (m_alignment & Qt::AlignRight)
        rect.moveLeft(rect.x() - width);
    return rect;
}

void TimecodeLabel::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setPen(QColor(0xa8, 0xa8, 0xa8));
    if (scene())
        painter->setFont(scene()->font());
    painter->drawText(boundingRect(), int(m_alignment), text());
}

void TimecodeLabel::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->ignore();
}
