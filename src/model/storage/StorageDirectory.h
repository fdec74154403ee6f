#pragma once

#include "model/storage/StorageServer.h"
#include "records/mediaspaces/MountPoint.h"
#include "util/network/ServerInfo.h"

#include <QList>
#include <QObject>

namespace ORL {

// True when a's media space name comes before b's in the user's locale order.
bool mountPointSortLessThan(const Util::MountPoint &a, const Util::MountPoint &b);

// The process-wide directory of the shared-storage servers and of every mount point the admin
// service knows, fetched for the logged-in user and each served for five seconds, so that a view
// that asks repeatedly sends one request. A fetch blocks the calling thread until the reply or
// the time-out; a failed one gives an empty list, cached like any other.
class Server : public QObject
{
public:
    static constexpr int cacheLifetimeMs = 5000;

    Server();
    ~Server() override;

    // Made on first use and destroyed at process exit.
    static Server *instance();

    // Ordered by media space name (mountPointSortLessThan).
    QList<Util::MountPoint> allMountpoints() const;
    QList<Util::ServerInfo> allServers() const;

    // Replaces how a fetch makes its admin client (the service monitor's admin host by default).
    void setAdminClientMaker(const Storage::AdminClientMaker &maker);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ORL
