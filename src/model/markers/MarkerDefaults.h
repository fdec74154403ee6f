#pragma once

#include <QColor>
#include <QString>

// The colour and comment that new markers get when none is given; set by the preferences.
// GUI thread only.
namespace Markers {

// An invalid colour makes the default green again.
void setDefaultMarkerColor(QColor color);
// Green until set.
QColor defaultMarkerColor();
void setDefaultMarkerText(QString text);
// Empty until set.
QString defaultMarkerText();

} // namespace Markers
