#include "ui/sessions/ManagedServer.h"

#include "LibraryLogging.h"
#include "ui/sessions/ManagedServerPrivate.h"

#include "services/monitor/ServiceMonitor.h"
#include "services/rpc/ClientObject.h"
#include "services/rpc/ConnectionSettings.h"
#include "services/rpc/Exception.h"
#include "util/thread/ThreadSanitizer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QTimerEvent>

#include <atomic>

namespace {

constexpr int defaultProbeIntervalMs = 10000;
std::atomic<int> probeIntervalMs {defaultProbeIntervalMs};
std::atomic<int> liveProbeThreads {0};

// The service monitor as the sessions see it.
class MonitorDirectory : public ManagedServerDirectory
{
public:
    MonitorDirectory()
    {
        ServiceMonitor *monitor = ServiceMonitor::instance();
        connect(monitor, &ServiceMonitor::hostAdded, this, &ManagedServerDirectory::hostAdded);
        connect(monitor, &ServiceMonitor::servicesChanged, this, &ManagedServerDirectory::servicesChanged);
    }

    Qorm::ServerData host(Qorm::Service service) const override { return ServiceMonitor::instance()->host(service); }
    QHostAddress serverHost(const QUuid &id) const override { return ServiceMonitor::instance()->serverHost(id); }
    QList<Qorm::Service> runningServices(const QUuid &id) const override
    {
        return ServiceMonitor::instance()->runningServices(id);
    }
};

ManagedServerDirectory *installedDirectory = nullptr;

bool isAnyOrNull(const QHostAddress &address)
{
    return address.isNull() || address == QHostAddress(QHostAddress::Any);
}

} // namespace

ManagedServerDirectory::~ManagedServerDirectory() = default;

ManagedServerDirectory *ManagedServerDirectory::instance()
{
    if (installedDirectory)
        return installedDirectory;
    static MonitorDirectory *monitor = new MonitorDirectory;
    return monitor;
}

void ManagedServerDirectory::install(ManagedServerDirectory *directory)
{
    installedDirectory = directory;
}

// --- the probe ---

TestServiceThreadImpl::TestServiceThreadImpl(QObject *parent)
    : QObject(parent)
{
    m_timer.start(ManagedServer::probeInterval(), this);
}

void TestServiceThreadImpl::setup(const std::shared_ptr<ManagedServerProbeTarget> &target)
{
    if (m_target == target)
        return;
    const bool hadTarget = bool(m_target);
    m_target = target;
    if (!hadTarget)
        doTest();
}

void TestServiceThreadImpl::doTest()
{
    QCoreApplication::postEvent(this, new QTimerEvent(m_timer.timerId()));
}

void TestServiceThreadImpl::shutdown()
{
    m_timer.stop();
}

void TestServiceThreadImpl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId() || !m_target)
        return;
    if (!m_probeMutex.tryLock(0))
        return;
    QRPC::ClientObject *probe = nullptr;
    QHostAddress address;
    quint16 port = 0;
    {
        QMutexLocker lock(&m_target->mutex);
        ManagedServer *server = m_target->server;
        if (!server || m_target->host.isNull() || m_target->connected) {
            m_probeMutex.unlock();
            return;
        }
        address = m_target->host;
        // Under the lock, so that shut-down cannot take the session away meanwhile.
        port = server->port();
        probe = server->createClientObject();
    }
    if (!probe) {
        m_probeMutex.unlock();
        return;
    }
    const int timeout = QRPC::timeout();
    qCDebug(lcLibrary) << "try to connect:" << probe << address << ":" << port << "timeout:" << timeout << "ms";
    probe->setTimeout(timeout);
    bool succeeded = false;
    QString reason;
    try {
        probe->connectToServer(address.toString(), port);
        succeeded = true;
    } catch (const QRPC::AlreadyConnectedException &e) {
        qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
        reason = e.reason();
    } catch (const QRPC::ConnectFailedException &e) {
        qCWarning(lcLibrary) << "[connectToServer] - caught connection exception:" << e.type() << e.reason();
        reason = e.reason();
    } catch (const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
        reason = e.reason();
    }
    probe->disconnectFromServer();
    delete probe;
    m_probeMutex.unlock();
    {
        // A probe that outlived its session's shut-down reports nothing.
        QMutexLocker lock(&m_target->mutex);
        if (!m_target->server)
            return;
    }
    if (!succeeded) {
        // Known now (a refused connection in a moment): those waiting for the server need not
        // wait for the next probe to hear it.
        emit connectionFailed(QStringLiteral("%1:%2: %3").arg(address.toString()).arg(port).arg(reason));
        return;
    }
    qCDebug(lcLibrary) << "Successfully connected to:" << address << ":" << port;
    emit connectionSucceeded();
}

