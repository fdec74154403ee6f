#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"

#include <QDebug>

namespace Admin {

namespace {

const QString groupsPath = QStringLiteral("/groups");
const QString falseText = QStringLiteral("false");

QString groupPath(const QString &name)
{
    return groupsPath + QLatin1Char('/') + Requests::segment(name);
}

QString membersPath(const QString &name, bool bypassCache = false)
{
    Requests::Items items;
    Requests::addIf(items, bypassCache, QStringLiteral("cache"), falseText);
    return Requests::withQuery(groupPath(name) + QStringLiteral("/users"), items);
}

QByteArray memberList(const QStringList &userNames)
{
    return JSON::VariantToJSON(QVariant(userNames));
}

QVariantMap channelClaim(const QHostAddress &host, Qorm::App application)
{
    return {{QStringLiteral("app"), Qorm::appToInternalName(application)},
        {QStringLiteral("host"), host.isNull() ? QString() : host.toString()}};
}

} // namespace

bool JSONClient::createUserGroup(Qorm::UserGroupData &group)
{
    Requests::logLabel(*this, QStringLiteral("Admin::createUserGroup:"));
    Util::JSONClientLastError scope(this);
    if (!postUserGroup(groupsPath, scope, group, 0))
        return false;
    group.clearDirty();
    return true;
}

Qorm::UserGroupData JSONClient::getUserGroup(const QString &name, bool bypassCache)
{
    Util::JSONClientLastError scope(this);
    if (name.isEmpty())
        return {};
    Requests::Items items;
    Requests::addIf(items, bypassCache, QStringLiteral("cache"), falseText);
    return getUserGroupData(Requests::withQuery(groupPath(name), items), scope, QString());
}

QStringList JSONClient::nameList(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return {};
    // One name stands for a list of one; any other shape names none.
    if (!Requests::replyAs(reply, Requests::Shape::TextOrList, scope).isValid())
        return {};
    return Qorm::namesFromReply(reply);
}

QStringList JSONClient::getAllUserGroupNames(const QString &userName)
{
    Requests::Items items;
    Requests::addIf(items, !userName.isEmpty(), QStringLiteral("username"), userName);
    return nameList(Requests::withQuery(groupsPath, items));
}

QList<Qorm::UserGroupData> JSONClient::allUserGroups(const QString &userName)
{
    Util::JSONClientLastError scope(this);
    Requests::Items items {{QStringLiteral("details"), QStringLiteral("true")}};
    Requests::addIf(items, !userName.isEmpty(), QStringLiteral("username"), userName);
    QByteArray reply;
    if (!doGet(Requests::withQuery(groupsPath, items), scope, reply))
        return {};
    const QVariant value = Util::qvariantFromContent(reply, QString());
    if (!Requests::shaped(value, Requests::Shape::List, scope))
        return {};
    return Qorm::validRecords<Qorm::UserGroupData>(value);
}

QStringList JSONClient::getUserGroupMember(const QString &name, bool bypassCache)
{
    return nameList(membersPath(name, bypassCache));
}

bool JSONClient::addUsersToUserGroup(const QString &name, const QStringList &userNames)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPost(membersPath(name), scope, memberList(userNames), reply);
}

bool JSONClient::removeUserFromUserGroup(const QString &name, const QStringList &userNames)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doDeleteWithData(membersPath(name), scope, memberList(userNames), reply);
}

bool JSONClient::updateUserGroup(Qorm::UserGroupData &group)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doPut(groupPath(group.groupName()), scope, JSON::VariantToJSON(group.toJSON(1)), reply, QString()))
        return false;
    group.clearDirty();
    return true;
}

bool JSONClient::deleteUserGroup(const QString &name)
{
    Util::JSONClientLastError scope(this);
    return doDelete(groupPath(name), scope);
}

bool JSONClient::getMediaSpacesForCodec(const Qorm::CodecData &codec, QList<Qorm::MediaSpaceData> &list)
{
    Util::JSONClientLastError scope(this);
    const QString path = Requests::withQuery(QStringLiteral("/mediaspaces"),
        {{QStringLiteral("codec"), codec.codec()}, {QStringLiteral("container"), codec.container()}});
    QVariant value;
    if (!getDecoded(path, scope, value) || !Requests::shaped(value, Requests::Shape::List, scope))
        return false;
    list.clear();
    for (const QVariant &element : value.toList()) {
        Qorm::MediaSpaceData space;
        if (!space.fromJSON(element))
            continue;
        if (space.isValid()) {
            list.append(space);
            continue;
        }
        // The storage's passwords stay out of the log.
        qCWarning(lcLibrary).noquote() << "JSONClient::getMediaSpacesForCodec() discards invalid media space data"
                                       << QString::fromUtf8(
                                              JSON::maskSecrets(JSON::prettyPrint(space.toJSON(0)).toUtf8()));
    }
    return true;
}

QList<ChannelUse> JSONClient::getChannelUsage(int channel, QFlags<Qorm::App> applications)
{
    Util::JSONClientLastError scope(this);
    Requests::Items items;
    Requests::addIf(items, channel != -1, QStringLiteral("channel_id"), QString::number(channel));
    Requests::addIf(items, applications != 0, QStringLiteral("applications"),
        Qorm::appsToInternalNames(applications).join(QLatin1Char(',')));
    // The "?" stays when there are no items.
    QString path = Requests::withQuery(QStringLiteral("/channels/usage"), items);
    if (items.isEmpty())
        path += QLatin1Char('?');
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return {};
    const QVariant value = Requests::replyAs(reply, Requests::Shape::ListOrObject, scope);
    if (!value.isValid())
        return {};
    QList<ChannelUse> uses;
    for (const QVariant &element : Requests::elementsOf(value)) {
        ChannelUse use;
        if (use.fromJSON(element))
            uses.append(use);
    }
    return uses;
}

bool JSONClient::putChannelClaim(const QString &path, const QVariantMap &body)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPut(path, scope, JSON::VariantToJSON(body), reply, QString());
}

bool JSONClient::acquireChannel(int channel, const QHostAddress &host, const Qorm::App &application)
{
    return putChannelClaim(QStringLiteral("/channels/%1/acquire").arg(channel), channelClaim(host, application));
}

bool JSONClient::releaseChannel(int channel, const QHostAddress &host, const Qorm::App &application)
{
    return putChannelClaim(QStringLiteral("/channels/%1/release").arg(channel), channelClaim(host, application));
}

bool JSONClient::releaseChannels(
    const QString &userName, const QList<int> &channels, const QHostAddress &host, const Qorm::App &application)
{
    QVariantMap body = channelClaim(host, application);
    QVariantList ids;
    for (int channel : channels)
        ids.append(channel);
    body.insert(QStringLiteral("channels"), ids);
    body.insert(QStringLiteral("user"), userName);
    return putChannelClaim(QStringLiteral("/channels/release"), body);
}

QList<Qorm::SiteData> JSONClient::getAllSites()
{
    Util::JSONClientLastError scope(this);
    return getSiteList(QStringLiteral("/sites"), scope, QString());
}

QList<Qorm::SiteData> JSONClient::getAllConnectedSites()
{
    Util::JSONClientLastError scope(this);
    return getSiteList(QStringLiteral("/sites?connected=true"), scope, QString());
}

} // namespace Admin
