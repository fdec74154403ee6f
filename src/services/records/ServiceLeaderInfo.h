#pragma once

#include "services/records/Service.h"

#include <QString>
#include <QUuid>

// The host that leads one service kind.
class ServiceLeaderInfo
{
public:
    ServiceLeaderInfo() = default;
    ServiceLeaderInfo(const Qorm::Service &service, const QUuid &machineId, QString hostName);

    Qorm::Service service = Qorm::NoService;
    QUuid machineId;
    QString hostName;
};
