#include "services/leader/ServiceLeaderImpl.h"
#include "LibraryLogging.h"

#include "services/consul/JSONClient.h"
#include "services/consul/KeyData.h"
#include "util/core/CheckedConnect.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"
#include "util/thread/ThreadSanitizer.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QtConcurrent>

Q_LOGGING_CATEGORY(lcServiceLeader, "service.leader")

namespace {

const Settings::Key &hostKey()
{
    static const Settings::Key key("consul/host");
    return key;
}

const Settings::Key &portKey()
{
    static const Settings::Key key("consul/port");
    return key;
}

const Settings::Key &sessionKey()
{
    static const Settings::Key key("consul/leader-session");
    return key;
}

const Settings::Key &pollIntervalKey()
{
    static const Settings::Key key("consul/leader-poll-interval");
    return key;
}

const Settings::Key &sessionTimeoutKey()
{
    static const Settings::Key key("consul/leader-session-timeout");
    return key;
}

const int minimumSessionTimeout = 10;
const int maximumSessionTimeout = 86400;

void logLeaderValue(const QVariant &value)
{
    qCDebug(lcServiceLeader).noquote() << "leader's value: " << JSON::prettyPrint(value);
}

} // namespace

// ---- the election thread

ServiceLeader::ServiceLeaderImplThread::ServiceLeaderImplThread(ServiceLeader *owner)
    : m_owner(owner)
{
    start(QThread::InheritPriority);
    m_ready.acquire();
    m_ready.release();
}

ServiceLeader::ServiceLeaderImplThread::~ServiceLeaderImplThread()
{
    qCDebug(lcLibrary) << "ServiceLeaderImplThread >> DTOR";
    // What the owner did with the implementation comes before the thread deletes it; Qt's quit
    // and join are not seen by the thread checker.
    ::Thread::handOver(this);
    quit();
    wait();
    ::Thread::takeOver(this);
    qCDebug(lcLibrary) << "ServiceLeaderImplThread << DTOR";
    if (isRunning() || !isFinished())
        qCDebug(lcLibrary) << "\nServiceLeaderImplThread - not shutdown";
}

void ServiceLeader::ServiceLeaderImplThread::run()
{
    auto *impl = new ServiceLeaderImpl(m_owner);
    m_impl.store(impl);
    m_ready.release();
    exec();
    ::Thread::takeOver(this);
    m_impl.store(nullptr);
    delete impl;
    ::Thread::handOver(this);
}

// ---- the implementation

ServiceLeaderImpl::ServiceLeaderImpl(ServiceLeader *owner)
    : m_owner(owner)
{
    Settings *settings = Settings::instance();
    m_consulAddress = QHostAddress(settings->value(hostKey(), QStringLiteral("127.0.0.1")).toString());
    m_consulPort = quint16(settings->value(portKey(), 8500).toUInt());
    m_previousSession = QUuid(settings->value(sessionKey(), QString()).toString());
    m_pollInterval = settings->value(pollIntervalKey(), 5).toInt();
    m_sessionTimeout
        = qBound(minimumSessionTimeout, settings->value(sessionTimeoutKey(), 10).toInt(), maximumSessionTimeout);
    checked_connect(&m_timer, SIGNAL(timeout()), this, SLOT(onPollTimeout()));
    if (!m_previousSession.isNull())
        qCInfo(lcServiceLeader).noquote() << "Previous session:" << uuidToStrippedString(m_previousSession);
}

ServiceLeaderImpl::~ServiceLeaderImpl()
{
    m_timer.stop();
    // A poll on the pool works on this object.
    std::unique_lock<std::mutex> lock(m_pendingLock);
    m_idle.wait(lock, [this] { return m_pending == 0; });
}

void ServiceLeaderImpl::setService(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_serviceName = name;
    m_key = QStringLiteral("service/%1/leader").arg(name);
}

void ServiceLeaderImpl::setServiceKind(Qorm::Service service)
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_service = service;
}

Qorm::Service ServiceLeaderImpl::serviceKind() const
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_service;
}

void ServiceLeaderImpl::setConsulDetails(const QHostAddress &address, quint16 port)
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_consulAddress = address;
    m_consulPort = port;
}

void ServiceLeaderImpl::setPollInterval(int seconds)
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_pollInterval = seconds;
}

void ServiceLeaderImpl::setValue(const QVariant &value)
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_value = value;
}

QVariant ServiceLeaderImpl::value() const
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_value;
}

void ServiceLeaderImpl::setEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    m_enabled = enabled;
}

bool ServiceLeaderImpl::isEnabled() const
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_enabled;
}

QUuid ServiceLeaderImpl::session() const
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_session;
}

QVariant ServiceLeaderImpl::leaderValue() const
{
    std::lock_guard<std::mutex> lock(m_fieldsLock);
    return m_leaderValue;
}

int ServiceLeaderImpl::sessionTtl(int pollInterval, int sessionTimeout)
{
    const int twicePoll = pollInterval >= 43201 ? maximumSessionTimeout : 2 * pollInterval;
    return qMax(sessionTimeout, twicePoll);
}

// Both sessions at once, with the saved one following the current one.
void ServiceLeaderImpl::setSession(const QUuid &session)
{
    {
        std::lock_guard<std::mutex> lock(m_fieldsLock);
        m_session = session;
        m_previousSession = QUuid();
    }
    Settings::instance()->setValue(sessionKey(), session.isNull() ? QString() : uuidToStrippedString(session));
}

