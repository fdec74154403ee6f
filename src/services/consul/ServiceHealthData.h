#pragma once

#include "services/consul/CheckData.h"
#include "services/consul/NodeData.h"
#include "services/consul/ServiceData2.h"

#include <QList>
#include <QVariant>

namespace Consul {

// One entry of a service health reply: the node, the service instance on it and the
// valid health checks that apply.
class ServiceHealthData
{
public:
    ServiceHealthData() = default;
    ServiceHealthData(const ServiceHealthData &) = default;
    ServiceHealthData &operator=(const ServiceHealthData &) = default;
    virtual ~ServiceHealthData();

    NodeData node() const { return m_node; }
    ServiceData2 service() const { return m_service; }
    QList<CheckData> checks() const { return m_checks; }

    // A node at the address already held changes nothing.
    void setNode(const NodeData &node);
    // A service with the id already held changes nothing.
    void setService(const ServiceData2 &service);

    void clear();
    // Both the node and the service are valid.
    bool isValid() const;
    // Checks without a check id are dropped; always true.
    bool fromJSON(const QVariant &json);

private:
    NodeData m_node;
    ServiceData2 m_service;
    QList<CheckData> m_checks;
};

} // namespace Consul
