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

public slots:
    void onOpFinished(Async::Op *op);
    void onOpAborted(Async::Op *op);

private:
    Thread *m_thread = nullptr;
    Farm *m_farm = nullptr;
};

} // namespace Async
