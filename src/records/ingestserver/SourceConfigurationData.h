#pragma once

#include "records/ingestserver/Enumerations.h"
#include "records/ingestserver/SourceProperty.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace Ingest {

// A kind of input a server can add: its name, its source type, whether it is fixed, and the
// definitions of the properties that apply to it.
class SourceConfigurationData
{
public:
    SourceConfigurationData() = default;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    SourceType type() const { return m_type; }
    void setType(SourceType type) { m_type = type; }
    bool fixed() const { return m_fixed; }
    void setFixed(bool fixed) { m_fixed = fixed; }
    QList<SourceProperty> properties() const { return m_properties; }
    void setProperties(const QList<SourceProperty> &properties) { m_properties = properties; }

    bool isValid() const { return !m_name.isEmpty(); }
    // The first property of that key; an empty one when there is none.
    SourceProperty property(const QString &key) const;
    // Checks each of the user's properties, in order, against this configuration's definition of
    // the same key; the first that fails (an unknown key, no value, a wrong value) gives false
    // and its reason.
    bool isValidUserSettings(const SourceConfigurationData &userSettings, QString &error) const;

    QVariant toJSON() const;
    // "fixed" is true when absent; "properties" only when present. Always true.
    bool fromJSON(const QVariant &value);

private:
    QString m_name;
    SourceType m_type = SourceTypeNone;
    bool m_fixed = true;
    QList<SourceProperty> m_properties;
};

} // namespace Ingest
