#include "records/ingest/SourceData.h"

#include "records/base/SystemData.h"

namespace Qorm {

namespace {

const QString idKey = QStringLiteral("source_id");
const QString nameKey = QStringLiteral("name");
const QString typeKey = QStringLiteral("type");
const QString enabledKey = QStringLiteral("enabled");

} // namespace

SourceData::SourceData(int id, const QString &name, const QString &type)
    : m_id(id)
    , m_name(name)
    , m_type(type)
{
}

SourceData::SourceData(int id, const QString &name, const QString &type, const bool &enabled)
    : m_id(id)
    , m_name(name)
    , m_type(type)
    , m_enabled(enabled)
{
}

QVariant SourceData::toJSON() const
{
    QVariantMap map;
    if (m_id > 0)
        map.insert(idKey, m_id);
    map.insert(typeKey, m_type.isNull() ? QString(QLatin1String("")) : m_type);
    map.insert(nameKey, m_name.isNull() ? QString(QLatin1String("")) : m_name);
    if (m_enabled.isPresent())
        map.insert(enabledKey, m_enabled.value());
    return map;
}

bool SourceData::fromJSON(const QVariant &value, QString &error)
{
    if (SystemData::isNullValue(value))
        return false;
    const QVariantMap map = value.toMap();
    if (map.contains(idKey))
        m_id = map.value(idKey).toInt();
    const QVariant type = map.value(typeKey);
    if (SystemData::isNullValue(type)) {
        error = QStringLiteral("missing type parameter");
        return false;
    }
    m_type = type.toString();
    const QVariant name = map.value(nameKey);
    if (SystemData::isNullValue(name)) {
        error = QStringLiteral("Missing name parameter");
        return false;
    }
    m_name = name.toString();
    const QVariant enabled = map.value(enabledKey);
    if (!SystemData::isNullValue(enabled))
        m_enabled.set(enabled.toBool());
    return true;
}

} // namespace Qorm
