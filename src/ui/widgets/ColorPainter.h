#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

// Draws a colour sample: the marker pixmap tinted with the colour, centred and unscaled, or the
// whole rectangle filled when there is no pixmap; an optional text over it. Tinted pixmaps are
// kept per colour, since table cells paint the same few colours again and again.
class ColorPainter
{
public:
    explicit ColorPainter(const QPixmap &pixmap = QPixmap(), const QColor &color = QColor());

    // With the default colour when the given one is invalid.
    void paint(QPainter *painter, const QRect &rect, const QColor &color) const;
    // The untinted pixmap for an invalid colour or a null pixmap.
    QPixmap markerPixmap(const QColor &color) const;
    QSize size() const;

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QPixmap pixmap() const { return m_pixmap; }
    // The same pixmap again keeps the tints made from it.
    void setPixmap(const QPixmap &pixmap);

private:
    QPixmap m_pixmap;
    QColor m_color;
    QString m_text;
    mutable QHash<QRgb, QPixmap> m_tints;
};
