/*
 * Reads and writes the rows of admin.user_groups and the links between groups and users in
 * admin.link_users_groups. A read builds one SELECT, checks that a full row came back and copies
 * it by column position into a record whose dirty marks are then cleared; an update later turns
 * the marks set since then back into a SET list. Names are resolved to ids first, here for groups
 * and through User for users, and the membership writes work on ids only. Adding and removing
 * members is split into batches inside one transaction, so the work counts only once the final
 * commit succeeds. No state is kept between calls apart from the constants below, and failures are
 * logged and reported through the return value.
 */
#include "UserGroup.h"
#include "LibraryLogging.h"

#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/users/User.h"

namespace SQL {

namespace {

// Passed to each query helper and each transaction here. The SQL texts also spell out the admin
// schema in their table names, so changing this constant alone does not move the queries.
const QString gAdmin = QStringLiteral("admin");
// One leading column plus the twelve of gColumns. A column added to gColumns needs this count
// raised and a matching line in fillFromRow; otherwise the size checks in both get methods reject
// each row.
constexpr int gColumnCount = 13;
// The columns after the first of both reads of one group.
const QString gColumns = QStringLiteral(
    "displayname, email, status, applications, features, suspended, administrator, thumbnail, flags, active, "
    "description, enabled");
// Ids per statement: far below the server's limit of 65,535 placeholders.
constexpr int gBatch = 1000;

// The condition takes the name through two placeholders, which is why callers bind {name, name}.
// Binding it once would leave the statement one value short.
QString byName()
{
    return Database::Util::exactlyEquals(QStringLiteral("groupname"));
}

// A NULL in applications or features is read as 0, meaning that no flag is set.
int intOrZero(const QVariant &value)
{
    return value.isNull() ? 0 : value.toInt();
}

// Fills the record from the twelve columns after the first.
void fillFromRow(Qorm::UserGroupData &group, const QList<QVariant> &row)
{
    // Index 0 is skipped because it differs between the two reads: groupname when reading by id,
    // group_id when reading by name. The caller stores that one itself. The positions below follow
    // the order of gColumns.
    group.setDisplayName(Database::Util::toString(row.at(1)));
    group.setEmail(Database::Util::toString(row.at(2)));
    group.setStatusMessage(Database::Util::toString(row.at(3)));
    // The stored integer is the bit mask that create and update wrote with
    // int(group.enabledApps()); QFlag turns it back into the flag set without checking single
    // bits.
    group.setApps(Qorm::Apps(QFlag(intOrZero(row.at(4)))));
    group.setFeatures(Qorm::Features(QFlag(intOrZero(row.at(5)))));
    group.setSuspended(row.at(6).toBool());
    group.setAdminstrator(row.at(7).toBool());
    group.setThumbnailID(Database::Util::toString(row.at(8)));
    group.setInternalFlags(row.at(9).toUInt());
    group.setActive(row.at(10).toBool());
    group.setDescription(Database::Util::toString(row.at(11)));
    group.setEnabled(row.at(12).toBool());
}

// The column name goes into the SQL text itself, since a placeholder can only stand for a value.
// Pass fixed column names only, as isSuspended and isAdministrator do; the group name stays a
// bound value.
bool isOneByName(const QString &column, const QString &name)
{
    if (name.isEmpty())
        return false;
    return querySingleInt(QStringLiteral("SELECT %1 FROM admin.user_groups WHERE( %2 )").arg(column, byName()), gAdmin,
               {name, name})
        == 1;
}

// Turns ids into bound values, one for each placeholder that positionalBindingString produces for
// the same batch.
QList<QVariant> variants(const QList<int> &ids)
{
    QList<QVariant> values;
    values.reserve(ids.size());
    for (const int id : ids)
        values << id;
    return values;
}

// Whether every id has a row of admin.users.
bool allUsersExist(const QList<int> &ids)
{
    // With 2500 ids this runs three counts, over 1000, 1000 and 500 ids. An empty list runs none
    // and gives true.
    for (int start = 0; start < ids.size(); start += gBatch) {
        const QList<int> batch = ids.mid(start, gBatch);
        const int found = querySingleInt(QStringLiteral("SELECT COUNT(*) FROM admin.users WHERE user_id IN (%1)")
                                             .arg(Database::Util::positionalBindingString(unsigned(batch.size()))),
            gAdmin, variants(batch));
        // The ids must be free of repeats: IN matches a row once however often its id is listed,
        // so {5, 5} would count 1 against a batch size of 2 and look like a missing user.
        // addUsersByID therefore calls withoutRepeats first.
        if (found != batch.size())
            return false;
    }
    return true;
}

// The ids once each, in the order given.
QList<int> withoutRepeats(const QList<int> &ids)
{
    // The set answers whether an id was seen, the list keeps the order: {7, 3, 7} becomes {7, 3}.
    QList<int> result;
    QSet<int> seen;
    for (const int id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            result << id;
        }
    }
    return result;
}

} // namespace

