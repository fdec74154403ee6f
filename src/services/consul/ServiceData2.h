#pragma once

#include <QHostAddress>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace Consul {

// The "Service" part of one entry of a service health reply. The port is -1 when unset.
class ServiceData2
{
public:
    ServiceData2() = default;
    ServiceData2(const ServiceData2 &) = default;
    ServiceData2 &operator=(const ServiceData2 &) = default;
    virtual ~ServiceData2();

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QVariantList tags() const { return m_tags; }
    QHostAddress address() const { return m_address; }
    QVariantMap taggedAddresses() const { return m_taggedAddresses; }
    QVariantMap meta() const { return m_meta; }
    int port() const { return m_port; }
    QVariantMap weights() const { return m_weights; }

    void setID(const QString &id) { m_id = id; }
    void setName(const QString &name) { m_name = name; }
    void setTags(const QVariantList &tags) { m_tags = tags; }
    void setAddress(const QHostAddress &address) { m_address = address; }
    void setTaggedAddresses(const QVariantMap &taggedAddresses) { m_taggedAddresses = taggedAddresses; }
    void setMeta(const QVariantMap &meta) { m_meta = meta; }
    void setPort(int port) { m_port = port; }
    void setWeights(const QVariantMap &weights) { m_weights = weights; }

    void clear();
    bool isValid() const;
    // Does nothing; health records track no changes.
    void clearDirty() { }

    // Only the fields that hold something; the port only when above 0.
    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &json);

private:
    QString m_id;
    QString m_name;
    QVariantList m_tags;
    QHostAddress m_address;
    QVariantMap m_taggedAddresses;
    QVariantMap m_meta;
    int m_port = -1;
    QVariantMap m_weights;
};

} // namespace Consul
