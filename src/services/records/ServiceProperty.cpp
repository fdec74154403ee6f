#include "services/records/ServiceProperty.h"

#include "records/base/SystemData.h"

namespace Qorm {

namespace {

const QString serviceKey = QStringLiteral("service");
const QString valueKey = QStringLiteral("value");
const QString addressKey = QStringLiteral("address");

} // namespace

ServiceProperty::ServiceProperty(Service service, const QString &name, const QString &key, QVariant::Type type,
    QVariant defaultValue, const QVariant &options)
    : Property(name, key, type, std::move(defaultValue), options)
    , m_service(service)
{
}

ServiceProperty::~ServiceProperty() = default;

QVariant ServiceProperty::toJSON(int flags) const
{
    QVariantMap map = Property::toJSON(flags).toMap();
    map.insert(serviceKey, m_service != NoService ? QVariant(nameFromService(m_service)) : SystemData::nullValue());
    map.insert(valueKey, m_value.isPresent() ? valueToJSON(m_value.value(), flags) : SystemData::nullValue());
    map.insert(addressKey, m_address.isPresent() ? QVariant(m_address.value().toString()) : SystemData::nullValue());
    return map;
}

bool ServiceProperty::fromJSON(const QVariant &value)
{
    Property::fromJSON(value);
    const QVariantMap map = value.toMap();
    m_service = serviceFromName(map.value(serviceKey).toString());
    const auto valueIt = map.constFind(valueKey);
    if (valueIt != map.constEnd())
        m_value.set(valueFromJSON(valueIt.value()));
    const auto addressIt = map.constFind(addressKey);
    if (addressIt != map.constEnd())
        m_address.set(QHostAddress(addressIt.value().toString()));
    return true;
}

} // namespace Qorm