bool UserGroup::create(Qorm::UserGroupData &group)
{
    if (group.groupName().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Group::create: a group needs a name";
        return false;
    }
    // Starts as an invalid id, so the check after the insert also catches an insert that reports
    // success without delivering an id.
    int id = -1;
    // Twelve columns, twelve placeholders and twelve values, matched by position only. A new
    // column has to be added at the same place in all three. Booleans and flag sets are stored as
    // integers.
    const bool inserted = Database::Util::executeInsertQuery(
        QStringLiteral("INSERT INTO admin.user_groups (groupname, displayname, applications, features, suspended, "
                       "administrator, email, status, flags, active, description, enabled) VALUES (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?)"),
        gAdmin,
        {group.groupName(), group.fullDisplayName(), int(group.enabledApps()), int(group.enabledFeatures()),
            int(group.isSuspended()), int(group.isAdministrator()), group.email(), group.statusMessage(),
            group.internalFlags(), int(group.active()), group.description(), int(group.enabled())},
        &id);
    if (!inserted || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::Group::create: failed to add group to admin database" << group.groupName();
        return false;
    }
    // The record gets its id only after the insert succeeded; on failure it is left as the caller
    // passed it.
    group.setDatabaseID(id);
    return true;
}

Qorm::UserGroupData UserGroup::get(int groupId, bool withMembers)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::get: invalid id" << groupId;
        return {};
    }
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT groupname, %1 FROM admin.user_groups WHERE( group_id=? )").arg(gColumns), gAdmin,
        gColumnCount, {groupId});
    // A missing group and a result of any other width end here, before row.at() is used, because
    // at() must not be called with an index outside the list.
    if (row.size() != gColumnCount) {
        qCDebug(lcLibrary) << "SQL::Group::get: no group with id" << groupId;
        return {};
    }
    Qorm::UserGroupData group;
    group.setDatabaseID(groupId);
    group.setGroupName(Database::Util::toString(row.at(0)));
    fillFromRow(group, row);
    if (withMembers) {
        QStringList names;
        // One lookup per member, so a large group costs many statements. A link whose user has no
        // row adds an empty name, whereas allUserNamesForGroup leaves such links out through its
        // join.
        for (const int userId : groupUsers(groupId))
            names << User::userName(userId);
        group.setUsers(names);
    }
    // Has to come after the last setter, so that the values just loaded do not count as changes
    // and a following update writes only what the caller altered.
    group.clearDirty();
    return group;
}

Qorm::UserGroupData UserGroup::get(const QString &name, bool withMembers)
{
    // No id means no group: there is no row to read.
    const int id = groupID(name);
    if (!Database::Util::isValidDatabaseID(id)) {
        qCDebug(lcLibrary) << "SQL::Group::get: no group with name" << name;
        return {};
    }
    return get(id, withMembers);
}

