#pragma once

// The thread of a stand-in server. It makes the server's core object in the thread, has it
// listen on 127.0.0.1 (a free port unless one is asked for) and runs the thread's event loop until stopped: clients
// under test block their calling thread until the reply has come, so a server on that thread
// would never answer.
//
// The core needs listen(quint16 port) -> bool, port() -> quint16 and error() -> QString.

#include "util/thread/ThreadSanitizer.h"

#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

template<typename Core>
class StandInThread : public QThread
{
public:
    using Make = std::function<std::unique_ptr<Core>()>;

    // Starts a thread with the core that make() gives; the running one, if any, stops first.
    // False, with errorString(), when the core cannot listen.
    static bool start(
        std::unique_ptr<StandInThread> &thread, Make make, quint16 &port, QString &errorString, quint16 wanted = 0)
    {
        stop(thread);
        thread.reset(new StandInThread(std::move(make)));
        thread->m_wanted = wanted;
        if (!thread->begin()) {
            errorString = thread->m_error;
            thread->wait();
            thread.reset();
            return false;
        }
        port = thread->m_port;
        return true;
    }

    static void stop(std::unique_ptr<StandInThread> &thread)
    {
        if (!thread)
            return;
        thread->quit();
        thread->wait();
        Thread::takeOver(thread.get());
        thread.reset();
    }

    // Runs the function with the core in the server thread and waits for it; at once when
    // called from there (from a handler of the server's own).
    void inThread(const std::function<void(Core *)> &function)
    {
        if (QThread::currentThread() == this) {
            function(m_core);
            return;
        }
        bool done = false;
        QMetaObject::invokeMethod(m_core, Thread::queued([&] {
            function(m_core);
            std::lock_guard<std::mutex> lock(m_mutex);
            done = true;
            m_condition.notify_all();
        }),
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [&done] { return done; });
    }

protected:
    void run() override
    {
        runCore();
        // Everything the server did comes before stop() goes on.
        Thread::handOver(this);
    }

private:
    void runCore()
    {
        const std::unique_ptr<Core> core = m_make();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_listening = core->listen(m_wanted);
            m_port = core->port();
            m_error = core->error();
            m_core = core.get();
            m_ready = true;
            m_condition.notify_all();
        }
        if (m_listening)
            exec();
    }

    explicit StandInThread(Make make)
        : m_make(std::move(make))
    {
    }

    // Returns once the core listens (or failed to).
    bool begin()
    {
        QThread::start();
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_ready; });
        return m_listening;
    }

    Make m_make;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_ready = false;
    Core *m_core = nullptr;
    bool m_listening = false;
    quint16 m_wanted = 0;
    quint16 m_port = 0;
    QString m_error;
};
