/*
 * Maps rows of admin.users to user records and back, and answers single questions about users.
 * Full records come through getUserByNameOrID, which reads the user's row, adds group permissions
 * and group names as the options ask, and clears the dirty marks last. updateUser then writes just
 * the fields marked since. The short queries by name, id or flag skip the record and read a single
 * value or column. Lookups by name share one exact-match condition that needs the name bound
 * twice; userExists compares more loosely.
 */
#include "User.h"
#include "LibraryLogging.h"

#include "database/core/QueryHelpers.h"
#include "database/users/UserGroup.h"

#include <QSqlQuery>

namespace SQL {

namespace {

const QString gAdmin = QStringLiteral("admin");
// userFromRow reads these by position, so a change of order or number here must be made there and
// in gColumnCount too.
const QString gColumns = QStringLiteral(
    "user_id, username, displayname, email, status, applications, features, suspended, administrator, thumbnail, "
    "flags, active");
constexpr int gColumnCount = 12;

// The condition that the name column holds exactly the name: the server's collation would also
// answer for "ada " or "Ada". Its two values are the name twice.
QString byName()
{
    return Database::Util::exactlyEquals(QStringLiteral("username"));
}

// A NULL permission column counts as 0, which means no bits set.
int intOrZero(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}

// Expects the full row of twelve values and does not check it; the caller compares the size first.
// Positions follow gColumns, from user_id at 0 to active at 11.
Qorm::UserData userFromRow(const QList<QVariant> &row)
{
    Qorm::UserData user;
    user.setDatabaseUserID(row.at(0).toInt());
    user.setUserName(Database::Util::toString(row.at(1)));
    user.setDisplayName(Database::Util::toString(row.at(2)));
    user.setEmail(Database::Util::toString(row.at(3)));
    user.setStatusMessage(Database::Util::toString(row.at(4)));
    user.setApps(Qorm::Apps(QFlag(intOrZero(row.at(5)))));
    user.setFeatures(Qorm::Features(QFlag(intOrZero(row.at(6)))));
    user.setSuspended(row.at(7).toBool());
    user.setAdminstrator(row.at(8).toBool());
    user.setThumbnailID(Database::Util::toString(row.at(9)));
    user.setInternalFlags(row.at(10).toUInt());
    user.setActive(row.at(11).toBool());
    return user;
}

// What the user's enabled groups give: inherited values, and with merge the user's own too.
void addGroupPermissions(Qorm::UserData &user, bool merge)
{
    bool ok = false;
    QSqlQuery query = Database::Util::executeQuery(
        QStringLiteral("SELECT groups.applications, groups.features, groups.administrator, groups.suspended FROM "
                       "admin.user_groups AS `groups` JOIN admin.link_users_groups AS link ON groups.group_id = "
                       "link.group_id WHERE groups.enabled=1 AND user_id=?"),
        gAdmin, {user.databaseUserID()}, &ok);
    // A failed query leaves the user as read from its own row, just as having no enabled group
    // does.
    if (!ok)
        return;
    // Each row is one enabled group, and its values are added to what earlier rows gave. Groups
    // with application bits 1 and 4 lead to inherited bits 5.
    while (query.next()) {
        const int apps = intOrZero(query.value(0));
        const int features = intOrZero(query.value(1));
        const bool administrator = intOrZero(query.value(2)) != 0;
        const bool suspended = intOrZero(query.value(3)) != 0;

        // The inherited value may be unset before the first group, and then counts as empty.
        // Without any enabled group this loop does not run, and the inherited values stay as they
        // were.
        const Maybe<Qorm::Apps> inheritedApps = user.inheritedApps();
        user.setInheritedApps(Qorm::Apps(QFlag(apps)) | (inheritedApps ? inheritedApps.value() : Qorm::Apps()));
        const Maybe<Qorm::Features> inheritedFeatures = user.inheritedFeatures();
        user.setInheritedFeatures(
            Qorm::Features(QFlag(features)) | (inheritedFeatures ? inheritedFeatures.value() : Qorm::Features()));
        const Maybe<bool> inheritedAdmin = user.inheritedAdmin();
        // One group is enough to pass on the administrator right, and likewise the suspension
        // below; a later group without it takes nothing back.
        user.setInheritedAdmin(administrator || (inheritedAdmin && inheritedAdmin.value()));
        const Maybe<bool> inheritedSuspended = user.inheritedSuspended();
        user.setInheritedSuspended(suspended || (inheritedSuspended && inheritedSuspended.value()));

        // Merging writes the groups' values into the user's own fields, the same ones updateUser
        // stores. Saving changed apps or features of a merged record would therefore make group
        // permissions the user's own.
        if (merge) {
            user.setApps(Qorm::Apps(QFlag(apps)) | user.enabledApps());
            user.setFeatures(Qorm::Features(QFlag(features)) | user.enabledFeatures());
            // Sets the flag but never clears it, so a group without the right leaves the user's
            // own setting alone.
            if (administrator)
                user.setAdminstrator(true);
            if (suspended)
                user.setSuspended(true);
        }
    }
}

// Whether a one-column lookup by name finds the stored value 1.
bool isOneByName(const QString &column, const QString &name)
{
    if (name.isEmpty())
        return false;
    // The column name becomes part of the SQL text, as names cannot be bound; callers must pass
    // fixed names, never input. The user name is bound, twice, as byName asks.
    return querySingleInt(
               QStringLiteral("SELECT %1 FROM admin.users WHERE( %2 )").arg(column, byName()), gAdmin, {name, name})
        == 1;
}

// Whether a row with the name has the flag bit; with active only, also active=1.
bool hasFlagByName(const QString &name, unsigned int bit, bool activeOnly)
{
    if (name.isEmpty())
        return false;
    // The flag test is a bitwise AND: with stored flags 6, bit 4 gives 4 and matches, while bit 1
    // gives 0 and does not. The bit is a number placed in the text; the name stays a bound value.
    const QString statement = QStringLiteral("SELECT COUNT(*) FROM admin.users WHERE( %1 AND (flags&%2)<>0%3 )")
                                  .arg(byName())
                                  .arg(bit)
                                  .arg(activeOnly ? QStringLiteral(" AND active=1") : QString());
    return querySingleInt(statement, gAdmin, {name, name}) > 0;
}

} // namespace

bool User::createUser(Qorm::UserData &user)
{
    // The lookups by name refuse an empty one, so such a user could not be found by name.
    if (user.userName().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::createUser: a user needs a name";
        return false;
    }
    // This feature is never stored with a new user. It is cleared in the caller's record itself
    // and stays cleared there even when the insert fails.
    user.setFeatureEnabled(Qorm::FeatureDeleteOwnFiles, false);
    int id = -1;
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO admin.users (username, displayname, applications, features, suspended, "
                       "administrator, email, status, flags, active) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        gAdmin,
        {user.userName(), user.fullDisplayName(), int(user.enabledApps()), int(user.enabledFeatures()),
            int(user.isSuspended()), int(user.isAdministrator()), user.email(), user.statusMessage(),
            user.internalFlags(), int(user.active())},
        &id);
    if (!inserted || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::createUser: failed to add user to admin database" << user.userName();
        return false;
    }
    user.setDatabaseUserID(id);
    return true;
}

Qorm::UserData User::getUserByNameOrID(const QVariant &nameOrId, int options)
{
    // The type of the variant decides, not its content: an int 42 is looked up as an id, but a
    // string "42" as a name.
    const bool byId = nameOrId.userType() == QMetaType::Int;
    QString condition;
    QList<QVariant> values;
    if (byId) {
        if (!Database::Util::isValidDatabaseID(nameOrId.toInt())) {
            qCWarning(lcLibrary) << "SQL::User::getUserByNameOrID: invalid id" << nameOrId.toInt();
            return {};
        }
        condition = QStringLiteral("user_id=?");
        values = {nameOrId};
    } else {
        const QString name = nameOrId.toString();
        if (name.isEmpty()) {
            qCWarning(lcLibrary) << "SQL::User::getUserByNameOrID: empty name";
            return {};
        }
        condition = byName();
        values = {name, name};
    }
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM admin.users WHERE( %2 )").arg(gColumns, condition), gAdmin, gColumnCount,
        values);
    // Logged for debugging rather than as a warning, since asking for a user who does not exist is
    // an ordinary question.
    if (row.size() != gColumnCount) {
        qCDebug(lcLibrary) << "SQL::User::getUserByNameOrID: no user with name or id" << nameOrId;
        return {};
    }
    Qorm::UserData user = userFromRow(row);
    // MergeGroupPermissions has an effect only together with GroupPermissions, because it is
    // tested inside this branch.
    if (options & GroupPermissions)
        addGroupPermissions(user, (options & MergeGroupPermissions) != 0);
    if (options & GroupNames)
        user.setGroups(UserGroup::allGroupNamesForUser(user.databaseUserID(), false));
    // Comes last because all the steps above fill the record through setters; loaded or inherited
    // values must not be taken for changes by updateUser.
    user.clearDirty();
    return user;
}

