#pragma once

#include <QSemaphore>
#include <QThread>

class WrappableHttp;
class WrappableHttpRequest;

// The network thread of one worker: it runs the worker's event loop and deletes the
// worker in that thread when the loop ends. Any thread may run requests through call().
class HttpWrapper : public QThread
{
    Q_OBJECT

public:
    // Takes ownership of the worker and returns once the thread is ready for requests.
    explicit HttpWrapper(WrappableHttp *worker, QObject *parent = nullptr);
    // Ends the event loop and waits for the thread; callers still waiting wake up aborted.
    ~HttpWrapper() override;

    // Runs one request, blocking the calling thread for at most twice its time-out. True
    // when the request reached its end within the waits; the request tells how it went.
    bool call(WrappableHttpRequest *request);

    WrappableHttp *worker() const { return m_worker; }

signals:
    void makeCall(WrappableHttpRequest *request);

protected:
    void run() override;

private:
    WrappableHttp *m_worker;
    QSemaphore m_ready;
};
