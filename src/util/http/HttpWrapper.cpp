#include "util/http/HttpWrapper.h"
#include "LibraryLogging.h"

#include "util/http/LogMasking.h"
#include "util/http/WrappableHttp.h"
#include "util/http/WrappableHttpRequest.h"
#include "util/thread/Cancellation.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace {

// The calls under way in every thread, so that the close can end them. Never destroyed: calls
// may still run while the program's statics go.
struct CallsUnderWay
{
    struct Call
    {
        const HttpWrapper *wrapper;
        WrappableHttp *worker;
        WrappableHttpRequest *request;
    };

    std::mutex mutex;
    bool closing = false;
    std::vector<Call> calls;
};

CallsUnderWay &callsUnderWay()
{
    static CallsUnderWay *const calls = new CallsUnderWay;
    return *calls;
}

// Enters the call; false, and nothing entered, once the program closes.
bool enterCall(const HttpWrapper *wrapper, WrappableHttp *worker, WrappableHttpRequest *request)
{
    CallsUnderWay &under = callsUnderWay();
    std::lock_guard<std::mutex> lock(under.mutex);
    if (under.closing)
        return false;
    under.calls.push_back({wrapper, worker, request});
    return true;
}

void leaveCall(WrappableHttpRequest *request)
{
    CallsUnderWay &under = callsUnderWay();
    std::lock_guard<std::mutex> lock(under.mutex);
    under.calls.erase(std::remove_if(under.calls.begin(), under.calls.end(),
                          [request](const CallsUnderWay::Call &call) { return call.request == request; }),
        under.calls.end());
}

// A wrapper going deletes its worker: the close must not reach it afterwards.
void forgetCalls(const HttpWrapper *wrapper)
{
    CallsUnderWay &under = callsUnderWay();
    std::lock_guard<std::mutex> lock(under.mutex);
    under.calls.erase(std::remove_if(under.calls.begin(), under.calls.end(),
                          [wrapper](const CallsUnderWay::Call &call) { return call.wrapper == wrapper; }),
        under.calls.end());
}

} // namespace

HttpWrapper::HttpWrapper(WrappableHttp *worker, QObject *parent)
    : QObject(parent)
    , m_worker(worker)
{
    qRegisterMetaType<WrappableHttpRequest *>();
    // No event loop runs without the application object (a worker still at work while it is
    // destroyed at exit): none could be quit, and requests end at once unsent.
    if (!QCoreApplication::instance()) {
        m_loopless.store(true);
        return;
    }
    m_thread = std::thread([this] { run(); });
    m_adopted.acquire();
    m_worker->moveToThread(m_networkThread);
    // makeCall is emitted in the calling threads, so requests arrive as queued calls.
    connect(this, &HttpWrapper::makeCall, m_worker, &WrappableHttp::addRequest, Qt::AutoConnection);
    m_moved.release();
    m_ready.acquire();
}

HttpWrapper::~HttpWrapper()
{
    forgetCalls(this);
    if (!m_thread.joinable()) {
        delete m_worker;
        return;
    }
    // Called directly, as QThread::quit does, since no event may be delivered any more once
    // the application object is gone (objects destroyed at exit); a loop not yet running sees
    // the flag when it starts.
    m_quit.store(true);
    m_loop->quit();
    m_ownerGone.release();
    m_thread.join();
    // What the thread did, the deletion of its worker included, comes before this destruction.
    Thread::takeOver(this);
}

void HttpWrapper::run()
{
    pthread_setname_np(pthread_self(), "HttpWrapper");
    // Made here, the loop gives this thread Qt's event dispatcher.
    QEventLoop loop;
    m_networkThread = QThread::currentThread();
    m_loop = &loop;
    // The application object went after the constructor looked: the loop got no dispatcher.
    const bool loopless = !m_networkThread->eventDispatcher();
    if (loopless)
        m_loopless.store(true);
    m_adopted.release();
    m_moved.acquire();
    if (loopless) {
        m_ready.release();
        m_ownerGone.acquire();
        delete m_worker;
        Thread::handOver(this);
        return;
    }
    m_worker->init();
    m_ready.release();
    // The first thing the running loop does: exec() forgets a quit that came before it.
    QMetaObject::invokeMethod(
        &loop,
        [this, &loop] {
            if (m_quit.load())
                loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();
    // As QThread does when its run ends: objects whose deletion was left to the loop (finished
    // replies among them) go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The loop and the worker stay until the owner goes, also when somebody else ended the loop.
    m_ownerGone.acquire();
    delete m_worker;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Thread::handOver(this);
}

bool HttpWrapper::call(WrappableHttpRequest *request, Thread::CallSite site)
{
    const Thread::BlockingCall blocking(
        "HTTP request", site, [request] { return Http::urlForLog(request->url()).toString(); });
    m_worker->enqueue(request);
    if (m_loopless.load()) {
        m_worker->cancel(request);
        return true;
    }
    // A cancelled thread's request ends aborted without being sent.
    Thread::Cancellation *cancellation = Thread::Cancellation::current();
    WrappableHttp *worker = m_worker;
    const unsigned long long entered
        = cancellation ? cancellation->enter([worker, request] { worker->cancel(request); }) : 0;
    const auto leave = qScopeGuard([cancellation, entered] {
        if (entered)
            cancellation->leave(entered);
    });
    // From here the close ends the call; once the program closes, none is sent.
    const bool admitted = enterCall(this, worker, request);
    const auto underWay = qScopeGuard([admitted, request] {
        if (admitted)
            leaveCall(request);
    });
    if ((cancellation && !entered) || !admitted)
        m_worker->cancel(request);
    else
        emit makeCall(request);
    if (request->waitForResult())
        return true;
    m_worker->abortRequest(request);
    if (request->waitForResult())
        return true;
    // Giving up: once withdrawn, the worker never touches the request (nor its device) again.
    if (m_worker->withdraw(request))
        return request->waitForResult();
    return false;
}

void HttpWrapper::setClosing(bool closing)
{
    CallsUnderWay &under = callsUnderWay();
    std::lock_guard<std::mutex> lock(under.mutex);
    under.closing = closing;
    if (!closing || under.calls.empty())
        return;
    // Each call leaves the table itself once it has woken, under this lock: all are alive here.
    qCInfo(lcLibrary) << "The program closes: HTTP requests under way ended:" << under.calls.size();
    for (const CallsUnderWay::Call &call : under.calls)
        call.worker->cancel(call.request);
}

bool HttpWrapper::closing()
{
    CallsUnderWay &under = callsUnderWay();
    std::lock_guard<std::mutex> lock(under.mutex);
    return under.closing;
}