void ServiceLeaderImpl::onEnabledChanged()
{
    if (isEnabled()) {
        int interval;
        {
            std::lock_guard<std::mutex> lock(m_fieldsLock);
            interval = m_pollInterval;
        }
        m_timer.setInterval(interval * 1000);
        m_timer.start();
        onPollTimeout();
    } else {
        m_timer.stop();
    }
}

void ServiceLeaderImpl::onPollTimeout()
{
    if (!isEnabled())
        return;
    pollEntered();
    QtConcurrent::run([this] {
        poll_concurrentHook();
        pollLeft();
    });
}

void ServiceLeaderImpl::pollEntered()
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    ++m_pending;
}

void ServiceLeaderImpl::pollLeft()
{
    std::lock_guard<std::mutex> lock(m_pendingLock);
    if (--m_pending == 0)
        m_idle.notify_all();
}

void ServiceLeaderImpl::poll_concurrentHook()
{
    poll();
}

bool ServiceLeaderImpl::poll()
{
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true))
        return false;

    bool changed = false;
    {
        std::lock_guard<std::mutex> workLock(m_lock);
        QString name;
        QString key;
        QVariant value;
        QHostAddress address;
        quint16 port;
        QUuid session;
        QUuid previous;
        int pollInterval;
        int sessionTimeout;
        QVariant leaderValue;
        {
            std::lock_guard<std::mutex> lock(m_fieldsLock);
            name = m_serviceName;
            key = m_key;
            value = m_value;
            address = m_consulAddress;
            port = m_consulPort;
            session = m_session;
            previous = m_previousSession;
            pollInterval = m_pollInterval;
            sessionTimeout = m_sessionTimeout;
            leaderValue = m_leaderValue;
        }

        Consul::JSONClient client(address, port);
        const Consul::KeyData keyData = client.getKey(key);
        const int status = client.getHttpStatusCode();
        if (status == 200 || status == 404) {
            const QUuid holder = status == 404 ? QUuid() : keyData.session();
            const QVariant current = status == 404 ? QVariant() : keyData.value();
            auto setLeaderValue = [this](const QVariant &value) {
                std::lock_guard<std::mutex> lock(m_fieldsLock);
                m_leaderValue = value;
            };

            if (!previous.isNull()) {
                qCDebug(lcServiceLeader) << "we were the leader. attempting to restore the last session";
                if (holder == previous) {
                    if (client.renewSession(previous)) {
                        qCDebug(lcServiceLeader) << "reacquired. we're still the leader";
                        setSession(previous);
                        changed = true;
                    } else {
                        qCDebug(lcServiceLeader) << "failed to reacquire";
                        setSession(QUuid());
                    }
                } else {
                    qCDebug(lcServiceLeader) << "someone else has become the leader while we were stopped.";
                    logLeaderValue(current);
                    setSession(QUuid());
                    setLeaderValue(current);
                    changed = true;
                }
            } else if (session.isNull()) {
                if (holder.isNull()) {
                    qCDebug(lcServiceLeader) << "no current session";
                    const QUuid created = client.createSession(name, sessionTtl(pollInterval, sessionTimeout), 1);
                    if (!created.isNull()) {
                        qCDebug(lcServiceLeader).noquote() << "created session:" << uuidToStrippedString(created);
                        if (client.acquireKeyInSession(created, key, value)) {
                            qCDebug(lcServiceLeader) << "we're the leader now";
                            setSession(created);
                            setLeaderValue(QVariant());
                            changed = true;
                        } else {
                            qCDebug(lcServiceLeader) << "couldn't acquire. clean up the session";
                            client.deleteSession(created);
                        }
                    }
                } else if (current != leaderValue) {
                    qCDebug(lcServiceLeader) << "someone new is the leader";
                    logLeaderValue(current);
                    setLeaderValue(current);
                    changed = true;
                } else {
                    qCDebug(lcServiceLeader) << "someone else is the leader";
                    logLeaderValue(current);
                }
            } else {
                qCDebug(lcServiceLeader) << "we are the leader. renewing";
                if (holder == session) {
                    if (client.renewSession(session))
                        qCDebug(lcServiceLeader) << "renewed. we're still the leader";
                    else
                        qCDebug(lcServiceLeader) << "failed to renew. we might not be the leader any more";
                } else {
                    qCDebug(lcServiceLeader) << "someone else has become the leader!";
                    logLeaderValue(current);
                    setSession(QUuid());
                    setLeaderValue(current);
                    changed = true;
                }
            }
        }
    }
    m_busy.store(false);
    if (changed)
        emit m_owner->leaderChanged();
    return true;
}

void ServiceLeaderImpl::release()
{
    if (session().isNull())
        return;
    {
        std::lock_guard<std::mutex> workLock(m_lock);
        QUuid session;
        QString key;
        QHostAddress address;
        quint16 port;
        {
            std::lock_guard<std::mutex> lock(m_fieldsLock);
            session = m_session;
            key = m_key;
            address = m_consulAddress;
            port = m_consulPort;
        }
        if (session.isNull())
            return;
        Consul::JSONClient client(address, port);
        client.releaseKeyInSession(session, key);
        setSession(QUuid());
    }
    if (isEnabled())
        emit m_owner->leaderChanged();
}
