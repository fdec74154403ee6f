#pragma once

#include <QThread>

namespace Async {

class Op;

// Runs one operation in a thread of its own until the operation finishes or this
// object is destroyed. It owns the operation.
class Thread : public QThread
{
    Q_OBJECT

public:
    // Moves the operation to the new thread.
    explicit Thread(Async::Op *op, QObject *parent = nullptr);
    // Without an operation the thread runs an event loop until it is told to quit.
    explicit Thread(QObject *parent = nullptr);
    // Quits the event loop, waits for the thread and deletes the operation.
    ~Thread() override;

    // Takes the operation (deleting one held before) and moves it to this thread.
    // Refused while the thread runs; the caller then keeps the operation.
    void init(Async::Op *op);

protected:
    void run() override;

private:
    Op *m_op = nullptr;
};

} // namespace Async