Qorm::UserData User::getUser(int id, int options)
{
    // An int inside the variant is what makes the shared function search by id; the overload below
    // wraps a string to search by name.
    return getUserByNameOrID(QVariant(id), options);
}

Qorm::UserData User::getUser(const QString &name, int options)
{
    return getUserByNameOrID(QVariant(name), options);
}

Qorm::UserData User::getUserWithoutGroupPermissions(int id)
{
    // With options 0 the group names are left out too, not just the permissions.
    return getUser(id, 0);
}

Qorm::UserData User::getUserWithoutGroupPermissions(const QString &name)
{
    return getUser(name, 0);
}

Qorm::UserData User::getUserWithGroupPermissions(int id, int options)
{
    // Adds its own option to those given, so merging and group names still depend on what the
    // caller passes.
    return getUser(id, options | GroupPermissions);
}

Qorm::UserData User::getUserWithGroupPermissions(const QString &name, int options)
{
    return getUser(name, options | GroupPermissions);
}

Database::Util::UpdateResult User::updateUser(Qorm::UserData &user)
{
    if (!user.isValid()) {
        qCWarning(lcLibrary) << "SQL::User::updateUser - invalid user";
        return Database::Util::UpdateFailed;
    }
    if (!user.isDirty())
        return Database::Util::Unchanged;
    // An empty name is refused only when it would be written. The marks stay, so the caller can
    // set a name and try again.
    if (user.isDirty(Qorm::UserAndGroupName) && user.userName().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::User::updateUser - a user needs a name" << user.databaseUserID();
        return Database::Util::UpdateFailed;
    }

    QStringList assignments;
    QList<QVariant> values;
    // Appends the assignment and its value together, or neither, which keeps question marks and
    // values in step. With email and active dirty, the statement sets "email=?, active=?" and the
    // values are the address, then 0 or 1.
    const auto add = [&](int field, const char *assignment, const QVariant &value) {
        if (!user.isDirty(field))
            return;
        assignments << QLatin1String(assignment);
        values << value;
    };
    add(Qorm::UserAndGroupName, "username=?", user.userName());
    add(Qorm::UserAndGroupApps, "applications=?", int(user.enabledApps()));
    // Must run before the next call, whose argument is computed from the features at that moment.
    // The condition leaves the features alone when another field is being updated.
    if (user.isDirty(Qorm::UserAndGroupFeatures))
        user.setFeatureEnabled(Qorm::FeatureDeleteOwnFiles, false);
    add(Qorm::UserAndGroupFeatures, "features=?", int(user.enabledFeatures()));
    add(Qorm::UserAndGroupSuspended, "suspended=?", int(user.isSuspended()));
    add(Qorm::UserAndGroupAdministrator, "administrator=?", int(user.isAdministrator()));
    add(Qorm::UserAndGroupDisplayName, "displayname=?", user.fullDisplayName());
    add(Qorm::UserAndGroupEmail, "email=?", user.email());
    add(Qorm::UserAndGroupThumbnail, "thumbnail=?", user.thumbnailID());
    add(Qorm::UserAndGroupStatusMessage, "status=?", user.statusMessage());
    add(Qorm::UserAndGroupInternalFlags, "flags=?", user.internalFlags());
    add(Qorm::UserAndGroupActive, "active=?", int(user.active()));
    // Reached when the marked fields have no column in this table. Clearing the marks keeps them
    // from returning with every later update.
    if (assignments.isEmpty()) {
        user.clearDirty();
        return Database::Util::Unchanged;
    }

    // Bound last, to match the question mark in the WHERE clause.
    values << user.databaseUserID();
    Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE admin.users SET %1 WHERE ( user_id=? )").arg(assignments.join(QStringLiteral(", "))),
        gAdmin, values);
    // Nothing changed can also mean that no row has the id: that is no success.
    if (result == Database::Util::Unchanged
        && !Database::Util::isValidDatabaseID(
            gAdmin, QStringLiteral("users"), QStringLiteral("user_id"), user.databaseUserID())) {
        qCWarning(lcLibrary) << "SQL::User::updateUser - no user with id" << user.databaseUserID();
        result = Database::Util::UpdateFailed;
    }
    // Marks survive a failure, so that the same record can be passed again.
    if (result != Database::Util::UpdateFailed)
        user.clearDirty();
    return result;
}

