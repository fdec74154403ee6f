#include "records/base/OwnerData.h"

#include "records/base/SystemData.h"

namespace Qorm {

OwnerData::OwnerData(const QString &name, int ownerID)
    : m_name(name)
    , m_ownerID(ownerID)
{
}

QVariant OwnerData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("owner_id"), SystemData::toIntOrNull(m_ownerID));
    map.insert(QStringLiteral("owner_name"), m_name.isNull() ? QString(QLatin1String("")) : m_name);
    return map;
}

bool OwnerData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_ownerID = SystemData::fromMapOrNUll(map, QStringLiteral("owner_id"));
    m_name = map.value(QStringLiteral("owner_name")).toString();
    return true;
}

} // namespace Qorm
