#pragma once

#include <QHostAddress>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace Consul {

// One instance of a service in Consul's service catalogue. The integers are -1 when unset.
class ServiceData
{
public:
    ServiceData() = default;
    ServiceData(const ServiceData &) = default;
    ServiceData &operator=(const ServiceData &) = default;
    virtual ~ServiceData();

    QString node() const { return m_node; }
    QString datacenter() const { return m_datacenter; }
    int createIndex() const { return m_createIndex; }
    QVariantMap serviceMeta() const { return m_serviceMeta; }
    QString serviceName() const { return m_serviceName; }
    QVariantMap taggedAddresses() const { return m_taggedAddresses; }
    QVariantMap serviceConnect() const { return m_serviceConnect; }
    QVariantMap serviceProxy() const { return m_serviceProxy; }
    int modifyIndex() const { return m_modifyIndex; }
    QVariantMap serviceTaggedAddresses() const { return m_serviceTaggedAddresses; }
    int servicePort() const { return m_servicePort; }
    QString serviceID() const { return m_serviceID; }
    QHostAddress serviceAddress() const { return m_serviceAddress; }
    QHostAddress address() const { return m_address; }
    QString serviceKind() const { return m_serviceKind; }
    QVariantList serviceTags() const { return m_serviceTags; }
    QVariantMap nodeMeta() const { return m_nodeMeta; }
    bool serviceEnableTagOverride() const { return m_serviceEnableTagOverride; }

    void setNode(const QString &node) { m_node = node; }
    void setDatacenter(const QString &datacenter) { m_datacenter = datacenter; }
    void setCreateIndex(int createIndex) { m_createIndex = createIndex; }
    void setServiceMeta(const QVariantMap &serviceMeta) { m_serviceMeta = serviceMeta; }
    void setServiceName(const QString &serviceName) { m_serviceName = serviceName; }
    void setTaggedAddresses(const QVariantMap &taggedAddresses) { m_taggedAddresses = taggedAddresses; }
    void setServiceConnect(const QVariantMap &serviceConnect) { m_serviceConnect = serviceConnect; }
    void setServiceProxy(const QVariantMap &serviceProxy) { m_serviceProxy = serviceProxy; }
    void setModifyIndex(int modifyIndex) { m_modifyIndex = modifyIndex; }
    void setServiceTaggedAddresses(const QVariantMap &addresses) { m_serviceTaggedAddresses = addresses; }
    void setServicePort(int servicePort) { m_servicePort = servicePort; }
    void setServiceID(const QString &serviceID) { m_serviceID = serviceID; }
    void setServiceAddress(const QHostAddress &serviceAddress) { m_serviceAddress = serviceAddress; }
    void setAddress(const QHostAddress &address) { m_address = address; }
    void setServiceKind(const QString &serviceKind) { m_serviceKind = serviceKind; }
    void setServiceTags(const QVariantList &serviceTags) { m_serviceTags = serviceTags; }
    void setNodeMeta(const QVariantMap &nodeMeta) { m_nodeMeta = nodeMeta; }
    void setServiceEnableTagOverride(const bool &enable) { m_serviceEnableTagOverride = enable; }

    void clear();
    bool isValid() const;
    // Does nothing; catalogue records track no changes.
    void clearDirty() { }

    // Only the fields that hold something, and "ServiceEnableTagOverride" always.
    QVariant toJSON() const;
    // Always true.
    bool fromJSON(const QVariant &json);

private:
    QString m_node;
    QString m_datacenter;
    int m_createIndex = -1;
    QVariantMap m_serviceMeta;
    QString m_serviceName;
    QVariantMap m_taggedAddresses;
    QVariantMap m_serviceConnect;
    QVariantMap m_serviceProxy;
    int m_modifyIndex = -1;
    QVariantMap m_serviceTaggedAddresses;
    int m_servicePort = -1;
    QString m_serviceID;
    QHostAddress m_serviceAddress;
    QHostAddress m_address;
    QString m_serviceKind;
    QVariantList m_serviceTags;
    QVariantMap m_nodeMeta;
    bool m_serviceEnableTagOverride = false;
};

} // namespace Consul
