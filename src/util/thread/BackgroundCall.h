#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace Thread {

// The threads that background calls run on: a pool of their own, so that calls waiting on a
// slow server never hold up the work of Qt's global pool (the service checks). It is never
// deleted: a call still waiting at exit must not hold the program's end.
QThreadPool *backgroundPool();

// Runs work() on a thread of the background pool, then done(result) (done() for a void work)
// on the context's thread through its event loop, unless the context has been deleted by then.
// Called from the context's thread. The work must touch nothing the context's thread owns: it
// takes values by copy and gives its result back as a value.
template<typename Work, typename Done>
void runInBackground(QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        if constexpr (std::is_void_v<Result>)
            done();
        else
            done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(backgroundPool(), std::move(work)));
}

} // namespace Thread
