#include "records/base/Property.h"
#include "LibraryLogging.h"

#include "records/base/SystemData.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString keyKey = QStringLiteral("key");
const QString nameKey = QStringLiteral("name");
const QString typeKey = QStringLiteral("type");
const QString defaultValueKey = QStringLiteral("default_value");
const QString optionsKey = QStringLiteral("options");
const QString descriptionKey = QStringLiteral("description");
const QString groupKey = QStringLiteral("group");
const QString groupLabelKey = QStringLiteral("group_label");
const QString positionKey = QStringLiteral("position");
const QString unitsKey = QStringLiteral("units");
const QString passwordKey = QStringLiteral("password");
const QString requiredKey = QStringLiteral("required");
const QString visibleKey = QStringLiteral("visible");
const QString disabledKey = QStringLiteral("disabled");
const QString readonlyKey = QStringLiteral("readonly");
const QString writeOnceKey = QStringLiteral("writeonce");
const QString minimumKey = QStringLiteral("minimum");
const QString maximumKey = QStringLiteral("maximum");

const char maskedValue[] = "******";

bool isMap(const QVariant &options)
{
    return options.userType() == QMetaType::QVariantMap;
}

} // namespace

Property::Property(
    const QString &name, const QString &key, QVariant::Type type, QVariant defaultValue, const QVariant &options)
    : m_name(name)
    , m_key(key)
    , m_valueType(type)
    , m_defaultValue(std::move(defaultValue))
    , m_options(options)
{
    if (type == QVariant::UInt || type == QVariant::ULongLong)
        m_minimum.set(0);
}

Property::~Property() = default;

void Property::setOptions(const QList<QVariant> &values, const QStringList &labels)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &value : values)
        texts << value.toString();
    setOptions(texts, labels);
}

void Property::setOptions(const QStringList &values, const QStringList &labels)
{
    if (values.size() != labels.size()) {
        qCWarning(lcLibrary) << "Property::setOptions: mismatch between values and labels";
        qCWarning(lcLibrary) << " property:" << m_name << "key:" << m_key;
        qCWarning(lcLibrary) << " values:" << values.size() << ":" << values;
        qCWarning(lcLibrary) << " labels:" << labels.size() << ":" << labels;
        return;
    }
    QVariantMap map;
    for (int i = 0; i < values.size(); ++i)
        map.insert(values.at(i), labels.at(i));
    m_options = map;
}

QStringList Property::optionStrings() const
{
    if (isMap(m_options))
        return m_options.toMap().keys();
    return m_options.toStringList();
}

QStringList Property::optionUserStrings() const
{
    if (!isMap(m_options))
        return optionStrings();
    QStringList labels;
    const QVariantMap map = m_options.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        labels << it.value().toString();
    return labels;
}

QString Property::optionUserString(const QVariant &value) const
{
    if (isMap(m_options))
        return m_options.toMap().value(value.toString()).toString();
    return value.toString();
}

QVariant Property::valueToJSON(const QVariant &value, int flags) const
{
    if (m_password && (flags & SystemData::MaskPasswords))
        return QString::fromLatin1(maskedValue);
    QVariant converted = value;
    SystemData::variantToJSONFriendly(m_valueType, converted);
    return converted;
}

QVariant Property::valueFromJSON(const QVariant &value) const
{
    QVariant converted = value;
    SystemData::variantFromJSONFriendly(m_valueType, converted);
    return converted;
}

QVariant Property::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(keyKey, m_key);
    if (flags & SystemData::NoAsset)
        return map;
    map.insert(nameKey, m_name);
    map.insert(typeKey,
        m_valueType == QVariant::Invalid ? QString() : QString::fromLatin1(QVariant::typeToName(int(m_valueType))));
    if (!m_defaultValue.isNull())
        map.insert(defaultValueKey, valueToJSON(m_defaultValue, flags));
    if (!m_options.isNull())
        map.insert(optionsKey, m_options);
    if (!m_description.isEmpty())
        map.insert(descriptionKey, m_description);
    if (!m_group.isEmpty())
        map.insert(groupKey, m_group);
    if (!m_groupLabel.isEmpty())
        map.insert(groupLabelKey, m_groupLabel);
    if (m_position >= 0)
        map.insert(positionKey, int(m_position));
    if (!m_units.isEmpty())
        map.insert(unitsKey, m_units);
    map.insert(passwordKey, m_password);
    map.insert(requiredKey, m_required);
    map.insert(visibleKey, m_visible);
    const auto insertFlag = [&map](const QString &key, const Maybe<bool> &flag) {
        if (flag.isPresent())
            map.insert(key, flag.value());
    };
    insertFlag(disabledKey, m_disabled);
    insertFlag(readonlyKey, m_readonly);
    insertFlag(writeOnceKey, m_writeOnce);
    if (m_minimum.isPresent())
        map.insert(minimumKey, m_minimum.value());
    if (m_maximum.isPresent())
        map.insert(maximumKey, m_maximum.value());
    return map;
}

bool Property::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_key = map.value(keyKey).toString();
    m_name = map.value(nameKey).toString();
    if (map.contains(typeKey))
        m_valueType = QVariant::nameToType(map.value(typeKey).toString().toLatin1().constData());
    if (map.contains(defaultValueKey))
        m_defaultValue = valueFromJSON(map.value(defaultValueKey));
    if (map.contains(optionsKey))
        m_options = map.value(optionsKey);
    m_description = map.value(descriptionKey).toString();
    m_group = map.value(groupKey).toString();
    m_groupLabel = map.value(groupLabelKey).toString();
    if (map.contains(positionKey))
        m_position = short(map.value(positionKey).toInt());
    if (map.contains(unitsKey))
        m_units = map.value(unitsKey).toString();
    m_password = map.value(passwordKey).toBool();
    if (map.contains(requiredKey))
        m_required = map.value(requiredKey).toBool();
    if (map.contains(visibleKey))
        m_visible = map.value(visibleKey).toBool();
    const auto readFlag = [&map](const QString &key, Maybe<bool> &flag) {
        if (map.contains(key))
            flag.set(map.value(key).toBool());
    };
    readFlag(readonlyKey, m_readonly);
    readFlag(disabledKey, m_disabled);
    readFlag(writeOnceKey, m_writeOnce);
    if (map.contains(minimumKey))
        m_minimum.set(map.value(minimumKey).toInt());
    if (map.contains(maximumKey))
        m_maximum.set(map.value(maximumKey).toInt());
    return true;
}

} // namespace Qorm
