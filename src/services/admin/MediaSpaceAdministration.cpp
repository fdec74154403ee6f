/*
 * Performs the requests that create, change, delete and browse media spaces and that manage their
 * members, mostly on paths built from "/mediaspaces/" and the numeric id. Each public method opens
 * a JSONClientLastError scope before anything else and hands it to the request helpers, so that
 * request errors and the errors found here end up in one place. Bodies are built as JSON arrays by
 * two small helpers, while optional flags become query items. Replies are either decoded here,
 * handed back raw or dropped, and no method keeps state between calls.
 */
#include "LibraryLogging.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"

#include <QDebug>

namespace Admin {

namespace {

// Spelled out for the flags whose false value has to reach the service; other flags are simply
// left out of the query when they are off.
const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

QString spacePath(int id)
{
    return QStringLiteral("/mediaspaces/%1").arg(id);
}

QString usersPath(int id)
{
    return spacePath(id) + QStringLiteral("/users");
}

QString groupsPath(int id)
{
    return spacePath(id) + QStringLiteral("/groups");
}

// An empty list still makes a body, the empty array "[]".
QByteArray namesBody(const QStringList &names)
{
    return JSON::VariantToJSON(QVariant(names));
}

// Serves user and group policies alike: an entry type needs nothing but toJSON(). The order of the
// entries is kept.
template<class Entry>
QByteArray policiesBody(const QList<Entry> &entries)
{
    QVariantList elements;
    for (const Entry &entry : entries)
        elements.append(entry.toJSON());
    return JSON::VariantToJSON(elements);
}

} // namespace

bool JSONClient::createMediaSpace(Qorm::MediaSpaceData &mediaSpace)
{
    Util::JSONClientLastError scope(this);
    int id = postMediaSpace(QStringLiteral("/mediaspaces"), scope, mediaSpace, true);
    // Only -1 gives up without a look-up. An id of 0, for instance, goes on to the search by name;
    // if that finds the space under id 42, the caller's record gets 42 and the create counts as a
    // success.
    if (id == -1)
        return false;
    if (id <= 0) {
        // The service may have made the space all the same: a retry must not make a second one.
        const Qorm::MediaSpaceData stored = getAdminMediaSpaceByName(mediaSpace.name(), false, false);
        id = stored.isValid() ? stored.mediaSpaceID() : 0;
        if (id <= 0) {
            qCWarning(lcLibrary).noquote()
                << "createMediaSpace: no id in the reply, and no space named" << mediaSpace.name();
            scope.set(QStringLiteral("Invalid id in reply"));
            return false;
        }
    }
    mediaSpace.setMediaSpaceID(id);
    // Cleared only once the id is known, so that a later updateMediaSpace does not send again what
    // the service already stored.
    mediaSpace.clearDirty();
    return true;
}

// The path comes from the record's own id, which must therefore be set already, as
// createMediaSpace does.
bool JSONClient::updateMediaSpace(Qorm::MediaSpaceData &mediaSpace)
{
    Util::JSONClientLastError scope(this);
    return putMediaSpace(
        QStringLiteral("API::updateMediaSpace:"), spacePath(mediaSpace.mediaSpaceID()), scope, mediaSpace, 1);
}

bool JSONClient::deleteMediaSpace(int id, bool fromDatabase, bool saveMediaToTrash)
{
    Util::JSONClientLastError scope(this);
    // Only departures from the plain delete are sent: with fromDatabase false and saveMediaToTrash
    // true the query gets no items.
    Requests::Items items;
    Requests::addIf(items, fromDatabase, QStringLiteral("from_database"));
    Requests::addIf(items, !saveMediaToTrash, QStringLiteral("save_media_to_trash"), falseText);
    return doDelete(Requests::withQuery(spacePath(id), items), scope);
}

bool JSONClient::updateSpaceMembers(int id, const QByteArray &body)
{
    Util::JSONClientLastError scope(this);
    return doPut(usersPath(id), scope, body);
}

// An empty list can mean a failed request or a space without users; the last error tells them
// apart. Elements are not filtered, so one that is no text, such as an object, becomes an empty
// name.
QStringList JSONClient::getMediaSpaceUsers(int id)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    if (!doGet(usersPath(id), scope, reply))
        return {};
    QStringList names;
    for (const QVariant &element : Requests::replyAs(reply, Requests::Shape::List, scope).toList())
        names.append(element.toString());
    return names;
}

// Plain names go to the "/add" and "/remove" sub-paths, because a PUT to "/users" itself carries
// policy entries.
bool JSONClient::linkUsersToMediaSpace(int id, QStringList userNames)
{
    Util::JSONClientLastError scope(this);
    return doPut(usersPath(id) + QStringLiteral("/add"), scope, namesBody(userNames));
}

bool JSONClient::unlinkUsersFromMediaSpace(int id, QStringList userNames)
{
    Util::JSONClientLastError scope(this);
    return doPut(usersPath(id) + QStringLiteral("/remove"), scope, namesBody(userNames));
}

