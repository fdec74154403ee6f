#pragma once

#include "services/consul/CheckFields.h"

#include <QDebug>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Consul {

// One health check of a node, as a node health reply lists it.
class NodeHealthData
{
public:
    NodeHealthData() = default;
    NodeHealthData(const NodeHealthData &) = default;
    NodeHealthData &operator=(const NodeHealthData &) = default;
    virtual ~NodeHealthData();

    QString node() const { return m_check.node; }
    QString checkID() const { return m_check.checkID; }
    QString name() const { return m_check.name; }
    QString serviceName() const { return m_check.serviceName; }
    QString notes() const { return m_check.notes; }
    QString status() const { return m_check.status; }
    QString serviceID() const { return m_check.serviceID; }
    // Health replies carry the tags as an array, which reads as an empty map; nothing reads them.
    QVariantMap serviceTags() const { return m_serviceTags; }
    QString output() const { return m_check.output; }
    QString id() const { return m_id; }

    void setNode(const QString &node) { m_check.node = node; }
    void setCheckID(const QString &checkID) { m_check.checkID = checkID; }
    void setName(const QString &name) { m_check.name = name; }
    void setServiceName(const QString &serviceName) { m_check.serviceName = serviceName; }
    void setNotes(const QString &notes) { m_check.notes = notes; }
    void setStatus(const QString &status) { m_check.status = status; }
    void setServiceID(const QString &serviceID) { m_check.serviceID = serviceID; }
    void setServiceTags(const QVariantMap &serviceTags) { m_serviceTags = serviceTags; }
    void setOutput(const QString &output) { m_check.output = output; }
    void setID(const QString &id) { m_id = id; }

    void clear();
    bool isValid() const;
    // Only the exact status "passing" counts.
    bool statusOK() const;

    // All ten keys, always.
    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &json);

private:
    CheckFields m_check;
    QVariantMap m_serviceTags;
    QString m_id;
};

QDebug operator<<(QDebug debug, const NodeHealthData &health);

} // namespace Consul