// Does in one statement what the overload with withMembers does in two, and is what hasFeature and
// hasApp use. The passed name can be stored as it is because the comparison is exact.
Qorm::UserGroupData UserGroup::get(const QString &name)
{
    if (name.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Group::get: empty name";
        return {};
    }
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT group_id, %1 FROM admin.user_groups WHERE( %2 )").arg(gColumns, byName()), gAdmin,
        gColumnCount, {name, name});
    if (row.size() != gColumnCount) {
        qCDebug(lcLibrary) << "SQL::Group::get: no group with name" << name;
        return {};
    }
    Qorm::UserGroupData group;
    group.setDatabaseID(row.at(0).toInt());
    group.setGroupName(name);
    fillFromRow(group, row);
    group.clearDirty();
    return group;
}

Database::Util::UpdateResult UserGroup::update(Qorm::UserGroupData &group)
{
    qCDebug(lcLibrary) << "SQL::Group::update" << group.databaseID();
    if (!group.isValid()) {
        qCWarning(lcLibrary) << "SQL::Group::update - invalid group";
        return Database::Util::UpdateFailed;
    }
    // The name is checked only when it is about to be written; an update of other fields does not
    // look at it.
    if (group.isDirty(Qorm::UserAndGroupName) && group.groupName().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::Group::update - a group needs a name" << group.gid();
        return Database::Util::UpdateFailed;
    }

    QStringList assignments;
    QList<QVariant> values;
    // Appends the assignment and its value together, which keeps placeholders and values in step.
    // With email and active dirty the result is "email=?, active=?" and the values {email, 0 or
    // 1}. The value argument is evaluated even when the field is not dirty.
    const auto add = [&](int field, const char *assignment, const QVariant &value) {
        if (!group.isDirty(field))
            return;
        assignments << QLatin1String(assignment);
        values << value;
    };
    add(Qorm::UserAndGroupName, "groupname=?", group.groupName());
    add(Qorm::UserAndGroupApps, "applications=?", int(group.enabledApps()));
    add(Qorm::UserAndGroupFeatures, "features=?", int(group.enabledFeatures()));
    add(Qorm::UserAndGroupSuspended, "suspended=?", int(group.isSuspended()));
    add(Qorm::UserAndGroupAdministrator, "administrator=?", int(group.isAdministrator()));
    add(Qorm::UserAndGroupDisplayName, "displayname=?", group.fullDisplayName());
    add(Qorm::UserAndGroupEmail, "email=?", group.email());
    add(Qorm::UserAndGroupThumbnail, "thumbnail=?", group.thumbnailID());
    add(Qorm::UserAndGroupStatusMessage, "status=?", group.statusMessage());
    add(Qorm::UserAndGroupInternalFlags, "flags=?", group.internalFlags());
    add(Qorm::UserAndGroupActive, "active=?", int(group.active()));
    add(Qorm::GroupDescription, "description=?", group.description());
    add(Qorm::UserAndGroupEnabled, "enabled=?", int(group.enabled()));
    // Reached when no field with a column is dirty. Without this return the statement would have
    // an empty SET list, which is a syntax error. Marks of fields that have no column here are
    // dropped as well.
    if (assignments.isEmpty()) {
        group.clearDirty();
        return Database::Util::Unchanged;
    }

    // The id must be appended last, because the placeholder of the WHERE clause follows those of
    // the SET list.
    values << group.gid();
    Database::Util::UpdateResult result
        = Database::Util::executeUpdateQuery(QStringLiteral("UPDATE admin.user_groups SET %1 WHERE ( group_id=? )")
                                                 .arg(assignments.join(QStringLiteral(", "))),
            gAdmin, values);
    // Nothing changed can also mean that no row has the id: that is no success.
    if (result == Database::Util::Unchanged
        && !Database::Util::isValidDatabaseID(
            gAdmin, QStringLiteral("user_groups"), QStringLiteral("group_id"), group.gid())) {
        qCWarning(lcLibrary) << "SQL::Group::update - no group with id" << group.gid();
        result = Database::Util::UpdateFailed;
    }
    if (result != Database::Util::UpdateFailed)
        group.clearDirty();
    return result;
}

