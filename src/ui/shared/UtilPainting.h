#pragma once

#include <QPainterPath>
#include <QRect>
#include <QSizeF>

class QPainter;
class QStyleOptionViewItem;
class QTextLayout;

namespace UtilPainting {

// The outline of a rectangle of rect's size with rounded corners, at the origin (rect's position
// is not used). With squareTop the two top corners stay square. It starts and ends at the left
// edge, radius above the bottom.
QPainterPath makeRoundedCorners(const QRect &rect, int radius, bool squareTop);

// Lays the layout's text out in lines of the width, one under the other, as item views lay out
// their texts; the widest line's natural width and the lines' total height.
QSizeF layOutText(QTextLayout &layout, qreal lineWidth);

// Draws the option's text as item views do: laid out at the box's width (word-wrapped when the
// option asks for it), each line elided to that width with the option's elide mode when the text
// does not fit the box, and placed in the box by the option's direction and alignment. With clip,
// nothing is drawn outside the placed text.
void drawItemText(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box, bool clip);

} // namespace UtilPainting
