/*
 * Turns each call on a resource's links into SQL against the link table. A public method takes the
 * map's mutex and goes to PermissionMapImpl, which picks the group or the user template, fills in
 * the names and runs the result on the connection named after the schema. The inner class takes no
 * lock itself, so it must be entered with the mutex held. Replacing the links is the one operation
 * that opens a transaction; addMembers on its own is a series of separate inserts.
 */
#include "PermissionMap.h"

#include "LibraryLogging.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"

#include <QMutexLocker>

namespace Database {

class PermissionMap::PermissionMapImpl
{
public:
    PermissionMapImpl(
        const QString &schemaName, const QString &linkTableName, const QString &resourceColumnName, bool groupLinks)
        : schema(schemaName)
        , linkTable(linkTableName)
        , resourceColumn(resourceColumnName)
        , groups(groupLinks)
    {
    }

    // The text starts with AND, so it has to follow an existing WHERE condition. An absent value
    // gives an empty text and so lets viewers and editors through alike.
    static const QString &permissionFilter(const Maybe<bool> &editors)
    {
        static const QString noFilter;
        static const QString editor = QStringLiteral("AND link.can_edit=true");
        static const QString viewer = QStringLiteral("AND link.can_edit=false");
        if (editors.isAbsent())
            return noFilter;
        return editors.value() ? editor : viewer;
    }

    QString memberColumn() const { return groups ? QStringLiteral("group_id") : QStringLiteral("user_id"); }

    // Fills the schema, link table and resource column into %1 to %3.
    QString statement(const QString &text) const { return text.arg(schema, linkTable, resourceColumn); }

    // The join drops a link whose user or group row is gone, so this list can be shorter than the
    // one from ids(), which reads the link table alone.
    QString namesStatement(const Maybe<bool> &editors) const
    {
        const QString text = groups ? QStringLiteral("SELECT groups.groupname FROM admin.user_groups AS `groups`, "
                                                     "%1.%2 AS link WHERE link.%3=? AND link.group_id = "
                                                     "groups.group_id %4")
                                    : QStringLiteral("SELECT users.username FROM admin.users AS users, %1.%2 AS link "
                                                     "WHERE link.%3=? AND link.user_id = users.user_id %4");
        return statement(text).arg(permissionFilter(editors));
    }

    QStringList names(int resource, const Maybe<bool> &editors) const
    {
        if (!Util::isValidDatabaseID(resource))
            return {};
        return queryStringList(namesStatement(editors), schema, {resource});
    }

    // Links of the other kind share the table and have no id in this column; IS NOT NULL keeps
    // them out of the list.
    QList<int> ids(int resource, const Maybe<bool> &editors) const
    {
        if (!Util::isValidDatabaseID(resource))
            return {};
        const QString text = groups
            ? QStringLiteral("SELECT group_id FROM %1.%2 AS link WHERE link.%3=? AND group_id IS NOT NULL %4")
            : QStringLiteral("SELECT user_id FROM %1.%2 AS link WHERE link.%3=? AND user_id IS NOT NULL %4");
        return queryIntList(statement(text).arg(permissionFilter(editors)), schema, {resource});
    }

    // Lists editors only, as the filter is built with true. The result is keyed by name, so an
    // editor linked twice appears once, with the read_only of the row read last.
    QMap<QString, bool> namesWithReadOnly(int resource) const
    {
        QMap<QString, bool> result;
        if (!Util::isValidDatabaseID(resource))
            return result;
        const QString text = groups ? QStringLiteral("SELECT groups.groupname, link.read_only FROM admin.user_groups "
                                                     "AS `groups`, %1.%2 AS link WHERE link.%3=? AND link.group_id "
                                                     "= groups.group_id %4")
                                    : QStringLiteral("SELECT users.username, link.read_only FROM admin.users AS "
                                                     "users, %1.%2 AS link WHERE link.%3=? AND link.user_id = "
                                                     "users.user_id %4");
        const auto rows = queryRows(statement(text).arg(permissionFilter(true)), schema, 2, {resource});
        for (const QueryRow &row : rows)
            result.insert(Util::toString(row.value(0)), row.value(1).toBool());
        return result;
    }

    // read_only is not named here, so a new link gets whatever default the table gives that
    // column.
    bool addMember(int resource, int member, bool canEdit) const
    {
        const QString text = groups ? QStringLiteral("INSERT INTO %1.%2 ( %3, group_id, can_edit ) VALUES( ?, ?, ? )")
                                    : QStringLiteral("INSERT INTO %1.%2 ( %3, user_id, can_edit ) VALUES( ?, ?, ? )");
        return Util::executeInsertQuery(statement(text), schema, {resource, member, canEdit});
    }

