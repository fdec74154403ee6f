#include "services/admin/AdminLoginToken.h"

#include "services/admin/RecordValues.h"
#include "util/core/SecretKeys.h"
#include "util/uuid/Uuid.h"

#include <QDebug>

namespace Qorm {

namespace {

const QString userKey = QStringLiteral("user");
const QString passKey = QStringLiteral("pass");
const QString tokenKey = QStringLiteral("token");
const QString expiresKey = QStringLiteral("expires");

} // namespace

QVariant AdminLoginToken::toJSON() const
{
    QVariantMap map;
    map.insert(userKey, user);
    map.insert(passKey, password);
    map.insert(tokenKey, uuidToStrippedString(token));
    if (expiry.isValid())
        map.insert(expiresKey, Admin::Values::timeText(expiry));
    return map;
}

bool AdminLoginToken::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    user = map.value(userKey).toString();
    password = map.value(passKey).toString();
    token = Admin::Values::uuidFromText(map.value(tokenKey).toString());
    if (map.contains(expiresKey))
        expiry = Admin::Values::timeFromText(map.value(expiresKey).toString());
    return true;
}

bool AdminLoginToken::operator==(const AdminLoginToken &other) const
{
    return user == other.user && password == other.password && token == other.token && expiry == other.expiry;
}

QDebug operator<<(QDebug debug, const AdminLoginToken &token)
{
    QDebugStateSaver saver(debug);
    // The token stands for the password as much as the password itself.
    const auto masked = [](bool set) { return set ? Util::secretMask() : QString(); };
    debug.nospace() << "AdminLoginToken(" << token.user << ", " << masked(!token.password.isEmpty()) << ", "
                    << masked(!token.token.isNull()) << ", " << token.expiry << ")";
    return debug;
}

} // namespace Qorm