TestServiceThread::TestServiceThread(QObject *parent)
    : QThread(parent)
{
    ++liveProbeThreads;
}

TestServiceThread::~TestServiceThread()
{
    qCDebug(lcLibrary) << "TestServiceThread >> DTOR";
    stop();
    qCDebug(lcLibrary) << "TestServiceThread << DTOR";
    if (isRunning())
        qCDebug(lcLibrary) << "\nTestServiceThread - not shutdown";
    --liveProbeThreads;
}

void TestServiceThread::startTest(const std::shared_ptr<ManagedServerProbeTarget> &target)
{
    qCDebug(lcLibrary) << "start test";
    if (!m_mutex.tryLock(0))
        return;
    m_target = target;
    if (isRunning() && m_probe) {
        TestServiceThreadImpl *probe = m_probe;
        QMetaObject::invokeMethod(probe, Thread::queued([probe, target] { probe->setup(target); }));
    } else if (!isRunning()) {
        start(QThread::InheritPriority);
    }
    m_mutex.unlock();
}

void TestServiceThread::probeNow()
{
    if (!m_mutex.tryLock(0))
        return;
    if (m_probe && m_target)
        QCoreApplication::postEvent(m_probe, new QTimerEvent(m_probe->timerId()));
    m_mutex.unlock();
}

bool TestServiceThread::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_probe) {
            TestServiceThreadImpl *probe = m_probe;
            QMetaObject::invokeMethod(probe, Thread::queued([probe] { probe->shutdown(); }));
        }
    }
    quit();
    return wait(ManagedServer::shutdownWaitMs);
}

void TestServiceThread::run()
{
    QObject parent;
    auto *probe = new TestServiceThreadImpl(&parent);
    std::shared_ptr<ManagedServerProbeTarget> target;
    {
        QMutexLocker lock(&m_mutex);
        m_probe = probe;
        target = m_target;
    }
    qCDebug(lcLibrary) << "connecting";
    connect(probe, &TestServiceThreadImpl::connectionSucceeded, this, &TestServiceThread::connectionSucceeded,
        Qt::QueuedConnection);
    connect(probe, &TestServiceThreadImpl::connectionFailed, this, &TestServiceThread::connectionFailed,
        Qt::QueuedConnection);
    if (target)
        probe->setup(target);
    exec();
    probe->shutdown();
    QMutexLocker lock(&m_mutex);
    m_probe = nullptr;
}

// --- the session ---

ManagedServer::ManagedServerImpl::ManagedServerImpl(const Version &version, ManagedServer *owner)
    : QObject(owner)
    , supportedVersion(version)
    , owner(owner)
    , target(std::make_shared<ManagedServerProbeTarget>())
    , testThread(new TestServiceThread)
{
    target->server = owner;
    connect(testThread, &TestServiceThread::connectionSucceeded, this, &ManagedServerImpl::onServiceTestSucceeded);
    connect(testThread, &TestServiceThread::connectionFailed, owner, &ManagedServer::connectionFailed);
}

ManagedServer::ManagedServerImpl::~ManagedServerImpl()
{
    shutdown();
    if (testThread->stop() || !testThread->isRunning()) {
        delete testThread;
        return;
    }
    // A probe still blocked in its connect: it no longer reads the session, so the thread is
    // left to end by itself and delete its object then.
    qCWarning(lcLibrary) << "TestServiceThread - probe still running at shut-down; left to end";
    TestServiceThread *thread = testThread;
    thread->disconnect();
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
}

void ManagedServer::ManagedServerImpl::shutdown()
{
    QMutexLocker lock(&target->mutex);
    target->server = nullptr;
}

QHostAddress ManagedServer::ManagedServerImpl::address() const
{
    QMutexLocker lock(&target->mutex);
    return target->host;
}

void ManagedServer::ManagedServerImpl::setAddress(const QHostAddress &address)
{
    QMutexLocker lock(&target->mutex);
    target->host = address;
}

