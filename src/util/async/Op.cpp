/*
 * Moves an operation through its states and emits a signal when it finishes, aborts or pauses. The
 * state is one atomic, changed before and after the started(), aborted() and paused() hooks, so
 * isRunning() is false when a hook is entered. Starting, aborting or pausing from the wrong state
 * only logs a warning.
 */
#include "util/async/Op.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QMetaType>
#include <QTimer>

namespace Async {

Op::Op(QObject *parent)
    : QObject(parent)
    , m_state(Initial)
{
    // Operations travel through queued connections between threads.
    static const int registered = qRegisterMetaType<Async::Op *>("Async::Op*");
    Q_UNUSED(registered)
}

Op::~Op()
{
    shutdownOp();
}

void Op::startOp()
{
    if (m_state != Initial) {
        qCWarning(lcLibrary) << "Op::startOp called in wrong state" << this;
        return;
    }
    // An abortOp() or pauseOp() from inside started() is refused, as the state is not Running yet.
    m_state = Starting;
    started();
    m_state = Running;
}

void Op::done()
{
    switch (m_state) {
    case Starting:
        // Called from inside started(): finish once startOp() has set running.
        QTimer::singleShot(0, this, SLOT(done()));
        return;
    case Running:
        break;
    // These go on to the finish below: work that ends late is still reported with opFinished.
    case Aborting:
    case Aborted:
    case Paused:
        qCDebug(lcLibrary) << this << ": done called after" << stateToString();
        break;
    // Finished lands here too, so a repeated done() emits no second opFinished.
    default:
        qCWarning(lcLibrary) << this << ":done called when not running but in" << stateToString();
        return;
    }
    m_state = Finished;
    emit opFinished(this);
}

void Op::abortOp()
{
    if (m_state != Running) {
        qCWarning(lcLibrary) << "Async::Op::abortOp called when not running" << this;
        return;
    }
    // Keeps a nested abortOp() from aborted() from recursing.
    m_state = Aborting;
    aborted();
    m_state = Aborted;
    emit opAborted(this);
}

void Op::pauseOp()
{
    if (m_state != Running) {
        qCWarning(lcLibrary) << "Async::Op::pauseOp called when not running" << this;
        return;
    }
    // Pausing has no in-between state of its own, so stateToString() says "Aborting" while
    // paused() runs.
    m_state = Aborting;
    paused();
    m_state = Paused;
    emit opPaused(this);
}

void Op::shutdownOp()
{
    if (m_state == Running)
        abortOp();
    // Set whatever the state was, so startOp() is refused from here on and a second shutdown does
    // not abort again.
    m_state = Shutdown;
}

QString Op::stateToString() const
{
    return stateToString(m_state);
}

QString Op::stateToString(int state)
{
    switch (state) {
    case Initial:
        return QStringLiteral("Initial");
    case Starting:
        return QStringLiteral("Starting");
    case Running:
        return QStringLiteral("Running");
    case Finished:
        return QStringLiteral("Finished");
    case Aborting:
        return QStringLiteral("Aborting");
    case Aborted:
        return QStringLiteral("Aborted");
    case Shutdown:
        return QStringLiteral("Shutdown");
    case Paused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Unknown");
    }
}

bool Op::isRunning() const
{
    return m_state == Running;
}

bool Op::isComplete() const
{
    // Loaded once, so all four comparisons judge the same state even if another thread changes it.
    const int state = m_state;
    return state == Finished || state == Aborted || state == Shutdown || state == Paused;
}

void Op::aborted() { }

void Op::paused() { }

} // namespace Async
