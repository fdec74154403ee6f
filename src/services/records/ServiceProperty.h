#pragma once

#include "records/base/Property.h"
#include "services/records/Service.h"
#include "util/core/Maybe.h"

#include <QHostAddress>
#include <QList>
#include <QMetaType>

namespace Qorm {

// A described setting of one service kind, with its current value and a host address when
// the service has them: what a service lists under its "settings" resource.
class ServiceProperty : public Property
{
public:
    ServiceProperty() = default;
    ServiceProperty(Service service, const QString &name, const QString &key, QVariant::Type type,
        QVariant defaultValue, const QVariant &options);
    ServiceProperty(const ServiceProperty &) = default;
    ServiceProperty &operator=(const ServiceProperty &) = default;
    ~ServiceProperty() override;

    Service service() const { return m_service; }
    Maybe<QVariant> value() const { return m_value; }
    void setValue(const QVariant &value) { m_value.set(value); }
    Maybe<QHostAddress> address() const { return m_address; }
    void setAddress(const QHostAddress &address) { m_address.set(address); }

    // The property's map, then "service", "value" and "address" whatever the flags (null when
    // unset). With MaskPasswords the value of a password property is written as "******".
    QVariant toJSON(int flags) const override;
    // Never fails; a missing "value" or "address" leaves that field as it was.
    bool fromJSON(const QVariant &value) override;

private:
    Service m_service = NoService;
    Maybe<QVariant> m_value;
    Maybe<QHostAddress> m_address;
};

using ServiceProperties = QList<ServiceProperty>;

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::ServiceProperty)
