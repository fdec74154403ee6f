#pragma once

#include "records/base/Property.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Ingest {

// One setting of an ingest input: a described, typed property that may carry a value. The
// known properties stand in one table, looked up by key.
class SourceProperty : public Qorm::Property
{
public:
    SourceProperty() = default;
    SourceProperty(
        const QString &name, const QString &key, QVariant::Type type, QVariant defaultValue, const QVariant &options);

    // The table's property of that key; an empty property (with a warning) for an unknown key.
    static const SourceProperty &property(const QString &key);
    // Fills the table once, under a lock, for the first lookup.
    static void initPropertyMapIfNecessary();

    bool isValid() const { return !key().isEmpty(); }
    void setValue(const QVariant &value) { m_value.set(value); }
    const Maybe<QVariant> &value() const { return m_value; }

    // Whether the value fits this property's type and, where there are options, is one of them
    // (exact text). On false the error says why; otherwise it is left alone.
    bool isValidValue(const QVariant &value, QString &error) const;

    // The property's keys for the flags, and always "value": null without one.
    QVariant toJSON(int flags) const override;
    // The property's keys, and "value" as a set value (invalid when missing). Always true.
    bool fromJSON(const QVariant &value) override;

    bool operator==(const SourceProperty &other) const;
    bool operator!=(const SourceProperty &other) const { return !(*this == other); }

private:
    Maybe<QVariant> m_value;
};

// Each property's JSON with flags 0, in order.
QVariantList sourcePropertiesToJSON(const QList<SourceProperty> &properties);
// A list is read element by element; any other value as one property.
QList<SourceProperty> sourcePropertiesFromJSON(const QVariant &value);

} // namespace Ingest
