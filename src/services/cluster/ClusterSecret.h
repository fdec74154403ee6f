#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>

namespace Cluster {

// A cluster's shared secret. It has no debug form: the secret is never logged.
class ClusterSecret
{
public:
    ClusterSecret() = default;
    ClusterSecret(const QUuid &uuid, const QString &secret);

    const QUuid &uuid() const { return m_uuid; }
    const QString &secret() const { return m_secret; }
    // Valid with a UUID and a secret.
    bool isValid() const { return !m_uuid.isNull() && !m_secret.isEmpty(); }

    bool operator==(const ClusterSecret &other) const { return m_uuid == other.m_uuid && m_secret == other.m_secret; }
    bool operator!=(const ClusterSecret &other) const { return !(*this == other); }

    QVariant toJSON() const;
    // Replaces both fields; returns isValid().
    bool fromJSON(const QVariant &value);

private:
    QUuid m_uuid;
    QString m_secret;
};

} // namespace Cluster
