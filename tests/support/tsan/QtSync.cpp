// Linked into the test programs of the ThreadSanitizer build only (scripts/tsan).
//
// Qt is not built with ThreadSanitizer. Its mutexes, read-write locks, wait conditions and
// semaphores take their fast paths in the program's own inline code, which the tool sees, but
// wait and wake in Qt's library, which it does not: a lock handed over under contention would
// look like no synchronisation at all. The same holds for work handed to another thread through
// Qt's queues. These definitions stand in front of Qt's own functions (the program's calls bind
// to them first), call Qt's, and tell the tool what they did: a lock acquires what the last unlock
// of the same object released, and queued work takes over (Thread::queuedWork) what was done
// before it was posted, a wait that saw a thread end takes over what the thread handed over at
// its end, a wait for a pool's tasks takes over what they did, and the last copy of a future to
// let go of its results takes over what the others did. They change nothing else.
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QFutureInterface>
#include <QList>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QReadWriteLock>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <private/qobject_p.h>

#include <functional>
#include <future>
#include <memory>

#include <sanitizer/tsan_interface.h>

// What the calling thread does in between is not seen by the tool.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// Qt's own function of that mangled name (every Qt 5 symbol carries the version "Qt_5").
template<typename Function>
Function qtFunction(const char *name)
{
    void *symbol = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!symbol) {
        std::fprintf(stderr, "tsan Qt locks: %s not found in Qt\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

// The start of a queued call's own data (Qt 5.15's QMetaCallEvent keeps it private): checked
// against the event's public view of it before it is used.
struct QueuedCallData
{
    void *slotObject;
    void **args;
    void *callFunction;
    int argumentCount;
};

// A queued signal's arguments are copied inside Qt's library, after the sender's last point the
// tool knows of. The receiving thread takes them over as fresh copies, made unseen: to the tool
// they begin here.
void argumentsHandedOver(QEvent *event)
{
    auto *call = dynamic_cast<QMetaCallEvent *>(event);
    if (!call)
        return;
    const auto *data = reinterpret_cast<const QueuedCallData *>(
        reinterpret_cast<const char *>(call) + sizeof(QAbstractMetaCallEvent));
    if (data->args != call->args() || data->argumentCount < 2 || data->argumentCount > 64)
        return;
    const int *types = call->types();
    void **args = call->args();
    __tsan_ignore_thread_begin();
    for (int i = 1; i < data->argumentCount; ++i) {
        void *fresh = args[i] ? QMetaType::create(types[i], args[i]) : nullptr;
        if (fresh) {
            QMetaType::destroy(types[i], args[i]);
            args[i] = fresh;
        }
    }
    __tsan_ignore_thread_end();
}

// Every event a thread's loop delivers takes over what was done before work was posted to it.
bool eventDelivered(void **data)
{
    __tsan_acquire(const_cast<void *>(Thread::queuedWork()));
    auto *event = static_cast<QEvent *>(data[1]);
    if (event && event->type() == QEvent::MetaCall)
        argumentsHandedOver(event);
    return false;
}

const bool eventHookInstalled = QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);

void acquired(const void *lock)
{
    __tsan_acquire(const_cast<void *>(lock));
}

void releasing(const void *lock)
{
    __tsan_release(const_cast<void *>(lock));
}

} // namespace

