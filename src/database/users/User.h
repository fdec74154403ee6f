#pragma once

#include <QString>

namespace SQL {

// Direct access to the users table of the admin schema, on the calling thread's connection.
class User
{
public:
    // -1 when no row has the name (compared as the column compares) or the query fails.
    static int userID(const QString &name);
    // Empty when no row has the id.
    static QString userName(int userId);
};

} // namespace SQL
