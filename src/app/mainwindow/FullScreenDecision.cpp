#include "app/mainwindow/FullScreenDecision.h"

namespace FullScreenDecision {

bool toggleAtFirstShow(bool storedFullScreen, bool fullScreenNow, bool haveStoredLayout)
{
    if (storedFullScreen != fullScreenNow)
        return true;
    return !haveStoredLayout && !storedFullScreen && !fullScreenNow;
}

} // namespace FullScreenDecision
