#include "model/storage/StorageDirectory.h"

#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "util/profile/ElapsedClock.h"

#include <algorithm>

namespace ORL {

namespace {

template<typename T>
struct Cache
{
    bool fresh() const { return valid && timer.isValid() && timer.elapsed() <= Server::cacheLifetimeMs; }
    void store(const QList<T> &fetched)
    {
        list = fetched;
        valid = true;
        timer.start();
    }

    bool valid = false;
    ElapsedClock timer;
    QList<T> list;
};

std::unique_ptr<Admin::JSONClient> defaultAdminClient(const Credentials &credentials)
{
    return std::make_unique<Admin::JSONClient>(credentials);
}

} // namespace

struct Server::Private
{
    std::unique_ptr<Admin::JSONClient> client() const
    {
        const Qorm::UserData &user = User::current();
        return maker(Credentials(user.userName(), user.password()));
    }

    Storage::AdminClientMaker maker = &defaultAdminClient;
    mutable Cache<Util::MountPoint> mountPoints;
    mutable Cache<Util::ServerInfo> servers;
};

bool mountPointSortLessThan(const Util::MountPoint &a, const Util::MountPoint &b)
{
    return QString::localeAwareCompare(a.mediaSpaceName(), b.mediaSpaceName()) < 0;
}

Server::Server()
    : d(std::make_unique<Private>())
{
}

Server::~Server() = default;

Server *Server::instance()
{
    static Server server;
    return &server;
}

QList<Util::MountPoint> Server::allMountpoints() const
{
    if (d->mountPoints.fresh())
        return d->mountPoints.list;
    const std::unique_ptr<Admin::JSONClient> client = d->client();
    QList<Util::MountPoint> fetched = client ? client->getAllMountPoints() : QList<Util::MountPoint>();
    std::sort(fetched.begin(), fetched.end(), mountPointSortLessThan);
    d->mountPoints.store(fetched);
    return fetched;
}

QList<Util::ServerInfo> Server::allServers() const
{
    if (d->servers.fresh())
        return d->servers.list;
    const std::unique_ptr<Admin::JSONClient> client = d->client();
    const QList<Util::ServerInfo> fetched = client ? client->getAllServers() : QList<Util::ServerInfo>();
    d->servers.store(fetched);
    return fetched;
}

void Server::setAdminClientMaker(const Storage::AdminClientMaker &maker)
{
    d->maker = maker ? maker : Storage::AdminClientMaker(&defaultAdminClient);
}

} // namespace ORL