bool User::deleteUser(int userId)
{
    if (!Database::Util::isValidDatabaseID(userId)) {
        qCWarning(lcLibrary) << "SQL::deleteUser:Failed to remove user from admin database. User does not have an id";
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM admin.users WHERE( user_id=? )"), gAdmin, {userId})) {
        qCWarning(lcLibrary) << "SQL::deleteUser: failed to remove user from admin database";
        return false;
    }
    return true;
}

bool User::hasFeature(const QString &name, const Qorm::Feature &feature)
{
    // Reads the user's own features only: one that comes from a group does not count here. An
    // unknown name gives an invalid record and so false.
    const Qorm::UserData user = getUser(name, 0);
    return user.isValid() && user.isFeatureEnabled(feature);
}

bool User::hasApp(const QString &name, const Qorm::App &app)
{
    // Options 0 leave out the apps of the user's groups, as in hasFeature.
    const Qorm::UserData user = getUser(name, 0);
    return user.isValid() && user.isAppEnabled(app);
}

int User::userID(const QString &name)
{
    if (name.isEmpty())
        return -1;
    const int id = querySingleInt(
        QStringLiteral("SELECT user_id FROM admin.users WHERE( %1 )").arg(byName()), gAdmin, {name, name});
    // Turns every invalid id into -1, the value callers test for.
    return Database::Util::isValidDatabaseID(id) ? id : -1;
}

