#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/rest/JSONClientLastError.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Admin {

namespace {

const QString mediaSpacesPath = QStringLiteral("/mediaspaces");
const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

QString mediaSpacePath(int id)
{
    return mediaSpacesPath + QLatin1Char('/') + QString::number(id);
}

QString mediaSpacePath(const QUuid &uuid)
{
    return mediaSpacesPath + QLatin1Char('/') + uuidToStrippedString(uuid);
}

} // namespace

int JSONClient::mediaSpaces(const QString &path, const char *caller, QList<Qorm::MediaSpaceData> &list)
{
    Util::JSONClientLastError scope(this);
    QVariantList elements;
    if (!getList(path, scope, elements))
        return 0;
    const bool all = qstrcmp(caller, "getAllMediaSpaces") == 0;
    list.clear();
    for (const QVariant &element : elements) {
        Qorm::MediaSpaceData space;
        if (!space.fromJSON(element))
            continue;
        if (space.isValid()) {
            space.clearDirty();
            list.append(space);
            continue;
        }
        // The storage's passwords stay out of the log.
        const QString shown = QString::fromUtf8(JSON::maskSecrets(JSON::prettyPrint(space.toJSON(0)).toUtf8()));
        const QString line = QStringLiteral("JSONClient::%1() discards invalid media space data").arg(caller);
        if (all)
            qCDebug(lcLibrary).noquote() << line << shown;
        else
            qCWarning(lcLibrary).noquote() << line << shown;
    }
    return list.size();
}

int JSONClient::getAllMediaSpaces(QList<Qorm::MediaSpaceData> &list, bool withUsers)
{
    Requests::Items items;
    Requests::addIf(items, withUsers, QStringLiteral("users"));
    return mediaSpaces(Requests::withQuery(QStringLiteral("/mediaspaces/all"), items), "getAllMediaSpaces", list);
}

QList<Qorm::MediaSpaceData> JSONClient::getAllMediaSpaces(bool withUsers)
{
    QList<Qorm::MediaSpaceData> list;
    getAllMediaSpaces(list, withUsers);
    return list;
}

int JSONClient::getUserMediaSpaces(QList<Qorm::MediaSpaceData> &list)
{
    return mediaSpaces(mediaSpacesPath, "getUserMediaSpaces", list);
}

QList<Qorm::MediaSpaceData> JSONClient::getUserMediaSpaces()
{
    QList<Qorm::MediaSpaceData> list;
    getUserMediaSpaces(list);
    return list;
}

QList<QUuid> JSONClient::getUserMediaSpacesIDs()
{
    Util::JSONClientLastError scope(this);
    QVariant value;
    if (!getDecoded(QStringLiteral("/mediaspaces?idsonly=true"), scope, value)
        || !Requests::shaped(value, Requests::Shape::List, scope))
        return {};
    QList<QUuid> ids;
    const QStringList texts = value.toStringList();
    ids.reserve(texts.size());
    for (const QString &text : texts)
        ids.append(QUuid(text));
    return ids;
}

// An empty path is a refused argument: nothing is sent.
QStringList JSONClient::mediaSpaceUsers(const QString &path)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (path.isEmpty() || !doGet(path, scope, reply))
        return {};
    return Requests::replyAs(reply, Requests::Shape::List, scope).toStringList();
}

QStringList JSONClient::getAdminMediaSpacesUsers(const Qorm::MediaSpaceData &mediaSpace)
{
    if (!mediaSpace.isValid()) {
        Util::JSONClientLastError scope(this);
        return {};
    }
    return getAdminMediaSpacesUsers(mediaSpace.mediaSpaceUUID());
}

QStringList JSONClient::getAdminMediaSpacesUsers(const QUuid &mediaSpace)
{
    return mediaSpaceUsers(mediaSpace.isNull() ? QString() : mediaSpacePath(mediaSpace) + QStringLiteral("/users"));
}

QStringList JSONClient::getAdminMediaSpacesUsers(int mediaSpaceId)
{
    return mediaSpaceUsers(mediaSpaceId <= 0 ? QString() : mediaSpacePath(mediaSpaceId) + QStringLiteral("/users"));
}

QList<Qorm::UserPolicyEntry> JSONClient::getAdminMediaSpacesUserPolicies(int mediaSpaceId, bool bypassCache)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpaceId <= 0)
        return {};
    Requests::Items items {{QStringLiteral("admin"), trueText}, {QStringLiteral("permission"), trueText}};
    Requests::addIf(items, bypassCache, QStringLiteral("cache"), falseText);
    QByteArray reply;
    if (!doGet(Requests::withQuery(mediaSpacePath(mediaSpaceId) + QStringLiteral("/users"), items), scope, reply))
        return {};
    const QVariant value = Util::qvariantFromContent(reply, QString());
    if (!Requests::shaped(value, Requests::Shape::List, scope))
        return {};
    QList<Qorm::UserPolicyEntry> policies;
    for (const QVariant &element : value.toList()) {
        Qorm::UserPolicyEntry entry;
        if (entry.fromJSON(element))
            policies.append(entry);
    }
    return policies;
}

