#include "services/consul/ServiceData.h"

#include "services/consul/Fields.h"

namespace Consul {

namespace {
const QString kNode = QStringLiteral("Node");
const QString kDatacenter = QStringLiteral("Datacenter");
const QString kCreateIndex = QStringLiteral("CreateIndex");
const QString kServiceMeta = QStringLiteral("ServiceMeta");
const QString kServiceName = QStringLiteral("ServiceName");
const QString kTaggedAddresses = QStringLiteral("TaggedAddresses");
const QString kServiceConnect = QStringLiteral("ServiceConnect");
const QString kServiceProxy = QStringLiteral("ServiceProxy");
const QString kModifyIndex = QStringLiteral("ModifyIndex");
const QString kServiceTaggedAddresses = QStringLiteral("ServiceTaggedAddresses");
const QString kServicePort = QStringLiteral("ServicePort");
const QString kServiceID = QStringLiteral("ServiceID");
const QString kServiceAddress = QStringLiteral("ServiceAddress");
const QString kAddress = QStringLiteral("Address");
const QString kServiceKind = QStringLiteral("ServiceKind");
const QString kServiceTags = QStringLiteral("ServiceTags");
const QString kNodeMeta = QStringLiteral("NodeMeta");
const QString kServiceEnableTagOverride = QStringLiteral("ServiceEnableTagOverride");
} // namespace

ServiceData::~ServiceData() = default;

void ServiceData::clear()
{
    *this = ServiceData();
}

bool ServiceData::isValid() const
{
    return !m_serviceID.isEmpty();
}

QVariant ServiceData::toJSON() const
{
    using Fields::writeIfSet;
    QVariantMap map;
    // The integers count from 0; -1 is unset.
    const auto number = [&map](const QString &key, int value) {
        if (value >= 0)
            map.insert(key, value);
    };
    writeIfSet(map, kNode, m_node);
    writeIfSet(map, kDatacenter, m_datacenter);
    number(kCreateIndex, m_createIndex);
    writeIfSet(map, kServiceMeta, m_serviceMeta);
    writeIfSet(map, kServiceName, m_serviceName);
    writeIfSet(map, kTaggedAddresses, m_taggedAddresses);
    writeIfSet(map, kServiceConnect, m_serviceConnect);
    writeIfSet(map, kServiceProxy, m_serviceProxy);
    number(kModifyIndex, m_modifyIndex);
    writeIfSet(map, kServiceTaggedAddresses, m_serviceTaggedAddresses);
    number(kServicePort, m_servicePort);
    writeIfSet(map, kServiceID, m_serviceID);
    writeIfSet(map, kServiceAddress, m_serviceAddress);
    writeIfSet(map, kAddress, m_address);
    writeIfSet(map, kServiceKind, m_serviceKind);
    writeIfSet(map, kServiceTags, m_serviceTags);
    writeIfSet(map, kNodeMeta, m_nodeMeta);
    map.insert(kServiceEnableTagOverride, m_serviceEnableTagOverride);
    return map;
}

bool ServiceData::fromJSON(const QVariant &json)
{
    using Fields::read;
    clear();
    const QVariantMap map = json.toMap();
    read(map, kNode, m_node);
    read(map, kDatacenter, m_datacenter);
    read(map, kCreateIndex, m_createIndex);
    read(map, kServiceMeta, m_serviceMeta);
    read(map, kServiceName, m_serviceName);
    read(map, kTaggedAddresses, m_taggedAddresses);
    read(map, kServiceConnect, m_serviceConnect);
    read(map, kServiceProxy, m_serviceProxy);
    read(map, kModifyIndex, m_modifyIndex);
    read(map, kServiceTaggedAddresses, m_serviceTaggedAddresses);
    read(map, kServicePort, m_servicePort);
    read(map, kServiceID, m_serviceID);
    read(map, kServiceAddress, m_serviceAddress);
    read(map, kAddress, m_address);
    read(map, kServiceKind, m_serviceKind);
    read(map, kServiceTags, m_serviceTags);
    read(map, kNodeMeta, m_nodeMeta);
    read(map, kServiceEnableTagOverride, m_serviceEnableTagOverride);
    return true;
}

} // namespace Consul
