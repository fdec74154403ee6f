#pragma once

#include <QString>
#include <QVariantMap>

namespace Consul {

// The texts every health-check entry of a Consul reply carries, whichever reply lists it.
struct CheckFields
{
    QString node;
    QString checkID;
    QString name;
    QString serviceName;
    QString notes;
    QString status;
    QString serviceID;
    QString output;

    // Only the exact status "passing" counts.
    bool statusOK() const;
    // All eight keys, empty texts included.
    void write(QVariantMap &map) const;
    // The keys the map holds; the others leave their field as it is.
    void read(const QVariantMap &map);
};

} // namespace Consul
