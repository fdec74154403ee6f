#pragma once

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

    QString node() const { return m_node; }
    QString checkID() const { return m_checkID; }
    QString name() const { return m_name; }
    QString serviceName() const { return m_serviceName; }
    QString notes() const { return m_notes; }
    QString status() const { return m_status; }
    QString serviceID() const { return m_serviceID; }
    // Health replies carry the tags as an array, which reads as an empty map; nothing reads them.
    QVariantMap serviceTags() const { return m_serviceTags; }
    QString output() const { return m_output; }
    QString id() const { return m_id; }

    void setNode(const QString &node) { m_node = node; }
    void setCheckID(const QString &checkID) { m_checkID = checkID; }
    void setName(const QString &name) { m_name = name; }
    void setServiceName(const QString &serviceName) { m_serviceName = serviceName; }
    void setNotes(const QString &notes) { m_notes = notes; }
    void setStatus(const QString &status) { m_status = status; }
    void setServiceID(const QString &serviceID) { m_serviceID = serviceID; }
    void setServiceTags(const QVariantMap &serviceTags) { m_serviceTags = serviceTags; }
    void setOutput(const QString &output) { m_output = output; }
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
    QString m_node;
    QString m_checkID;
    QString m_name;
    QString m_serviceName;
    QString m_notes;
    QString m_status;
    QString m_serviceID;
    QVariantMap m_serviceTags;
    QString m_output;
    QString m_id;
};

QDebug operator<<(QDebug debug, const NodeHealthData &health);

} // namespace Consul