void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<void (*)(QBasicMutex *)>("_ZN11QBasicMutex12lockInternalEv");
    qt(this);
    acquired(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<bool (*)(QBasicMutex *, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto qt = qtFunction<void (*)(QBasicMutex *)>("_ZN11QBasicMutex14unlockInternalEv");
    releasing(this);
    qt(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    qt(this);
    acquired(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto qt = qtFunction<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto qt = qtFunction<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    releasing(this);
    qt(this);
}

void QReadWriteLock::lockForRead()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock11lockForReadEv");
    qt(this);
    acquired(this);
}

bool QReadWriteLock::tryLockForRead()
{
    static const auto qt = qtFunction<bool (*)(QReadWriteLock *)>("_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = qt(this);
    if (locked)
        acquired(this);
    return locked;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    static const auto qt = qtFunction<bool (*)(QReadWriteLock *, int)>("_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QReadWriteLock::lockForWrite()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock12lockForWriteEv");
    qt(this);
    acquired(this);
}

bool QReadWriteLock::tryLockForWrite()
{
    static const auto qt = qtFunction<bool (*)(QReadWriteLock *)>("_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = qt(this);
    if (locked)
        acquired(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    static const auto qt = qtFunction<bool (*)(QReadWriteLock *, int)>("_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = qt(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const auto qt = qtFunction<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock6unlockEv");
    releasing(this);
    qt(this);
}

// A wait lets go of the lock it was given and takes it again.
bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    releasing(lockedMutex);
    const bool woken = qt(this, lockedMutex, deadline);
    acquired(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    static const auto qt
        = qtFunction<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    releasing(lockedMutex);
    const bool woken = qt(this, lockedMutex, time);
    acquired(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lockedReadWriteLock, QDeadlineTimer deadline)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QReadWriteLock *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    releasing(lockedReadWriteLock);
    const bool woken = qt(this, lockedReadWriteLock, deadline);
    acquired(lockedReadWriteLock);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lockedReadWriteLock, unsigned long time)
{
    static const auto qt = qtFunction<bool (*)(QWaitCondition *, QReadWriteLock *, unsigned long)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    releasing(lockedReadWriteLock);
    const bool woken = qt(this, lockedReadWriteLock, time);
    acquired(lockedReadWriteLock);
    return woken;
}

// A semaphore hands over what was done before each release to whoever acquires after it.
void QSemaphore::acquire(int n)
{
    static const auto qt = qtFunction<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7acquireEi");
    qt(this, n);
    acquired(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto qt = qtFunction<bool (*)(QSemaphore *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = qt(this, n);
    if (taken)
        acquired(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto qt = qtFunction<bool (*)(QSemaphore *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = qt(this, n, timeout);
    if (taken)
        acquired(this);
    return taken;
}

void QSemaphore::release(int n)
{
    static const auto qt = qtFunction<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7releaseEi");
    releasing(this);
    qt(this, n);
}

// Work posted to another thread: a function queued on an object's thread, or a task of a thread
// pool. The work is whole when it is handed over; it takes over first thing when it runs.
bool QMetaObject::invokeMethodImpl(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
{
    static const auto qt = qtFunction<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    releasing(Thread::queuedWork());
    return qt(object, slot, type, ret);
}

// A signal may be queued to another thread: what came before it is handed over.
void QMetaObject::activate(QObject *sender, int signalIndex, void **argv)
{
    static const auto qt = qtFunction<void (*)(QObject *, int, void **)>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    releasing(Thread::queuedWork());
    qt(sender, signalIndex, argv);
}

void QMetaObject::activate(QObject *sender, const QMetaObject *metaObject, int localSignalIndex, void **argv)
{
    static const auto qt = qtFunction<void (*)(QObject *, const QMetaObject *, int, void **)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    releasing(Thread::queuedWork());
    qt(sender, metaObject, localSignalIndex, argv);
}

void QMetaObject::activate(QObject *sender, int signalOffset, int localSignalIndex, void **argv)
{
    static const auto qt
        = qtFunction<void (*)(QObject *, int, int, void **)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    releasing(Thread::queuedWork());
    qt(sender, signalOffset, localSignalIndex, argv);
}

// An event posted to another thread's loop: what came before is handed over with it.
void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    static const auto qt
        = qtFunction<void (*)(QObject *, QEvent *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    releasing(Thread::queuedWork());
    qt(receiver, event, priority);
}

void QThreadPool::start(QRunnable *runnable, int priority)
{
    static const auto qt = qtFunction<void (*)(QThreadPool *, QRunnable *, int)>("_ZN11QThreadPool5startEP9QRunnablei");
    releasing(Thread::queuedWork());
    qt(this, runnable, priority);
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static const auto qt
        = qtFunction<void (*)(QThreadPool *, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    releasing(Thread::queuedWork());
    qt(this, std::move(functionToRun), priority);
}

bool QThreadPool::tryStart(QRunnable *runnable)
{
    static const auto qt = qtFunction<bool (*)(QThreadPool *, QRunnable *)>("_ZN11QThreadPool8tryStartEP9QRunnable");
    releasing(Thread::queuedWork());
    return qt(this, runnable);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    static const auto qt
        = qtFunction<bool (*)(QThreadPool *, std::function<void()>)>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    releasing(Thread::queuedWork());
    return qt(this, std::move(functionToRun));
}

// A task of QtConcurrent::run asks whether it was cancelled first thing when a pool thread runs it
// (RunFunctionTask::run, compiled into the program), before its own call of the function reads
// the task: the pool's hand-over of the task is taken over there.
bool QFutureInterfaceBase::isCanceled() const
{
    static const auto qt
        = qtFunction<bool (*)(const QFutureInterfaceBase *)>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    acquired(Thread::queuedWork());
    return qt(this);
}

// A future's results are kept in the state its copies share and freed by the copy that lets go
// of it last (~QFutureInterface<T>, compiled into the program), which may be a watcher's on the
// GUI thread while the task's on a pool thread has just reported its result: the count that
// tells the last one runs in Qt's library. Each copy that lets go hands over what it did, and
// the last takes over what the others did, on the state's mutex.
bool QFutureInterfaceBase::derefT() const
{
    static const auto qt = qtFunction<bool (*)(const QFutureInterfaceBase *)>("_ZNK20QFutureInterfaceBase6derefTEv");
    const void *state = mutex();
    releasing(state);
    const bool others = qt(this);
    if (!others)
        acquired(state);
    return others;
}

// A task of QtConcurrent::run reports that it is finished (RunFunctionTask::run, compiled into
// the program) once its function has returned: what it did is handed over there, and a wait
// for the pool to have done all its tasks takes it over.
void QFutureInterfaceBase::reportFinished()
{
    static const auto qt = qtFunction<void (*)(QFutureInterfaceBase *)>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    releasing(Thread::queuedWorkDone());
    qt(this);
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto qt = qtFunction<bool (*)(QThreadPool *, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = qt(this, msecs);
    if (done)
        acquired(Thread::queuedWorkDone());
    return done;
}

// A wait that saw the thread end takes over what the thread handed over at its end: a run() of
// the program's ends with Thread::handOver(this), a function of QThread::create below.
bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto qt = qtFunction<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = qt(this, deadline);
    if (ended)
        acquired(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto qt = qtFunction<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = qt(this, time);
    if (ended)
        acquired(this);
    return ended;
}

// The function of QThread::create runs inside Qt's own run(): it hands its thread over when it
// returns (or throws). The thread is known before it can start.
QThread *QThread::createThreadImpl(std::future<void> &&future)
{
    static const auto qt
        = qtFunction<QThread *(*)(std::future<void> &&)>("_ZN7QThread16createThreadImplEOSt6futureIvE");
    auto self = std::make_shared<QThread *>(nullptr);
    QThread *thread = qt(std::async(std::launch::deferred, [function = std::move(future), self]() mutable {
        struct End
        {
            const std::shared_ptr<QThread *> &thread;
            ~End() { releasing(*thread); }
        } end {self};
        function.get();
    }));
    *self = thread;
    return thread;
}

// A list's array, its reference count at its head, may be moved by realloc() inside Qt's library,
// where the tool does not follow the move: what other threads released on the count (dropping
// their copies) would be lost, and the owner's later frees of the nodes would look unordered
// with those threads' reads. The owner takes it over before the array may move.
void **QListData::append()
{
    static const auto qt = qtFunction<void **(*)(QListData *)>("_ZN9QListData6appendEv");
    acquired(d);
    return qt(this);
}

void **QListData::append(int n)
{
    static const auto qt = qtFunction<void **(*)(QListData *, int)>("_ZN9QListData6appendEi");
    acquired(d);
    return qt(this, n);
}

void **QListData::append(const QListData &l)
{
    static const auto qt = qtFunction<void **(*)(QListData *, const QListData &)>("_ZN9QListData6appendERKS_");
    acquired(d);
    return qt(this, l);
}

void **QListData::prepend()
{
    static const auto qt = qtFunction<void **(*)(QListData *)>("_ZN9QListData7prependEv");
    acquired(d);
    return qt(this);
}

void **QListData::insert(int i)
{
    static const auto qt = qtFunction<void **(*)(QListData *, int)>("_ZN9QListData6insertEi");
    acquired(d);
    return qt(this, i);
}

void QListData::realloc(int alloc)
{
    static const auto qt = qtFunction<void (*)(QListData *, int)>("_ZN9QListData7reallocEi");
    acquired(d);
    qt(this, alloc);
}
