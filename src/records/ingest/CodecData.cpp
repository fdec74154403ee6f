#include "records/ingest/CodecData.h"

#include "records/base/SystemData.h"

namespace Qorm {

namespace {

const QString codecKey = QStringLiteral("codec");
const QString containerKey = QStringLiteral("container");
const QString enabledKey = QStringLiteral("enabled");

} // namespace

CodecData::CodecData(const QString &codec, const QString &container)
    : m_codec(codec)
    , m_container(container)
{
}

CodecData::CodecData(const QString &codec, const QString &container, const bool &enabled)
    : m_codec(codec)
    , m_container(container)
    , m_enabled(enabled)
{
}

QVariant CodecData::toJSON() const
{
    QVariantMap map;
    map.insert(codecKey, m_codec.isNull() ? QString(QLatin1String("")) : m_codec);
    map.insert(containerKey, m_container.isNull() ? QString(QLatin1String("")) : m_container);
    if (m_enabled.isPresent())
        map.insert(enabledKey, m_enabled.value());
    return map;
}

bool CodecData::fromJSON(const QVariant &value, QString &error)
{
    if (SystemData::isNullValue(value))
        return false;
    const QVariantMap map = value.toMap();
    const QVariant codec = map.value(codecKey);
    if (SystemData::isNullValue(codec)) {
        error = QStringLiteral("missing codec parameter");
        return false;
    }
    m_codec = codec.toString();
    const QVariant container = map.value(containerKey);
    if (SystemData::isNullValue(container)) {
        error = QStringLiteral("Missing container parameter");
        return false;
    }
    m_container = container.toString();
    const QVariant enabled = map.value(enabledKey);
    if (!SystemData::isNullValue(enabled))
        m_enabled.set(enabled.toBool());
    return true;
}

} // namespace Qorm
