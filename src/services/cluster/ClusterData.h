#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

class QDebug;

namespace Cluster {

// The identity of a cluster of servers: valid with a UUID; equal by UUID alone.
class ClusterData
{
public:
    ClusterData() = default;
    ClusterData(const QUuid &uuid, const QString &name);

    const QUuid &uuid() const { return m_uuid; }
    const QString &name() const { return m_name; }
    bool isValid() const { return !m_uuid.isNull(); }

    bool operator==(const ClusterData &other) const { return m_uuid == other.m_uuid; }
    bool operator!=(const ClusterData &other) const { return !(*this == other); }

    // Both keys, always.
    QVariant toJSON() const;
    // Replaces both fields (a missing key gives a null UUID or an empty name); returns isValid().
    bool fromJSON(const QVariant &value);

private:
    QUuid m_uuid;
    QString m_name;
};

} // namespace Cluster

QDebug operator<<(QDebug debug, const Cluster::ClusterData &cluster);

Q_DECLARE_METATYPE(Cluster::ClusterData)
