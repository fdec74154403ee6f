#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>

namespace Thread {

namespace {

QThreadPool *backgroundMade = nullptr;
QThreadPool *picturesMade = nullptr;

// The pools' idle threads end with the application object, so that what they keep for their
// next calls goes before it, as the main thread's does: their HTTP clients, each with a network
// thread running an event loop. Calls still running are not waited for.
void endIdleThreads()
{
    for (QThreadPool *pool : {backgroundMade, picturesMade}) {
        if (pool) {
            pool->clear();
            pool->waitForDone(0);
        }
    }
}

QThreadPool *madePool(int threads, QThreadPool **made)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(threads);
    // Once, for both pools.
    if (!backgroundMade && !picturesMade)
        qAddPostRoutine(endIdleThreads);
    *made = pool;
    return pool;
}

std::function<void()> &hookForTesting()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

QThreadPool *backgroundPool()
{
    static QThreadPool *const pool = madePool(4, &backgroundMade);
    return pool;
}

QThreadPool *picturePool()
{
    static QThreadPool *const pool = madePool(PictureReads, &picturesMade);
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
