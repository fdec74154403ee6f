#include "util/http/HttpWrapper.h"

#include "util/http/WrappableHttp.h"
#include "util/http/WrappableHttpRequest.h"
#include "util/thread/ThreadSanitizer.h"

HttpWrapper::HttpWrapper(WrappableHttp *worker, QObject *parent)
    : QThread(parent)
    , m_worker(worker)
{
    qRegisterMetaType<WrappableHttpRequest *>();
    m_worker->moveToThread(this);
    // makeCall is emitted in the calling threads, so requests arrive as queued calls.
    connect(this, &HttpWrapper::makeCall, m_worker, &WrappableHttp::addRequest, Qt::AutoConnection);
    start(QThread::InheritPriority);
    m_ready.acquire();
    m_ready.release();
}

HttpWrapper::~HttpWrapper()
{
    quit();
    wait();
    // What the thread did, the deletion of its worker included, comes before this destruction.
    Thread::takeOver(this);
}

void HttpWrapper::run()
{
    m_worker->init();
    m_ready.release();
    exec();
    delete m_worker;
    Thread::handOver(this);
}

bool HttpWrapper::call(WrappableHttpRequest *request)
{
    m_worker->enqueue(request);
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
