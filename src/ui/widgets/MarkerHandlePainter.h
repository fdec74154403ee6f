#pragma once

#include <QPixmap>

#include <memory>

class ColorPainter;
class QColor;
class QPainter;
class QRect;

// Draws the marker handle of a colour cell, centred in the cell: the black handle for a missing
// or black colour, otherwise the handle tinted with the colour. Both pictures are loaded once for
// the process; each painter keeps its own tints, so one painter per delegate.
class MarkerHandlePainter
{
public:
    MarkerHandlePainter();
    ~MarkerHandlePainter();

    void paint(QPainter *painter, const QRect &rect, const QColor &colour) const;

    // The untinted handle, the sample that colour editors show.
    static QPixmap handle();

private:
    mutable std::unique_ptr<ColorPainter> m_tinted;
};
