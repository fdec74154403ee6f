#pragma once

#include <QPainterPath>
#include <QRect>

namespace UtilPainting {

// The outline of a rectangle of rect's size with rounded corners, at the origin (rect's position
// is not used). With squareTop the two top corners stay square. It starts and ends at the left
// edge, radius above the bottom.
QPainterPath makeRoundedCorners(const QRect &rect, int radius, bool squareTop);

} // namespace UtilPainting
