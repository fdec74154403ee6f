#pragma once

#include "records/ingest/CodecData.h"
#include "records/ingest/SourceData.h"
#include "util/core/Maybe.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace Qorm {

// One recording channel of an ingest server: its database ID, its index on the server, the
// server's database ID, UUID and host name, and the channel's name, colour and custom name.
// The members are protected because the ingest job model's channel record reads and writes
// them directly. No change tracking.
class ChannelData
{
public:
    ChannelData() = default;
    ChannelData(const int &databaseId, const int &channel, const int &serverId, const QString &channelName);
    ChannelData(const int &databaseId, const int &channel, const int &serverId, const QString &channelName,
        const QColor &color, const QString &customName);
    ChannelData(const ChannelData &) = default;
    ChannelData &operator=(const ChannelData &) = default;
    virtual ~ChannelData();

    int databaseID() const { return m_databaseId; }
    void setDatabaseID(const int &id) { m_databaseId = id; }
    int channel() const { return m_channel; }
    void setChannel(const int &channel) { m_channel = channel; }
    // The server's database ID (serverID() is its UUID).
    int serverId() const { return m_serverId; }
    void setServerId(const int &id) { m_serverId = id; }
    // Label and channel name are one field.
    QString label() const { return m_channelName; }
    void setLabel(const QString &label) { m_channelName = label; }
    const QString &channelName() const { return m_channelName; }
    void setChannelName(const QString &name) { m_channelName = name; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    QString customName() const { return m_customName; }
    void setCustomName(const QString &name) { m_customName = name; }
    const QUuid &serverID() const { return m_serverUuid; }
    void setServerID(const QUuid &uuid) { m_serverUuid = uuid; }
    QString serverHostname() const { return m_serverHostname; }
    void setServerHostname(const QString &hostname) { m_serverHostname = hostname; }

    virtual bool isValid() const { return m_databaseId > 0; }
    // The six channel keys, always; server UUID and host name are not written here.
    virtual QVariant toJSON() const;
    // "channel_id" always (0 when absent); the other keys when present. Never fails.
    virtual bool fromJSON(const QVariant &value);

protected:
    int m_databaseId = -1;
    int m_channel = -1;
    int m_serverId = -1;
    QString m_channelName;
    QColor m_color;
    QString m_customName;
    QUuid m_serverUuid;
    QString m_serverHostname;
};

// A channel with all the admin service tells about it: sources, codecs, proxy flag, users,
// inherited users, user groups and the server's address.
class ChannelDataExtended : public ChannelData
{
public:
    ChannelDataExtended() = default;
    ChannelDataExtended(const int &databaseId, const int &channel, const int &serverId, const QString &channelName);
    // Every base field, server UUID and host name included.
    explicit ChannelDataExtended(const ChannelData &channel);

    QList<SourceData> sources() const { return m_sources; }
    void setSources(const QList<SourceData> &sources) { m_sources = sources; }
    QList<CodecData> codecs() const { return m_codecs; }
    void setCodecs(const QList<CodecData> &codecs) { m_codecs = codecs; }
    bool proxy() const { return m_proxy; }
    void setProxy(const bool &proxy) { m_proxy = proxy; }
    QStringList users() const { return m_users; }
    void setUsers(const QStringList &users) { m_users = users; }
    QStringList inheritedUsers() const { return m_inheritedUsers; }
    void setInheritedUsers(const QStringList &users) { m_inheritedUsers = users; }
    QStringList usergroups() const { return m_userGroups; }
    void setUserGroups(const QStringList &groups) { m_userGroups = groups; }
    QString serverIp() const { return m_serverIp; }
    void setServerIp(const QString &ip) { m_serverIp = ip; }

    // The base keys, the lists and server keys that are not empty, and "proxy".
    QVariant toJSON() const override;
    // A source or codec element that does not read is left out with a warning; the channel
    // itself is kept, so one bad element does not hide a channel from its users.
    bool fromJSON(const QVariant &value) override;

private:
    QList<SourceData> m_sources;
    QList<CodecData> m_codecs;
    bool m_proxy = false;
    QStringList m_users;
    QStringList m_inheritedUsers;
    QStringList m_userGroups;
    QString m_serverIp;
};

// One user entry of a channel, with an enabled flag that may be left unsaid.
class ChannelUser
{
public:
    ChannelUser() = default;
    explicit ChannelUser(const QString &name);
    ChannelUser(const QString &name, const bool &enabled);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Maybe<bool> enabled() const { return m_enabled; }
    void setEnabled(const bool &enabled) { m_enabled.set(enabled); }

    QVariant toJSON() const;
    // Absent or null keys leave their fields; never fails.
    bool fromJSON(const QVariant &value);

private:
    QString m_name;
    Maybe<bool> m_enabled;
};

} // namespace Qorm
