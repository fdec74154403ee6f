#include "services/consul/NodeHealthData.h"

#include "services/consul/Fields.h"

namespace Consul {

namespace {
const QString kServiceTags = QStringLiteral("ServiceTags");
const QString kID = QStringLiteral("ID");
} // namespace

NodeHealthData::~NodeHealthData() = default;

void NodeHealthData::clear()
{
    *this = NodeHealthData();
}

bool NodeHealthData::isValid() const
{
    return !m_id.isEmpty();
}

bool NodeHealthData::statusOK() const
{
    return m_check.statusOK();
}

QVariant NodeHealthData::toJSON() const
{
    QVariantMap map;
    m_check.write(map);
    map.insert(kServiceTags, m_serviceTags);
    map.insert(kID, m_id);
    return map;
}

bool NodeHealthData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    m_check.read(map);
    Fields::read(map, kServiceTags, m_serviceTags);
    Fields::read(map, kID, m_id);
    return true;
}

QDebug operator<<(QDebug debug, const NodeHealthData &health)
{
    QDebugStateSaver saver(debug);
    debug << "NodeHealthData["
          << "node:" << health.node() << "checkID:" << health.checkID() << "serviceName:" << health.serviceName()
          << "notes:" << health.notes() << "status:" << health.status() << "serviceID:" << health.serviceID()
          << "serviceTags:" << health.serviceTags() << "output:" << health.output() << "id:" << health.id() << "]";
    return debug;
}

} // namespace Consul
