#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/users/UserAndGroupData.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SQL {

// Direct access to the user groups and the memberships of the admin schema, on the calling
// thread's connection. Writes of several statements run in one transaction.
class UserGroup
{
public:
    // The filter of setFromGroup.
    enum InOrOutOfGroup { OutOfGroup = 1 };

    // Inserts the group (not its thumbnail or members) and stores the new id; a group without a
    // name is refused.
    static bool create(Qorm::UserGroupData &group);
    // With members, the member names in the order of the links.
    static Qorm::UserGroupData get(int groupId, bool withMembers);
    static Qorm::UserGroupData get(const QString &name, bool withMembers);
    // One statement, no members; the name is the one passed.
    static Qorm::UserGroupData get(const QString &name);
    // Writes the dirty fields that have a column (never the members); the marks are kept when it
    // fails, also when no row has the record's id.
    static Database::Util::UpdateResult update(Qorm::UserGroupData &group);
    // True when the statement ran, also when no row had the id; memberships stay.
    static bool remove(int groupId);
    // The group's own rights (administrator groups hold theirs).
    static bool hasFeature(const QString &name, const Qorm::Feature &feature);
    static bool hasApp(const QString &name, const Qorm::App &app);

    // -1 when no row has the name (compared exactly) or the query fails.
    static int groupID(const QString &name);
    // Empty when no row has the id.
    static QString groupName(int groupId);
    static bool groupExists(const QString &name);
    // True only for the stored value 1.
    static bool isSuspended(const QString &name);
    static bool isAdministrator(const int &groupId);
    static bool isAdministrator(const QString &name);

    // In the database's order.
    static QStringList allGroupNames();
    static QList<int> allGroupIDs();
    static QStringList allActiveGroupNames();
    static QList<int> allActiveGroupIDs();
    static QStringList allEnabledGroupNames();
    static QList<int> allEnabledGroupIDs();

    static QList<int> groupUsers(int groupId);
    static QStringList allUserNamesForGroup(int groupId);
    static QStringList allUserNamesForGroup(const QString &name);
    // Empty, with a warning and without a statement, for a user id of 0 or less.
    static QList<int> allGroupsForUser(int userId, bool enabledOnly);
    static QStringList allGroupNamesForUser(int userId, bool enabledOnly);
    // The ids of the names that have a user, in the order given, repeats kept.
    static QList<int> idListFromNames(const QStringList &names);
    static QSet<int> setFromGroup(int groupId, const QList<int> &userIds, InOrOutOfGroup includeType);

    // Adds the users that are not members yet. Refused (false, nothing written) when the group or
    // one of the users has no row; an empty list, or one of members only, writes nothing and is
    // true.
    static bool addUsersByID(int groupId, const QList<int> &userIds);
    // As addUsersByID; refused when one of the names has no user.
    static bool addUsersByName(int groupId, const QStringList &names);
    // Removes the memberships of the given users; ids that are no members change nothing. An
    // empty list writes nothing and is true.
    static bool removeUsersByID(int groupId, const QList<int> &userIds);
    static bool removeUsersByName(int groupId, const QStringList &names);
};

} // namespace SQL
