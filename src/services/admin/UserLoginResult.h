#pragma once

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Qorm {

// The outcome of a login, a logout or an extended password check, as the admin service names
// it. The internal names cross the wire; 0 names no result.
class UserLoginResult
{
public:
    enum LoginResultEnum : qint32 {
        NoResult = 0,
        NoAppSpecified = 1,
        AlreadyLoggedIn = 3,
        NoDatabase = 4,
        UnknownVelmorantUser = 5,
        UnknownQormUser = 6,
        NoVelmorant = 7,
        BadPassword = 8,
        Suspended = 9,
        Success = 11,
        NotLoggedIn = 12,
        AppNotEnabledForUser = 13,
        NotAnAdministrator = 14
    };

    UserLoginResult() = default;
    UserLoginResult(LoginResultEnum result, const QString &message);
    UserLoginResult(LoginResultEnum result, const QDateTime &expiry, const QString &message);

    bool isSuccess() const { return result == Success; }

    static QString resultAsInternalName(LoginResultEnum result);

    // "result", "message" and "success" always; "expires" only for a valid time.
    QVariant toJSON() const;
    // False, with nothing changed, for a value that is no JSON object; reads "result" and
    // "message" when present.
    bool fromJSON(const QVariant &value);

    bool operator==(const UserLoginResult &other) const;
    bool operator!=(const UserLoginResult &other) const { return !(*this == other); }

    LoginResultEnum result = NoResult;
    QString message;
    QDateTime expiry;
};

// The names of every result that has one; the same map for the whole process.
QMap<UserLoginResult::LoginResultEnum, QString> buildLoginResultEnumMap();
// "unknown" for a value without a name.
QString resultToInternalName(UserLoginResult::LoginResultEnum result);
// Exact, case-sensitive; 0 with a warning for any other text.
UserLoginResult::LoginResultEnum internalNameToResult(const QString &name);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::UserLoginResult)
