#include "util/async/Thread.h"
#include "LibraryLogging.h"

#include "util/async/AsyncThreadQuitter.h"
#include "util/async/Op.h"
#include "util/core/CheckedConnect.h"
#include "util/thread/ThreadSanitizer.h"

#include <QDebug>

namespace Async {

Thread::Thread(Op *op, QObject *parent)
    : QThread(parent)
{
    init(op);
}

Thread::Thread(QObject *parent)
    : QThread(parent)
{
}

Thread::~Thread()
{
    if (isRunning()) {
        quit();
        wait();
    }
    // What the thread did to the operation, its quitter's disconnection included, comes before
    // the deletion here.
    ::Thread::takeOver(this);
    delete m_op;
}

void Thread::init(Op *op)
{
    if (isRunning()) {
        qCWarning(lcLibrary) << "Async::Thread::init: refused while the thread runs" << op;
        return;
    }
    // A run that has ended read the operation held before.
    ::Thread::takeOver(this);
    if (op == m_op)
        return;
    delete m_op;
    m_op = op;
    if (m_op)
        m_op->moveToThread(this);
}

void Thread::run()
{
    qCDebug(lcLibrary) << "Async::Thread: starting thread id:" << QThread::currentThreadId() << "for" << m_op;

    {
        AsyncThreadQuitter quitter;
        if (m_op) {
            checked_connect(m_op, SIGNAL(opFinished(Async::Op *)), &quitter, SLOT(quit()));
            m_op->startOp();
        }

        exec();

        if (m_op) {
            if (m_op->isRunning())
                m_op->abortOp();
            m_op->moveToThread(thread());
        }
    }
    qCDebug(lcLibrary) << "Async::Thread: exiting thread id:" << QThread::currentThreadId();
    // Qt's join is not seen by the thread checker: the destructor takes this over after wait().
    ::Thread::handOver(this);
}

} // namespace Async
