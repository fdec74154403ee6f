#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>

namespace Thread {

namespace {

QThreadPool *madePool = nullptr;

// The pool's idle threads end with the application object, so that what they keep for their
// next calls goes before it, as the main thread's does: their HTTP clients, each with a network
// thread running an event loop. Calls still running are not waited for.
void endIdleThreads()
{
    madePool->clear();
    madePool->waitForDone(0);
}

} // namespace

QThreadPool *backgroundPool()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(4);
        madePool = made;
        qAddPostRoutine(endIdleThreads);
        return made;
    }();
    return pool;
}

} // namespace Thread
