#pragma once

#include <QRect>

#include <functional>

class QWidget;

namespace FullScreen {

// The geometry a window gets on leaving full screen: pulled 20 pixels in from the screen's left
// and 30 from its top, moved back on when it reaches past the right or bottom, then shrunk to fit.
// The move and shrink thresholds differ by one pixel, as the window manager's frame needs.
QRect fitted(const QRect &screen, const QRect &window);

// Switches the window in or out of full screen; on leaving, the window is fitted to its screen.
void toggle(QWidget *window);

// The part of the window's screen that windows may take: the screen less the desktop's panels
// and docks.
QRect availableGeometry(const QWidget *window);
// Tests lay a window out as on a screen of the size they give; an empty function gives the
// screens' own back.
void setAvailableGeometryForTesting(const std::function<QRect(const QWidget *window)> &geometry);

} // namespace FullScreen

namespace TextZoom {

// Walks up from the focus widget until one handles the step: a widget with its own text zoom, or
// the logging panel's host (object name "LoggingPanel"), whose step panelStep takes. False when
// nothing handled it or there is no focus widget.
bool walk(QWidget *focus, bool in, const std::function<bool(bool in)> &panelStep);

} // namespace TextZoom
