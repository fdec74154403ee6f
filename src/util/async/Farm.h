#pragma once

#include "util/async/Op.h"

#include <QList>

#include <atomic>
#include <mutex>

namespace Async {

// An operation that runs a queue of operations, at most maxConcurrent() at once, in
// the order they were added. It owns every operation given to it and deletes each one
// once it has finished or aborted. add(), count() and runningCount() may be called
// from any thread; the rest runs in the farm's thread.
class Farm : public Op
{
    Q_OBJECT

public:
    explicit Farm(QObject *parent = nullptr);
    ~Farm() override;

    void add(Async::Op *op);

    void setMaxConcurrent(int count);
    int maxConcurrent() const;

    // Accepts nothing more and finishes once every operation has ended.
    void completeAllThenFinish();

    int runningCount() const;
    // Pending and running.
    int count() const;

    void doNextThingLater();

public slots:
    void doNextThing();
    void onOpFinished(Async::Op *op);

protected:
    void started() override;
    void aborted() override;

private:
    void maybeStartSome();

    std::atomic<bool> m_completeAll;
    std::atomic<int> m_maxConcurrent;
    QList<Op *> m_pending;
    QList<Op *> m_running;
    mutable std::mutex m_mutex;
};

} // namespace Async
