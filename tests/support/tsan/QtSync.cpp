// Linked into the test programs of the ThreadSanitizer build only (scripts/tsan).
//
// Qt is not built with ThreadSanitizer. Its mutexes, read-write locks, wait conditions and
// semaphores take their fast paths in the program's own inline code, which the tool sees, but
// wait and wake in Qt's library, which it does not: a lock handed over under contention would
// look like no synchronisation at all. The same holds for work handed to another thread through
// Qt's queues. These definitions stand in front of Qt's own functions (the program's calls bind
// to them first), call Qt's, and tell the tool what they did: a lock acquires what the last unlock
// of the same object released, and queued work takes over (Thread::queuedWork) what was done
// before it was posted. They change nothing else.
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QReadWriteLock>
#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>

#include <sanitizer/tsan_interface.h>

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

// Every event a thread's loop delivers takes over what was done before work was posted to it.
bool eventDelivered(void **)
{
    __tsan_acquire(const_cast<void *>(Thread::queuedWork()));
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
