#include "model/storage/StorageServer.h"
#include "LibraryLogging.h"

#include "model/mounts/MediaSpaceProvider.h"
#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "util/async/Queue.h"
#include "util/core/CheckedConnect.h"
#include "util/profile/ElapsedClock.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace Storage {

namespace {

// Finished fetches of the process, for the debug log.
std::atomic<int> finishedFetches {0};

std::unique_ptr<Admin::JSONClient> defaultAdminClient(const Credentials &credentials)
{
    return std::make_unique<Admin::JSONClient>(credentials);
}

} // namespace

class Server::ServerImpl : public QObject
{
public:
    explicit ServerImpl(Server *server)
        : QObject(server)
        , owner(server)
        , queue(new Async::Queue(this))
    {
    }

    // Owner's thread: the credentials are the current user's at this moment.
    void queueFetch()
    {
        const Qorm::UserData &user = User::current();
        auto *op = new GetMediaSpacesOp(&store, Credentials(user.userName(), user.password()), maker);
        checked_connect(op, SIGNAL(opFinished(Async::Op *)), owner, SLOT(onMediaSpacesOpFinished(Async::Op *)));
        queue->submitOp(op);
    }

    Store store;
    // The cache fields below are guarded by store.mutex too.
    bool cacheValid = false;
    ElapsedClock cacheTimer;
    QList<Qorm::MediaSpaceData> cachedSpaces;

    Server *owner;
    AdminClientMaker maker = &defaultAdminClient;
    Async::Queue *queue;
};

Server::Server()
    : d(new ServerImpl(this))
{
}

Server::~Server() = default;

Server *Server::instance()
{
    static Server *server = [] {
        auto *made = new Server;
        MountUtils::MediaSpaceProvider::install([made] { return made->mediaSpaces(); });
        return made;
    }();
    return server;
}

QList<Qorm::MediaSpaceData> Server::mediaSpaces() const
{
    bool fetch = false;
    QList<Qorm::MediaSpaceData> spaces;
    {
        QMutexLocker locker(&d->store.mutex);
        if (!d->cacheValid || !d->cacheTimer.isValid() || d->cacheTimer.elapsed() > cacheLifetimeMs) {
            // Marked fresh at once, so that callers of the next five minutes queue nothing.
            d->cacheValid = true;
            d->cacheTimer.start();
            fetch = true;
        }
        spaces = d->cachedSpaces;
    }
    if (!fetch)
        return spaces;
    if (QThread::currentThread() == thread()) {
        d->queueFetch();
    } else {
        ServerImpl *impl = d;
        QMetaObject::invokeMethod(
            impl, [impl] { impl->queueFetch(); }, Qt::QueuedConnection);
    }
    return spaces;
}

void Server::setAdminClientMaker(const AdminClientMaker &maker)
{
    d->maker = maker ? maker : AdminClientMaker(&defaultAdminClient);
}

void Server::onMediaSpacesOpFinished(Async::Op *)
{
    // The operation may be gone already: its result is in the store.
    {
        QMutexLocker locker(&d->store.mutex);
        d->cachedSpaces = d->store.mediaSpaces;
        d->cacheValid = true;
        d->cacheTimer.start();
    }
    qCDebug(lcLibrary) << "Storage::Server:: media spaces op finished (runs:" << ++finishedFetches << ")";
    emit mediaSpacesChanged();
}

ServerAsyncOp::ServerAsyncOp(Store *target, const Credentials &credentials, const AdminClientMaker &maker)
    : m_target(target)
    , m_credentials(credentials)
    , m_maker(maker)
{
}

ServerAsyncOp::~ServerAsyncOp()
{
    shutdownOp();
}

void GetMediaSpacesOp::started()
{
    const std::unique_ptr<Admin::JSONClient> client = m_maker ? m_maker(m_credentials) : nullptr;
    if (client) {
        QList<Qorm::MediaSpaceData> spaces;
        client->getUserMediaSpaces(spaces);
        if (client->didError()) {
            qCWarning(lcLibrary).noquote()
                << "Storage::Server: fetching the media spaces failed, keeping the last list:" << client->getError();
        } else {
            QMutexLocker locker(&m_target->mutex);
            m_target->mediaSpaces = spaces;
        }
    }
    done();
}

} // namespace Storage
