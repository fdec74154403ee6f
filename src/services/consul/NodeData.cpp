/*
 * Fills a node record from a catalogue entry, writes it back as a map with a fixed set of keys,
 * and prints it for logs. Reading clears first and then takes over the keys present, so a record
 * can be reused for one entry after another.
 */
#include "services/consul/NodeData.h"

#include "services/consul/Fields.h"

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
    // Rests on the id alone: a record with a name and an address but no id is not valid.
    return !m_id.isEmpty();
}

QVariant NodeData::toJSON() const
{
    QVariantMap map;
    map.insert(kNode, m_node);
    map.insert(kDatacenter, m_datacenter);
    map.insert(kTaggedAddresses, m_taggedAddresses);
    map.insert(kMeta, m_meta);
    // A null address goes out as empty text, which read parses to a null address again.
    map.insert(kAddress, m_address.isNull() ? QString() : m_address.toString());
    map.insert(kID, m_id);
    return map;
}

bool NodeData::fromJSON(const QVariant &json)
{
    using Fields::read;
    // Fields::read leaves a field alone when its key is missing, so old values would otherwise
    // survive. Input that is no map ends as an empty record.
    clear();
    const QVariantMap map = json.toMap();
    read(map, kNode, m_node);
    read(map, kDatacenter, m_datacenter);
    read(map, kTaggedAddresses, m_taggedAddresses);
    read(map, kMeta, m_meta);
    read(map, kAddress, m_address);
    read(map, kID, m_id);
    return true;
}

QDebug operator<<(QDebug debug, const NodeData &node)
{
    // Restores the stream's spacing and number format on return, so the caller's output after the
    // record is unaffected.
    QDebugStateSaver saver(debug);
    debug << "NodeData["
          << "node:" << node.node() << "address:" << node.address().toString() << "id:" << node.id()
          << "datacenter:" << node.datacenter() << "meta:" << node.meta() << node.taggedAddresses() << "]";
    return debug;
}

} // namespace Consul
