#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/users/UserAndGroupData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace SQL {

// Direct access to the users table of the admin schema, on the calling thread's connection.
// Passwords and group memberships are not written here (memberships: UserGroup).
class User
{
public:
    // Options of a user read, combined as an int.
    enum ReadOption {
        // The inherited applications, features, administrator and suspended values from the
        // user's enabled groups.
        GroupPermissions = 0x1,
        // With GroupPermissions: the enabled groups' values are added to the user's own as well.
        MergeGroupPermissions = 0x2,
        // The names of all the user's groups, enabled or not.
        GroupNames = 0x4
    };

    // Bits of the flags column.
    enum FlagBit : unsigned int { QormAdminFlag = 0x1, VelmorantFlag = 0x2, ActiveDirectoryFlag = 0x4 };

    // Switches "delete_own_files" off in the record, then inserts it and stores the new id. A
    // record without a name is refused.
    static bool createUser(Qorm::UserData &user);
    // An int value reads by id, any other value by name. A record that is not valid when there
    // is no such user, or the id is 0 or less, or the name empty.
    static Qorm::UserData getUserByNameOrID(const QVariant &nameOrId, int options);
    static Qorm::UserData getUser(int id, int options);
    static Qorm::UserData getUser(const QString &name, int options);
    static Qorm::UserData getUserWithoutGroupPermissions(int id);
    static Qorm::UserData getUserWithoutGroupPermissions(const QString &name);
    static Qorm::UserData getUserWithGroupPermissions(int id, int options);
    static Qorm::UserData getUserWithGroupPermissions(const QString &name, int options);
    // Writes the dirty fields that have a column; the marks are kept when it fails, also when
    // no row has the record's id.
    static Database::Util::UpdateResult updateUser(Qorm::UserData &user);
    // True when the statement ran, also when no row had the id; memberships stay.
    static bool deleteUser(int userId);
    // The user's own rights (administrators hold theirs); rights from groups are not counted.
    static bool hasFeature(const QString &name, const Qorm::Feature &feature);
    static bool hasApp(const QString &name, const Qorm::App &app);

    // -1 when no row has the name (compared exactly) or the query fails.
    static int userID(const QString &name);
    static int userIDByEmail(const QString &email);
    // Empty when no row has the id.
    static QString userName(int userId);
    // Compares ignoring letter case.
    static bool userExists(const QString &name);
    // True only for the stored value 1.
    static bool isSuspended(const QString &name);
    static bool isAdministrator(const int &userId);
    static bool isAdministrator(const QString &name);
    static bool isActiveVelmorantUser(const QString &name);
    static bool isQormAdminUser(const QString &name);
    static bool isActiveDirectoryUser(const QString &name);

    // In the database's order.
    static QStringList allUserNames();
    static QList<int> allUserIDs();
    static QStringList allActiveUserNames();
    static QList<int> allActiveUserIDs();
    static QStringList allActiveVelmorantUserNames();
    static QStringList allQormAdminUsers();
    static QStringList allActiveDirectoryUsers();
};

} // namespace SQL
