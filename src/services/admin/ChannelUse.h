#pragma once

#include "records/users/AppsAndFeatures.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace Admin {

// Which user holds each channel of one server; the empty user text marks a free channel. The
// role is the service's own word, folded to lower case when read.
class ServerChannelUse
{
public:
    ServerChannelUse() = default;

    // Every distinct user text once, the empty one among them when a channel is free; in no
    // defined order.
    QStringList users() const;
    // Ascending.
    QList<int> usedChannels() const;
    QList<int> unusedChannels() const;
    // The empty text for a free channel or one not in the map.
    QString usedBy(int channel) const;

    // "server" (all zeros for the null UUID), "channels" and "role" always.
    QVariant toJSON() const;
    // False, nothing logged and nothing changed, unless "server", "channels" and "role" are all
    // there; false with a warning for a null server, no channels or a channel key that is not a
    // decimal number above 0 (the channels stored from earlier keys stay). Keys are read in
    // ascending text order; channels the object does not name stay as they were.
    bool fromJSON(const QVariant &value);

    bool operator==(const ServerChannelUse &other) const;
    bool operator!=(const ServerChannelUse &other) const { return !(*this == other); }

    QUuid server;
    QMap<int, QString> channels;
    QString role;
};

// The use of one channel: by which user and application, since when.
class ChannelUse
{
public:
    ChannelUse() = default;

    // A user and an application.
    bool isValid() const { return !user.isEmpty() && application != Qorm::AppNone; }

    // "app", "user" and "acquired" always (JSON null when empty or null); "channel_id" only
    // above 0, "channel_name" only when not empty.
    QVariant toJSON() const;
    // False for a value that is no JSON object or an empty one; otherwise every field is reset
    // and the keys present are read ("acquired" "unlimited" stays null).
    bool fromJSON(const QVariant &value);

    bool operator==(const ChannelUse &other) const;
    bool operator!=(const ChannelUse &other) const { return !(*this == other); }

    int channelId = 0;
    QString channelName;
    Qorm::App application = Qorm::AppNone;
    QString user;
    QDateTime acquired;
};

} // namespace Admin

Q_DECLARE_METATYPE(Admin::ServerChannelUse)
Q_DECLARE_METATYPE(Admin::ChannelUse)
