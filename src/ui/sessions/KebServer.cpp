#include "ui/sessions/KebServer.h"

#include "LibraryLogging.h"

#include "model/users/User.h"
#include "services/ikeb/KebServer.h"
#include "ui/sessions/AdminServer.h"

#include <QPointer>
#include <QTimer>

#include <atomic>

namespace Keb {

namespace {

std::atomic<quint16> testPort {0};
std::atomic<Server *> made {nullptr};

// Runs done with the value from the event loop, so every answer arrives the same way.
template<typename T>
void later(QObject *context, const Server::Done<T> &done, const T &value)
{
    QTimer::singleShot(0, context, [done, value] { done(value); });
}

} // namespace

class Server::ServerImpl : public QObject
{
public:
    ServerImpl(Server *owner)
        : QObject(owner)
        , owner(owner)
    {
    }

    // Sends through call when the session is ready; otherwise (or when the call fails) done gets
    // the failure value. Failures are logged with the operation's prefix.
    template<typename R, typename Call>
    void request(const char *prefix, const R &failure, const Done<R> &done, Call call)
    {
        if (!loggedIn || !owner->connected()) {
            if (!owner->connected())
                owner->connectToServer();
            later<R>(owner, done, failure);
            return;
        }
        call(stub, [prefix, failure, done](const auto &reply) {
            try {
                done(R(reply.get()));
            } catch (const QRPC::Exception &e) {
                qCDebug(lcLibrary) << prefix << e.type() << e.reason();
                done(failure);
            }
        });
    }

    void connectionEstablished();
    void logIn(quint64 sequence);
    bool current(quint64 sequence) const { return sequence == epoch && owner->connected(); }