    // The link again with the read-only mark it had.
    bool addMember(int resource, int member, bool canEdit, bool readOnly) const
    {
        const QString text = groups
            ? QStringLiteral("INSERT INTO %1.%2 ( %3, group_id, can_edit, read_only ) VALUES( ?, ?, ?, ? )")
            : QStringLiteral("INSERT INTO %1.%2 ( %3, user_id, can_edit, read_only ) VALUES( ?, ?, ?, ? )");
        return Util::executeInsertQuery(statement(text), schema, {resource, member, canEdit, readOnly});
    }

    // Ids of both sets are taken in each set's iteration order; every insert is tried.
    bool addMembers(int resource, const QSet<int> &members, const QSet<int> &editors,
        const QMap<int, bool> &readOnlyMarks = {}) const
    {
        bool ok = true;
        const auto add = [&](int member, bool canEdit) {
            // contains() separates a recorded mark of false, which is written out, from no mark at
            // all, where the column's default applies.
            const bool added = readOnlyMarks.contains(member)
                ? addMember(resource, member, canEdit, readOnlyMarks.value(member))
                : addMember(resource, member, canEdit);
            // The insert has already run when ok is tested, so an earlier failure never skips a
            // later member.
            ok = added && ok;
        };
        // Members {1, 2} with editors {2, 3} give 1 as a viewer, then 2 and 3 as editors. Leaving
        // 2 out of this loop is what keeps it from getting two links.
        for (int member : members) {
            if (!editors.contains(member))
                add(member, false);
        }
        for (int editor : editors)
            add(editor, true);
        return ok;
    }

    // Collects the marks that have to survive a delete. An empty map can mean no links or a failed
    // query, so the caller must look at ok.
    QMap<int, bool> readOnlyMarks(int resource, bool *ok) const
    {
        QMap<int, bool> marks;
        const QString text = QStringLiteral("SELECT %4, read_only FROM %1.%2 WHERE ( %3=? AND %4 IS NOT NULL )");
        bool queried = false;
        QSqlQuery query = Util::executeQuery(statement(text).arg(memberColumn()), schema, {resource}, &queried);
        while (queried && query.next()) {
            const int member = query.value(0).toInt();
            // A member linked twice keeps the mark if either link had it.
            marks[member] = marks.value(member) || query.value(1).toBool();
        }
        *ok = queried;
        return marks;
    }

    // Reads what is to be kept, deletes all links of this kind, then inserts the new sets. A
    // return before commit() gives up the transaction, and the delete with it.
    bool updateMembers(int resource, const Maybe<QSet<int>> &members, const Maybe<QSet<int>> &editors) const
    {
        // A thread's first statement may be this one: a transaction needs an open connection.
        Connection::instance(schema)->openIfNecessary();
        Transaction transaction(schema);
        if (!transaction.isValid()) {
            qCWarning(lcLibrary) << "PermissionMap::updateMembers failed to remove old members";
            return false;
        }
        // Both sets must be read before the delete removes them. The current members include the
        // editors: with viewer 1 and editor 2 stored, passing only editors {1} gives members {1,
        // 2} and editors {1}, so 1 becomes an editor and 2 stays on as a viewer.
        const QSet<int> newMembers = members ? members.value() : toSet(ids(resource, Maybe<bool>()));
        const QSet<int> newEditors = editors ? editors.value() : toSet(ids(resource, true));
        bool marksRead = false;
        const QMap<int, bool> marks = readOnlyMarks(resource, &marksRead);

        // IS NOT NULL limits the delete to this map's kind: a user map leaves the group links of
        // the same resource in place.
        const QString text = QStringLiteral("DELETE FROM %1.%2 WHERE ( %3=? AND %4 IS NOT NULL)");
        if (!marksRead || !Util::executeDeleteQuery(statement(text).arg(memberColumn()), schema, {resource})) {
            qCWarning(lcLibrary) << "PermissionMap::updateMembers failed to remove old members";
            return false;
        }
        if (!addMembers(resource, newMembers, newEditors, marks)) {
            qCWarning(lcLibrary) << "PermissionMap::updateMembers failed to add members; the old ones are kept";
            return false;
        }
        return transaction.commit();
    }

    static QSet<int> toSet(const QList<int> &list) { return QSet<int>(list.cbegin(), list.cend()); }

    // Returns the first integer of the chosen query, which need not be a count:
    // memberHasAccessOnResource selects can_edit. Both texts must have the resource placeholder
    // before the member one.
    int count(const QString &groupText, const QString &userText, int resource, int member) const
    {
        return querySingleInt(statement(groups ? groupText : userText), schema, {resource, member});
    }

    // Once statement() is done, %4 takes the flag column and %5 the member column. flag is bound
    // first because SET comes before WHERE. A result of no change also counts as success.
    bool update(const QString &column, int resource, int member, bool flag) const
    {
        const QString text = QStringLiteral("UPDATE %1.%2 SET %4=? WHERE ( %3=? AND %5=? )");
        return Util::executeUpdateQuery(statement(text).arg(column, memberColumn()), schema, {flag, resource, member})
            != Util::UpdateFailed;
    }

