#include "records/base/RecordList.h"
#include "records/users/UserAndGroupData.h"
#include "records/users/UserDataPatch.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/RecordRequests.h"
#include "services/metadata/ReplyReaders.h"

namespace Metadata {

namespace {

QString lookupPath(const QString &collection, const QList<QPair<QString, QString>> &items)
{
    QUrlQuery query;
    query.setQueryItems(items);
    return collection + Requests::querySuffix(query);
}

QStringList getNames(JSONClient &client, const QString &label, const QString &path)
{
    Util::JSONClientLastError scope(&client);
    Requests::logLabel(client, label);
    QByteArray reply;
    if (!client.doGet(path, scope, reply))
        return {};
    // One name may come as a text of its own.
    const QVariant value = JSON::JSONToVariant(reply);
    if (value.type() != QVariant::String && !Requests::listReply(reply, value, scope, "user names"))
        return {};
    return Qorm::namesFromReply(reply);
}

// Only valid users: an element that is no user object would read as a user without id.
QList<Qorm::UserData> users(JSONClient &client, const QString &label, const QString &path)
{
    Util::JSONClientLastError scope(&client);
    Requests::logLabel(client, label);
    return client.getUserList(path, scope);
}

bool changeMembers(JSONClient &client, const char *call, const QString &label, int groupId, const QString &path,
    const QList<Qorm::UserData> &users)
{
    Util::JSONClientLastError scope(&client);
    Requests::logLabel(client, label);
    if (!Requests::storedId(scope, call, groupId))
        return false;
    return client.doPut(path.arg(groupId), scope, JSON::VariantToJSON(Qorm::recordListToJSON(users)));
}

// Users and groups share their picture step: a marked, non-null picture goes up first and only
// its id is kept out of the PUT.
template<class Record>
bool updateUserOrGroup(JSONClient &client, Util::JSONClientLastError &scope, ThumbnailType kind, int id,
    const QString &path, Record &record, const std::function<void()> &beforePut)
{
    const bool uploadFailed
        = Requests::uploadThumbnail(client, record, Qorm::UserAndGroupThumbnail, kind, id, record.thumbnail(),
            Requests::IdInPut::Left, [&record](const QString &thumbnail) { record.setThumbnailID(thumbnail); });
    if (beforePut)
        beforePut();
    return Requests::putAfterThumbnail(
        client, scope, path, record, record, Qorm::UserAndGroupThumbnail, uploadFailed, record.isDirty());
}

} // namespace

bool JSONClient::createUser(Qorm::UserData &user)
{
    Util::JSONClientLastError scope(this);
    return Requests::createWithRecordReply(
        *this, scope, QStringLiteral("API::createUser:"), QStringLiteral("/users"), user, 0);
}

bool JSONClient::createUser_Test(Qorm::UserData &user)
{
    Util::JSONClientLastError scope(this);
    return Requests::createWithRecordReply(
        *this, scope, QStringLiteral("API::createUser:"), QStringLiteral("/users"), user, 1);
}

Qorm::UserData JSONClient::getUser(const QString &userName)
{
    Util::JSONClientLastError scope(this);
    return getUserData(lookupPath(QStringLiteral("/users"), {{QStringLiteral("username"), userName}}), scope);
}

Qorm::UserData JSONClient::getUserWithDetails(const QString &userName, const QString &details)
{
    Util::JSONClientLastError scope(this);
    return getUserData(lookupPath(QStringLiteral("/users"),
                           {{QStringLiteral("details"), details}, {QStringLiteral("username"), userName}}),
        scope);
}

Qorm::UserData JSONClient::getUser(int id)
{
    Util::JSONClientLastError scope(this);
    Qorm::UserData user;
    if (id <= 0)
        return user;
    QByteArray reply;
    if (!doGet(QStringLiteral("/users/%1").arg(id), scope, reply))
        return user;
    if (!Requests::recordReply(reply, JSON::JSONToVariant(reply), scope, Requests::RecordWords<Qorm::UserData>::one))
        return user;
    // What was read counts as stored, whatever fromJSON says.
    user.fromJSON(JSON::JSONToVariant(reply));
    user.clearDirty();
    return user;
}

bool JSONClient::deleteUser(const Qorm::UserData &user)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteUser", user.databaseUserID()))
        return false;
    return Requests::remove(
        *this, scope, QStringLiteral("API::deleteUser:"), QStringLiteral("/users/%1").arg(user.databaseUserID()));
}

bool JSONClient::updateUser(Qorm::UserData &user)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("API::updateUser:"));
    if (!Requests::storedId(scope, "updateUser", user.databaseUserID()))
        return false;
    return updateUserOrGroup(*this, scope, ThumbnailUser, user.databaseUserID(),
        QStringLiteral("/users/%1").arg(user.databaseUserID()), user, {});
}

