/*
 * Turns calls about media spaces into requests on paths under "/mediaspaces" and turns the replies
 * into records, name lists, raw bytes or a success flag. A method that sends a request first opens
 * an error scope on the client, then refuses an unusable id, uuid or name, and only then builds
 * the path and passes it with that scope to a helper. The admin and find variants merely forward
 * to a general getter with fixed flags, so the scope is opened there. An empty record or list can
 * therefore mean a refusal or a failure as well as no match.
 */
#include "LibraryLogging.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"
#include "util/uuid/Uuid.h"

namespace Metadata {

namespace {

// Builds the body shared by linking and unlinking users: a JSON array with one string per name, in
// the order given. Duplicates are kept, and an empty list still gives an array, just one with no
// elements.
QByteArray userNamesBody(const QStringList &users)
{
    QVariantList names;
    for (const QString &user : users)
        names.append(user);
    return JSON::VariantToJSON(names);
}

} // namespace

QList<Qorm::MediaSpaceData> JSONClient::getAllMediaSpaces(bool withUsers)
{
    Util::JSONClientLastError scope(this);
    QString path = QStringLiteral("/mediaspaces");
    if (withUsers)
        path += QStringLiteral("?users=true");
    return Requests::getList<Qorm::MediaSpaceData>(*this, scope, path, QString());
}

// A null uuid ends the call with an empty record and no reason set here, whereas getMediaSpaceByID
// sets one for a bad id. Callers that need a reason must check the uuid themselves.
Qorm::MediaSpaceData JSONClient::getMediaSpaceByUuid(const QUuid &uuid, bool withUsers, bool asAdmin)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getMediaSpaceByUuid"), uuid);
    if (uuid.isNull())
        return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uuid"), uuidToStrippedString(uuid));
    // Options join the query only when they are wanted, so a plain lookup sends the uuid alone.
    if (withUsers)
        query.addQueryItem(QStringLiteral("users"), Requests::trueFalse(true));
    if (asAdmin)
        query.addQueryItem(QStringLiteral("admin"), Requests::trueFalse(true));
    return getMediaSpace(QStringLiteral("/mediaspaces") + Requests::querySuffix(query), scope);
}

// Asks with the admin option but without users, so the record should not be relied on for its user
// list.
Qorm::MediaSpaceData JSONClient::getAdminMediaSpaceByUuid(const QUuid &uuid)
{
    return getMediaSpaceByUuid(uuid, false, true);
}

Qorm::MediaSpaceData JSONClient::getMediaSpaceByID(int id, bool asAdmin)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::getMediaSpaceByID:"), id);
    // Usable ids start at 1. Both 0 and negative values stop here, before a path such as
    // "/mediaspaces/0" could be requested.
    if (id <= 0) {
        scope.set(QStringLiteral("invalid media space id"));
        return {};
    }
    QString path = QStringLiteral("/mediaspaces/%1").arg(id);
    if (asAdmin)
        path += QStringLiteral("?admin=true");
    return getMediaSpace(path, scope);
}

Qorm::MediaSpaceData JSONClient::getAdminMediaSpaceByID(int id)
{
    return getMediaSpaceByID(id, true);
}

// Only a success changes the record here: it then carries the new id and no change marks. After
// false this method has set neither, so the caller can correct the record and try again.
bool JSONClient::createMediaSpace(Qorm::MediaSpaceData &mediaSpace)
{
    Util::JSONClientLastError scope(this);
    const int id = Requests::createId(*this, scope, QStringLiteral("/mediaspaces"), mediaSpace);
    // A failed POST (-1) has set its own reason; a reply that is no id above 0 gives 0.
    if (id < 0)
        return false;
    if (id == 0) {
        scope.set(QStringLiteral("Invalid id in reply"));
        return false;
    }
    // The marks are cleared after the id is set, so a mark that setting the id may leave does not
    // survive into the next update.
    mediaSpace.setMediaSpaceID(id);
    mediaSpace.clearDirty();
    return true;
}

bool JSONClient::updateMediaSpace(Qorm::MediaSpaceData &mediaSpace)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "updateMediaSpace", mediaSpace.mediaSpaceID()))
        return false;
    return Requests::update(*this, scope, QStringLiteral("API::updateMediaSpace:"),
        QStringLiteral("/mediaspaces/%1").arg(mediaSpace.mediaSpaceID()), mediaSpace);
}

bool JSONClient::deleteMediaSpace(const Qorm::MediaSpaceData &mediaSpace, bool fromDatabase)
{
    return deleteMediaSpace(mediaSpace.id(), fromDatabase);
}

