#pragma once

#include <QObject>

namespace Thread {

// Base of the objects a message-processing thread drives: the thread waits up to
// idleIntervalMillis() for a message and calls idle() when none came.
class MessageProcessor : public QObject
{
    Q_OBJECT

public:
    explicit MessageProcessor(QObject *parent = nullptr);
    ~MessageProcessor() override;

    virtual int idleIntervalMillis() const = 0;
    virtual void idle() = 0;
};

} // namespace Thread
