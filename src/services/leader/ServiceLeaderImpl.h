#pragma once

#include "services/leader/ServiceLeader.h"

#include <QHostAddress>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The election's state and Consul work; lives in the election thread.
class ServiceLeaderImpl : public QObject
{
    Q_OBJECT

public:
    explicit ServiceLeaderImpl(ServiceLeader *owner);
    ~ServiceLeaderImpl() override;

    void setService(const QString &name);
    void setServiceKind(Qorm::Service service);
    Qorm::Service serviceKind() const;
    void setConsulDetails(const QHostAddress &address, quint16 port);
    void setPollInterval(int seconds);
    void setValue(const QVariant &value);
    QVariant value() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    QUuid session() const;
    QVariant leaderValue() const;

    void release();
    // One poll in the calling thread; false when one was already running.
    bool poll();

    // The session's time to live for a poll interval and a session time-out, in seconds.
    static int sessionTtl(int pollInterval, int sessionTimeout);

public slots:
    void onEnabledChanged();
    void onPollTimeout();
    void poll_concurrentHook();

private:
    void setSession(const QUuid &session);
    void pollEntered();
    void pollLeft();

    ServiceLeader *m_owner;
    mutable std::mutex m_fieldsLock; // the fields below are read and written from several threads
    bool m_enabled = false;
    QString m_serviceName;
    Qorm::Service m_service = Qorm::NoService;
    QString m_key;
    QVariant m_value;
    QHostAddress m_consulAddress;
    quint16 m_consulPort = 8500;
    std::mutex m_lock; // serialises the Consul work of a poll and of a release
    QUuid m_session;
    QUuid m_previousSession;
    int m_pollInterval = 5;
    int m_sessionTimeout = 10;
    QVariant m_leaderValue;
    QTimer m_timer;
    std::atomic<bool> m_busy {false};
    std::mutex m_pendingLock;
    std::condition_variable m_idle;
    int m_pending = 0; // polls queued on the pool or running
};

class ServiceLeader::ServiceLeaderImplThread : public QThread
{
    Q_OBJECT

public:
    explicit ServiceLeaderImplThread(ServiceLeader *owner);
    ~ServiceLeaderImplThread() override;

    ServiceLeaderImpl *impl() const { return m_impl.load(); }

protected:
    void run() override;

private:
    ServiceLeader *m_owner;
    std::atomic<ServiceLeaderImpl *> m_impl {nullptr};
    QSemaphore m_ready;
};
