#include "services/consul/ServiceData2.h"

namespace Consul {

namespace {
const QString kID = QStringLiteral("ID");
const QString kService = QStringLiteral("Service");
const QString kTags = QStringLiteral("Tags");
const QString kAddress = QStringLiteral("Address");
const QString kTaggedAddresses = QStringLiteral("TaggedAddresses");
const QString kMeta = QStringLiteral("Meta");
const QString kPort = QStringLiteral("Port");
const QString kWeights = QStringLiteral("Weights");
} // namespace

ServiceData2::~ServiceData2() = default;

void ServiceData2::clear()
{
    *this = ServiceData2();
}

bool ServiceData2::isValid() const
{
    return !m_id.isEmpty();
}

QVariant ServiceData2::toJSON() const
{
    QVariantMap map;
    if (!m_id.isEmpty())
        map.insert(kID, m_id);
    if (!m_name.isEmpty())
        map.insert(kService, m_name);
    if (!m_tags.isEmpty())
        map.insert(kTags, m_tags);
    if (!m_address.isNull())
        map.insert(kAddress, m_address.toString());
    if (!m_taggedAddresses.isEmpty())
        map.insert(kTaggedAddresses, m_taggedAddresses);
    if (!m_meta.isEmpty())
        map.insert(kMeta, m_meta);
    if (m_port > 0)
        map.insert(kPort, m_port);
    if (!m_weights.isEmpty())
        map.insert(kWeights, m_weights);
    return map;
}

bool ServiceData2::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    if (map.contains(kID))
        m_id = map.value(kID).toString();
    if (map.contains(kService))
        m_name = map.value(kService).toString();
    if (map.contains(kTags))
        m_tags = map.value(kTags).toList();
    if (map.contains(kAddress))
        m_address = QHostAddress(map.value(kAddress).toString());
    if (map.contains(kTaggedAddresses))
        m_taggedAddresses = map.value(kTaggedAddresses).toMap();
    if (map.contains(kMeta))
        m_meta = map.value(kMeta).toMap();
    if (map.contains(kPort))
        m_port = map.value(kPort).toInt();
    if (map.contains(kWeights))
        m_weights = map.value(kWeights).toMap();
    return true;
}

} // namespace Consul
