#pragma once

#include "records/users/AppsAndFeatures.h"

#include <QHostAddress>
#include <QMetaType>
#include <QString>
#include <QVariant>

class QDebug;

namespace Qorm {

// What a client sends to log in to the admin service or out of it: the user and password, the
// application, the host it runs on and the lease it asks for. The password travels in clear in
// the JSON form, which is the service's interface; the debug form masks it.
class UserLoginRequest
{
public:
    UserLoginRequest() = default;

    // "app" always; "user", "password" and "host" only when set, "lease" only above 0.
    QVariant toJSON() const;
    // "user", "password" and "app" always assigned, "host" when present; the lease from the text
    // of "lease" (see leaseFromText). Never fails.
    bool fromJSON(const QVariant &value);

    // Seconds from "90", "5m" or "1h"; false for the empty text, text that is no such number,
    // a number of 0 or less, and a number of seconds beyond the range of int.
    static bool leaseFromText(const QString &text, int *seconds);

    bool operator==(const UserLoginRequest &other) const;
    bool operator!=(const UserLoginRequest &other) const { return !(*this == other); }

    QString user;
    QString password;
    App application = AppNone;
    QHostAddress host;
    int lease = -1; // seconds; 0 or less asks for none
};

QDebug operator<<(QDebug debug, const UserLoginRequest &request);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::UserLoginRequest)
