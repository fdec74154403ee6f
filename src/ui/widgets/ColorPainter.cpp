/*
 * Picks a pixmap for the colour, draws it in the middle of the given rectangle and puts the text
 * on top. paint gets the pixmap from markerPixmap, which tints the marker once per colour and
 * keeps the result in m_tints until setPixmap brings a different pixmap.
 */
#include "ui/widgets/ColorPainter.h"
#include "util/images/UtilPixmap.h"

#include <QPainter>

ColorPainter::ColorPainter(const QPixmap &pixmap, const QColor &color)
    : m_pixmap(pixmap)
    , m_color(color)
{
}

void ColorPainter::paint(QPainter *painter, const QRect &rect, const QColor &color) const
{
    const QColor used = color.isValid() ? color : m_color;
    const QPixmap sample = markerPixmap(used);
    if (sample.isNull()) {
        painter->fillRect(rect, used);
    } else {
        // A sample 16 wide in a rectangle 100 wide starting at 0 is drawn at x = 42.
        const int x = rect.left() + rect.width() / 2 - sample.width() / 2;
        const int y = rect.top() + rect.height() / 2 - sample.height() / 2;
        painter->drawPixmap(x, y, sample);
    }
    if (!m_text.isEmpty()) {
        painter->save();
        painter->setPen(Qt::black);
        painter->drawText(rect, Qt::AlignCenter, m_text);
        painter->restore();
    }
}

QPixmap ColorPainter::markerPixmap(const QColor &color) const
{
    if (!color.isValid() || m_pixmap.isNull())
        return m_pixmap;
    // The key includes alpha, so two opacities of one colour get separate tints.
    const QRgb key = color.rgba();
    auto found = m_tints.constFind(key);
    if (found != m_tints.constEnd())
        return found.value();
    const QPixmap tinted = UtilPixmap::colorize(m_pixmap, color, 1.0);
    m_tints.insert(key, tinted);
    return tinted;
}

QSize ColorPainter::size() const
{
    return m_pixmap.size();
}

void ColorPainter::setColor(const QColor &color)
{
    m_color = color;
}

void ColorPainter::setText(const QString &text)
{
    m_text = text;
}

void ColorPainter::setPixmap(const QPixmap &pixmap)
{
    if (pixmap.cacheKey() == m_pixmap.cacheKey())
        return;
    // Tints are keyed by colour alone; without this, markerPixmap would go on returning tints of
    // the old pixmap.
    m_tints.clear();
    m_pixmap = pixmap;
}
