/*
 * Maps a recording channel to and from the ingest server's JSON. The id, server and names live in
 * the record base and are reached through its accessors, while groups, inputs and outputs are held
 * here. Writing omits empty names and lists, and reading replaces every one of these fields
 * whether its key is present or not, so an omitted value comes back empty and nothing from an
 * earlier read remains.
 */
#include "records/ingestserver/ChannelData.h"

#include "util/uuid/Uuid.h"

#include <QVariantList>
#include <QVariantMap>

namespace Ingest {

ChannelData::~ChannelData() = default;

bool ChannelData::isValid() const
{
    // An absent or unreadable "channel_id" reads as 0, so such a channel fails this test.
    return databaseID() > 0 && !serverID().isNull();
}

QVariant ChannelData::toJSON() const
{
    QVariantMap map;
    // The id and the server are written even when unset, unlike the optional values below.
    map.insert(QStringLiteral("channel_id"), databaseID());
    map.insert(QStringLiteral("server_uuid"), uuidToStrippedString(serverID()));
    if (!channelName().isEmpty())
        map.insert(QStringLiteral("channel_name"), channelName());
    if (!serverHostname().isEmpty())
        map.insert(QStringLiteral("server_host_name"), serverHostname());
    if (!m_channelGroups.isEmpty()) {
        QVariantList groups;
        for (const int group : m_channelGroups)
            groups << group;
        map.insert(QStringLiteral("groups"), groups);
    }
    if (!m_inputs.isEmpty()) {
        QVariantList inputs;
        for (const QUuid &input : m_inputs)
            inputs << uuidToStrippedString(input);
        map.insert(QStringLiteral("inputs"), inputs);
    }
    if (!m_outputs.isEmpty())
        map.insert(QStringLiteral("outputs"), QStringList(m_outputs));
    return map;
}

bool ChannelData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    setDatabaseID(map.value(QStringLiteral("channel_id")).toInt());
    setServerID(QUuid(map.value(QStringLiteral("server_uuid")).toString()));
    setChannelName(map.value(QStringLiteral("channel_name")).toString());
    setServerHostname(map.value(QStringLiteral("server_host_name")).toString());
    m_channelGroups.clear();
    for (const QVariant &group : map.value(QStringLiteral("groups")).toList())
        m_channelGroups << group.toInt();
    m_inputs.clear();
    // Text that is no UUID is kept as a null entry, not skipped, so the list has as many inputs as
    // the JSON array.
    for (const QVariant &input : map.value(QStringLiteral("inputs")).toList())
        m_inputs << QUuid(input.toString());
    m_outputs.clear();
    for (const QVariant &output : map.value(QStringLiteral("outputs")).toList())
        m_outputs << output.toString();
    return true;
}

QDebug operator<<(QDebug debug, const ChannelData &)
{
    return debug;
}

} // namespace Ingest
