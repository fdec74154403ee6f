#include "util/thread/BackgroundCall.h"

namespace Thread {

namespace {

QThreadPool *madePool(int threads)
{
    auto *made = new QThreadPool;
    made->setMaxThreadCount(threads);
    return made;
}

std::function<void()> &hookForTesting()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

QThreadPool *backgroundPool()
{
    static QThreadPool *const pool = madePool(4);
    return pool;
}

QThreadPool *picturePool()
{
    static QThreadPool *const pool = madePool(PictureReads);
    return pool;
}

void setPictureReadHookForTesting(std::function<void()> hook)
{
    hookForTesting() = std::move(hook);
}

std::function<void()> pictureReadHook()
{
    return hookForTesting();
}

} // namespace Thread
