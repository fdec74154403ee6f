#include "User.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"

namespace SQL {

namespace {
const QString gAdmin = QStringLiteral("admin");
}

int User::userID(const QString &name)
{
    // Exactly that name: the server's collation would also answer for "ada " or "Ada".
    return querySingleInt(QStringLiteral("SELECT user_id FROM admin.users WHERE( %1 )")
                              .arg(Database::Util::exactlyEquals(QStringLiteral("username"))),
        gAdmin, {name, name});
}

QString User::userName(int userId)
{
    return querySingleString(QStringLiteral("SELECT username FROM admin.users WHERE( user_id=? )"), gAdmin, {userId});
}

} // namespace SQL
