#pragma once

#include "util/thread/GuiThreadCheck.h"

#include <QObject>
#include <QSemaphore>

#include <atomic>
#include <thread>

class QEventLoop;
class QThread;
class WrappableHttp;
class WrappableHttpRequest;

// The network thread of one worker: it runs the worker's event loop and deletes the
// worker in that thread when the loop ends. Any thread may run requests through call().
// The thread is joined, not only waited for: Qt's own threads are detached and may still be
// tearing down their thread-local data while the process exits.
class HttpWrapper : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the worker and returns once the thread is ready for requests.
    explicit HttpWrapper(WrappableHttp *worker, QObject *parent = nullptr);
    // Ends the event loop and joins the thread; callers still waiting wake up aborted.
    ~HttpWrapper() override;

    // Runs one request, blocking the calling thread for at most twice its time-out. True
    // when the request reached its end within the waits; the request tells how it went. A
    // blocking call of the GUI-thread check, named by the line that calls it. Without the
    // application object when the thread was made, the request ends at once, cancelled.
    bool call(WrappableHttpRequest *request, Thread::CallSite site = {});

    // While set (the program ends), no call waits on a server: setting it ends every call under
    // way, on any thread, at once as cancelled (its reply aborted), and a call made while it is
    // set ends at once unsent.
    static void setClosing(bool closing);
    static bool closing();

    WrappableHttp *worker() const { return m_worker; }

signals:
    void makeCall(WrappableHttpRequest *request);

private:
    void run();

    WrappableHttp *m_worker;
    // Set by the thread before it lets the constructor go on.
    QThread *m_networkThread = nullptr;
    QEventLoop *m_loop = nullptr;
    std::atomic<bool> m_quit {false};
    // No event loop could run: requests are cancelled unsent.
    std::atomic<bool> m_loopless {false};
    QSemaphore m_adopted;
    QSemaphore m_moved;
    QSemaphore m_ready;
    QSemaphore m_ownerGone;
    std::thread m_thread;
};