void ManagedServer::ManagedServerImpl::init(const QHostAddress &address)
{
    setAddress(address);
    QRPC::ClientObject *client = owner->clientObject();
    if (client) {
        if (QRPC::heartbeatEnabled())
            client->enableKeepAlive(QRPC::heartbeatInterval(), QRPC::heartbeatTimeout());
        client->setTimeout(QRPC::timeout());
        client->setSignalQueueLimit(QRPC::signalQueueBytes(), QRPC::signalQueuePackets());
        connect(client, &QRPC::ClientObject::stateChanged, this, &ManagedServerImpl::onServerStateChanged,
            Qt::UniqueConnection);
        connect(client, &QRPC::ClientObject::error, this, &ManagedServerImpl::onServerError, Qt::UniqueConnection);
        connect(client, &QRPC::ClientObject::keepAliveTimedOut, this, &ManagedServerImpl::onKeepAliveTimedOut,
            Qt::UniqueConnection);
    }
    if (isAnyOrNull(address)) {
        ManagedServerDirectory *directory = ManagedServerDirectory::instance();
        connect(
            directory, &ManagedServerDirectory::hostAdded, this, &ManagedServerImpl::onHostAdded, Qt::UniqueConnection);
        connect(directory, &ManagedServerDirectory::servicesChanged, this, &ManagedServerImpl::onServicesChanged,
            Qt::UniqueConnection);
        const Qorm::ServerData known = directory->host(owner->service());
        if (!known.address.isNull())
            onHostAdded(known.machineUuid, directory->runningServices(known.machineUuid));
    } else {
        manualHostAdded(address, {owner->service()});
    }
}

void ManagedServer::ManagedServerImpl::detach()
{
    if (QRPC::ClientObject *client = owner->clientObject()) {
        client->disconnectFromServer();
        disconnect(client, &QRPC::ClientObject::stateChanged, this, &ManagedServerImpl::onServerStateChanged);
        disconnect(client, &QRPC::ClientObject::error, this, &ManagedServerImpl::onServerError);
        disconnect(client, &QRPC::ClientObject::keepAliveTimedOut, this, &ManagedServerImpl::onKeepAliveTimedOut);
    }
    ManagedServerDirectory *directory = ManagedServerDirectory::instance();
    disconnect(directory, &ManagedServerDirectory::hostAdded, this, &ManagedServerImpl::onHostAdded);
    disconnect(directory, &ManagedServerDirectory::servicesChanged, this, &ManagedServerImpl::onServicesChanged);
}

void ManagedServer::ManagedServerImpl::onServicesChanged(const QUuid &id)
{
    onHostAdded(id, ManagedServerDirectory::instance()->runningServices(id));
}

void ManagedServer::ManagedServerImpl::onHostAdded(const QUuid &id, Qorm::ServiceList services)
{
    manualHostAdded(ManagedServerDirectory::instance()->serverHost(id), services);
}

void ManagedServer::ManagedServerImpl::manualHostAdded(const QHostAddress &reported, Qorm::ServiceList services)
{
    if (socketState == QAbstractSocket::ConnectedState)
        return;
    const QHostAddress current = address();
    if (!isAnyOrNull(current) && current != reported)
        return;
    if (reported.isNull() || !services.contains(owner->service()))
        return;
    setAddress(reported);
    testThread->startTest(target);
    testThread->probeNow();
}

void ManagedServer::ManagedServerImpl::onServiceTestSucceeded()
{
    qCDebug(lcLibrary) << "onServiceTestSucceeded: test succeeded";
    QRPC::ClientObject *client = owner->clientObject();
    if (!client)
        return;
    const QHostAddress host = address();
    if (socketState == QAbstractSocket::ConnectedState) {
        qCWarning(lcLibrary) << "onServiceTestSucceeded: already connected" << host;
        return;
    }
    // The connection and its handshake run from the event loop: a server that takes the
    // connection and never answers costs the window nothing.
    if (client->isConnecting())
        return;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    qCDebug(lcLibrary) << "attempting connect to server: " << client << host << " on " << owner->port();
    QPointer<ManagedServerImpl> self(this);
    client->connectAsync(host.toString(), owner->port(), [self, client, clock](const QRPC::Reply<void> &reply) {
        if (!self || self->owner->clientObject() != client)
            return;
        try {
            reply.get();
        } catch (const QRPC::AlreadyConnectedException &e) {
            qCWarning(lcLibrary) << "ALREADY CONNECTED";
            qCWarning(lcLibrary) << "[connectToServer] - caught exception:" << e.type() << e.reason();
        } catch (const QRPC::ConnectFailedException &e) {
            qCWarning(lcLibrary) << "[connectToServer()]caught connection exception:" << e.type() << e.reason();
            client->disconnectFromServer();
        } catch (const QRPC::Exception &e) {
            qCWarning(lcLibrary) << "[connectToServer()] - caught exception:" << e.type() << e.reason();
            client->disconnectFromServer();
        }
        qCDebug(lcLibrary).noquote()
            << QStringLiteral("Time elapsed connecting to server: %1 ms").arg(clock->elapsed());
        if (reply.ok() && client->socketState() == QAbstractSocket::ConnectedState
            && self->socketState != QAbstractSocket::ConnectedState) {
            self->setSocketState(QAbstractSocket::ConnectedState);
            self->owner->handleConnectionChanged(true);
        }
    });
}

