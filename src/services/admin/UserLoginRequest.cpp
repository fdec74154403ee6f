#include "services/admin/UserLoginRequest.h"

#include "services/admin/RecordValues.h"
#include "services/records/ServiceDetails.h"
#include "util/core/SecretKeys.h"

#include <QDebug>

#include <limits>

namespace Qorm {

namespace {

const QString userKey = QStringLiteral("user");
const QString passwordKey = QStringLiteral("password");
const QString appKey = QStringLiteral("app");
const QString hostKey = QStringLiteral("host");
const QString leaseKey = QStringLiteral("lease");

} // namespace

QVariant UserLoginRequest::toJSON() const
{
    QVariantMap map;
    if (!user.isEmpty())
        map.insert(userKey, user);
    if (!password.isEmpty())
        map.insert(passwordKey, password);
    map.insert(appKey, appToInternalName(application));
    if (!host.isNull())
        map.insert(hostKey, host.toString());
    if (lease > 0)
        map.insert(leaseKey, lease);
    return map;
}

bool UserLoginRequest::leaseFromText(const QString &text, int *seconds)
{
    QString number = text;
    qint64 unit = 1;
    if (number.endsWith(QLatin1Char('m'))) {
        unit = 60;
        number.chop(1);
    } else if (number.endsWith(QLatin1Char('h'))) {
        unit = 3600;
        number.chop(1);
    }
    int count = 0;
    if (!Admin::Values::decimalText(number, &count) || count <= 0)
        return false;
    const qint64 total = qint64(count) * unit;
    if (total > std::numeric_limits<int>::max())
        return false;
    *seconds = int(total);
    return true;
}

bool UserLoginRequest::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    user = map.value(userKey).toString();
    password = map.value(passwordKey).toString();
    application = internalNameToApp(map.value(appKey).toString());
    // A host that is no address text (a number would read as 0.0.0.n) is none.
    if (map.contains(hostKey))
        host = addressFromJSON(map.value(hostKey));
    int seconds = 0;
    if (leaseFromText(map.value(leaseKey).toString(), &seconds))
        lease = seconds;
    return true;
}

bool UserLoginRequest::operator==(const UserLoginRequest &other) const
{
    return user == other.user && password == other.password && application == other.application && host == other.host
        && lease == other.lease;
}

QDebug operator<<(QDebug debug, const UserLoginRequest &request)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "UserLoginRequest(" << request.user << ", "
                    << (request.password.isEmpty() ? QString() : Util::secretMask()) << ", "
                    << appToInternalName(request.application) << ", " << request.host.toString() << ", "
                    << request.lease << ")";
    return debug;
}

} // namespace Qorm