    const QString schema;
    const QString linkTable;
    const QString resourceColumn;
    const bool groups;
};

PermissionMap::PermissionMap(
    const QString &schema, const QString &linkTable, const QString &resourceColumn, bool groups)
    : d(new PermissionMapImpl(schema, linkTable, resourceColumn, groups))
{
}

PermissionMap::~PermissionMap()
{
    delete d;
}

QStringList PermissionMap::memberNames(int resource)
{
    // A plain QMutex is not recursive. A public method that called another one on the same map
    // would block forever, so each goes straight to d.
    QMutexLocker lock(&m_mutex);
    return d->names(resource, Maybe<bool>());
}

QList<int> PermissionMap::memberIds(int resource)
{
    QMutexLocker lock(&m_mutex);
    return d->ids(resource, Maybe<bool>());
}

QStringList PermissionMap::editorNames(int resource)
{
    QMutexLocker lock(&m_mutex);
    return d->names(resource, true);
}

QList<int> PermissionMap::editorIds(int resource)
{
    QMutexLocker lock(&m_mutex);
    return d->ids(resource, true);
}

QMap<QString, bool> PermissionMap::editorNamesWithReadOnly(int resource)
{
    QMutexLocker lock(&m_mutex);
    return d->namesWithReadOnly(resource);
}

bool PermissionMap::addMember(int resource, int member, bool canEdit)
{
    QMutexLocker lock(&m_mutex);
    return d->addMember(resource, member, canEdit);
}

bool PermissionMap::addMembers(int resource, const QSet<int> &members, const QSet<int> &editors)
{
    QMutexLocker lock(&m_mutex);
    return d->addMembers(resource, members, editors);
}

bool PermissionMap::removeMember(int resource, int member)
{
    QMutexLocker lock(&m_mutex);
    const QString text = d->groups ? QStringLiteral("DELETE FROM %1.%2 WHERE ( %3=? AND group_id=? )")
                                   : QStringLiteral("DELETE FROM %1.%2 WHERE ( %3=? AND user_id=? )");
    return Util::executeDeleteQuery(d->statement(text), d->schema, {resource, member});
}

bool PermissionMap::modifyMember(int resource, int member, bool canEdit)
{
    QMutexLocker lock(&m_mutex);
    return d->update(QStringLiteral("can_edit"), resource, member, canEdit);
}

bool PermissionMap::updateMembers(int resource, const Maybe<QSet<int>> &members, const Maybe<QSet<int>> &editors)
{
    // Held over the whole read, delete and insert, so no other call on this map runs in between. A
    // second map over the same table has its own lock.
    QMutexLocker lock(&m_mutex);
    return d->updateMembers(resource, members, editors);
}

bool PermissionMap::isVisibleToMember(int resource, int member)
{
    QMutexLocker lock(&m_mutex);
    // COUNT(*) yields a single row, so LIMIT 1 does not cap the number: two links give 2, which
    // passes the test too.
    return d->count(QStringLiteral("SELECT COUNT(*) FROM %1.%2 AS link WHERE link.%3=? AND group_id=? LIMIT 1"),
               QStringLiteral("SELECT COUNT(*) FROM %1.%2 AS link WHERE link.%3=? AND user_id=? LIMIT 1"), resource,
               member)
        > 0;
}

Maybe<bool> PermissionMap::memberHasAccessOnResource(int resource, int member)
{
    QMutexLocker lock(&m_mutex);
    const int canEdit = d->count(
        QStringLiteral("SELECT can_edit FROM %1.%2 AS link WHERE link.%3=? AND group_id=? LIMIT 1"),
        QStringLiteral("SELECT can_edit FROM %1.%2 AS link WHERE link.%3=? AND user_id=? LIMIT 1"), resource, member);
    // -1 means that no value was read. It has to be sorted out before the comparison with 0, or a
    // member without a link would come out as an editor.
    if (canEdit == -1)
        return Maybe<bool>();
    return canEdit != 0;
}

bool PermissionMap::isMemberExisting(int resource, int member)
{
    QMutexLocker lock(&m_mutex);
    return d->count(QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE ( %3=? AND group_id=? )"),
               QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE ( %3=? AND user_id=? )"), resource, member)
        > 0;
}

// False covers both a link without the mark and no link at all.
bool PermissionMap::isReadOnlyMember(int resource, int member)
{
    QMutexLocker lock(&m_mutex);
    return d->count(QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE ( %3=? AND group_id=? AND read_only=true )"),
               QStringLiteral("SELECT COUNT(*) FROM %1.%2 WHERE ( %3=? AND user_id=? AND read_only=true)"), resource,
               member)
        > 0;
}

bool PermissionMap::modifyReadOnlyOnMember(int resource, int member, bool readOnly)
{
    QMutexLocker lock(&m_mutex);
    return d->update(QStringLiteral("read_only"), resource, member, readOnly);
}

} // namespace Database
