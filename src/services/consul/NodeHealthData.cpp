#include "services/consul/NodeHealthData.h"

namespace Consul {

namespace {
const QString kNode = QStringLiteral("Node");
const QString kCheckID = QStringLiteral("CheckID");
const QString kName = QStringLiteral("Name");
const QString kServiceName = QStringLiteral("ServiceName");
const QString kNotes = QStringLiteral("Notes");
const QString kStatus = QStringLiteral("Status");
const QString kServiceID = QStringLiteral("ServiceID");
const QString kServiceTags = QStringLiteral("ServiceTags");
const QString kOutput = QStringLiteral("Output");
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
    return m_status == QLatin1String("passing");
}

QVariant NodeHealthData::toJSON() const
{
    QVariantMap map;
    map.insert(kNode, m_node);
    map.insert(kCheckID, m_checkID);
    map.insert(kName, m_name);
    map.insert(kServiceName, m_serviceName);
    map.insert(kNotes, m_notes);
    map.insert(kStatus, m_status);
    map.insert(kServiceID, m_serviceID);
    map.insert(kServiceTags, m_serviceTags);
    map.insert(kOutput, m_output);
    map.insert(kID, m_id);
    return map;
}

bool NodeHealthData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    const auto text = [&map](const QString &key, QString &field) {
        const auto it = map.constFind(key);
        if (it != map.constEnd())
            field = it->toString();
    };
    text(kNode, m_node);
    text(kCheckID, m_checkID);
    text(kName, m_name);
    text(kServiceName, m_serviceName);
    text(kNotes, m_notes);
    text(kStatus, m_status);
    text(kServiceID, m_serviceID);
    if (map.contains(kServiceTags))
        m_serviceTags = map.value(kServiceTags).toMap();
    text(kOutput, m_output);
    text(kID, m_id);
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
