#include "records/ingestjobs/JobChannelData.h"

#include "JobJsonValues.h"

#include <QDebug>
#include <QVariantMap>

namespace Ingest {

namespace {

const QString channelIdKey = QStringLiteral("channel_id");
const QString serverUuidKey = QStringLiteral("server_uuid");
const QString channelPositionKey = QStringLiteral("channel_position");
const QString channelNameKey = QStringLiteral("channel_name");
const QString channelCustomNameKey = QStringLiteral("channel_custom_name");
const QString sourcesKey = QStringLiteral("sources");

} // namespace

QVariant JobChannelData::toJSON() const
{
    QVariantMap map;
    if (m_databaseID > 0)
        map.insert(channelIdKey, m_databaseID);
    if (!m_serverID.isNull())
        map.insert(serverUuidKey, uuidToStrippedString(m_serverID));
    if (m_channelPosition.isPresent() && m_databaseID <= 0)
        map.insert(channelPositionKey, m_channelPosition.value());
    if (!m_channelName.isEmpty())
        map.insert(channelNameKey, m_channelName);
    if (!m_customName.isEmpty())
        map.insert(channelCustomNameKey, m_customName);
    QVariantList sources;
    for (const JobSourceData &source : m_sources)
        sources << source.toJSON();
    map.insert(sourcesKey, sources);
    return map;
}

bool JobChannelData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_databaseID = map.value(channelIdKey).toInt();
    m_serverID = JobJson::uuidFrom(map.value(serverUuidKey));
    m_channelName = map.value(channelNameKey).toString();
    if (map.contains(channelCustomNameKey))
        m_customName = map.value(channelCustomNameKey).toString();
    if (map.contains(channelPositionKey))
        m_channelPosition.set(map.value(channelPositionKey).toUInt());
    m_sources.clear();
    for (const QVariant &element : map.value(sourcesKey).toList()) {
        JobSourceData source;
        if (source.fromJSON(element))
            m_sources << source;
    }
    return true;
}

QDebug &operator<<(QDebug &debug, const JobChannelData &)
{
    return debug;
}

} // namespace Ingest
