#include "services/consul/ServiceData2.h"

#include "services/consul/Fields.h"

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
    using Fields::writeIfSet;
    QVariantMap map;
    writeIfSet(map, kID, m_id);
    writeIfSet(map, kService, m_name);
    writeIfSet(map, kTags, m_tags);
    writeIfSet(map, kAddress, m_address);
    writeIfSet(map, kTaggedAddresses, m_taggedAddresses);
    writeIfSet(map, kMeta, m_meta);
    if (m_port > 0)
        map.insert(kPort, m_port);
    writeIfSet(map, kWeights, m_weights);
    return map;
}

bool ServiceData2::fromJSON(const QVariant &json)
{
    using Fields::read;
    clear();
    const QVariantMap map = json.toMap();
    read(map, kID, m_id);
    read(map, kService, m_name);
    read(map, kTags, m_tags);
    read(map, kAddress, m_address);
    read(map, kTaggedAddresses, m_taggedAddresses);
    read(map, kMeta, m_meta);
    read(map, kPort, m_port);
    read(map, kWeights, m_weights);
    return true;
}

} // namespace Consul
