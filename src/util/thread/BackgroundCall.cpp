#include "util/thread/BackgroundCall.h"

namespace Thread {

QThreadPool *backgroundPool()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(4);
        return made;
    }();
    return pool;
}

} // namespace Thread
