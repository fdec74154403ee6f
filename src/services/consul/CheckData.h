#pragma once

#include "services/consul/CheckFields.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Consul {

// One health-check entry of a Consul health reply.
class CheckData
{
public:
    CheckData() = default;
    CheckData(const CheckData &) = default;
    CheckData &operator=(const CheckData &) = default;
    virtual ~CheckData();

    QString node() const { return m_check.node; }
    QString checkID() const { return m_check.checkID; }
    QString name() const { return m_check.name; }
    QString serviceName() const { return m_check.serviceName; }
    QString notes() const { return m_check.notes; }
    QString status() const { return m_check.status; }
    QString serviceID() const { return m_check.serviceID; }
    QVariantList serviceTags() const { return m_serviceTags; }
    QString output() const { return m_check.output; }

    void setNode(const QString &node);
    void setCheckID(const QString &checkID);
    void setName(const QString &name);
    void setServiceName(const QString &serviceName);
    void setNotes(const QString &notes);
    void setStatus(const QString &status);
    void setServiceID(const QString &serviceID);
    void setServiceTags(const QVariantList &serviceTags);
    void setOutput(const QString &output);

    void clear();
    // An entry without a check id is not usable.
    bool isValid() const;
    // Only the exact status "passing" counts.
    bool statusOK() const;

    // All nine keys, empty values included.
    QVariant toJSON() const;
    // Replaces the whole record; always true.
    bool fromJSON(const QVariant &json);

private:
    CheckFields m_check;
    QVariantList m_serviceTags;
};

} // namespace Consul
