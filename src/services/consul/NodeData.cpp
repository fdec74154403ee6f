#include "services/consul/NodeData.h"

namespace Consul {

namespace {
const QString kNode = QStringLiteral("Node");
const QString kDatacenter = QStringLiteral("Datacenter");
const QString kTaggedAddresses = QStringLiteral("TaggedAddresses");
const QString kMeta = QStringLiteral("Meta");
const QString kAddress = QStringLiteral("Address");
const QString kID = QStringLiteral("ID");
} // namespace

NodeData::~NodeData() = default;

void NodeData::clear()
{
    *this = NodeData();
}

bool NodeData::isValid() const
{
    return !m_id.isEmpty();
}

QVariant NodeData::toJSON() const
{
    QVariantMap map;
    map.insert(kNode, m_node);
    map.insert(kDatacenter, m_datacenter);
    map.insert(kTaggedAddresses, m_taggedAddresses);
    map.insert(kMeta, m_meta);
    map.insert(kAddress, m_address.isNull() ? QString() : m_address.toString());
    map.insert(kID, m_id);
    return map;
}

bool NodeData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    if (map.contains(kNode))
        m_node = map.value(kNode).toString();
    if (map.contains(kDatacenter))
        m_datacenter = map.value(kDatacenter).toString();
    if (map.contains(kTaggedAddresses))
        m_taggedAddresses = map.value(kTaggedAddresses).toMap();
    if (map.contains(kMeta))
        m_meta = map.value(kMeta).toMap();
    if (map.contains(kAddress))
        m_address = QHostAddress(map.value(kAddress).toString());
    if (map.contains(kID))
        m_id = map.value(kID).toString();
    return true;
}

QDebug operator<<(QDebug debug, const NodeData &node)
{
    QDebugStateSaver saver(debug);
    debug << "NodeData["
          << "node:" << node.node() << "address:" << node.address().toString() << "id:" << node.id()
          << "datacenter:" << node.datacenter() << "meta:" << node.meta() << node.taggedAddresses() << "]";
    return debug;
}

} // namespace Consul
