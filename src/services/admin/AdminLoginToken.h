#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

class QDebug;

namespace Qorm {

// A login token that the admin service issues, with the user name and password it stands for.
// The password travels in clear in the JSON form because the service sends it so; the debug
// form masks it and the token, and no log line prints either.
class AdminLoginToken
{
public:
    AdminLoginToken() = default;

    // A user, a password and a token.
    bool isValid() const { return !user.isEmpty() && !password.isEmpty() && !token.isNull(); }

    // "user", "pass" and "token" always; "expires" only for a valid time.
    QVariant toJSON() const;
    // "user", "pass" and "token" always assigned, "expires" when present; never fails.
    bool fromJSON(const QVariant &value);

    bool operator==(const AdminLoginToken &other) const;
    bool operator!=(const AdminLoginToken &other) const { return !(*this == other); }

    QString user;
    QString password;
    QUuid token;
    QDateTime expiry;
};

QDebug operator<<(QDebug debug, const AdminLoginToken &token);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::AdminLoginToken)