bool JSONClient::deleteMediaSpace(int id, bool fromDatabase)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteMediaSpace", id))
        return false;
    // For id 7 the path is "/mediaspaces/7", or "/mediaspaces/7?from_database=true" when the
    // caller asks for that too.
    QString path = QStringLiteral("/mediaspaces/%1").arg(id);
    if (fromDatabase)
        path += QStringLiteral("?from_database=true");
    return Requests::remove(*this, scope, QString(), path);
}

// An empty name returns an empty record without a request and without a reason set here. Every
// request that is sent carries the online option, which callers cannot switch off.
Qorm::MediaSpaceData JSONClient::getMediaSpaceByName(
    const QString &name, bool withUsers, bool itemCounts, bool fromDatabase, bool asAdmin)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API:getMediaSpaceByName"), name);
    if (name.isEmpty())
        return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("online"), Requests::trueFalse(true));
    if (withUsers)
        query.addQueryItem(QStringLiteral("users"), Requests::trueFalse(true));
    if (itemCounts)
        query.addQueryItem(QStringLiteral("items_count"), Requests::trueFalse(true));
    // This option works the other way round from its neighbours: it is sent only to say no. With
    // fromDatabase true the query does not mention the database at all.
    if (!fromDatabase)
        query.addQueryItem(QStringLiteral("database"), Requests::trueFalse(false));
    if (asAdmin)
        query.addQueryItem(QStringLiteral("admin"), Requests::trueFalse(true));
    // A space that reads only in part comes back as far as it was read, still marked.
    return Requests::getOne<Qorm::MediaSpaceData>(*this, scope,
        QStringLiteral("/mediaspaces") + Requests::querySuffix(query), QString(), Requests::Refusal::Quiet);
}

// Passing false for fromDatabase puts the explicit database option into the query; item counts and
// the admin option are left out.
Qorm::MediaSpaceData JSONClient::findMediaSpace(const QString &name, bool withUsers)
{
    return getMediaSpaceByName(name, withUsers, false, false, false);
}

Qorm::MediaSpaceData JSONClient::getAdminMediaSpaceByName(const QString &name)
{
    return getMediaSpaceByName(name, false, false, false, true);
}

// Nothing is returned, so a refused id, a bad folder name or a failed PUT shows only in the
// client's last error.
void JSONClient::createMediaSpaceFolder(int id, const QString &folder)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "createMediaSpaceFolder", id))
        return;
    // "." or ".." would put to the media space or its list instead of a folder.
    if (Util::JSONClient::isDotSegment(folder)) {
        qCWarning(lcLibrary).noquote() << "createMediaSpaceFolder: invalid folder name" << folder;
        scope.set(QStringLiteral("invalid folder name '%1'").arg(folder));
        return;
    }
    // The id is filled in before the folder name is appended, so a name containing "%1" is not
    // taken for a placeholder. The PUT has an empty body because the path already says everything.
    doPut(QStringLiteral("/mediaspaces/%1/folders/").arg(id) + Requests::pathSegment(folder), scope, QByteArray());
}

// Hands back the reply's bytes undecoded. cacheStatistics counts only together with useCache; on
// its own it changes nothing in the request.
bool JSONClient::getMediaSpaceFolders(
    int id, bool itemCounts, bool fromDatabase, bool useCache, bool cacheStatistics, QByteArray &reply)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getMediaSpaceFolders", id))
        return false;
    QString path = QStringLiteral("/mediaspaces/%1/folders?items_count=%2&database=%3")
                       .arg(id)
                       .arg(Requests::trueFalse(itemCounts), Requests::trueFalse(fromDatabase));
    if (useCache) {
        path += QStringLiteral("&use_cache=true");
        if (cacheStatistics)
            path += QStringLiteral("&produce_cache_stats=true");
    }
    return doGet(path, scope, reply);
}

// An empty list stands for a refused id, a failed request or a space without users; the last error
// tells them apart.
QStringList JSONClient::getMediaSpaceUsers(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getMediaSpaceUsers", id))
        return {};
    QByteArray reply;
    if (!doGet(QStringLiteral("/mediaspaces/%1/users").arg(id), scope, reply))
        return {};
    return Requests::textsFromReply(reply, scope, "user names");
}

// The names in the body are those to add, not the full new list. An empty list is not held back:
// the PUT still goes out with an empty array.
bool JSONClient::linkUsersToMediaSpace(int id, const QStringList &users)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "linkUsersToMediaSpace", id))
        return false;
    return doPut(QStringLiteral("/mediaspaces/%1/users/add").arg(id), scope, userNamesBody(users));
}

bool JSONClient::unlinkUsersFromMediaSpace(int id, const QStringList &users)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "unlinkUsersFromMediaSpace", id))
        return false;
    return doPut(QStringLiteral("/mediaspaces/%1/users/remove").arg(id), scope, userNamesBody(users));
}

} // namespace Metadata
