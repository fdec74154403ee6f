#pragma once

// Whether the first show toggles full screen: the stored wish (default on) against the window's
// state; a window without a stored dock layout opens full screen even when the wish is off.
namespace FullScreenDecision {

bool toggleAtFirstShow(bool storedFullScreen, bool fullScreenNow, bool haveStoredLayout);

} // namespace FullScreenDecision
