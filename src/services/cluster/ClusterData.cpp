#include "services/cluster/ClusterData.h"

#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QVariantMap>

namespace Cluster {

ClusterData::ClusterData(const QUuid &uuid, const QString &name)
    : m_uuid(uuid)
    , m_name(name)
{
}

QVariant ClusterData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("uuid"), uuidToStrippedString(m_uuid));
    map.insert(QStringLiteral("name"), m_name);
    return map;
}

bool ClusterData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_uuid = QUuid(map.value(QStringLiteral("uuid")).toString());
    m_name = map.value(QStringLiteral("name")).toString();
    return isValid();
}

} // namespace Cluster

QDebug operator<<(QDebug debug, const Cluster::ClusterData &cluster)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << "Cluster: " << uuidToStrippedString(cluster.uuid()) << ' ' << cluster.name();
    return debug;
}
