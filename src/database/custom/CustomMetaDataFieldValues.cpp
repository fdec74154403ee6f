/*
 * Stores groups of allowed values in two tables of qorm_custom: custom_groups holds a row per
 * group, custom_group_values a row per value, tied to its group by group_id. Reads turn rows into
 * records with trimmed texts, and the first of several equal texts wins. Changes take one of two
 * paths: replacing or sorting a whole group deletes its rows and inserts them anew in one
 * transaction, while single values are added, changed or deleted in place by their own id. Checks
 * for ids, missing groups and duplicates come before the first write, and failures are logged and
 * reported through the return value.
 */
#include "CustomMetaDataFieldValues.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "util/core/Helpers.h"

#include <QSet>

#include <algorithm>

namespace SQL::CustomMetaDataFieldValues {

namespace {

// Passed to the transaction as well as to the queries: a statement sent over another connection
// would not be part of the transaction and would stay written after a rollback.
const QString gConnection = QStringLiteral("qorm_custom");

// Rows per INSERT of a rewrite: far below the server's limit of 65,535 placeholders.
constexpr int kRowsPerInsert = 1000;

// This overload looks the id up in the table, whereas the one-argument isValidDatabaseID used
// elsewhere is given nothing but the number. Callers that are about to insert value rows use it so
// that no rows are written for a group that does not exist.
bool groupExists(int groupId)
{
    return Database::Util::isValidDatabaseID(
        gConnection, QStringLiteral("custom_groups"), QStringLiteral("group_id"), groupId);
}

// The group's rows as (text, thumbnail) pairs; a null thumbnail is not written.
struct Row
{
    QString text;
    // Bound for all rows of a rewrite or for none: withThumbnails decides that, not the single
    // row.
    QVariant thumbnail;
};

// Deletes the group's values and inserts the rows, in order, in one transaction (a savepoint
// inside the caller's). The warnings name the operation that failed.
bool rewriteValues(
    int groupId, const QList<Row> &rows, bool withThumbnails, const char *removeWarning, const char *insertWarning)
{
    // Every return before commit() abandons the delete together with the inserts done so far, so
    // the old rows come back.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << removeWarning << groupId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_custom.custom_group_values WHERE( group_id=? )"), gConnection,
            {groupId})) {
        qCWarning(lcLibrary) << removeWarning << groupId;
        return false;
    }
    const QString tuple = withThumbnails ? QStringLiteral("( ?, ?, ? )") : QStringLiteral("( ?, ? )");
    const QString statement = withThumbnails
        ? QStringLiteral("INSERT INTO qorm_custom.custom_group_values ( group_id, value, thumbnail ) VALUES %1")
        : QStringLiteral("INSERT INTO qorm_custom.custom_group_values ( group_id, value ) VALUES %1");
    // Works in slices of kRowsPerInsert: 2,500 rows give the ranges 0 to 999, 1000 to 1999 and
    // 2000 to 2499, so three statements, with at most 3,000 placeholders each when thumbnails are
    // written. With no rows the loop does not run, and the commit leaves the group empty.
    for (int first = 0; first < rows.size(); first += kRowsPerInsert) {
        const int last = std::min<int>(rows.size(), first + kRowsPerInsert);
        QStringList tuples;
        QList<QVariant> bound;
        for (int i = first; i < last; ++i) {
            tuples.append(tuple);
            // The values must be appended in the column order of the statement, group_id, value,
            // thumbnail, and as many per row as the tuple has question marks, because they are
            // matched by position alone.
            bound << groupId << rows.at(i).text.trimmed();
            if (withThumbnails)
                bound << rows.at(i).thumbnail;
        }
        if (!Database::Util::executeInsertQuery(statement.arg(tuples.join(QStringLiteral(", "))), gConnection, bound)) {
            qCWarning(lcLibrary) << insertWarning;
            return false;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << insertWarning;
        return false;
    }
    return true;
}

// A set keeps one copy of equal texts, so a smaller set means a repeat: "a", "b", "a" gives a set
// of 2 against a list of 3. The comparison is exact, so "Red" and "red" count as different texts,
// and an empty list has no repeats.
bool hasRepeatedTexts(const QStringList &texts)
{
    return QSet<QString>(texts.cbegin(), texts.cend()).size() != texts.size();
}

} // namespace