    Server *owner;
    ikeb::KebServer stub;
    Version interfaceVersion;
    Version releaseVersion;
    bool loggedIn = false;
    // Tells the answers of one connection from those of an earlier one.
    quint64 epoch = 0;
};

void Server::ServerImpl::connectionEstablished()
{
    loggedIn = false;
    const quint64 sequence = ++epoch;
    const auto failed = [this, sequence](const QRPC::Exception &e) {
        qCWarning(lcLibrary) << "[Keb::Server::version()] - caught exception:" << e.type() << e.reason();
        logIn(sequence);
    };
    stub.versionAsync([this, sequence, failed](const QRPC::Reply<Version> &interface) {
        if (!current(sequence))
            return;
        try {
            interfaceVersion = interface.get();
        } catch (const QRPC::Exception &e) {
            return failed(e);
        }
        stub.releaseAsync([this, sequence, failed](const QRPC::Reply<Version> &release) {
            if (!current(sequence))
                return;
            try {
                releaseVersion = release.get();
            } catch (const QRPC::Exception &e) {
                return failed(e);
            }
            stub.buildAsync([this, sequence, failed](const QRPC::Reply<QString> &build) {
                if (!current(sequence))
                    return;
                try {
                    qCDebug(lcLibrary) << "connected to keb server: Interface:" << interfaceVersion
                                       << "Release:" << releaseVersion << "Build:" << build.get();
                } catch (const QRPC::Exception &e) {
                    return failed(e);
                }
                logIn(sequence);
            });
        });
    });
}

void Server::ServerImpl::logIn(quint64 sequence)
{
    const QString user = User::current().userName();
    qCDebug(lcLibrary) << "attempting login to keb server as: " << user;
    stub.loginAsync(user, [this, sequence](const QRPC::Reply<void> &reply) {
        if (!current(sequence))
            return;
        try {
            reply.get();
        } catch (const QRPC::Exception &e) {
            // A session the server does not know the user of serves nobody: dropped, it is
            // tried again (and the login with it) by the reconnection.
            qCWarning(lcLibrary) << "[login()] - caught exception:" << e.type() << e.reason();
            stub.disconnectFromServer();
            return;
        }
        loggedIn = true;
        owner->ManagedServer::handleConnectionChanged(true);
    });
}

Server *Server::instance()
{
    static Server server;
    made = &server;
    return &server;
}

Server *Server::existing()
{
    return made;
}

Server::Server()
    : ManagedServer(Version(3, 0, 1))
    , m_d(new ServerImpl(this))
{
    connect(&m_d->stub, &ikeb::KebServer::notification, this, &Server::notification);
    connect(&m_d->stub, &ikeb::KebServer::restoreStarted, this, &Server::restoreStarted);
    connect(&m_d->stub, &ikeb::KebServer::restoreCompleted, this, &Server::restoreCompleted);
    connect(&m_d->stub, &ikeb::KebServer::itemStateChanged, this,
        [this](int job, const QUuid &item, const JobState &state) { emit itemStateChanged(job, item, state); });
    connect(&m_d->stub, &ikeb::KebServer::itemProgressChanged, this, &Server::itemProgressChanged);
    init(Admin::Server::instance()->kebProxyServerDetails().address);
}

Server::~Server()
{
    Server::shutdown();
}

void Server::setPortForTesting(quint16 port)
{
    testPort = port;
}

void Server::shutdown()
{
    if (!m_d)
        return;
    ManagedServer::shutdown();
    disconnect();
    m_d->stub.disconnectFromServer();
    m_d = nullptr; // destroyed with this object, its parent
}

quint16 Server::port() const
{
    const quint16 port = testPort;
    return port != 0 ? port : defaultPort;
}

QRPC::ClientObject *Server::createClientObject()
{
    return new ikeb::KebServer;
}

QRPC::ClientObject *Server::clientObject()
{
    return m_d ? &m_d->stub : nullptr;
}

Version Server::interfaceVersion() const
{
    return m_d ? m_d->interfaceVersion : Version();
}

Version Server::releaseVersion() const
{
    return m_d ? m_d->releaseVersion : Version();
}

Qorm::Service Server::service() const
{
    return Qorm::AdminService;
}

void Server::handleConnectionChanged(bool isConnected)
{
    if (!m_d)
        return;
    if (isConnected) {
        // Reported once the login is accepted.
        m_d->connectionEstablished();
        return;
    }
    const bool wasReady = m_d->loggedIn;
    m_d->loggedIn = false;
    ++m_d->epoch;
    if (wasReady)
        ManagedServer::handleConnectionChanged(false);
}

bool Server::ready() const
{
    return m_d && m_d->loggedIn && connected();
}

RestoreJob Server::sentRecord(const RestoreJob &job)
{
    RestoreJob record;
    record.id = job.id;
    record.userName = User::current().userName();
    record.password = User::current().password();
    record.name = job.name;
    record.items = job.items;
    record.restoreTargetSpace = job.restoreTargetSpace;
    record.restoreTargetLocation = job.restoreTargetLocation;
    record.restoreAt = job.restoreAt;
    record.linkToSource = job.linkToSource;
    return record;
}

// After shut-down every request fails, from the event loop as ever.
#define KEB_REQUEST(prefix, failure, done, call)                                                                       \
    if (!m_d)                                                                                                          \
        return later(this, done, failure);                                                                             \
    m_d->request(prefix, failure, done, call)

void Server::enabled(const Done<bool> &done)
{
    KEB_REQUEST("[enabled]caught exception:", false, done,
        [](ikeb::KebServer &stub, const QRPC::Done<bool> &answer) { stub.enabledAsync(answer); });
}

void Server::createRestoreJob(const Done<int> &done)
{
    KEB_REQUEST("[createRestoreJob]caught exception:", -1, done,
        [](ikeb::KebServer &stub, const QRPC::Done<qint32> &answer) { stub.createRestoreJobAsync(answer); });
}

void Server::updateRestoreJob(const RestoreJob &job, const Done<bool> &done)
{
    const RestoreJob record = sentRecord(job);
    KEB_REQUEST("[updateRestoreJob]caught exception:", false, done,
        [record](
            ikeb::KebServer &stub, const QRPC::Done<bool> &answer) { stub.updateRestoreJobAsync(record, answer); });
}

void Server::startRestoreJob(int jobId, const Done<bool> &done)
{
    KEB_REQUEST("[startRestoreJob]caught exception:", false, done,
        [jobId](ikeb::KebServer &stub, const QRPC::Done<bool> &answer) { stub.startRestoreJobAsync(jobId, answer); });
}

void Server::removeRestoreJob(int jobId, const Done<bool> &done)
{
    KEB_REQUEST("[removeRestoreJob]caught exception:", false, done,
        [jobId](ikeb::KebServer &stub, const QRPC::Done<bool> &answer) { stub.removeRestoreJobAsync(jobId, answer); });
}

void Server::getRestoreJobs(const Done<QList<RestoreJob>> &done)
{
    KEB_REQUEST("[getRestoreJobs]caught exception:", QList<RestoreJob>(), done,
        [](ikeb::KebServer &stub, const QRPC::Done<QList<RestoreJob>> &answer) { stub.getRestoreJobsAsync(answer); });
}

void Server::getRestoreTargets(const Done<QList<RestoreTarget>> &done)
{
    KEB_REQUEST("[getRestoreTargets]caught exception:", QList<RestoreTarget>(), done,
        [](ikeb::KebServer &stub, const QRPC::Done<QList<RestoreTarget>> &answer) {
            stub.getRestoreTargetsAsync(answer);
        });
}

void Server::deleteBackups(const BackupDetailList &backups, const Done<bool> &done)
{
    KEB_REQUEST("[deleteBackups]caught exception:", false, done,
        [backups](ikeb::KebServer &stub, const QRPC::Done<bool> &answer) { stub.deleteBackupsAsync(backups, answer); });
}

void Server::getKebBackupLocation(const Backup &backup, const Done<BackupLocationOnKebServer> &done)
{
    KEB_REQUEST("[getKebBackupLocation]caught exception:", BackupLocationOnKebServer(), done,
        [backup](ikeb::KebServer &stub, const QRPC::Done<BackupLocationOnKebServer> &answer) {
            stub.getKebBackupLocationAsync(backup, answer);
        });
}

void Server::getBackupRaids(const Done<QList<BackupRaid>> &done)
{
    KEB_REQUEST("[getBackupRaids]caught exception:", QList<BackupRaid>(), done,
        [](ikeb::KebServer &stub, const QRPC::Done<QList<BackupRaid>> &answer) { stub.getBackupRaidsAsync(answer); });
}

void Server::getBackupTapeServers(const Done<QList<BackupTapeServer>> &done)
{
    KEB_REQUEST("[getBackupTapeServers]caught exception:", QList<BackupTapeServer>(), done,
        [](ikeb::KebServer &stub, const QRPC::Done<QList<BackupTapeServer>> &answer) {
            stub.getBackupTapeServersAsync(answer);
        });
}

#undef KEB_REQUEST

} // namespace Keb
