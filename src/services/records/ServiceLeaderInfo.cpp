#include "services/records/ServiceLeaderInfo.h"

#include <utility>

ServiceLeaderInfo::ServiceLeaderInfo(const Qorm::Service &service, const QUuid &machineId, QString hostName)
    : service(service)
    , machineId(machineId)
    , hostName(std::move(hostName))
{
}
