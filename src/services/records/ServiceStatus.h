#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QVariant>

// How a server service reports its own health: where it runs and its graded messages.
class ServiceStatus
{
public:
    ServiceStatus() = default;

    // Valid with an address.
    bool isValid() const { return !address.isNull(); }

    // Always all five keys.
    QVariant toJSON() const;
    // False (record unchanged) for an empty map or a value that is no map. Lists that
    // are absent keep their contents.
    bool fromJSON(const QVariant &value);

    bool operator==(const ServiceStatus &other) const;
    bool operator!=(const ServiceStatus &other) const { return !(*this == other); }

    QString name;
    QHostAddress address;
    QStringList information;
    QStringList warnings;
    QStringList errors;
};