bool JSONClient::linkUserPoliciesToMediaSpace(int id, QList<Qorm::UserPolicyEntry> policies)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPost(usersPath(id), scope, policiesBody(policies), reply);
}

// Differs from linkUserPoliciesToMediaSpace only in the verb: path and body are the same, but this
// one is a PUT and the other a POST. The group methods are paired likewise.
bool JSONClient::assertUserPoliciesToMediaSpace(int id, QList<Qorm::UserPolicyEntry> policies)
{
    Util::JSONClientLastError scope(this);
    return doPut(usersPath(id), scope, policiesBody(policies));
}

bool JSONClient::unlinkUsersPoliciesToMediaSpace(int id, QStringList userNames)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    // The names travel in the body of the DELETE, hence the explicit content type. The reply is
    // read but not passed on.
    return doDeleteWithData(usersPath(id), scope, namesBody(userNames), reply, QStringLiteral("application/json"));
}

bool JSONClient::linkGroupPoliciesToMediaSpace(int id, QList<Qorm::UserGroupPolicyEntry> policies)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doPost(groupsPath(id), scope, policiesBody(policies), reply);
}

bool JSONClient::assertGroupPoliciesToMediaSpace(int id, QList<Qorm::UserGroupPolicyEntry> policies)
{
    Util::JSONClientLastError scope(this);
    return doPut(groupsPath(id), scope, policiesBody(policies));
}

bool JSONClient::unlinkGroupPoliciesToMediaSpace(int id, QStringList groupNames)
{
    Util::JSONClientLastError scope(this);
    QByteArray reply;
    return doDeleteWithData(groupsPath(id), scope, namesBody(groupNames), reply, QStringLiteral("application/json"));
}

int JSONClient::createMediaSpaceLocation(const Qorm::LocationData &location)
{
    Util::JSONClientLastError scope(this);
    return postLocation(QStringLiteral("/mediaspaces/locations"), scope, location, true);
}

bool JSONClient::createMediaSpaceFolder(int id, const QString &folder)
{
    Util::JSONClientLastError scope(this);
    // "." or ".." would put to the media space or its list instead of a folder.
    if (Util::JSONClient::isDotSegment(folder)) {
        qCWarning(lcLibrary).noquote() << "createMediaSpaceFolder: invalid folder name" << folder;
        scope.set(QStringLiteral("invalid folder name '%1'").arg(folder));
        return false;
    }
    // The name is encoded as a single segment, so "a/b" asks for one folder of that name and not
    // for "b" inside "a". The body is empty because the path says everything.
    return doPut(spacePath(id) + QStringLiteral("/folders/") + Requests::segment(folder), scope, QByteArray());
}

QString JSONClient::defaultDirectory(int id, const QString &hostName, const QString &os, const Qorm::Wrapper &wrapper)
{
    Util::JSONClientLastError scope(this);
    if (logging())
        qDebug().noquote() << "API:defaultDirectory" << id << hostName << os << int(wrapper);
    // Checked before the path is built, so an id such as 0 costs no request.
    if (id < 1) {
        scope.set(QStringLiteral("invalid media space id"));
        return {};
    }
    const QString path = Requests::withQuery(spacePath(id) + QStringLiteral("/defaultDir"),
        {{QStringLiteral("hostname"), hostName}, {QStringLiteral("os"), os},
            {QStringLiteral("wrapper"), Qorm::wrapperToName(wrapper)}});
    QByteArray reply;
    if (!doGet(path, scope, reply))
        return {};
    // The directory comes as a JSON string: its escapes ("\\", "\u00e9") are the directory's.
    const QVariant value = JSON::JSONToVariant(reply);
    // A number, an object or unreadable JSON is refused here. An empty JSON string passes and
    // gives an empty directory without an error, so callers must check the last error and not the
    // text.
    if (value.userType() != QMetaType::QString) {
        scope.set(QStringLiteral("Invalid reply"));
        return {};
    }
    return value.toString();
}

bool JSONClient::getMediaSpaceFolders(
    int id, bool itemsCount, Maybe<bool> database, bool useCache, bool produceCacheStats, bool real, QByteArray &reply)
{
    Util::JSONClientLastError scope(this);
    // The count flag is sent in both states, whereas "database" goes along only if counts are
    // wanted and the caller chose a source. With itemsCount false and database true, the query
    // holds "items_count=false" and no "database". Likewise, produceCacheStats has no effect
    // unless useCache is set.
    Requests::Items items {{QStringLiteral("items_count"), itemsCount ? trueText : falseText}};
    Requests::addIf(
        items, itemsCount && database.isPresent(), QStringLiteral("database"), database.value() ? trueText : falseText);
    Requests::addIf(items, real, QStringLiteral("real"));
    Requests::addIf(items, useCache, QStringLiteral("use_cache"));
    Requests::addIf(items, useCache && produceCacheStats, QStringLiteral("produce_cache_stats"));
    return doGet(Requests::withQuery(spacePath(id) + QStringLiteral("/folders"), items), scope, reply);
}

} // namespace Admin
