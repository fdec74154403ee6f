#include "UtilPainting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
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

namespace {

// Each line of the text (lines parted by U+2028) elided to the width.
QString elidedLines(const QString &text, const QFontMetrics &metrics, Qt::TextElideMode mode, int width)
{
    const QStringList lines = text.split(QChar::LineSeparator);
    QStringList elided;
    for (const QString &line : lines)
        elided << metrics.elidedText(line, mode, width);
    return elided.join(QChar::LineSeparator);
}

} // namespace

void UtilPainting::drawItemText(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box, bool clip)
{
    QTextOption textOption;
    textOption.setWrapMode(
        option.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    QSizeF size = layOutText(layout, box.width());
    if (box.width() < size.width() || box.height() < size.height()) {
        layout.setText(elidedLines(option.text, QFontMetrics(option.font), option.textElideMode, box.width()));
        size = layOutText(layout, box.width());
    }
    const QSize layoutSize(box.width(), int(size.height()));
    const QRect placed = QStyle::alignedRect(option.direction, option.displayAlignment, layoutSize, box);
    layout.draw(painter, placed.topLeft(), QVector<QTextLayout::FormatRange>(), clip ? QRectF(placed) : QRectF());
}