// The returned record carries just the new id with no dirty marks; the name goes to the database
// but is not copied into the record. An existing group of the same name is not looked for, so a
// caller that wants to reuse one has to ask findGroupByName first.
Qorm::CustomMetaDataFieldValuesData createFieldValuesGroup(const QString &name)
{
    qCDebug(lcLibrary) << "SQL::CustomMetaDataFieldValues::create:" << name;
    if (name.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValuesData::create: name is empty - can't create";
        return {};
    }
    int id = -1;
    // Both conditions are needed: the insert has to succeed and also hand back a usable id, since
    // the record would otherwise point to no row.
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_custom.custom_groups ( name ) VALUES ( ? )"), gConnection, {name}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "CustomMetaDataFieldValuesData::create: failed add custom group";
        return {};
    }
    Qorm::CustomMetaDataFieldValuesData group;
    group.setID(id);
    group.clearDirty();
    return group;
}

int findGroupByName(const QString &name)
{
    return querySingleInt(
        QStringLiteral("SELECT group_id FROM qorm_custom.custom_groups WHERE name=?"), gConnection, {name});
}

// Builds the record from two reads, the name first and then the values. A group without a row
// yields no column, which fails the size check and returns a default record before the values are
// queried.
Qorm::CustomMetaDataFieldValuesData getFieldValuesGroup(int groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::getFieldValuesGroup: invalid group id" << groupId;
        return {};
    }
    const QList<QVariant> columns = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT name FROM qorm_custom.custom_groups WHERE( group_id=? )"), gConnection, 1, {groupId});
    if (columns.size() != 1) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues: incorrect number of columns";
        return {};
    }
    Qorm::CustomMetaDataFieldValuesData group;
    group.setID(groupId);
    group.setName(Database::Util::toString(columns.first()));
    group.setValues(getGroupValues(groupId));
    // Has to come after the setters, so that a freshly read record has no marked name and
    // updateFieldValuesGroup writes nothing for it.
    group.clearDirty();
    return group;
}

QList<Qorm::CustomMetaDataFieldValuesDataValue> getGroupValues(int groupId)
{
    // The column order is fixed by groupValuesFromRows, which reads cells 0, 1 and 2 as id, text
    // and thumbnail. Without an ORDER BY the values come in whatever order the database returns
    // the rows.
    const QList<QueryRow> rows = queryRows(
        QStringLiteral(
            "SELECT group_value_id, value, thumbnail FROM qorm_custom.custom_group_values WHERE ( group_id = ? )"),
        gConnection, 3, {groupId});
    return groupValuesFromRows(rows, groupId);
}

// Texts are trimmed before they are compared, so the rows (1, "Red"), (2, "Red ") and (3, "Blue")
// become the values 1 and 3. A skipped row is only left out of the result, not deleted from the
// table; groupId serves the warning alone.
QList<Qorm::CustomMetaDataFieldValuesDataValue> groupValuesFromRows(const QList<QueryRow> &rows, int groupId)
{
    QList<Qorm::CustomMetaDataFieldValuesDataValue> values;
    QSet<QString> seen;
    for (const QueryRow &row : rows) {
        const QString text = Database::Util::toString(row.value(1)).trimmed();
        if (seen.contains(text)) {
            qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::getGroupValues: name" << text
                                 << "is already in group" << groupId;
            continue;
        }
        seen.insert(text);
        values.append(Qorm::CustomMetaDataFieldValuesDataValue(
            row.value(0).toInt(), text, Database::Util::toString(row.value(2))));
    }
    return values;
}

