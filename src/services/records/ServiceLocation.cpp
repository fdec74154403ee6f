#include "services/records/ServiceLocation.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QVariantMap>

namespace Qorm {

QVariant ServiceLocation::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("service"), nameFromService(service));
    if (!address.isNull())
        map.insert(QStringLiteral("address"), address.toString());
    if (!siteUuid.isNull())
        map.insert(QStringLiteral("site_uuid"), uuidToStrippedString(siteUuid));
    if (!machineUuid.isNull())
        map.insert(QStringLiteral("machine_uuid"), uuidToStrippedString(machineUuid));
    return map;
}

bool ServiceLocation::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) {
        qCWarning(lcLibrary) << "ServiceLocation::fromJSON - invalid JSON";
        return false;
    }
    service = serviceFromName(map.value(QStringLiteral("service")).toString());
    address = QHostAddress(map.value(QStringLiteral("address")).toString());
    const auto site = map.constFind(QStringLiteral("site_uuid"));
    if (site != map.constEnd())
        siteUuid = QUuid(site->toString());
    const auto machine = map.constFind(QStringLiteral("machine_uuid"));
    if (machine != map.constEnd())
        machineUuid = QUuid(machine->toString());
    return true;
}

} // namespace Qorm
