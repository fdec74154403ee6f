#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>
#include <utility>

namespace Thread {

// The threads that background calls run on: a pool of their own, so that calls waiting on a
// slow server never hold up the work of Qt's global pool (the service checks). It is never
// deleted: a call still waiting at exit must not hold the program's end.
QThreadPool *backgroundPool();

// The threads pictures are read on as views draw them (thumbnails fetched from the files
// service and decoded, SVGs drawn by their child): a pool of their own, PictureReads at a time,
// the others waiting their turn in the order asked. So pictures from a files service that does
// not answer, or drawings held to their limits, never hold the threads of what the user asked
// for (the background pool's drags, records, imports and exports). Never deleted either.
constexpr int PictureReads = 2;
QThreadPool *picturePool();

// Run on the picture pool's thread at the start of each picture read; for tests that hold the
// reads. Set from the GUI thread while no picture is read.
void setPictureReadHookForTesting(std::function<void()> hook);
std::function<void()> pictureReadHook();

// Runs work() on a thread of the pool, then done(result) (done() for a void work) on the
// context's thread through its event loop, unless the context has been deleted by then.
template<typename Work, typename Done>
void runOnPool(QThreadPool *pool, QObject *context, Work work, Done done)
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
    watcher->setFuture(QtConcurrent::run(pool, std::move(work)));
}

// Runs work() on a thread of the background pool, then done(result) (done() for a void work)
// on the context's thread through its event loop, unless the context has been deleted by then.
// Called from the context's thread. The work must touch nothing the context's thread owns: it
// takes values by copy and gives its result back as a value.
template<typename Work, typename Done>
void runInBackground(QObject *context, Work work, Done done)
{
    runOnPool(backgroundPool(), context, std::move(work), std::move(done));
}

// The same for a picture a view shows: on the picture pool, after the test hook.
template<typename Work, typename Done>
void readPictureInBackground(QObject *context, Work work, Done done)
{
    runOnPool(
        picturePool(), context,
        [hook = pictureReadHook(), work = std::move(work)]() mutable {
            if (hook)
                hook();
            return work();
        },
        std::move(done));
}

} // namespace Thread
