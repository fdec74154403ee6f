#include "util/async/Farm.h"
#include "LibraryLogging.h"

#include "util/core/CheckedConnect.h"

#include <QDebug>
#include <QTimer>

namespace Async {

Farm::Farm(QObject *parent)
    : Op(parent)
    , m_completeAll(false)
    , m_maxConcurrent(1)
{
}

Farm::~Farm()
{
    // A running farm aborts and deletes all its operations here.
    shutdownOp();

    // Left over when the farm was not running: operations never started, or those
    // still running under a paused farm.
    QList<Op *> running;
    QList<Op *> pending;
    {
        std::unique_lock<std::mutex> locker(m_mutex);
        running.swap(m_running);
        pending.swap(m_pending);
    }
    for (Op *op : qAsConst(running)) {
        disconnect(op, nullptr, this, nullptr);
        delete op;
    }
    qDeleteAll(pending);
}

void Farm::add(Op *op)
{
    if (!op) {
        qCWarning(lcLibrary) << "Async::Farm::add: null operation";
        return;
    }
    std::unique_lock<std::mutex> locker(m_mutex);
    if (m_completeAll) {
        qCWarning(lcLibrary) << "Async::Farm: refusing to add after completeAllThenFinish";
        delete op;
        return;
    }
    m_pending.append(op);
    if (isRunning())
        doNextThingLater();
}

void Farm::setMaxConcurrent(int count)
{
    m_maxConcurrent = count;
    if (isRunning())
        doNextThingLater();
}

int Farm::maxConcurrent() const
{
    return m_maxConcurrent;
}

void Farm::completeAllThenFinish()
{
    m_completeAll = true;
    if (isRunning())
        doNextThingLater();
}

int Farm::runningCount() const
{
    std::unique_lock<std::mutex> locker(m_mutex);
    return m_running.size();
}

int Farm::count() const
{
    std::unique_lock<std::mutex> locker(m_mutex);
    return m_pending.size() + m_running.size();
}

void Farm::doNextThingLater()
{
    // Queued, so it runs in the farm's thread whichever thread asks.
    QTimer::singleShot(0, this, SLOT(doNextThing()));
}

void Farm::started()
{
    doNextThingLater();
}

void Farm::doNextThing()
{
    if (!isRunning())
        return;
    if (m_completeAll) {
        bool empty;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            empty = m_pending.isEmpty() && m_running.isEmpty();
        }
        if (empty) {
            done();
            return;
        }
    }
    maybeStartSome();
}

void Farm::maybeStartSome()
{
    // An operation may call back into the farm while it starts (even abort it), so
    // each start happens with the mutex released and the farm's state looked at again.
    while (isRunning()) {
        Op *op = nullptr;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            if (m_running.size() < m_maxConcurrent && !m_pending.isEmpty()) {
                op = m_pending.takeFirst();
                op->setParent(this);
                checked_connect(op, SIGNAL(opFinished(Async::Op *)), this, SLOT(onOpFinished(Async::Op *)));
                checked_connect(op, SIGNAL(opAborted(Async::Op *)), this, SLOT(onOpFinished(Async::Op *)));
                m_running.append(op);
            }
        }
        if (!op)
            break;
        op->startOp();
    }
}

void Farm::onOpFinished(Op *op)
{
    {
        std::unique_lock<std::mutex> locker(m_mutex);
        if (!m_running.removeOne(op)) {
            locker.unlock();
            // Only the address: an operation the farm does not hold may be gone already.
            qCWarning(lcLibrary) << "Async::Farm::onOpFinished unexpected from" << static_cast<const void *>(op);
            return;
        }
    }
    op->deleteLater();
    doNextThingLater();
}

void Farm::aborted()
{
    for (;;) {
        Op *op;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            if (m_running.isEmpty())
                break;
            op = m_running.takeFirst();
            disconnect(op, nullptr, this, nullptr);
        }
        op->abortOp();
        delete op;
    }

    QList<Op *> pending;
    {
        std::unique_lock<std::mutex> locker(m_mutex);
        pending.swap(m_pending);
    }
    // Never started: they emit nothing.
    qDeleteAll(pending);
}

} // namespace Async
