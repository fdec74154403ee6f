/*
 * Turns one input configuration into a variant map and back, and checks a user's settings against
 * it. The same class plays both parts in that check: this object's properties are the definitions,
 * the other object's properties carry the values. They are paired by key here, and SourceProperty
 * then judges type and options.
 */
#include "records/ingestserver/SourceConfigurationData.h"

#include <QVariantMap>

#include <algorithm>

namespace Ingest {

namespace {

const QString nameKey = QStringLiteral("name");
const QString typeKey = QStringLiteral("type");
const QString typeDisplayNameKey = QStringLiteral("type_display_name");
const QString fixedKey = QStringLiteral("fixed");
const QString propertiesKey = QStringLiteral("properties");

} // namespace

SourceProperty SourceConfigurationData::property(const QString &key) const
{
    for (const SourceProperty &property : m_properties) {
        if (property.key() == key)
            return property;
    }
    return SourceProperty();
}

bool SourceConfigurationData::isValidUserSettings(const SourceConfigurationData &userSettings, QString &error) const
{
    for (const SourceProperty &setting : userSettings.m_properties) {
        const auto definition = std::find_if(m_properties.cbegin(), m_properties.cend(),
            [&setting](const SourceProperty &property) { return property.key() == setting.key(); });
        // The search runs from the user's settings to the definitions, so a definition the user
        // left out raises no error, and empty settings pass.
        if (definition == m_properties.cend()) {
            error = QStringLiteral("Invalid key: %1").arg(setting.key());
            return false;
        }
        // A setting without a value goes on as an invalid QVariant, which isValidValue reports as
        // not present.
        const QVariant value = setting.value().isPresent() ? setting.value().value() : QVariant();
        if (!definition->isValidValue(value, error))
            return false;
    }
    return true;
}

QVariant SourceConfigurationData::toJSON() const
{
    // The type goes out twice, as a code and as display text; fromJSON reads back the code alone.
    return QVariantMap {{nameKey, m_name}, {typeKey, sourceTypeToString(m_type)},
        {typeDisplayNameKey, sourceTypeToUserString(m_type)}, {fixedKey, m_fixed},
        {propertiesKey, sourcePropertiesToJSON(m_properties)}};
}

bool SourceConfigurationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_name = map.value(nameKey).toString();
    m_type = sourceTypeFromString(map.value(typeKey).toString());
    m_fixed = map.contains(fixedKey) ? map.value(fixedKey).toBool() : true;
    // Read only when present: a missing key read as one property would hand the server back a
    // property with no key when an input is added from this configuration.
    m_properties
        = map.contains(propertiesKey) ? sourcePropertiesFromJSON(map.value(propertiesKey)) : QList<SourceProperty>();
    return true;
}

} // namespace Ingest
