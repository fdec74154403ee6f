#pragma once

#include "util/thread/MessageProcessor.h"
#include "util/thread/ThreadSanitizer.h"

#include <QDebug>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

namespace Thread {

// A request to a processor, delivered on the processor's thread.
template<class Processor>
class Message
{
public:
    virtual ~Message() = default;
    virtual void invoke(Processor *processor) = 0;
};

template<class Processor>
class Message0 : public Message<Processor>
{
public:
    using Function = void (Processor::*)();
    explicit Message0(Function function)
        : m_function(function)
    {
    }
    void invoke(Processor *processor) override { (processor->*m_function)(); }

private:
    Function m_function;
};

template<class Processor, class T>
class Message1 : public Message<Processor>
{
public:
    using Function = void (Processor::*)(const T &);
    Message1(Function function, const T &value)
        : m_function(function)
        , m_value(value)
    {
    }
    void invoke(Processor *processor) override { (processor->*m_function)(m_value); }

private:
    Function m_function;
    T m_value;
};

// A thread that owns one message processor and delivers posted messages to it in order,
// calling its idle step whenever no message came for its idle interval. Destroying the thread
// ends the loop after the messages posted before, waits for it and deletes the processor on its
// own thread.
template<class Processor>
class MessageProcessorThread : public QThread
{
public:
    // Takes the processor, which must have no parent, and starts at once.
    explicit MessageProcessorThread(Processor *processor)
        : m_processor(processor)
    {
        m_processor->moveToThread(this);
        start(QThread::InheritPriority);
    }
    ~MessageProcessorThread() override
    {
        post(static_cast<Message<Processor> *>(nullptr));
        wait();
        // Qt's join is not seen by the thread checker: what the loop and the processor's
        // deletion did comes before what follows here.
        takeOver(this);
        QMutexLocker lock(&m_mutex);
        if (!m_messages.isEmpty()) {
            qDebug() << "~Queue: abandoning" << m_messages.size() << "entries";
            for (Message<Processor> *message : qAsConst(m_messages))
                delete message;
            m_messages.clear();
        }
    }

    // Any thread; takes the message. Null ends the loop.
    void post(Message<Processor> *message)
    {
        QMutexLocker lock(&m_mutex);
        m_messages.append(message);
        m_wake.wakeOne();
    }
    void postCall(void (Processor::*function)()) { post(new Message0<Processor>(function)); }
    template<class T>
    void postCall(void (Processor::*function)(const T &), const T &value)
    {
        post(new Message1<Processor, T>(function, value));
    }

    // The processor: for connections made before its first message.
    Processor *processor() const { return m_processor; }

protected:
    void run() override
    {
        loop();
        handOver(this);
    }

private:
    void loop()
    {
        std::unique_ptr<Processor> processor(m_processor);
        const int interval = processor->idleIntervalMillis();
        for (;;) {
            Message<Processor> *message = nullptr;
            bool timedOut = false;
            {
                QMutexLocker lock(&m_mutex);
                while (m_messages.isEmpty()) {
                    if (!m_wake.wait(&m_mutex, interval) && m_messages.isEmpty()) {
                        timedOut = true;
                        break;
                    }
                }
                if (!timedOut)
                    message = m_messages.takeFirst();
            }
            if (timedOut) {
                processor->idle();
                continue;
            }
            if (!message)
                break;
            message->invoke(processor.get());
            delete message;
        }
    }

    Processor *const m_processor;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QList<Message<Processor> *> m_messages;
};

} // namespace Thread
