#include "User.h"

#include "database/core/QueryHelpers.h"

namespace SQL {

namespace {
const QString gAdmin = QStringLiteral("admin");
}

int User::userID(const QString &name)
{
    return querySingleInt(QStringLiteral("SELECT user_id FROM admin.users WHERE( username=? )"), gAdmin, {name});
}

QString User::userName(int userId)
{
    return querySingleString(QStringLiteral("SELECT username FROM admin.users WHERE( user_id=? )"), gAdmin, {userId});
}

} // namespace SQL
