/*
 * Converts ingest channels, their extended form and their user entries to variant maps and back.
 * The extended channel runs the base conversion first in both directions and then handles its own
 * keys, among them the server UUID and host name, whose members sit in the base class. Reading
 * differs between the two levels: the base keeps most fields whose keys are absent, while the
 * extended part resets its own. Codecs and sources pass through two shared templates that leave
 * the conversion of an element to the element itself.
 */
#include "records/ingest/ChannelData.h"
#include "LibraryLogging.h"

#include "records/base/SystemData.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {

namespace {

// The writing and reading methods share these names. "server_id" carries the server's database
// number, "server_uuid" its UUID.
const QString idKey = QStringLiteral("channel_id");
const QString indexKey = QStringLiteral("channel_index");
const QString serverIdKey = QStringLiteral("server_id");
const QString labelKey = QStringLiteral("label");
const QString colorKey = QStringLiteral("color");
const QString customNameKey = QStringLiteral("custom_name");
const QString usersKey = QStringLiteral("users");
const QString inheritedUsersKey = QStringLiteral("inherited_users");
const QString userGroupsKey = QStringLiteral("user_groups");
const QString sourcesKey = QStringLiteral("sources");
const QString codecsKey = QStringLiteral("codecs");
const QString hostnameKey = QStringLiteral("hostname");
const QString serverIpKey = QStringLiteral("server_ip");
const QString serverUuidKey = QStringLiteral("server_uuid");
const QString proxyKey = QStringLiteral("proxy");
const QString nameKey = QStringLiteral("name");
const QString enabledKey = QStringLiteral("enabled");

// A list, or any other value (an absent key included) as one element; elements that do not
// read are left out with a warning naming the channel.
template<typename Record>
QList<Record> readElements(const QVariant &value, const char *what, int channelId)
{
    // Wrapping a lone value lets a single object be read like a list of one. An absent key arrives
    // as an empty variant, and the record's own fromJSON decides whether that counts as an
    // element.
    const QVariantList elements = value.userType() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
    QList<Record> records;
    // Record and error text are new for each element, so nothing carries over from the one before.
    // A failure without an error text is dropped silently. If the second of three elements fails,
    // the result holds the first and third, so positions need not match the input.
    for (const QVariant &element : elements) {
        Record record;
        QString error;
        if (record.fromJSON(element, error))
            records << record;
        else if (!error.isEmpty())
            qCWarning(lcLibrary) << "ChannelDataExtended::fromJSON: channel" << channelId << what
                                 << "left out:" << error;
    }
    return records;
}

template<typename Record>
QVariantList elementsToJSON(const QList<Record> &records)
{
    QVariantList list;
    for (const Record &record : records)
        list << record.toJSON();
    return list;
}

} // namespace

// The colour stays invalid, the custom name empty and the server UUID null.
ChannelData::ChannelData(const int &databaseId, const int &channel, const int &serverId, const QString &channelName)
    : m_databaseId(databaseId)
    , m_channel(channel)
    , m_serverId(serverId)
    , m_channelName(channelName)
{
}

ChannelData::ChannelData(const int &databaseId, const int &channel, const int &serverId, const QString &channelName,
    const QColor &color, const QString &customName)
    : m_databaseId(databaseId)
    , m_channel(channel)
    , m_serverId(serverId)
    , m_channelName(channelName)
    , m_color(color)
    , m_customName(customName)
{
}

ChannelData::~ChannelData() = default;

// Fields that were never set are written too, the numbers as -1.
QVariant ChannelData::toJSON() const
{
    QVariantMap map;
    map.insert(idKey, m_databaseId);
    map.insert(indexKey, m_channel);
    map.insert(serverIdKey, m_serverId);
    map.insert(labelKey, m_channelName);
    // QColor names an invalid colour as black.
    map.insert(colorKey, m_color.name());
    map.insert(customNameKey, m_customName);
    return map;
}

