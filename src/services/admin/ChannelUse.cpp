#include "services/admin/ChannelUse.h"
#include "LibraryLogging.h"

#include "services/admin/RecordValues.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QSet>

namespace Admin {

namespace {

const QString serverKey = QStringLiteral("server");
const QString channelsKey = QStringLiteral("channels");
const QString roleKey = QStringLiteral("role");
const QString channelIdKey = QStringLiteral("channel_id");
const QString channelNameKey = QStringLiteral("channel_name");
const QString appKey = QStringLiteral("app");
const QString userKey = QStringLiteral("user");
const QString acquiredKey = QStringLiteral("acquired");

QList<int> channelsWhere(const QMap<int, QString> &channels, bool used)
{
    QList<int> numbers;
    for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
        if (it.value().isEmpty() != used)
            numbers.append(it.key());
    }
    return numbers;
}

} // namespace

QStringList ServerChannelUse::users() const
{
    const QList<QString> values = channels.values();
    return QSet<QString>(values.cbegin(), values.cend()).values();
}

QList<int> ServerChannelUse::usedChannels() const
{
    return channelsWhere(channels, true);
}

QList<int> ServerChannelUse::unusedChannels() const
{
    return channelsWhere(channels, false);
}

QString ServerChannelUse::usedBy(int channel) const
{
    return channels.value(channel);
}

QVariant ServerChannelUse::toJSON() const
{
    QVariantMap channelMap;
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        channelMap.insert(QString::number(it.key()), it.value());
    QVariantMap map;
    map.insert(serverKey, uuidToStrippedString(server));
    map.insert(channelsKey, channelMap);
    map.insert(roleKey, role);
    return map;
}

bool ServerChannelUse::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (!map.contains(serverKey) || !map.contains(channelsKey) || !map.contains(roleKey))
        return false;
    const QUuid id = Values::uuidFromText(map.value(serverKey).toString());
    if (id.isNull()) {
        qCWarning(lcLibrary) << "invalid server id";
        return false;
    }
    server = id;
    const QVariantMap channelMap = map.value(channelsKey).toMap();
    if (channelMap.isEmpty()) {
        qCWarning(lcLibrary) << "no channels specified";
        return false;
    }
    // A QVariantMap holds its keys in ascending text order: "10" comes before "2".
    for (auto it = channelMap.cbegin(); it != channelMap.cend(); ++it) {
        int channel = 0;
        if (!Values::decimalText(it.key(), &channel) || channel <= 0) {
            qCWarning(lcLibrary).noquote() << "invalid channel" << it.key();
            return false;
        }
        channels.insert(channel, it.value().toString());
    }
    role = map.value(roleKey).toString().toLower();
    return true;
}

bool ServerChannelUse::operator==(const ServerChannelUse &other) const
{
    return server == other.server && channels == other.channels && role == other.role;
}

QVariant ChannelUse::toJSON() const
{
    QVariantMap map;
    map.insert(appKey, Qorm::appToInternalName(application));
    map.insert(userKey, Values::textOrNull(user));
    map.insert(acquiredKey, Values::timeOrNull(acquired));
    if (channelId > 0)
        map.insert(channelIdKey, channelId);
    if (!channelName.isEmpty())
        map.insert(channelNameKey, channelName);
    return map;
}

bool ChannelUse::fromJSON(const QVariant &value)
{
    if (!Values::isObject(value))
        return false;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    *this = ChannelUse();
    if (map.contains(channelIdKey))
        channelId = Values::integerFrom(map.value(channelIdKey));
    if (map.contains(channelNameKey))
        channelName = map.value(channelNameKey).toString();
    if (map.contains(userKey))
        user = map.value(userKey).toString();
    if (map.contains(appKey))
        application = Qorm::internalNameToApp(map.value(appKey).toString());
    if (map.contains(acquiredKey))
        acquired = Values::timeFromText(map.value(acquiredKey).toString());
    return true;
}

bool ChannelUse::operator==(const ChannelUse &other) const
{
    return channelId == other.channelId && channelName == other.channelName && application == other.application
        && user == other.user && acquired == other.acquired;
}

} // namespace Admin
