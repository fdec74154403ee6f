#include "MarkerDefaults.h"

namespace Markers {

namespace {
QColor &storedColor()
{
    static QColor color(Qt::green);
    return color;
}

QString &storedText()
{
    static QString text;
    return text;
}
} // namespace

void setDefaultMarkerColor(QColor color)
{
    storedColor() = color.isValid() ? color : QColor(Qt::green);
}

QColor defaultMarkerColor()
{
    return storedColor();
}

void setDefaultMarkerText(QString text)
{
    storedText() = std::move(text);
}

QString defaultMarkerText()
{
    return storedText();
}

} // namespace Markers
