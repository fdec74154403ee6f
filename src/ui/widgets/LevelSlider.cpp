/*
 * Paints a slider from two pictures, with the thumb placed by the value's share of the range.
 */
#include "ui/widgets/LevelSlider.h"

#include <QPainter>

LevelSlider::LevelSlider(QWidget *parent)
    : QSlider(parent)
    , m_ticks(QStringLiteral(":/style/volume-ticks"))
    , m_thumb(QStringLiteral(":/style/volume-thumb"))
{
    setRange(0, 100);
    setSingleStep(10);
    setValue(100);
}

QSize LevelSlider::sizeHint() const
{
    return m_ticks.size();
}

QSize LevelSlider::minimumSizeHint() const
{
    return m_ticks.size();
}

QPoint LevelSlider::thumbPosition() const
{
    const int travel = height() - m_thumb.height();
    const int span = maximum() - minimum();
    // Qt's y grows downwards, so the value's share is subtracted: with a travel of 200, value 75
    // of 0 to 100 gives 200 - 150 = 50. An empty range puts the thumb at the bottom instead of
    // dividing by zero.
    const int y = span == 0 ? travel : travel - (value() - minimum()) * travel / span;
    return QPoint(width() / 2 - m_thumb.width() / 2, y);
}

void LevelSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_ticks);
    painter.drawPixmap(thumbPosition(), m_thumb);
}