void ManagedServer::ManagedServerImpl::setSocketState(QAbstractSocket::SocketState state)
{
    socketState = state;
    QMutexLocker lock(&target->mutex);
    target->connected = state == QAbstractSocket::ConnectedState;
}

void ManagedServer::ManagedServerImpl::onServerStateChanged(QAbstractSocket::SocketState state)
{
    // The session is connected once the handshake is answered, not when the socket is.
    QRPC::ClientObject *client = owner->clientObject();
    if (state == QAbstractSocket::ConnectedState && client && client->isConnecting())
        return;
    const QAbstractSocket::SocketState previous = socketState;
    setSocketState(state);
    qCDebug(lcLibrary) << owner->metaObject()->className() << "::serverStateChanged:" << state;
    if (previous == QAbstractSocket::ConnectedState
        && (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState))
        owner->handleConnectionChanged(false);
}

void ManagedServer::ManagedServerImpl::onServerError(QAbstractSocket::SocketError error)
{
    qCDebug(lcLibrary) << owner->metaObject()->className() << "::serverError:" << error;
    QTimer::singleShot(0, this, &ManagedServerImpl::onNeedDisconnectTimeout);
}

void ManagedServer::ManagedServerImpl::onKeepAliveTimedOut()
{
    if (socketState != QAbstractSocket::ConnectedState)
        return;
    qCDebug(lcLibrary).noquote() << "\n"
                                 << owner->metaObject()->className() << "::onKeepAliveTimedOut()"
                                 << QDateTime::currentDateTime().toString(Qt::ISODateWithMs) << "\n";
    QTimer::singleShot(0, this, &ManagedServerImpl::onNeedDisconnectTimeout);
}

void ManagedServer::ManagedServerImpl::onNeedDisconnectTimeout()
{
    if (QRPC::ClientObject *client = owner->clientObject())
        client->disconnectFromServer();
}

// --- ManagedServer ---

ManagedServer::ManagedServer(const Version &supportedVersion, QObject *)
    : QObject(nullptr)
    , m_impl(new ManagedServerImpl(supportedVersion, this))
{
    qCDebug(lcLibrary) << metaObject()->className() << "::CTOR:" << QThread::currentThread();
}

ManagedServer::~ManagedServer()
{
    ManagedServer::shutdown();
}

void ManagedServer::shutdown()
{
    if (!m_impl)
        return;
    m_impl->shutdown();
    TestServiceThread *thread = m_impl->testThread;
    thread->stop();
    m_impl = nullptr; // destroyed with this object, its parent
}

QHostAddress ManagedServer::host() const
{
    return m_impl ? m_impl->address() : QHostAddress();
}

bool ManagedServer::connectToServer()
{
    qCDebug(lcLibrary) << metaObject()->className() << "::connectToServer()";
    if (m_impl)
        m_impl->testThread->startTest(m_impl->target);
    return connected();
}

Version ManagedServer::supportedVersion() const
{
    return m_impl ? m_impl->supportedVersion : Version();
}

void ManagedServer::setMonitoringEnabled(bool) { }

void ManagedServer::init(const QHostAddress &address)
{
    if (m_impl)
        m_impl->init(address);
}

void ManagedServer::handleConnectionChanged(bool connected)
{
    qCDebug(lcLibrary) << "ManagedServer::handleConnectionChanged:" << this << (connected ? "true" : "false");
    emit connectionChanged(connected);
}

bool ManagedServer::connected() const
{
    if (!m_impl)
        return false;
    QMutexLocker lock(&m_impl->target->mutex);
    return m_impl->target->connected;
}

void ManagedServer::setHost(const QHostAddress &address)
{
    if (!m_impl || address == host())
        return;
    m_impl->detach();
    init(address);
}

void ManagedServer::setProbeInterval(int milliseconds)
{
    probeIntervalMs = milliseconds > 0 ? milliseconds : defaultProbeIntervalMs;
}

int ManagedServer::probeInterval()
{
    return probeIntervalMs;
}

int ManagedServer::probeThreads()
{
    return liveProbeThreads;
}