// Deletes the group row only. The links remain, so groupUsers still returns the user ids for this
// group id, while the reads that join user_groups no longer find the group.
bool UserGroup::remove(int groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary)
            << "SQL::Group::remove:Failed to remove group from admin database. Group does not have an id";
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM admin.user_groups WHERE( group_id=? )"), gAdmin, {groupId})) {
        qCWarning(lcLibrary) << "SQL::Group:remove failed to remove group from admin database";
        return false;
    }
    return true;
}

// Loads the whole group row and asks the record, so the rule for what a group holds stays in
// UserGroupData. An unknown or empty name gives a record that is not valid and therefore false.
// The enabled and suspended values are not checked here.
bool UserGroup::hasFeature(const QString &name, const Qorm::Feature &feature)
{
    const Qorm::UserGroupData group = get(name);
    return group.isValid() && group.isFeatureEnabled(feature);
}

bool UserGroup::hasApp(const QString &name, const Qorm::App &app)
{
    const Qorm::UserGroupData group = get(name);
    return group.isValid() && group.isAppEnabled(app);
}

int UserGroup::groupID(const QString &name)
{
    if (name.isEmpty())
        return -1;
    const int id = querySingleInt(
        QStringLiteral("SELECT group_id FROM admin.user_groups WHERE( %1 )").arg(byName()), gAdmin, {name, name});
    // Maps each unusable result, 0 included, to -1, so callers have a single value for "no group".
    return Database::Util::isValidDatabaseID(id) ? id : -1;
}

QString UserGroup::groupName(int groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::groupName: invalid id" << groupId;
        return QString();
    }
    return querySingleString(
        QStringLiteral("SELECT groupname FROM admin.user_groups WHERE( group_id=? )"), gAdmin, {groupId});
}

// Matches exactly, unlike User::userExists, which ignores letter case.
bool UserGroup::groupExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM admin.user_groups WHERE( %1 )").arg(byName()), gAdmin, {name, name})
        > 0;
}

bool UserGroup::isSuspended(const QString &name)
{
    return isOneByName(QStringLiteral("suspended"), name);
}

bool UserGroup::isAdministrator(const int &groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::isAdministrator: invalid id" << groupId;
        return false;
    }
    return querySingleInt(
               QStringLiteral("SELECT administrator FROM admin.user_groups WHERE( group_id=? )"), gAdmin, {groupId})
        == 1;
}

bool UserGroup::isAdministrator(const QString &name)
{
    return isOneByName(QStringLiteral("administrator"), name);
}

QStringList UserGroup::allGroupNames()
{
    return queryStringList(QStringLiteral("SELECT groupname FROM admin.user_groups"), gAdmin);
}

QList<int> UserGroup::allGroupIDs()
{
    return queryIntList(QStringLiteral("SELECT group_id FROM admin.user_groups"), gAdmin);
}

// The active and enabled columns are independent: a group can be in this list and missing from
// allEnabledGroupNames, or the other way round.
QStringList UserGroup::allActiveGroupNames()
{
    return queryStringList(QStringLiteral("SELECT groupname FROM admin.user_groups WHERE active=1"), gAdmin);
}

QList<int> UserGroup::allActiveGroupIDs()
{
    return queryIntList(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE active=1"), gAdmin);
}

QStringList UserGroup::allEnabledGroupNames()
{
    return queryStringList(QStringLiteral("SELECT groupname FROM admin.user_groups WHERE enabled=1"), gAdmin);
}

QList<int> UserGroup::allEnabledGroupIDs()
{
    return queryIntList(QStringLiteral("SELECT group_id FROM admin.user_groups WHERE enabled=1"), gAdmin);
}

// Reads the link table alone, so it does not check that the group or the users still have rows.
// setFromGroup relies on it for the current members.
QList<int> UserGroup::groupUsers(int groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::groupUsers: invalid id" << groupId;
        return {};
    }
    return queryIntList(
        QStringLiteral("SELECT user_id FROM admin.link_users_groups WHERE group_id = ?"), gAdmin, {groupId});
}

