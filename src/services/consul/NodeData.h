/*
 * Carries one node as a plain value that can be copied and kept in lists. JSONClient::nodes makes
 * one per element of the reply through fromJSON, and callers then read it by the getters.
 */
#pragma once

#include <QDebug>
#include <QHostAddress>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Consul {

// One entry of Consul's node catalogue.
class NodeData
{
public:
    NodeData() = default;
    NodeData(const NodeData &) = default;
    NodeData &operator=(const NodeData &) = default;
    virtual ~NodeData();

    QString node() const { return m_node; }
    QString datacenter() const { return m_datacenter; }
    QVariantMap taggedAddresses() const { return m_taggedAddresses; }
    QVariantMap meta() const { return m_meta; }
    QHostAddress address() const { return m_address; }
    QString id() const { return m_id; }

    void setNode(const QString &node) { m_node = node; }
    void setDatacenter(const QString &datacenter) { m_datacenter = datacenter; }
    void setTaggedAddresses(const QVariantMap &taggedAddresses) { m_taggedAddresses = taggedAddresses; }
    void setMeta(const QVariantMap &meta) { m_meta = meta; }
    void setAddress(const QHostAddress &address) { m_address = address; }
    // Sets the one field isValid looks at, so a record built by hand needs it to count as valid.
    void setID(const QString &id) { m_id = id; }

    void clear();
    // The way to find out whether reading gave a usable node, since the result of fromJSON cannot
    // tell.
    bool isValid() const;

    // All six keys, always.
    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &json);

private:
    QString m_node;
    QString m_datacenter;
    QVariantMap m_taggedAddresses;
    QVariantMap m_meta;
    // Null until set or read from text that is an address.
    QHostAddress m_address;
    QString m_id;
};

QDebug operator<<(QDebug debug, const NodeData &node);

} // namespace Consul
