#include "UtilPainting.h"

#include <QTextLayout>

namespace UtilPainting {

QPainterPath makeRoundedCorners(const QRect &rect, int radius, bool squareTop)
{
    const int w = rect.width();
    const int h = rect.height();
    const int d = radius / 2;
    QPainterPath path;
    path.moveTo(0, h - radius);
    if (squareTop) {
        path.lineTo(0, 0);
        path.lineTo(w, 0);
    } else {
        path.lineTo(0, radius);
        path.cubicTo(0, d, d, 0, radius, 0);
        path.lineTo(w - radius, 0);
        path.cubicTo(w - d, 0, w, d, w, radius);
    }
    path.lineTo(w, h - radius);
    path.cubicTo(w, h - d, w - d, h, w - radius, h);
    path.lineTo(radius, h);
    path.cubicTo(d, h, 0, h - d, 0, h - radius);
    return path;
}

QSizeF layOutText(QTextLayout &layout, qreal lineWidth)
{
    qreal height = 0;
    qreal widthUsed = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widthUsed = qMax(widthUsed, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widthUsed, height);
}

} // namespace UtilPainting
