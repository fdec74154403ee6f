#include "services/broadcast/BuildData.h"

#include <QVariantMap>

QVariant BuildData::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("built"), built.isValid() ? built.toString(Qt::ISODate) : QString());
    map.insert(QStringLiteral("revision"), revision);
    map.insert(QStringLiteral("type"), type);
    map.insert(QStringLiteral("version"), version.toString(Version::All));
    return map;
}

bool BuildData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const auto builtValue = map.constFind(QStringLiteral("built"));
    if (builtValue != map.constEnd())
        built = QDateTime::fromString(builtValue->toString(), Qt::ISODate);
    const auto revisionValue = map.constFind(QStringLiteral("revision"));
    if (revisionValue != map.constEnd())
        revision = revisionValue->toString();
    const auto typeValue = map.constFind(QStringLiteral("type"));
    if (typeValue != map.constEnd())
        type = typeValue->toString();
    const auto versionValue = map.constFind(QStringLiteral("version"));
    if (versionValue != map.constEnd())
        version = Version::fromString(versionValue->toString());
    return true;
}
