/*
 * Holds one process-wide maker of search threads behind a mutex, so stores get threads without
 * knowing their class.
 */
#include "model/search/SearchThreadInterface.h"

#include <QMutex>

namespace Search {

namespace {

QMutex makerMutex;

ThreadMaker &installedMaker()
{
    static ThreadMaker maker;
    return maker;
}

} // namespace

ThreadInterface::~ThreadInterface() = default;

void installThreadMaker(ThreadMaker maker)
{
    QMutexLocker lock(&makerMutex);
    installedMaker() = std::move(maker);
}

ThreadInterface *makeThread(QObject *parent)
{
    ThreadMaker maker;
    {
        QMutexLocker lock(&makerMutex);
        // Copied so that the maker runs unlocked and may itself install another.
        maker = installedMaker();
    }
    return maker ? maker(parent) : nullptr;
}

} // namespace Search