int User::userIDByEmail(const QString &email)
{
    if (email.isEmpty())
        return -1;
    // Compared with a plain equals sign, so the column's collation decides what matches, unlike
    // the exact lookup by name.
    const int id = querySingleInt(QStringLiteral("SELECT user_id FROM admin.users WHERE( email=? )"), gAdmin, {email});
    return Database::Util::isValidDatabaseID(id) ? id : -1;
}

QString User::userName(int userId)
{
    if (!Database::Util::isValidDatabaseID(userId)) {
        qCWarning(lcLibrary) << "SQL::User::userName: invalid id" << userId;
        return QString();
    }
    return querySingleString(QStringLiteral("SELECT username FROM admin.users WHERE( user_id=? )"), gAdmin, {userId});
}

bool User::userExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    // Looser than userID on purpose of the collation named here, which ignores case: with "Ada"
    // stored, "ada" exists, although userID answers -1 for it. The name appears once in the
    // condition and is bound once.
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM admin.users WHERE CONVERT(username USING utf8) "
                                         "COLLATE utf8_general_ci=?"),
               gAdmin, {name})
        > 0;
}

bool User::isSuspended(const QString &name)
{
    // Looks at the user's own column; a suspension that comes from a group is not seen here.
    return isOneByName(QStringLiteral("suspended"), name);
}

bool User::isAdministrator(const int &userId)
{
    if (!Database::Util::isValidDatabaseID(userId)) {
        qCWarning(lcLibrary) << "SQL::User::isAdministrator: invalid id" << userId;
        return false;
    }
    // Like the lookup by name, this leaves out administrator rights given by groups.
    return querySingleInt(QStringLiteral("SELECT administrator FROM admin.users WHERE( user_id=? )"), gAdmin, {userId})
        == 1;
}

bool User::isAdministrator(const QString &name)
{
    return isOneByName(QStringLiteral("administrator"), name);
}

bool User::isActiveVelmorantUser(const QString &name)
{
    // Of the three flag questions, this one also requires the user to be active; the next two
    // accept inactive users.
    return hasFlagByName(name, VelmorantFlag, true);
}

bool User::isQormAdminUser(const QString &name)
{
    return hasFlagByName(name, QormAdminFlag, false);
}

bool User::isActiveDirectoryUser(const QString &name)
{
    return hasFlagByName(name, ActiveDirectoryFlag, false);
}

QStringList User::allUserNames()
{
    // Includes inactive users. The query names no order, so callers that need one must sort.
    return queryStringList(QStringLiteral("SELECT username FROM admin.users"), gAdmin);
}

QList<int> User::allUserIDs()
{
    return queryIntList(QStringLiteral("SELECT user_id FROM admin.users"), gAdmin);
}

QStringList User::allActiveUserNames()
{
    return queryStringList(QStringLiteral("SELECT username FROM admin.users WHERE active=1"), gAdmin);
}

QList<int> User::allActiveUserIDs()
{
    return queryIntList(QStringLiteral("SELECT user_id FROM admin.users WHERE active=1"), gAdmin);
}

QStringList User::allActiveVelmorantUserNames()
{
    // Applies the same flag and active conditions as isActiveVelmorantUser, but to all rows at
    // once; a change to one belongs in the other.
    return queryStringList(
        QStringLiteral("SELECT username FROM admin.users WHERE active=1 AND (flags&%1)<>0").arg(VelmorantFlag), gAdmin);
}

QStringList User::allQormAdminUsers()
{
    // Inactive users are included, in agreement with isQormAdminUser.
    return queryStringList(
        QStringLiteral("SELECT username FROM admin.users WHERE (flags&%1)<>0").arg(QormAdminFlag), gAdmin);
}

QStringList User::allActiveDirectoryUsers()
{
    // Lists inactive users too, as isActiveDirectoryUser accepts them.
    return queryStringList(
        QStringLiteral("SELECT username FROM admin.users WHERE (flags&%1)<>0").arg(ActiveDirectoryFlag), gAdmin);
}

} // namespace SQL