// The join with admin.users drops links whose user has no row, so this list can be shorter than
// that of groupUsers for the same group.
QStringList UserGroup::allUserNamesForGroup(int groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::allUserNamesForGroup: invalid id" << groupId;
        return {};
    }
    return queryStringList(QStringLiteral("SELECT user.username FROM admin.users AS user JOIN admin.link_users_groups "
                                          "AS link ON user.user_id = link.user_id WHERE group_id = ?"),
        gAdmin, {groupId});
}

QStringList UserGroup::allUserNamesForGroup(const QString &name)
{
    const int id = groupID(name);
    if (!Database::Util::isValidDatabaseID(id)) {
        qCDebug(lcLibrary) << "SQL::Group::allUserNamesForGroup: no group with name" << name;
        return {};
    }
    return allUserNamesForGroup(id);
}

// Joins the groups to their links, so links to a group without a row are left out. With
// enabledOnly a fixed condition is appended to the text; the user id is bound in both cases.
QList<int> UserGroup::allGroupsForUser(int userId, bool enabledOnly)
{
    if (!Database::Util::isValidDatabaseID(userId)) {
        qCWarning(lcLibrary) << "SQL::Group::allGroupsForUser: invalid user id" << userId;
        return {};
    }
    return queryIntList(QStringLiteral("SELECT groups.group_id FROM admin.user_groups AS `groups` JOIN "
                                       "admin.link_users_groups AS link ON groups.group_id = link.group_id WHERE "
                                       "user_id=?%1")
                            .arg(enabledOnly ? QStringLiteral(" AND enabled=1 ") : QString()),
        gAdmin, {userId});
}

QStringList UserGroup::allGroupNamesForUser(int userId, bool enabledOnly)
{
    if (!Database::Util::isValidDatabaseID(userId)) {
        qCWarning(lcLibrary) << "SQL::Group::allGroupNamesForUser: invalid user id" << userId;
        return {};
    }
    return queryStringList(QStringLiteral("SELECT groups.groupname FROM admin.user_groups AS `groups` JOIN "
                                          "admin.link_users_groups AS link ON groups.group_id = link.group_id WHERE "
                                          "user_id=?%1")
                               .arg(enabledOnly ? QStringLiteral(" AND enabled=1 ") : QString()),
        gAdmin, {userId});
}

// Skips names without a user silently, which suits removal: such a name has no membership to
// delete. addUsersByName does its own lookup because there an unknown name must stop the call.
QList<int> UserGroup::idListFromNames(const QStringList &names)
{
    QList<int> ids;
    for (const QString &name : names) {
        const int id = User::userID(name);
        if (Database::Util::isValidDatabaseID(id))
            ids << id;
    }
    return ids;
}

// Returns the given ids that are not members: ids {3, 5, 8} with members {5, 9} give {3, 8}. Any
// other filter value is logged and gives an empty set. The result has no defined order and holds
// each id once.
QSet<int> UserGroup::setFromGroup(int groupId, const QList<int> &userIds, InOrOutOfGroup includeType)
{
    if (includeType != OutOfGroup) {
        qCWarning(lcLibrary) << "SQL::Group setFromGroup unknown includeType" << int(includeType);
        return {};
    }
    // Kept in a named list because both iterators of the set's constructor must come from the same
    // container.
    const QList<int> members = groupUsers(groupId);
    const QSet<int> memberSet(members.cbegin(), members.cend());
    QSet<int> result(userIds.cbegin(), userIds.cend());
    return result.subtract(memberSet);
}

