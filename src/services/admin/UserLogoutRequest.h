#pragma once

#include "records/users/AppsAndFeatures.h"

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Qorm {

// One login of a user: the application and the host it runs on.
class UserLoginSession
{
public:
    UserLoginSession() = default;
    UserLoginSession(App application, const QHostAddress &host);

    // "app" and "host" always (a null host as the empty text).
    QVariant toJSON() const;
    // Both always assigned; never fails.
    bool fromJSON(const QVariant &value);

    bool operator==(const UserLoginSession &other) const;
    bool operator!=(const UserLoginSession &other) const { return !(*this == other); }

    App application = AppNone;
    QHostAddress host;
};

// The admin service's order to end logins of a user (the value of the system message
// "admin:user:disconnect"): the user name, the sessions to end and a reason.
class UserLogoutRequest
{
public:
    UserLogoutRequest() = default;

    // "sessions" always; "username" and "reason" only when not empty.
    QVariant toJSON() const;
    // "username" and "reason" always assigned and the sessions replaced: an array gives one
    // session per element, anything else (an object, the absent key) one session. Never fails.
    bool fromJSON(const QVariant &value);

    bool operator==(const UserLogoutRequest &other) const;
    bool operator!=(const UserLogoutRequest &other) const { return !(*this == other); }

    QString userName;
    QList<UserLoginSession> sessions;
    QString reason;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::UserLoginSession)
Q_DECLARE_METATYPE(Qorm::UserLogoutRequest)