// Writes the name and nothing else, and only when it is marked; changed values go through
// updateFieldValuesGroupValues. The mark is cleared after a successful write, so after a failure a
// later call tries again.
bool updateFieldValuesGroup(Qorm::CustomMetaDataFieldValuesData &group)
{
    if (!group.isDirty(Qorm::CustomMetaDataFieldValuesData::Name))
        return true;
    if (!Database::Util::isValidDatabaseID(group.id())) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValuesData::rename: invalid group id" << group.id();
        return false;
    }
    // Only UpdateFailed counts as an error, so a rename that changes nothing in the row still
    // succeeds and clears the mark.
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_custom.custom_groups SET name=? WHERE( group_id=?)"), gConnection,
            {group.name(), group.id()})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValuesData::rename: failed to rename to" << group.name();
        return false;
    }
    group.clearDirty(Qorm::CustomMetaDataFieldValuesData::Name);
    return true;
}

bool deleteFieldValuesGroup(int groupId)
{
    qCDebug(lcLibrary) << "SQL::CustomMetaDataFieldValues::delete:" << groupId;
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::delete: invalid group id";
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_custom.custom_groups WHERE( group_id=? )"), gConnection, {groupId})) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::delete: failed to remove custom group";
        return false;
    }
    return true;
}

// Replaces the group's whole list, so an empty list empties the group. The ids inside the given
// values are not used: the rows are inserted without them and get new ones, and ids read earlier
// no longer lead to these values. Repeated texts or an unknown group are refused before anything
// is deleted.
bool updateFieldValuesGroupValues(int groupId, const QList<Qorm::CustomMetaDataFieldValuesDataValue> &values)
{
    QStringList texts;
    QList<Row> rows;
    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : values) {
        texts.append(value.value());
        rows.append(Row {value.value(), value.thumbnailID()});
    }
    if (hasRepeatedTexts(texts)) {
        qCWarning(lcLibrary)
            << "SQL::CustomMetaDataFieldValues::updateFieldValuesGroupValues: attempt to update with duplicate values";
        return false;
    }
    if (!groupExists(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::updateFieldValuesGroupValues: no group" << groupId;
        return false;
    }
    return rewriteValues(groupId, rows, true,
        "SQL::CustomMetaDataFieldValues::updateGroupValues: failed to remove values for",
        "SQL::CustomMetaDataFieldValues::updateFieldValuesGroupValues: failed to set values");
}

// Same replacement for plain texts. The old rows go together with their thumbnails, and the new
// ones are inserted without naming that column.
bool updateFieldValuesGroupValues(int groupId, const QStringList &values)
{
    if (hasRepeatedTexts(values)) {
        qCWarning(lcLibrary)
            << "SQL::CustomMetaDataFieldValues::updateFieldValuesGroupValues: attempt to update with duplicate values";
        return false;
    }
    if (!groupExists(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::updateFieldValuesGroupValues: no group" << groupId;
        return false;
    }
    QList<Row> rows;
    for (const QString &value : values)
        rows.append(Row {value, QVariant()});
    return rewriteValues(groupId, rows, false,
        "SQL::CustomMetaDataFieldValues::updateGroupValues: failed to remove values for",
        "SQL::CustomMetaDataFieldValues::updateGroupValues: failed to set values");
}

// Serves std::sort as its less-than, so it must return false for two equal texts. The leading ::
// is needed because the plain name would find this function again instead of the global one for
// strings.
bool localeAwareCompare(
    const Qorm::CustomMetaDataFieldValuesDataValue &first, const Qorm::CustomMetaDataFieldValuesDataValue &second)
{
    return ::localeAwareCompare(first.value(), second.value());
}

// Sorts by rewriting: the values are read, ordered in memory and inserted again in that order,
// thumbnails included. As with any rewrite the values get new ids, so ids held by a caller have to
// be read again. Rows that the read skips as repeats are not written back.
bool sortGroupValues(int groupId)
{
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::sortGroupValues: invalid group id" << groupId;
        return false;
    }
    QList<Qorm::CustomMetaDataFieldValuesDataValue> values = getGroupValues(groupId);
    std::sort(values.begin(), values.end(), &localeAwareCompare);
    QList<Row> rows;
    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : qAsConst(values))
        rows.append(Row {value.value(), value.thumbnailID()});
    // The delete and the insert stand or fall together, so a failure keeps the group's values.
    return rewriteValues(groupId, rows, true,
        "SQL::CustomMetaDataFieldValues::sortGroupValues: failed to remove values for",
        "SQL::CustomMetaDataFieldValues::sortGroupValues: failed to set values");
}

