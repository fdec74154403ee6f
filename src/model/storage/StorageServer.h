#pragma once

#include "records/mediaspaces/MediaSpaceData.h"
#include "util/async/Op.h"
#include "util/http/Credentials.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

namespace Admin {
class JSONClient;
}

namespace Storage {

// What a fetch fills: the list of the last fetch that the admin service answered, handed from
// the fetching thread to the owner under the mutex.
struct Store
{
    QList<Qorm::MediaSpaceData> mediaSpaces;
    QMutex mutex;
};

// The admin client a fetch asks, made on the fetching thread for the credentials given.
using AdminClientMaker = std::function<std::unique_ptr<Admin::JSONClient>(const Credentials &)>;

// The process-wide cache of the media spaces the logged-in user may use. The list is fetched
// from the admin service on a worker thread and served for five minutes; mediaSpaces() never
// waits for it. Path resolution asks from worker threads, so the cache is read under the
// store's lock; fetches are always queued from the thread that owns the server.
class Server : public QObject
{
    Q_OBJECT

public:
    // Five minutes.
    static constexpr int cacheLifetimeMs = 300000;

    Server();
    ~Server() override;

    // Made on first use, in the calling thread, and kept until the program ends; it installs
    // itself as the media-space provider of path resolution (MountUtils::MediaSpaceProvider).
    static Server *instance();

    // The cached list (empty before the first fetch finished). When the cache is empty or older
    // than five minutes a fetch is queued and the age restarts, so at most one fetch is queued
    // per five minutes of calls; the fresh list comes with mediaSpacesChanged(). Any thread.
    QList<Qorm::MediaSpaceData> mediaSpaces() const;

    // Replaces how a fetch makes its admin client (the service monitor's admin host by default).
    // Owner's thread.
    void setAdminClientMaker(const AdminClientMaker &maker);

signals:
    // After each finished fetch, whether the list changed or not.
    void mediaSpacesChanged();

private slots:
    void onMediaSpacesOpFinished(Async::Op *op);

private:
    class ServerImpl;
    ServerImpl *d;
};

// An operation of the server's queue that fills a store; it holds the credentials it was
// queued with, so the worker thread never reads the current user.
class ServerAsyncOp : public Async::Op
{
public:
    ServerAsyncOp(Store *target, const Credentials &credentials, const AdminClientMaker &maker);
    ~ServerAsyncOp() override;

protected:
    Store *m_target;
    Credentials m_credentials;
    AdminClientMaker m_maker;
};

// Asks the admin service for the user's media spaces. Only a list the service answered replaces
// the store's; after a failed request the store keeps the last one.
class GetMediaSpacesOp : public ServerAsyncOp
{
public:
    using ServerAsyncOp::ServerAsyncOp;

protected:
    void started() override;
};

} // namespace Storage
