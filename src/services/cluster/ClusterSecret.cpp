#include "services/cluster/ClusterSecret.h"

#include "util/uuid/Uuid.h"

#include <QVariantMap>

namespace Cluster {

ClusterSecret::ClusterSecret(const QUuid &uuid, const QString &secret)
    : m_uuid(uuid)
    , m_secret(secret)
{
}

QVariant ClusterSecret::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("uuid"), uuidToStrippedString(m_uuid));
    map.insert(QStringLiteral("secret"), m_secret);
    return map;
}

bool ClusterSecret::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_uuid = QUuid(map.value(QStringLiteral("uuid")).toString());
    m_secret = map.value(QStringLiteral("secret")).toString();
    return isValid();
}

} // namespace Cluster
