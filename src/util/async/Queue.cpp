/*
 * Feeds operations to a farm limited to one at a time, which works inside a thread this object
 * starts and ends, and passes each finish on as its own signal.
 */
#include "util/async/Queue.h"

#include "util/async/Farm.h"
#include "util/async/Thread.h"
#include "util/core/CheckedConnect.h"

namespace Async {

Queue::Queue(QObject *parent)
    : QObject(parent)
{
    m_farm = new Farm;
    m_farm->setMaxConcurrent(1);
    // The farm runs in the thread for the queue's whole life.
    m_thread = new Thread(m_farm);
    m_thread->start(QThread::InheritPriority);
}

Queue::~Queue()
{
    // Waits for the thread and deletes the farm with it.
    delete m_thread;
    m_thread = nullptr;
    m_farm = nullptr;
}

void Queue::submitOp(Op *op)
{
    if (!op || !m_farm)
        return;
    // Must come before add(): the farm may start the operation at once, and makes itself its
    // parent, which needs both in one thread.
    op->moveToThread(m_thread);
    checked_connect(op, SIGNAL(opFinished(Async::Op *)), this, SLOT(onOpFinished(Async::Op *)));
    checked_connect(op, SIGNAL(opAborted(Async::Op *)), this, SLOT(onOpAborted(Async::Op *)));
    m_farm->add(op);
}

int Queue::size() const
{
    return m_farm ? m_farm->count() : 0;
}

void Queue::leave()
{
    m_left = true;
}

void Queue::onOpFinished(Op *op)
{
    emit opFinished(op);
    if (m_left)
        deleteLater();
}

void Queue::onOpAborted(Op *) { }

} // namespace Async