QList<Qorm::UserGroupPolicyEntry> JSONClient::getAdminMediaSpacesGroupPolicies(int mediaSpaceId, bool bypassCache)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpaceId <= 0)
        return {};
    Requests::Items items {{QStringLiteral("admin"), trueText}, {QStringLiteral("groups"), trueText}};
    Requests::addIf(items, bypassCache, QStringLiteral("cache"), falseText);
    return getMediaSpace(Requests::withQuery(mediaSpacePath(mediaSpaceId), items), scope).groups();
}

Qorm::MediaSpaceData JSONClient::getMediaSpaceByUuid(const QUuid &mediaSpace)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpace.isNull())
        return {};
    return getMediaSpace(mediaSpacePath(mediaSpace), scope);
}

Qorm::MediaSpaceData JSONClient::getMediaSpaceByID(const int &mediaSpaceId, bool bypassCache)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpaceId <= 0) {
        scope.set(QStringLiteral("invalid media space id"));
        return {};
    }
    Requests::Items items;
    Requests::addIf(items, bypassCache, QStringLiteral("cache"), falseText);
    return getMediaSpace(Requests::withQuery(mediaSpacePath(mediaSpaceId), items), scope);
}

Qorm::MediaSpaceData JSONClient::getAdminMediaSpaceByName(const QString &name, bool withUsers, bool withPermissions)
{
    Util::JSONClientLastError scope(this);
    if (name.isEmpty()) {
        scope.set(QStringLiteral("invalid media space name"));
        return {};
    }
    Requests::Items items {{QStringLiteral("name"), name}, {QStringLiteral("admin"), trueText}};
    Requests::addIf(items, withUsers, QStringLiteral("users"));
    Requests::addIf(items, withPermissions, QStringLiteral("permission"));
    return getMediaSpace(Requests::withQuery(mediaSpacesPath, items), scope);
}

Qorm::MediaSpaceData JSONClient::getAdminOnlineMediaSpaceByName(const QString &name)
{
    Util::JSONClientLastError scope(this);
    if (name.isEmpty()) {
        scope.set(QStringLiteral("invalid media space name"));
        return {};
    }
    return getMediaSpace(Requests::withQuery(mediaSpacesPath,
                             {{QStringLiteral("name"), name}, {QStringLiteral("admin"), trueText},
                                 {QStringLiteral("online"), trueText}}),
        scope);
}

Qorm::MediaSpaceData JSONClient::getAdminMediaSpaceByID(
    const int &mediaSpaceId, bool withUsers, bool withPermissions, bool bypassCache)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpaceId <= 0) {
        scope.set(QStringLiteral("invalid media space id"));
        return {};
    }
    Requests::Items items {{QStringLiteral("admin"), trueText}};
    Requests::addIf(items, withUsers, QStringLiteral("users"));
    Requests::addIf(items, withPermissions, QStringLiteral("permission"));
    Requests::addIf(items, bypassCache, QStringLiteral("cache"), falseText);
    return getMediaSpace(Requests::withQuery(mediaSpacePath(mediaSpaceId), items), scope);
}

Qorm::MediaSpaceData JSONClient::getAdminMediaSpaceByUuid(const QUuid &mediaSpace, bool withUsers, bool withPermissions)
{
    Util::JSONClientLastError scope(this);
    if (mediaSpace.isNull()) {
        scope.set(QStringLiteral("invalid media space id"));
        return {};
    }
    Requests::Items items {{QStringLiteral("admin"), trueText}};
    Requests::addIf(items, withUsers, QStringLiteral("users"));
    Requests::addIf(items, withPermissions, QStringLiteral("permission"));
    return getMediaSpace(Requests::withQuery(mediaSpacePath(mediaSpace), items), scope);
}

Qorm::MediaSpaceData JSONClient::getMediaSpaceByName(
    const QString &name, bool withUsers, bool withItemCount, bool countFromDatabase)
{
    Util::JSONClientLastError scope(this);
    if (name.isEmpty())
        return {};
    Requests::Items items {{QStringLiteral("name"), name}, {QStringLiteral("online"), trueText}};
    Requests::addIf(items, withUsers, QStringLiteral("users"));
    if (withItemCount) {
        items.append(qMakePair(QStringLiteral("items_count"), trueText));
        Requests::addIf(items, !countFromDatabase, QStringLiteral("database"), falseText);
    }
    return getMediaSpace(Requests::withQuery(mediaSpacesPath, items), scope);
}

} // namespace Admin
