#include "services/consul/CheckData.h"

#include <QVariantMap>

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

template<typename T>
void assignIfDifferent(T &field, const T &value)
{
    if (field != value)
        field = value;
}
} // namespace

CheckData::~CheckData() = default;

void CheckData::setNode(const QString &node)
{
    assignIfDifferent(m_node, node);
}

void CheckData::setCheckID(const QString &checkID)
{
    assignIfDifferent(m_checkID, checkID);
}

void CheckData::setName(const QString &name)
{
    assignIfDifferent(m_name, name);
}

void CheckData::setServiceName(const QString &serviceName)
{
    assignIfDifferent(m_serviceName, serviceName);
}

void CheckData::setNotes(const QString &notes)
{
    assignIfDifferent(m_notes, notes);
}

void CheckData::setStatus(const QString &status)
{
    assignIfDifferent(m_status, status);
}

void CheckData::setServiceID(const QString &serviceID)
{
    assignIfDifferent(m_serviceID, serviceID);
}

void CheckData::setServiceTags(const QVariantList &serviceTags)
{
    assignIfDifferent(m_serviceTags, serviceTags);
}

void CheckData::setOutput(const QString &output)
{
    assignIfDifferent(m_output, output);
}

void CheckData::clear()
{
    *this = CheckData();
}

bool CheckData::isValid() const
{
    return !m_checkID.isEmpty();
}

bool CheckData::statusOK() const
{
    return m_status == QLatin1String("passing");
}

QVariant CheckData::toJSON() const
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
    return map;
}

bool CheckData::fromJSON(const QVariant &json)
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
        m_serviceTags = map.value(kServiceTags).toList();
    text(kOutput, m_output);
    return true;
}

} // namespace Consul
