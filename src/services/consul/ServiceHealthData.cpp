#include "services/consul/ServiceHealthData.h"

#include <QVariantMap>

namespace Consul {

ServiceHealthData::~ServiceHealthData() = default;

void ServiceHealthData::setNode(const NodeData &node)
{
    if (node.address() == m_node.address())
        return;
    m_node = node;
}

void ServiceHealthData::setService(const ServiceData2 &service)
{
    if (service.id() == m_service.id())
        return;
    m_service = service;
}

void ServiceHealthData::clear()
{
    m_node.clear();
    m_service.clear();
    m_checks.clear();
}

bool ServiceHealthData::isValid() const
{
    return m_node.isValid() && m_service.isValid();
}

bool ServiceHealthData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    if (map.contains(QStringLiteral("Node")))
        m_node.fromJSON(map.value(QStringLiteral("Node")));
    if (map.contains(QStringLiteral("Service")))
        m_service.fromJSON(map.value(QStringLiteral("Service")));
    if (map.contains(QStringLiteral("Checks"))) {
        const QVariantList checks = map.value(QStringLiteral("Checks")).toList();
        for (const QVariant &element : checks) {
            CheckData check;
            check.fromJSON(element);
            if (check.isValid())
                m_checks.append(check);
        }
    }
    return true;
}

} // namespace Consul
