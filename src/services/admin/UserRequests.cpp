#include "records/users/UserDataPatch.h"
#include "services/admin/AdminRequests.h"
#include "services/admin/JSONClient.h"
#include "util/json/JSON.h"
#include "util/rest/JSONClientLastError.h"

namespace Admin {

namespace {

const QString usersPath = QStringLiteral("/users");
const QString userNameKey = QStringLiteral("username");

QString userPath(int id)
{
    return usersPath + QLatin1Char('/') + QString::number(id);
}

QString byName(const QString &userName, const Requests::Items &more = {})
{
    return Requests::withQuery(usersPath, Requests::Items {{userNameKey, userName}} + more);
}

} // namespace

bool JSONClient::createUser(Qorm::UserData &user, int flags)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("Admin::createUser:"));
    if (!postUser(usersPath, scope, user, flags))
        return false;
    user.clearDirty();
    return true;
}

bool JSONClient::createUser(Qorm::UserData &user)
{
    return createUser(user, 0);
}

bool JSONClient::createUser_Test(Qorm::UserData &user)
{
    return createUser(user, Qorm::SystemData::DirtyOnly);
}

Qorm::UserData JSONClient::userAt(const QString &path)
{
    Util::JSONClientLastError scope(this);
    return getUserData(path, scope);
}

Qorm::UserData JSONClient::getUser(const QString &userName)
{
    return getUserWithGroupPermissions(userName);
}

Qorm::UserData JSONClient::getUserWithGroupPermissions(const QString &userName)
{
    return userAt(byName(userName));
}

Qorm::UserData JSONClient::getUserWithoutGroupPermissions(const QString &userName)
{
    return userAt(byName(userName, {{QStringLiteral("permissions"), QStringLiteral("user")}}));
}

Qorm::UserData JSONClient::getUserWithJustGroupPermissions(const QString &userName)
{
    return userAt(byName(userName, {{QStringLiteral("permissions"), QStringLiteral("group")}}));
}

Qorm::UserData JSONClient::getUserWithDetails(const QString &userName, const QString &details)
{
    return userAt(Requests::withQuery(usersPath, {{QStringLiteral("details"), details}, {userNameKey, userName}}));
}

Qorm::UserData JSONClient::getUser(int userId)
{
    return getUserWithGroupPermissions(userId);
}

Qorm::UserData JSONClient::getUserWithGroupPermissions(int userId)
{
    if (userId <= 0) {
        Util::JSONClientLastError scope(this);
        return Qorm::UserData();
    }
    return userAt(userPath(userId));
}

bool JSONClient::deleteUser(const Qorm::UserData &user)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("Admin::deleteUser:"));
    return doDelete(userPath(user.databaseUserID()), scope);
}

bool JSONClient::updateUser(Qorm::UserData &user)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("Admin::updateUser:"));
    // This request carries no pictures: a marked thumbnail stays out of it while the record
    // holds one, and stays marked for the request that uploads it.
    const bool pictureKept = user.isDirty(Qorm::UserAndGroupThumbnail) && !user.thumbnail().isNull();
    if (pictureKept)
        user.clearDirty(Qorm::UserAndGroupThumbnail);
    QByteArray reply;
    const bool sent = doPut(userPath(user.databaseUserID()), scope,
        JSON::VariantToJSON(user.toJSON(Qorm::SystemData::DirtyOnly)), reply, QString());
    if (sent)
        user.clearDirty();
    if (pictureKept)
        user.markDirty(Qorm::UserAndGroupThumbnail);
    return sent;
}

bool JSONClient::updateUsers(Qorm::UserDataPatch &patch)
{
    Util::JSONClientLastError scope(this);
    const QVariant json = patch.toJSON();
    if (logging()) {
        // Secrets never reach the log, whatever the patch carries.
        qDebug().noquote() << "Admin::updateUsers:"
                           << QString::fromUtf8(JSON::maskSecrets(JSON::prettyPrint(json).toUtf8()));
    }
    QByteArray reply;
    return doPut(usersPath, scope, JSON::VariantToJSON(json), reply, QString());
}

QList<Qorm::UserData> JSONClient::users(const QString &label, const QString &path)
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, label);
    return getUserList(path, scope);
}

QList<Qorm::UserData> JSONClient::getAllUsers()
{
    return users(QStringLiteral("Admin::getAllUsers:"), QStringLiteral("/users?details=true"));
}

QList<Qorm::UserData> JSONClient::getAllUsersBasicDetails()
{
    return users(QStringLiteral("Admin::getAllUsersBasicDetails:"), QStringLiteral("/users?details=basic"));
}

QStringList JSONClient::getAllUserNames()
{
    Util::JSONClientLastError scope(this);
    Requests::logLabel(*this, QStringLiteral("Admin::getAllUserNames:"));
    QByteArray reply;
    if (!doGet(usersPath, scope, reply))
        return {};
    return Qorm::namesFromReply(reply);
}

bool JSONClient::proxyGet(const QString &path, QByteArray &reply)
{
    Util::JSONClientLastError scope(this);
    return doGet(path, scope, reply);
}

bool JSONClient::proxyPost(const QString &path, const QByteArray &body, QByteArray &reply)
{
    Util::JSONClientLastError scope(this);
    return doPost(path, scope, body, reply);
}

bool JSONClient::proxyPut(const QString &path, const QByteArray &body, QByteArray &reply)
{
    Util::JSONClientLastError scope(this);
    return doPut(path, scope, body, reply, QString());
}

bool JSONClient::proxyDelete(const QString &path)
{
    Util::JSONClientLastError scope(this);
    return doDelete(path, scope);
}

} // namespace Admin
