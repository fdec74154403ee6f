#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUuid>

namespace Qorm {

// One server host as the service monitor reports it.
class ServerData
{
public:
    ServerData() = default;
    ServerData(const QUuid &siteUuid, const QUuid &machineUuid, const QHostAddress &address, const QString &hostName);

    QUuid siteUuid; // the cluster the host last announced; null when unknown
    QUuid machineUuid;
    QHostAddress address;
    QString hostName;
};

bool addressInServerList(const QList<ServerData> &servers, const QHostAddress &address);
bool machineInServerList(const QList<ServerData> &servers, const QUuid &machineUuid);
// Every record's address in list order, duplicates and null addresses included.
QList<QHostAddress> addressesInServerList(const QList<ServerData> &servers);

} // namespace Qorm
