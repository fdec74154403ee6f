#pragma once

#include <QObject>

#include <atomic>

namespace Async {

// An asynchronous operation: started once, it does its work in started() (at once or
// later, from its own event handling) and calls done() when finished. It lives in one
// thread, where it is started, signals and is deleted.
class Op : public QObject
{
    Q_OBJECT

public:
    enum State {
        Initial = 0,
        Starting = 1,
        Running = 2,
        Finished = 3,
        Aborting = 4,
        Aborted = 5,
        Shutdown = 6,
        Paused = 7,
    };

    explicit Op(QObject *parent = nullptr);
    // Shuts the operation down. A derived class calls shutdownOp() first in its own
    // destructor, so that its aborted() runs while it still exists.
    ~Op() override;

    void startOp();
    void abortOp();
    void pauseOp();
    void shutdownOp();

    QString stateToString() const;
    static QString stateToString(int state);
    bool isRunning() const;
    // Finished, aborted, shut down or paused.
    bool isComplete() const;

public slots:
    void done();

signals:
    void opFinished(Async::Op *op);
    void opAborted(Async::Op *op);
    void opPaused(Async::Op *op);

protected:
    // The work begins here.
    virtual void started() = 0;
    virtual void aborted();
    virtual void paused();

private:
    std::atomic<int> m_state;
};

} // namespace Async