bool ChannelData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Unlike the keys below, an absent ID overwrites the old one. The resulting 0 makes isValid()
    // false, so a record read again from a map without an ID no longer passes for its former
    // channel.
    m_databaseId = map.value(idKey).toInt();
    // The presence test keeps the old value when the key is missing. A key that is present with a
    // null or unreadable number still overwrites it, with 0.
    if (map.contains(indexKey))
        m_channel = map.value(indexKey).toInt();
    if (map.contains(serverIdKey))
        m_serverId = map.value(serverIdKey).toInt();
    if (map.contains(labelKey))
        m_channelName = map.value(labelKey).toString();
    if (map.contains(customNameKey))
        m_customName = map.value(customNameKey).toString();
    if (map.contains(colorKey))
        m_color = QColor(map.value(colorKey).toString());
    return true;
}

ChannelDataExtended::ChannelDataExtended(
    const int &databaseId, const int &channel, const int &serverId, const QString &channelName)
    : ChannelData(databaseId, channel, serverId, channelName)
{
}

// Only the base part is copied; the lists start empty and the proxy flag false.
ChannelDataExtended::ChannelDataExtended(const ChannelData &channel)
    : ChannelData(channel)
{
}

QVariant ChannelDataExtended::toJSON() const
{
    // The class name in the call is needed: a plain toJSON() would call this override again
    // without end.
    QVariantMap map = ChannelData::toJSON().toMap();
    if (!m_users.isEmpty())
        map.insert(usersKey, m_users);
    if (!m_inheritedUsers.isEmpty())
        map.insert(inheritedUsersKey, m_inheritedUsers);
    if (!m_userGroups.isEmpty())
        map.insert(userGroupsKey, m_userGroups);
    if (!m_sources.isEmpty())
        map.insert(sourcesKey, elementsToJSON(m_sources));
    if (!m_codecs.isEmpty())
        map.insert(codecsKey, elementsToJSON(m_codecs));
    if (!m_serverHostname.isEmpty())
        map.insert(hostnameKey, m_serverHostname);
    if (!m_serverIp.isEmpty())
        map.insert(serverIpKey, m_serverIp);
    if (!m_serverUuid.isNull())
        map.insert(serverUuidKey, uuidToStrippedString(m_serverUuid));
    // Written even when false, unlike the keys above, which are left out when empty and read back
    // as empty.
    map.insert(proxyKey, m_proxy);
    return map;
}

bool ChannelDataExtended::fromJSON(const QVariant &value)
{
    // The base has to be read first, because it sets the database ID that the codec and source
    // warnings below name.
    const bool baseRead = ChannelData::fromJSON(value);
    const QVariantMap map = value.toMap();
    // From here on an absent key resets its field: no proxy, empty texts and lists.
    m_proxy = map.value(proxyKey).toBool();
    m_serverHostname = map.value(hostnameKey).toString();
    m_serverIp = map.value(serverIpKey).toString();
    // Text that is no UUID gives the null UUID, which toJSON then leaves out.
    m_serverUuid = QUuid(map.value(serverUuidKey).toString());
    m_users = map.value(usersKey).toStringList();
    m_inheritedUsers = map.value(inheritedUsersKey).toStringList();
    m_userGroups = map.value(userGroupsKey).toStringList();
    m_codecs = readElements<CodecData>(map.value(codecsKey), "codec", m_databaseId);
    m_sources = readElements<SourceData>(map.value(sourcesKey), "source", m_databaseId);
    // Elements left out above do not affect the result, which is the base's alone.
    return baseRead;
}

// The enabled flag stays unset, so toJSON writes the name only.
ChannelUser::ChannelUser(const QString &name)
    : m_name(name)
{
}

ChannelUser::ChannelUser(const QString &name, const bool &enabled)
    : m_name(name)
    , m_enabled(enabled)
{
}

QVariant ChannelUser::toJSON() const
{
    QVariantMap map;
    map.insert(nameKey, m_name);
    // Leaving the key out keeps "not said" apart from an explicit false.
    if (m_enabled.isPresent())
        map.insert(enabledKey, m_enabled.value());
    return map;
}

bool ChannelUser::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QVariant name = map.value(nameKey);
    if (!SystemData::isNullValue(name))
        m_name = name.toString();
    const QVariant enabled = map.value(enabledKey);
    // Without the null test a JSON null would turn into false and count as said. A flag that is
    // already set survives a null or absent key, so reading cannot unset it.
    if (!SystemData::isNullValue(enabled))
        m_enabled.set(enabled.toBool());
    return true;
}

} // namespace Qorm
