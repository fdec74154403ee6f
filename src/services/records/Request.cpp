#include "services/records/Request.h"

#include "util/uuid/Uuid.h"

namespace {

const QString idKey = QStringLiteral("id");
const QString siteIdKey = QStringLiteral("site_id");

} // namespace

Request::Request(const QUuid &id)
    : m_id(id)
{
}

Request::~Request() = default;

bool Request::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    if (!map.contains(idKey))
        return false;
    setId(QUuid(map.value(idKey).toString()));
    setSiteId(QUuid(map.value(siteIdKey).toString()));
    return true;
}

QVariantMap Request::toJSON() const
{
    QVariantMap map;
    if (!m_id.isNull())
        map.insert(idKey, uuidToStrippedString(m_id));
    if (!m_siteId.isNull())
        map.insert(siteIdKey, uuidToStrippedString(m_siteId));
    return map;
}

QVariant Request::toJSON(int flags) const
{
    Q_UNUSED(flags)
    return toJSON();
}

void Request::clear()
{
    m_id = QUuid();
}

QString Request::fullDebugDesc() const
{
    return QStringLiteral("%1").arg(uuidToStrippedString(m_id));
}

QString Request::basicDesc() const
{
    return QStringLiteral("%1").arg(uuidToStrippedString(m_id));
}
