/*
 * Copies the eight texts of a health-check entry to and from a JSON map, using one set of key
 * names for both directions so that read finds what write stored. Both work on the caller's map,
 * which may hold other keys as well.
 */
#include "services/consul/CheckFields.h"

#include "services/consul/Fields.h"

namespace Consul {

namespace {
const QString kNode = QStringLiteral("Node");
const QString kCheckID = QStringLiteral("CheckID");
const QString kName = QStringLiteral("Name");
const QString kServiceName = QStringLiteral("ServiceName");
const QString kNotes = QStringLiteral("Notes");
const QString kStatus = QStringLiteral("Status");
const QString kServiceID = QStringLiteral("ServiceID");
const QString kOutput = QStringLiteral("Output");
} // namespace

bool CheckFields::statusOK() const
{
    // The comparison minds case, so "Passing", "warning" and an empty status all give false.
    return status == QLatin1String("passing");
}

void CheckFields::write(QVariantMap &map) const
{
    map.insert(kNode, node);
    map.insert(kCheckID, checkID);
    map.insert(kName, name);
    map.insert(kServiceName, serviceName);
    map.insert(kNotes, notes);
    map.insert(kStatus, status);
    map.insert(kServiceID, serviceID);
    map.insert(kOutput, output);
}

void CheckFields::read(const QVariantMap &map)
{
    // Nothing is cleared first: reading a map with only "Status" into a used record keeps its
    // seven other texts.
    Fields::read(map, kNode, node);
    Fields::read(map, kCheckID, checkID);
    Fields::read(map, kName, name);
    Fields::read(map, kServiceName, serviceName);
    Fields::read(map, kNotes, notes);
    Fields::read(map, kStatus, status);
    Fields::read(map, kServiceID, serviceID);
    Fields::read(map, kOutput, output);
}

} // namespace Consul