bool JSONClient::updateUsers(Qorm::UserDataPatch &patch)
{
    Util::JSONClientLastError scope(this);
    const QVariant json = patch.toJSON();
    if (logging()) {
        // Secrets never reach the log, whatever the patch carries.
        Requests::logLabel(*this, QStringLiteral("API::updateUsers:"),
            QString::fromUtf8(JSON::maskSecrets(JSON::prettyPrint(json).toUtf8())));
    }
    return doPut(QStringLiteral("/users"), scope, JSON::VariantToJSON(json));
}

QList<Qorm::UserData> JSONClient::getAllUsers()
{
    return users(*this, QStringLiteral("API::getAllUsers:"), QStringLiteral("/users?details=true"));
}

QList<Qorm::UserData> JSONClient::getAllUsersBasicDetails()
{
    return users(*this, QStringLiteral("API::getAllUsersBasicDetails:"), QStringLiteral("/users?details=basic"));
}

QStringList JSONClient::getAllUserNames()
{
    return getNames(*this, QStringLiteral("API::getAllUserNames:"), QStringLiteral("/users"));
}

bool JSONClient::createUserGroup(Qorm::UserGroupData &group)
{
    Util::JSONClientLastError scope(this);
    return Requests::createWithRecordReply(
        *this, scope, QStringLiteral("API::createUserGroup:"), QStringLiteral("/groups"), group, 0);
}

Qorm::UserGroupData JSONClient::getUserGroup(int id)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOneById<Qorm::UserGroupData>(
        *this, scope, QStringLiteral("API::getUserGroup:"), QStringLiteral("/groups"), id, QString());
}

Qorm::UserGroupData JSONClient::findUserGroup(const QString &groupName)
{
    Util::JSONClientLastError scope(this);
    return Requests::getOne<Qorm::UserGroupData>(
        *this, scope, lookupPath(QStringLiteral("/groups"), {{QStringLiteral("groupname"), groupName}}), QString());
}

bool JSONClient::updateUserGroup(Qorm::UserGroupData &group)
{
    Util::JSONClientLastError scope(this);
    const QString label = QStringLiteral("API::updateUserGroup:");
    Requests::logLabel(*this, label);
    if (!Requests::storedId(scope, "updateUserGroup", group.gid()))
        return false;
    return updateUserOrGroup(*this, scope, ThumbnailUserGroup, group.gid(),
        QStringLiteral("/groups/%1").arg(group.gid()), group, [this, &label] { Requests::logLabel(*this, label); });
}

bool JSONClient::deleteUserGroup(int id)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "deleteUserGroup", id))
        return false;
    return Requests::remove(*this, scope, QString(), QStringLiteral("/groups/%1").arg(id));
}

bool JSONClient::deleteUserGroup(const Qorm::UserGroupData &group)
{
    return deleteUserGroup(group.gid());
}

QStringList JSONClient::getAllUserGroupNames()
{
    return getNames(*this, QStringLiteral("API::getAllUserGroupNames:"), QStringLiteral("/groups?details=names"));
}

QList<Qorm::UserGroupData> JSONClient::getAllUserGroups()
{
    Util::JSONClientLastError scope(this);
    return Requests::getListSingleAllowed<Qorm::UserGroupData>(
        *this, scope, QStringLiteral("API::getAllUserGroups:"), QStringLiteral("/groups"));
}

QList<Qorm::UserData> JSONClient::getUsersInGroup(const Qorm::UserGroupData &group)
{
    Util::JSONClientLastError scope(this);
    if (!Requests::storedId(scope, "getUsersInGroup", group.gid())) {
        Requests::logLabel(*this, QStringLiteral("API::getUsersInGroup:"));
        return {};
    }
    Requests::logLabel(*this, QStringLiteral("API::getUsersInGroup:"));
    return getUserList(QStringLiteral("/groups/%1/users").arg(group.gid()), scope);
}

bool JSONClient::addUsersToGroup(const Qorm::UserGroupData &group, const QList<Qorm::UserData> &users)
{
    return changeMembers(*this, "addUsersToGroup", QStringLiteral("API::addUsersToGroup:"), group.gid(),
        QStringLiteral("/groups/%1/users/add"), users);
}

bool JSONClient::removeUsersFromGroup(const Qorm::UserGroupData &group, const QList<Qorm::UserData> &users)
{
    return changeMembers(*this, "removeUsersFromGroup", QStringLiteral("API::removeUsersFromGroup:"), group.gid(),
        QStringLiteral("/groups/%1/users/remove"), users);
}

} // namespace Metadata
