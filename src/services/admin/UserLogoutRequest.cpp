#include "services/admin/UserLogoutRequest.h"
#include "services/records/ServiceDetails.h"

namespace Qorm {

namespace {

const QString appKey = QStringLiteral("app");
const QString hostKey = QStringLiteral("host");
const QString userNameKey = QStringLiteral("username");
const QString sessionsKey = QStringLiteral("sessions");
const QString reasonKey = QStringLiteral("reason");

UserLoginSession sessionFrom(const QVariant &value)
{
    UserLoginSession session;
    session.fromJSON(value);
    return session;
}

} // namespace

UserLoginSession::UserLoginSession(App application, const QHostAddress &host)
    : application(application)
    , host(host)
{
}

QVariant UserLoginSession::toJSON() const
{
    QVariantMap map;
    map.insert(appKey, appToInternalName(application));
    map.insert(hostKey, host.isNull() ? QString() : host.toString());
    return map;
}

bool UserLoginSession::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    application = internalNameToApp(map.value(appKey).toString());
    // A host that is no address text (a number would read as 0.0.0.n) is none.
    host = addressFromJSON(map.value(hostKey));
    return true;
}

bool UserLoginSession::operator==(const UserLoginSession &other) const
{
    return application == other.application && host == other.host;
}

QVariant UserLogoutRequest::toJSON() const
{
    QVariantMap map;
    if (!userName.isEmpty())
        map.insert(userNameKey, userName);
    QVariantList list;
    list.reserve(sessions.size());
    for (const UserLoginSession &session : sessions)
        list.append(session.toJSON());
    map.insert(sessionsKey, list);
    if (!reason.isEmpty())
        map.insert(reasonKey, reason);
    return map;
}

bool UserLogoutRequest::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    userName = map.value(userNameKey).toString();
    reason = map.value(reasonKey).toString();
    sessions.clear();
    const QVariant list = map.value(sessionsKey);
    if (list.userType() == QMetaType::QVariantList) {
        for (const QVariant &element : list.toList())
            sessions.append(sessionFrom(element));
    } else {
        sessions.append(sessionFrom(list));
    }
    return true;
}

bool UserLogoutRequest::operator==(const UserLogoutRequest &other) const
{
    return userName == other.userName && sessions == other.sessions && reason == other.reason;
}

} // namespace Qorm
