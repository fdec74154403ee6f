/*
 * Converts channel groups, and the clip name given to a channel, to and from JSON. A group writes
 * only what is set and nests its channels by letting each ChannelData convert itself. The clip
 * record is flat, and both its fields are written and read unconditionally. The debug operators
 * return the stream unchanged.
 */
#include "records/ingestserver/ChannelGroupData.h"

#include <QVariantList>
#include <QVariantMap>

namespace Ingest {

ChannelGroupData::ChannelGroupData(const QString &label, const QColor &color, const QString &clipNameTemplate)
    : m_label(label)
    , m_color(color)
    , m_clipNameTemplate(clipNameTemplate)
{
}

QVariant ChannelGroupData::toJSON() const
{
    QVariantMap map;
    // An id of -1 stands for no id and is left out.
    if (m_databaseID != -1)
        map.insert(QStringLiteral("channel_group_id"), m_databaseID);
    if (!m_label.isEmpty())
        map.insert(QStringLiteral("label"), m_label);
    // The colour is written as "#rrggbb", which has no alpha part: a half-transparent red becomes
    // "#ff0000" and reads back opaque.
    if (m_color.isValid())
        map.insert(QStringLiteral("color"), m_color.name());
    if (!m_clipNameTemplate.isEmpty())
        map.insert(QStringLiteral("clip_name_template"), m_clipNameTemplate);
    if (!m_channelList.isEmpty()) {
        QVariantList channels;
        for (const ChannelData &channel : m_channelList)
            channels << channel.toJSON();
        map.insert(QStringLiteral("channel_list"), channels);
    }
    return map;
}

bool ChannelGroupData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_databaseID = map.value(QStringLiteral("channel_group_id")).toInt();
    if (map.contains(QStringLiteral("label")))
        m_label = map.value(QStringLiteral("label")).toString();
    // Text that names no colour makes the colour invalid, and toJSON() then leaves it out.
    if (map.contains(QStringLiteral("color")))
        m_color.setNamedColor(map.value(QStringLiteral("color")).toString());
    if (map.contains(QStringLiteral("clip_name_template")))
        m_clipNameTemplate = map.value(QStringLiteral("clip_name_template")).toString();
    if (map.contains(QStringLiteral("channel_list"))) {
        for (const QVariant &element : map.value(QStringLiteral("channel_list")).toList()) {
            // ChannelData::fromJSON() returns true for whatever it is given, so an element that is
            // no map still adds a channel, with id 0 and a null server UUID. Its isValid() tells
            // such an entry apart.
            ChannelData channel;
            if (channel.fromJSON(element))
                m_channelList << channel;
        }
    }
    return true;
}

QVariant ChannelGroupClipData::toJSON() const
{
    return QVariantMap {{QStringLiteral("channel_id"), m_channelID}, {QStringLiteral("name"), m_clipName}};
}

bool ChannelGroupClipData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // The number is read as signed and then cast, so -1 becomes 4294967295 here.
    m_channelID = quint32(map.value(QStringLiteral("channel_id")).toInt());
    m_clipName = map.value(QStringLiteral("name")).toString();
    return true;
}

QDebug operator<<(QDebug debug, const ChannelGroupData &)
{
    return debug;
}

QDebug operator<<(QDebug debug, const ChannelGroupClipData &)
{
    return debug;
}

} // namespace Ingest
