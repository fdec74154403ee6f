/*
 * Converts a codec to and from the variant map used for JSON. Writing leaves out an unset id or
 * name, and reading keeps the object's current value for those keys when they are absent, so only
 * the wrapper is reset by an incomplete map.
 */
#include "records/ingestserver/Codec.h"

#include <QVariantMap>

namespace Ingest {

Codec::Codec(Qorm::Wrapper wrapper, const QString &name)
    : m_wrapper(wrapper)
    , m_name(name)
{
}

Codec::Codec(int id, Qorm::Wrapper wrapper, const QString &name)
    : m_id(id)
    , m_wrapper(wrapper)
    , m_name(name)
{
}

QVariant Codec::toJSON() const
{
    QVariantMap map;
    if (m_id != -1)
        map.insert(QStringLiteral("codec_id"), m_id);
    if (!m_name.isEmpty())
        map.insert(QStringLiteral("name"), m_name);
    map.insert(QStringLiteral("wrapper"), Qorm::wrapperToName(m_wrapper));
    return map;
}

bool Codec::fromJSON(const QVariant &value)
{
    // A value that is not a map gives an empty one here, which leaves the id and name alone.
    const QVariantMap map = value.toMap();
    if (map.contains(QStringLiteral("codec_id")))
        m_id = map.value(QStringLiteral("codec_id")).toInt();
    if (map.contains(QStringLiteral("name")))
        m_name = map.value(QStringLiteral("name")).toString();
    // A missing key reads as no wrapper.
    m_wrapper = map.contains(QStringLiteral("wrapper"))
        ? Qorm::wrapperFromInternalName(map.value(QStringLiteral("wrapper")).toString())
        : Qorm::Wrapper(0);
    return true;
}

} // namespace Ingest
