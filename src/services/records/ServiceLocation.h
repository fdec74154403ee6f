#pragma once

#include "services/records/Service.h"

#include <QHostAddress>
#include <QUuid>
#include <QVariant>

namespace Qorm {

// Where one service instance runs.
class ServiceLocation
{
public:
    ServiceLocation() = default;

    // Valid with a service kind.
    bool isValid() const { return service != NoService; }

    // Null address and UUIDs are left out; "service" is always written.
    QVariant toJSON() const;
    // False (record unchanged) for an empty map or a value that is no map. Kind and
    // address are always overwritten; the UUIDs only when their keys are present.
    bool fromJSON(const QVariant &value);

    QUuid siteUuid;
    QUuid machineUuid;
    QHostAddress address;
    Service service = NoService;
};

} // namespace Qorm
