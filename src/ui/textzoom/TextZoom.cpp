/*
 * Steps a widget's text size by one pixel through its style sheet; the interface class applies
 * these steps to the target widget it is given.
 */
#include "TextZoom.h"

#include <QWidget>

namespace {

constexpr int SmallestSize = 6;
constexpr int LargestSize = 16;

void applySize(QWidget *widget, int current, int next)
{
    // The lower bound holds for both directions: from 7 the next size is 6, and from 6 the wanted
    // 5 becomes 6 again, so nothing changes.
    if (next < SmallestSize + 1)
        next = SmallestSize;
    if (next == current)
        return;
    // Cleared first so that the new size is taken even when the text is the same as before.
    widget->setStyleSheet(QString());
    widget->setStyleSheet(QStringLiteral("font-size: %1px;").arg(next));
}

} // namespace

void increaseWidgetFontSize(QWidget *widget)
{
    if (!widget)
        return;
    const int size = widget->font().pixelSize();
    applySize(widget, size, size < LargestSize ? size + 1 : LargestSize);
}

void decreaseWidgetFontSize(QWidget *widget)
{
    if (!widget)
        return;
    const int size = widget->font().pixelSize();
    // 17 steps to 16 as usual, while larger sizes jump there at once: 24 gives 16, not 23.
    applySize(widget, size, size < LargestSize + 2 ? size - 1 : LargestSize);
}

AbstractTextZoomInterface::AbstractTextZoomInterface(QWidget *target)
    : m_target(target)
{
}

AbstractTextZoomInterface::~AbstractTextZoomInterface() = default;

// The target is a QPointer, so once the widget is deleted this does nothing, yet the request still
// counts as handled.
bool AbstractTextZoomInterface::increaseFontSize()
{
    increaseWidgetFontSize(m_target);
    return true;
}

bool AbstractTextZoomInterface::decreaseFontSize()
{
    decreaseWidgetFontSize(m_target);
    return true;
}

QWidget *AbstractTextZoomInterface::textZoomTarget() const
{
    return m_target;
}

void AbstractTextZoomInterface::setTextZoomTarget(QWidget *target)
{
    m_target = target;
}

bool AbstractTextZoomInterface::skipsTextZoom() const
{
    return m_skip;
}

void AbstractTextZoomInterface::setSkipTextZoom(bool skip)
{
    m_skip = skip;
}