// Checks the ids without touching the database first, then opens the transaction, verifies the
// group and the users, and inserts what is left. For ids {4, 7, 4} with 7 already a member, the
// repeat is dropped, 7 is filtered out, and a single row for 4 is inserted.
bool UserGroup::addUsersByID(int groupId, const QList<int> &userIds)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::addUsersByID: invalid group id" << groupId;
        return false;
    }
    for (const int id : userIds) {
        if (!Database::Util::isValidDatabaseID(id)) {
            qCWarning(lcLibrary) << "SQL::Group::addUsersByID: invalid user id" << id;
            return false;
        }
    }
    // Comes before the lookup of the group, so an empty list gives true even for a positive group
    // id that has no row.
    if (userIds.isEmpty())
        return true;

    // Opened before the checks, so that these reads and the inserts belong to the same
    // transaction. The returns below leave without a commit, which is what keeps a refused or
    // half-finished call from adding members.
    Database::Transaction transaction(gAdmin);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "Failed to insert users to groups table";
        return false;
    }
    if (!Database::Util::isValidDatabaseID(
            gAdmin, QStringLiteral("user_groups"), QStringLiteral("group_id"), groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::addUsersByID: no group with id" << groupId;
        return false;
    }
    const QList<int> given = withoutRepeats(userIds);
    if (!allUsersExist(given)) {
        qCWarning(lcLibrary) << "SQL::Group::addUsersByID: not every id has a user" << userIds;
        return false;
    }
    const QSet<int> outside = setFromGroup(groupId, given, OutOfGroup);
    QList<int> added;
    // Walks the given list rather than the set, so rows are inserted in the caller's order.
    for (const int id : given) {
        if (outside.contains(id))
            added << id;
    }

    // Each user takes two placeholders here, so a full batch binds 2000 values. When all users are
    // members already, the loop does not run and the commit has nothing to write.
    for (int start = 0; start < added.size(); start += gBatch) {
        const QList<int> batch = added.mid(start, gBatch);
        QStringList rows;
        QList<QVariant> values;
        for (const int id : batch) {
            rows << QStringLiteral("(?, ?)");
            values << groupId << id;
        }
        if (!Database::Util::executeInsertQuery(
                QStringLiteral("INSERT INTO admin.link_users_groups (group_id, user_id) VALUES ")
                    + rows.join(QLatin1Char(',')),
                gAdmin, values)) {
            qCWarning(lcLibrary) << "Failed to insert users to groups table";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "Failed to insert users to groups table";
        return false;
    }
    return true;
}

// Resolves all names before anything is written, so one unknown name ends the call with no change.
// Two equal names are fine, since addUsersByID drops repeated ids.
bool UserGroup::addUsersByName(int groupId, const QStringList &names)
{
    QList<int> ids;
    for (const QString &name : names) {
        const int id = User::userID(name);
        if (!Database::Util::isValidDatabaseID(id)) {
            qCWarning(lcLibrary) << "SQL::Group::addUsersByName: no user with name" << name;
            return false;
        }
        ids << id;
    }
    return addUsersByID(groupId, ids);
}

bool UserGroup::removeUsersByID(int groupId, const QList<int> &userIds)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::Group::removeUsersByID: invalid group id" << groupId;
        return false;
    }
    if (userIds.isEmpty())
        return true;

    const QList<int> given = withoutRepeats(userIds);
    Database::Transaction transaction(gAdmin);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "Failed to remove users from groups table";
        return false;
    }
    // A failure in a later batch returns before the commit, so the deletions of earlier batches
    // are not committed either. Neither the group nor the users are looked up: ids without a link
    // match no row.
    for (int start = 0; start < given.size(); start += gBatch) {
        const QList<int> batch = given.mid(start, gBatch);
        // The group id is bound first and the batch after it, in the order of the placeholders; a
        // full batch binds 1001 values.
        if (!Database::Util::executeDeleteQuery(
                QStringLiteral("DELETE FROM admin.link_users_groups WHERE group_id = ? AND user_id IN (%1)")
                    .arg(Database::Util::positionalBindingString(unsigned(batch.size()))),
                gAdmin, QList<QVariant> {groupId} + variants(batch))) {
            qCWarning(lcLibrary) << "Failed to remove users from groups table";
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "Failed to remove users from groups table";
        return false;
    }
    return true;
}

// When none of the names has a user, the id list is empty and the result is true for a valid group
// id, with no delete run.
bool UserGroup::removeUsersByName(int groupId, const QStringList &names)
{
    return removeUsersByID(groupId, idListFromNames(names));
}

} // namespace SQL
