#pragma once

#include "ui/sessions/ManagedServer.h"

#include <QBasicTimer>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <memory>

// What a probe may read of its session, copied under one lock: the session writes it in the GUI
// thread, the probe reads it in the test thread. Cleared by shut-down, after which a probe in
// flight no longer touches the session.
struct ManagedServerProbeTarget
{
    mutable QMutex mutex;
    ManagedServer *server = nullptr;
    QHostAddress host;
    bool connected = false;
};

// The probe, living in the test thread: every probe interval, and at once when asked, a
// throw-away connection with a full handshake.
class TestServiceThreadImpl : public QObject
{
    Q_OBJECT

public:
    explicit TestServiceThreadImpl(QObject *parent = nullptr);

    void setup(const std::shared_ptr<ManagedServerProbeTarget> &target);
    void doTest();
    void shutdown();
    int timerId() const { return m_timer.timerId(); }

signals:
    void connectionSucceeded();
    // The probe could not connect: the server's address and the reason.
    void connectionFailed(const QString &reason);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::shared_ptr<ManagedServerProbeTarget> m_target;
    QBasicTimer m_timer;
    QMutex m_probeMutex;
};

class TestServiceThread : public QThread
{
    Q_OBJECT

public:
    explicit TestServiceThread(QObject *parent = nullptr);
    ~TestServiceThread() override;

    void startTest(const std::shared_ptr<ManagedServerProbeTarget> &target);
    // Runs a probe now, unless another start or probe holds the thread.
    void probeNow();
    // Stops the probes and ends the thread, waiting at most shutdownWaitMs for a probe in
    // flight; true when the thread has ended.
    bool stop();

signals:
    void connectionSucceeded();
    void connectionFailed(const QString &reason);

protected:
    void run() override;

private:
    QMutex m_mutex;
    TestServiceThreadImpl *m_probe = nullptr;
    std::shared_ptr<ManagedServerProbeTarget> m_target;
};

class ManagedServer::ManagedServerImpl : public QObject
{
    Q_OBJECT

public:
    ManagedServerImpl(const Version &supportedVersion, ManagedServer *owner);
    ~ManagedServerImpl() override;

    void init(const QHostAddress &address);
    void detach();
    void shutdown();
    QHostAddress address() const;
    void setAddress(const QHostAddress &address);
    void setSocketState(QAbstractSocket::SocketState state);

    Version supportedVersion;
    ManagedServer *owner;
    QAbstractSocket::SocketState socketState = QAbstractSocket::UnconnectedState;
    std::shared_ptr<ManagedServerProbeTarget> target;
    // On the heap: a probe that outlives shut-down's wait is left to end by itself.
    TestServiceThread *testThread;

public slots:
    void onServiceTestSucceeded();
    void onServerStateChanged(QAbstractSocket::SocketState state);
    void onServerError(QAbstractSocket::SocketError error);
    void onKeepAliveTimedOut();
    void onNeedDisconnectTimeout();
    void onServicesChanged(const QUuid &id);
    void onHostAdded(const QUuid &id, Qorm::ServiceList services);
    void manualHostAdded(const QHostAddress &address, Qorm::ServiceList services);
};
