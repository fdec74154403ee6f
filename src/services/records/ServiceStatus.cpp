#include "services/records/ServiceStatus.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QVariantMap>

QVariant ServiceStatus::toJSON() const
{
    QVariantMap map;
    map.insert(QStringLiteral("address"), address.isNull() ? QString() : address.toString());
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("errors"), errors);
    map.insert(QStringLiteral("warnings"), warnings);
    map.insert(QStringLiteral("information"), information);
    return map;
}

bool ServiceStatus::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) {
        qCWarning(lcLibrary) << "ServiceStatus::fromJSON - invalid JSON";
        return false;
    }

    address = QHostAddress(map.value(QStringLiteral("address")).toString());
    name = map.value(QStringLiteral("name")).toString();

    const auto readList = [&map](const QString &key, QStringList &list) {
        const auto found = map.constFind(key);
        if (found != map.constEnd())
            list = found->toStringList();
    };
    readList(QStringLiteral("information"), information);
    readList(QStringLiteral("warnings"), warnings);
    readList(QStringLiteral("errors"), errors);
    return true;
}

bool ServiceStatus::operator==(const ServiceStatus &other) const
{
    return name == other.name && address == other.address && information == other.information
        && warnings == other.warnings && errors == other.errors;
}
