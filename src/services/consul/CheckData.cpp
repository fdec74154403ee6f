#include "services/consul/CheckData.h"

#include "services/consul/Fields.h"

#include <QVariantMap>

namespace Consul {

namespace {
const QString kServiceTags = QStringLiteral("ServiceTags");
} // namespace

using Fields::assignIfDifferent;

CheckData::~CheckData() = default;

void CheckData::setNode(const QString &node)
{
    assignIfDifferent(m_check.node, node);
}

void CheckData::setCheckID(const QString &checkID)
{
    assignIfDifferent(m_check.checkID, checkID);
}

void CheckData::setName(const QString &name)
{
    assignIfDifferent(m_check.name, name);
}

void CheckData::setServiceName(const QString &serviceName)
{
    assignIfDifferent(m_check.serviceName, serviceName);
}

void CheckData::setNotes(const QString &notes)
{
    assignIfDifferent(m_check.notes, notes);
}

void CheckData::setStatus(const QString &status)
{
    assignIfDifferent(m_check.status, status);
}

void CheckData::setServiceID(const QString &serviceID)
{
    assignIfDifferent(m_check.serviceID, serviceID);
}

void CheckData::setServiceTags(const QVariantList &serviceTags)
{
    assignIfDifferent(m_serviceTags, serviceTags);
}

void CheckData::setOutput(const QString &output)
{
    assignIfDifferent(m_check.output, output);
}

void CheckData::clear()
{
    *this = CheckData();
}

bool CheckData::isValid() const
{
    return !m_check.checkID.isEmpty();
}

bool CheckData::statusOK() const
{
    return m_check.statusOK();
}

QVariant CheckData::toJSON() const
{
    QVariantMap map;
    m_check.write(map);
    map.insert(kServiceTags, m_serviceTags);
    return map;
}

bool CheckData::fromJSON(const QVariant &json)
{
    clear();
    const QVariantMap map = json.toMap();
    m_check.read(map);
    Fields::read(map, kServiceTags, m_serviceTags);
    return true;
}

} // namespace Consul
