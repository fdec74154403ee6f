#pragma once

#include <QPainterPath>
#include <QRect>
#include <QSizeF>

class QTextLayout;

namespace UtilPainting {

// The outline of a rectangle of rect's size with rounded corners, at the origin (rect's position
// is not used). With squareTop the two top corners stay square. It starts and ends at the left
// edge, radius above the bottom.
QPainterPath makeRoundedCorners(const QRect &rect, int radius, bool squareTop);

// Lays the layout's text out in lines of the width, one under the other, as item views lay out
// their texts; the widest line's natural width and the lines' total height.
QSizeF layOutText(QTextLayout &layout, qreal lineWidth);

} // namespace UtilPainting
