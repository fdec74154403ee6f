/*
 * Compares flags alone: with no stored layout, only a window already full screen is toggled.
 */
#include "app/mainwindow/FullScreenDecision.h"

namespace FullScreenDecision {

bool toggleAtFirstShow(bool storedFullScreen, bool fullScreenNow, bool haveStoredLayout)
{
    if (!haveStoredLayout)
        return fullScreenNow;
    return storedFullScreen != fullScreenNow;
}

} // namespace FullScreenDecision
