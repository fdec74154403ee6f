#include "services/admin/UserLoginResult.h"
#include "LibraryLogging.h"

#include "services/admin/RecordValues.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString resultKey = QStringLiteral("result");
const QString messageKey = QStringLiteral("message");
const QString expiresKey = QStringLiteral("expires");
const QString successKey = QStringLiteral("success");

const QMap<UserLoginResult::LoginResultEnum, QString> &names()
{
    static const QMap<UserLoginResult::LoginResultEnum, QString> map = buildLoginResultEnumMap();
    return map;
}

} // namespace

QMap<UserLoginResult::LoginResultEnum, QString> buildLoginResultEnumMap()
{
    return {{UserLoginResult::NoAppSpecified, QStringLiteral("no_app_specified")},
        {UserLoginResult::AlreadyLoggedIn, QStringLiteral("already_logged_in")},
        {UserLoginResult::NoDatabase, QStringLiteral("no_database")},
        {UserLoginResult::UnknownVelmorantUser, QStringLiteral("unknown_velmorant_user")},
        {UserLoginResult::UnknownQormUser, QStringLiteral("unknown_qorm_user")},
        {UserLoginResult::NoVelmorant, QStringLiteral("no_velmorant")},
        {UserLoginResult::BadPassword, QStringLiteral("bad_password")},
        {UserLoginResult::Suspended, QStringLiteral("suspended")},
        {UserLoginResult::Success, QStringLiteral("success")},
        {UserLoginResult::NotLoggedIn, QStringLiteral("not_logged_in")},
        {UserLoginResult::AppNotEnabledForUser, QStringLiteral("app_not_enabled_for_user")},
        {UserLoginResult::NotAnAdministrator, QStringLiteral("not_an_administrator")}};
}

QString resultToInternalName(UserLoginResult::LoginResultEnum result)
{
    return names().value(result, QStringLiteral("unknown"));
}

UserLoginResult::LoginResultEnum internalNameToResult(const QString &name)
{
    const QMap<UserLoginResult::LoginResultEnum, QString> &map = names();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    qCWarning(lcLibrary).noquote() << "internalNameToMap: unknown LoginResultEnum:" << name;
    return UserLoginResult::NoResult;
}

UserLoginResult::UserLoginResult(LoginResultEnum result, const QString &message)
    : result(result)
    , message(message)
{
}

UserLoginResult::UserLoginResult(LoginResultEnum result, const QDateTime &expiry, const QString &message)
    : result(result)
    , message(message)
    , expiry(expiry)
{
}

QString UserLoginResult::resultAsInternalName(LoginResultEnum result)
{
    return resultToInternalName(result);
}

QVariant UserLoginResult::toJSON() const
{
    QVariantMap map;
    map.insert(resultKey, resultToInternalName(result));
    map.insert(messageKey, message);
    if (expiry.isValid())
        map.insert(expiresKey, Admin::Values::timeText(expiry));
    map.insert(successKey, isSuccess());
    return map;
}

bool UserLoginResult::fromJSON(const QVariant &value)
{
    if (!Admin::Values::isObject(value))
        return false;
    const QVariantMap map = value.toMap();
    if (map.contains(resultKey))
        result = internalNameToResult(map.value(resultKey).toString());
    if (map.contains(messageKey))
        message = map.value(messageKey).toString();
    return true;
}

bool UserLoginResult::operator==(const UserLoginResult &other) const
{
    return result == other.result && message == other.message && expiry == other.expiry;
}

} // namespace Qorm
