#pragma once

// Whether the first show toggles full screen. With a stored dock layout the window comes back as
// the user left it: the stored wish (default on) against the window's state. Without one (the
// first start) it opens as a window: full screen would hide its title bar and the desktop's menu
// bar, and on a small screen cut docks off at the edge.
namespace FullScreenDecision {

bool toggleAtFirstShow(bool storedFullScreen, bool fullScreenNow, bool haveStoredLayout);

} // namespace FullScreenDecision