// Adds one row and leaves the others with their ids, unlike a rewrite. The text is looked up and
// stored trimmed, so " Red " is refused when the group already has "Red". Returns the new row's
// id, or -1 when the value is refused or the insert fails.
int addValueToGroup(int groupId, const QString &value)
{
    qCDebug(lcLibrary) << "SQL::CustomMetaDataFieldValues::addValueToGroup:" << value;
    if (value.isEmpty()) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::addValueToGroup: can't add a value with no values";
        return -1;
    }
    if (!groupExists(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::addValueToGroup: no group" << groupId;
        return -1;
    }
    if (findValueInGroup(groupId, value) > 0) {
        qCWarning(lcLibrary)
            << "SQL::CustomMetaDataFieldValues::addValueToGroup: attempt to update with duplicate value";
        return -1;
    }
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_custom.custom_group_values ( group_id, value ) VALUES( ?, ? )"),
            gConnection, {groupId, value.trimmed()}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::addValue: failed to add value" << value;
        return -1;
    }
    return id;
}

// Callers treat a result above 0 as found. The database does the comparing, so the column's
// collation decides whether "red" matches "Red", while hasRepeatedTexts always tells them apart.
int findValueInGroup(int groupId, const QString &value)
{
    return querySingleInt(
        QStringLiteral("SELECT group_value_id FROM qorm_custom.custom_group_values WHERE group_id=? AND value=?"),
        gConnection, {groupId, value.trimmed()});
}

int groupIdFromGroupValueID(int valueId)
{
    if (!Database::Util::isValidDatabaseID(valueId))
        return -1;
    return querySingleInt(QStringLiteral("SELECT group_id FROM qorm_custom.custom_group_values WHERE group_value_id=?"),
        gConnection, {valueId});
}

// Changes the text in place: the row keeps its id, group and thumbnail, since value is the only
// column set.
bool updateValueInGroup(int valueId, const QString &value)
{
    if (!Database::Util::isValidDatabaseID(valueId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::updateValueInGroup: invalid value id" << valueId;
        return false;
    }
    // The caller knows just the value's id, but duplicates matter only within one group, so the
    // group is looked up first. This also catches an id that has no row; the same text in another
    // group is no obstacle.
    const int groupId = groupIdFromGroupValueID(valueId);
    if (!Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::updateValueInGroup: no value" << valueId;
        return false;
    }
    if (findValueInGroup(groupId, value) > 0) {
        qCWarning(lcLibrary)
            << "SQL::CustomMetaDataFieldValues::updateValueInGroup: attempt to update with duplicate value";
        return false;
    }
    if (Database::Util::executeUpdateQuery(
            QStringLiteral("UPDATE qorm_custom.custom_group_values SET value=? WHERE( group_value_id=?)"), gConnection,
            {value, valueId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::updateValueInGroup: failed to update value to"
                             << value;
        return false;
    }
    return true;
}

// The value's id is enough to find the row, so no group is needed, and the remaining values of the
// group keep their ids.
bool deleteValueFromGroup(int valueId)
{
    if (!Database::Util::isValidDatabaseID(valueId)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::deleteValue: invalid value id" << valueId;
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_custom.custom_group_values WHERE( group_value_id=? )"), gConnection,
            {valueId})) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataFieldValues::deleteValue: failed to remove value";
        return false;
    }
    return true;
}

} // namespace SQL::CustomMetaDataFieldValues
