#pragma once

#include <QObject>

namespace Async {

class Farm;
class Op;
class Thread;

// Runs submitted operations one at a time, in submission order, in a thread of its
// own. Destroying the queue aborts the running operation and drops those waiting.
class Queue : public QObject
{
    Q_OBJECT

public:
    explicit Queue(QObject *parent = nullptr);
    ~Queue() override;

    // Takes ownership; the operation is moved to the queue's thread, so call this from
    // the thread the operation lives in.
    void submitOp(Async::Op *op);
    // The running operation and those waiting.
    int size() const;
    // For an owner that goes while an operation is under way and must not wait for it: the
    // queue deletes itself once an operation of it has finished.
    void leave();

signals:
    // An operation of the queue has finished, told in the queue's own thread: its owner
    // listens here rather than to the operation, whose thread may be deleting it meanwhile.
    void opFinished(Async::Op *op);

public slots:
    void onOpFinished(Async::Op *op);
    void onOpAborted(Async::Op *op);

private:
    Thread *m_thread = nullptr;
    Farm *m_farm = nullptr;
    bool m_left = false;
};

} // namespace Async
