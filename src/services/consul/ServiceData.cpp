#include "services/consul/ServiceData.h"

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
    QVariantMap map;
    const auto text = [&map](const QString &key, const QString &value) {
        if (!value.isEmpty())
            map.insert(key, value);
    };
    const auto submap = [&map](const QString &key, const QVariantMap &value) {
        if (!value.isEmpty())
            map.insert(key, value);
    };
    const auto number = [&map](const QString &key, int value) {
        if (value >= 0)
            map.insert(key, value);
    };
    const auto address = [&map](const QString &key, const QHostAddress &value) {
        if (!value.isNull())
            map.insert(key, value.toString());
    };
    text(kNode, m_node);
    text(kDatacenter, m_datacenter);
    number(kCreateIndex, m_createIndex);
    submap(kServiceMeta, m_serviceMeta);
    text(kServiceName, m_serviceName);
    submap(kTaggedAddresses, m_taggedAddresses);
    submap(kServiceConnect, m_serviceConnect);
    submap(kServiceProxy, m_serviceProxy);
    number(kModifyIndex, m_modifyIndex);
    submap(kServiceTaggedAddresses, m_serviceTaggedAddresses);
    number(kServicePort, m_servicePort);
    text(kServiceID, m_serviceID);
    address(kServiceAddress, m_serviceAddress);
    address(kAddress, m_address);
    text(kServiceKind, m_serviceKind);
    if (!m_serviceTags.isEmpty())
        map.insert(kServiceTags, m_serviceTags);
    submap(kNodeMeta, m_nodeMeta);
    map.insert(kServiceEnableTagOverride, m_serviceEnableTagOverride);
    return map;
}

bool ServiceData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    const auto text = [&map](const QString &key, QString &field) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            field = it->toString();
    };
    const auto submap = [&map](const QString &key, QVariantMap &field) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            field = it->toMap();
    };
    const auto number = [&map](const QString &key, int &field) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            field = it->toInt();
    };
    const auto address = [&map](const QString &key, QHostAddress &field) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            field = QHostAddress(it->toString());
    };
    text(kNode, m_node);
    text(kDatacenter, m_datacenter);
    number(kCreateIndex, m_createIndex);
    submap(kServiceMeta, m_serviceMeta);
    text(kServiceName, m_serviceName);
    submap(kTaggedAddresses, m_taggedAddresses);
    submap(kServiceConnect, m_serviceConnect);
    submap(kServiceProxy, m_serviceProxy);
    number(kModifyIndex, m_modifyIndex);
    submap(kServiceTaggedAddresses, m_serviceTaggedAddresses);
    number(kServicePort, m_servicePort);
    text(kServiceID, m_serviceID);
    address(kServiceAddress, m_serviceAddress);
    address(kAddress, m_address);
    text(kServiceKind, m_serviceKind);
    if (map.contains(kServiceTags))
        m_serviceTags = map.value(kServiceTags).toList();
    submap(kNodeMeta, m_nodeMeta);
    if (map.contains(kServiceEnableTagOverride))
        m_serviceEnableTagOverride = map.value(kServiceEnableTagOverride).toBool();
    return true;
}

} // namespace Consul
