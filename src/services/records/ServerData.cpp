#include "services/records/ServerData.h"

namespace Qorm {

ServerData::ServerData(
    const QUuid &siteUuid, const QUuid &machineUuid, const QHostAddress &address, const QString &hostName)
    : siteUuid(siteUuid)
    , machineUuid(machineUuid)
    , address(address)
    , hostName(hostName)
{
}

bool addressInServerList(const QList<ServerData> &servers, const QHostAddress &address)
{
    for (const ServerData &server : servers) {
        if (server.address == address)
            return true;
    }
    return false;
}

bool machineInServerList(const QList<ServerData> &servers, const QUuid &machineUuid)
{
    for (const ServerData &server : servers) {
        if (server.machineUuid == machineUuid)
            return true;
    }
    return false;
}

QList<QHostAddress> addressesInServerList(const QList<ServerData> &servers)
{
    QList<QHostAddress> addresses;
    addresses.reserve(servers.size());
    for (const ServerData &server : servers)
        addresses << server.address;
    return addresses;
}

} // namespace Qorm
