/*
 * Stores user-defined fields in the qorm_custom schema: a definition is a row of custom_fields,
 * and its values sit in a column of their own, added to the value tables of its kind by ALTER
 * TABLE. Reads take a list of definitions, fetch an entity's row with one SELECT and let
 * typedValue turn raw columns into the field's type. Writes check table, id, key and type before
 * the column key enters the SQL text, since names cannot be bound. ALTER steps fall outside
 * transactions, so creation undoes itself step by step and deletion drops columns before the row
 * that names them. Updates follow the record's dirty marks, cleared only after the commit.
 */
#include "CustomMetaDataField.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/custom/CustomMetaDataFieldValues.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QSet>
#include <QSqlQuery>

namespace SQL::CustomMetaDataField {

namespace {

// Used both as the connection name and, in valueColumns, as the schema name bound to table_schema,
// so the two have to stay equal. The statements below also spell the schema out as a literal
// prefix.
const QString gConnection = QStringLiteral("qorm_custom");

// A missing value: the type's default when asked for, else null.
QVariant replacement(const Qorm::CustomMetaDataFieldData &field, bool defaults)
{
    // Only Bool, Int and Double have a default, so a missing text or date stays null even when
    // defaults are asked for.
    return defaults ? defaultForType(field.type()) : QVariant();
}

// Turns a raw column value into what callers expect for the field's type. For a String field, a
// stored text of two JSON elements comes back as a list, one element as that element's plain text,
// an empty list as an empty text, and anything without both brackets as the text itself.
QVariant typedValue(const Qorm::CustomMetaDataFieldData &field, const QVariant &stored, bool defaults)
{
    // Has to come before the switch: toInt() of a null is 0, so a missing Bool would otherwise
    // read as false even for callers that asked for no defaults.
    if (stored.isNull())
        return replacement(field, defaults);
    switch (static_cast<int>(field.type())) {
    case QVariant::DateTime: {
        const QDateTime dateTime = stored.toDateTime();
        // A value that does not read as a date-time is passed on as stored instead of being turned
        // into a null, so the caller can still see it.
        return dateTime.isValid() ? QVariant(Database::Util::fromDatabaseDate(dateTime)) : stored;
    }
    case QVariant::Bool:
        return QVariant(stored.toInt() > 0);
    case QVariant::String: {
        // Text, also where the driver hands a binary-collated column over as bytes. Lists of
        // texts are stored as their JSON array text.
        const QString text = Database::Util::toString(stored);
        // Requiring both brackets keeps plain texts that happen to be valid JSON, such as 12 or
        // true, from being parsed and losing their text type.
        if (!text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
            return text;
        const QVariant parsed = JSON::JSONToVariant(text.toUtf8());
        // Bracketed text that parses to nothing was not a stored list; it goes back unchanged.
        if (parsed.isNull())
            return text;
        // Lists of none or one collapse to a text, so callers see a list only from two elements
        // on. setCustomFieldValue is the counterpart that keeps an empty list as an empty text and
        // not as NULL.
        if (parsed.type() == QVariant::List) {
            const QVariantList list = parsed.toList();
            if (list.isEmpty())
                return QString(QLatin1String(""));
            if (list.size() == 1)
                return list.first().toString();
        }
        return parsed;
    }
    case QVariant::StringList:
        // columnTypeForType has no column for this type, so createCustomField refuses it; the case
        // serves definitions that are already in the table with it. Here the result stays whatever
        // the JSON gives, without the collapsing done for String.
        return JSON::JSONToVariant(Database::Util::toString(stored).toUtf8());
    default:
        return stored;
    }
}

// The value tables with their entities' id columns: the only table and column names the
// generic value operations put into a statement.
struct ValueTable
{
    Extends kind;
    const char *table;
    const char *idColumn;
};

// The rows are addressed by TableIndex, so their order is fixed by that enum. Logs own two tables,
// one for log entries and one for sequence markers, and a Logs field has a column in both.
const ValueTable kValueTables[] = {
    {Qorm::CustomMetaDataFieldData::Assets, "link_custom_asset_meta_data", "asset_id"},
    {Qorm::CustomMetaDataFieldData::Logs, "link_custom_log_entry_data", "log_entry_id"},
    {Qorm::CustomMetaDataFieldData::Logs, "link_custom_sequence_marker_data", "sequence_marker_entry_id"},
    {Qorm::CustomMetaDataFieldData::Markers, "link_custom_marker_data", "marker_id"},
};

// Table and id column must come from the same row of kValueTables: link_custom_asset_meta_data
// with marker_id is refused although both names are known. The comparison is exact, including
// case.
bool isValueTable(const QString &table, const QString &idColumn)
{
    for (const ValueTable &known : kValueTables) {
        if (table == QLatin1String(known.table) && idColumn == QLatin1String(known.idColumn))
            return true;
    }
    return false;
}

// The index is not range-checked here or in idColumnOf; pass a TableIndex enumerator.
QString tableOf(int index)
{
    return QString::fromLatin1(kValueTables[index].table);
}

QString idColumnOf(int index)
{
    return QString::fromLatin1(kValueTables[index].idColumn);
}

// Positions in kValueTables. Inserting or moving a row there without the same change here would
// send the wrappers at the end of the file to another table.
enum TableIndex { AssetTable = 0, LogEntryTable = 1, SequenceMarkerTable = 2, MarkerTable = 3 };

// The inverse of typeName. An empty name gives Invalid, which type(), extendsvalue and
// setCustomFieldValue take to mean that there is no such definition.
QVariant::Type typeFromName(const QString &name)
{
    return name.isEmpty() ? QVariant::Invalid : QVariant::nameToType(name.toLocal8Bit().constData());
}

// This is the spelling kept in the type column, such as bool for Bool and QString for String.
// keysForType compares with it, so definitions must be written with the same function.
QString typeName(QVariant::Type type)
{
    return QString::fromLatin1(QVariant::typeToName(int(type)));
}

// The first column of every row as text; false when the statement failed, which callers must
// not take for an empty answer.
bool stringList(const QString &query, const QList<QVariant> &values, QStringList &result)
{
    // Appends to result without clearing it; createCustomField relies on this to gather keys from
    // two queries in one list.
    bool ok = false;
    QSqlQuery rows = Database::Util::executeQuery(query, gConnection, values, &ok);
    if (!ok)
        return false;
    while (rows.next())
        result.append(Database::Util::toString(rows.value(0)));
    return true;
}

// The names of the columns the value tables have, as information_schema lists them.
bool valueColumns(const QStringList &tables, QStringList &columns)
{
    // Without tables the IN list would be empty, which is not valid SQL. No tables means no
    // columns, so this counts as success.
    if (tables.isEmpty())
        return true;
    // The schema is bound first and the table names after it, matching the order of the
    // placeholders in the statement.
    QList<QVariant> bound {gConnection};
    for (const QString &table : tables)
        bound.append(table);
    return stringList(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema=? AND "
                                     "table_name IN (%1)")
                          .arg(Database::Util::positionalBindingString(uint(tables.size()))),
        bound, columns);
}

// Whether the table has a column of that name.
bool hasColumn(const QString &table, const QString &column, bool &ok)
{
    // A false answer means that the column is absent only when ok is true; with ok false nothing
    // is known, and deleteCustomField stops there. The comparison ignores case because the server
    // does so for column names.
    QStringList columns;
    ok = valueColumns({table}, columns);
    return columns.contains(column, Qt::CaseInsensitive);
}

bool deleteCustomFieldRow(int fieldId)
{
    return Database::Util::executeDeleteQuery(
        QStringLiteral("DELETE FROM qorm_custom.custom_fields WHERE( custom_field_id=? )"), gConnection, {fieldId});
}

// Drops the field's values in that table along with the column. Both names go into the text
// unbound, so callers pass a table from customTablesForValueStorage and a key that was either
// generated by createCustomField or accepted by isColumnKey.
bool dropColumn(const QString &table, const QString &key)
{
    return Database::Util::executeAlterQuery(
        QStringLiteral("ALTER TABLE qorm_custom.%1 DROP COLUMN %2").arg(table, key), gConnection);
}

// Takes back what a failed creation wrote: the group, the columns added and the row.
void undoCreation(int fieldId, const QString &key, const QStringList &addedTables, int groupId)
{
    // An invalid id, such as the -1 passed when adding a column failed, means that there is no
    // group to remove. Otherwise the link goes before the group it refers to.
    if (Database::Util::isValidDatabaseID(groupId)) {
        Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_custom.link_custom_fields_groups WHERE( custom_field_id=? )"), gConnection,
            {fieldId});
        SQL::CustomMetaDataFieldValues::deleteFieldValuesGroup(groupId);
    }
    // Only tables that really received the column are listed. If a Logs field fails at its second
    // table, the list holds the first one alone. A drop that fails is logged and the rest of the
    // clean-up goes on; createCustomField will not reuse the key, because it also looks at the
    // existing columns.
    for (const QString &table : addedTables) {
        if (!dropColumn(table, key))
            qCWarning(lcLibrary) << "Failed to clean out columns" << key << "from database";
    }
    if (!deleteCustomFieldRow(fieldId))
        qCWarning(lcLibrary) << "Failed to clean out custom_field from database";
}

// A full definition read: the record with its group of allowed values, or a default record.
Qorm::CustomMetaDataFieldData customFieldFromQuery(const QString &where, const QList<QVariant> &values)
{
    // The where text becomes part of the statement, so it must be a fixed condition with
    // placeholders, and the data goes into values. The count of 10 has to agree with
    // getColumnsForSelect and fieldFromFullRow.
    const QList<QVariant> columns = Database::Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT %1 FROM qorm_custom.custom_fields WHERE( %2 )").arg(getColumnsForSelect(), where),
        gConnection, 10, values);
    // No row gives a default record without a warning; callers tell it apart with isValid().
    if (columns.isEmpty())
        return {};
    const Maybe<Qorm::CustomMetaDataFieldData> read = fieldFromFullRow(columns.toVector());
    if (!read) {
        qCWarning(lcLibrary) << "CustomField: incorrect number of columns";
        return {};
    }
    Qorm::CustomMetaDataFieldData field = read.value();
    // A result of -1 stands for no linked group, in which case the allowed values stay as the
    // record was constructed.
    const int groupId = querySingleInt(
        QStringLiteral("SELECT group_id FROM qorm_custom.link_custom_fields_groups WHERE( custom_field_id=? )"),
        gConnection, {field.customFieldID()});
    if (groupId != -1)
        field.setAllowedValues(SQL::CustomMetaDataFieldValues::getFieldValuesGroup(groupId));
    // fieldFromFullRow has cleared the marks already, but the allowed values were set after that.
    // A mark left over here would make updateCustomField write something that nobody edited.
    field.clearDirty();
    return field;
}

// Runs at least two queries per id, for the definition and for its group link, so allBasic is the
// cheaper choice when names and allowed values are not needed. Ids whose definition cannot be read
// are left out, so the result can be shorter than the input.
QList<Qorm::CustomMetaDataFieldData> fieldsOfIds(const QList<int> &ids)
{
    QList<Qorm::CustomMetaDataFieldData> fields;
    for (const int id : ids) {
        const Qorm::CustomMetaDataFieldData field = getCustomField(id);
        if (field.isValid())
            fields.append(field);
    }
    return fields;
}

// The group step of updateCustomField: brings the stored field's group in line with the
// record's. Every step's outcome folds into the two flags.
void updateAllowedValues(const Qorm::CustomMetaDataFieldData &field, bool &failed, bool &changed)
{
    namespace Groups = SQL::CustomMetaDataFieldValues;
    // Reads through the same connection as the open transaction, so it already sees a name that
    // updateCustomField wrote a moment earlier.
    const Qorm::CustomMetaDataFieldData stored = getCustomField(field.customFieldID());
    const Qorm::CustomMetaDataFieldValuesData storedGroup = stored.allowedValues();
    const Qorm::CustomMetaDataFieldValuesData newGroup = field.allowedValues();
    // The flags are only ever raised here, so a later success cannot hide an earlier failure.
    // Nothing is undone in this function: the caller sees failed and lets its transaction roll
    // back.
    const auto fold = [&](bool ok) {
        if (ok)
            changed = true;
        else
            failed = true;
    };
    // With a group in place, the record can rename it, replace its values or, by having no values,
    // remove it. Without one, a group is made only if the record brings values.
    if (storedGroup.isValid()) {
        if (!newGroup.name().isEmpty() && newGroup.name() != storedGroup.name()) {
            // The field's own group is renamed, whatever id the record's group carries.
            Qorm::CustomMetaDataFieldValuesData rename;
            // The rename record carries just the stored id and the new name, with only Name
            // marked, so the values are left to the separate step below.
            rename.setID(storedGroup.id());
            rename.setName(newGroup.name());
            rename.markDirty(Qorm::CustomMetaDataFieldValuesData::Name);
            fold(Groups::updateFieldValuesGroup(rename));
        }
        // An empty list of values means that the field is to have no group. The link is removed
        // first and the group is deleted only if nothing has failed so far.
        if (newGroup.values().isEmpty()) {
            fold(unlinkCustomFieldFromGroupOfAllowedValues(stored, storedGroup.id()));
            if (!failed)
                fold(Groups::deleteFieldValuesGroup(storedGroup.id()));
        } else if (Qorm::haveDifferentValues(storedGroup.values(), newGroup.values())) {
            // Reached only when the lists differ, so writing back an identical list does not
            // report a change.
            fold(Groups::updateFieldValuesGroupValues(storedGroup.id(), newGroup.values()));
        }
        return;
    }
    if (newGroup.values().isEmpty())
        return;
    // Falls back to the field's name as read inside the transaction, which is the new one if the
    // field was renamed in the same update.
    const QString name = newGroup.name().isEmpty() ? stored.name() : newGroup.name();
    const Qorm::CustomMetaDataFieldValuesData created = Groups::createFieldValuesGroup(name);
    fold(created.isValid());
    if (failed)
        return;
    // The new group has to be linked before it is filled; if either of the first two steps fails,
    // the rest is skipped and the rollback takes the group away.
    fold(linkCustomFieldToGroupOfAllowedValues(stored, created.id()));
    if (failed)
        return;
    fold(Groups::updateFieldValuesGroupValues(created.id(), newGroup.values()));
}

// Refuses a value table or entity id that the generic value operations must not use.
bool checkEntry(const char *operation, const QString &table, const QString &idColumn, int entityId)
{
    // The shared gate of the single-value operations: they build their statements from these
    // names, so nothing is sent before the pair is found in kValueTables. The operation text only
    // labels the warning.
    if (!isValueTable(table, idColumn)) {
        qCWarning(lcLibrary) << operation << "not a value table:" << table << idColumn;
        return false;
    }
    if (!Database::Util::isValidDatabaseID(entityId)) {
        qCWarning(lcLibrary) << operation << "invalid entity id" << entityId;
        return false;
    }
    return true;
}

bool entryExists(const QString &table, const QString &idColumn, int entityId)
{
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_custom.%1 WHERE( %2=? )").arg(table, idColumn),
               gConnection, {entityId})
        > 0;
}

// Creates a row holding just the entity id. The field columns take their column defaults: 0 for
// Bool, NULL for the other types of columnTypeForType.
bool insertEntry(const QString &table, const QString &idColumn, int entityId)
{
    if (Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_custom.%1 (%2 ) VALUES( ? )").arg(table, idColumn), gConnection,
            {entityId}))
        return true;
    qCWarning(lcLibrary) << "Failed to add CustomMetaDataField database entry";
    return false;
}

// Table, column and id column are placed in the text, while the value and the id are bound in that
// order. The caller must have checked the names; setCustomFieldValue does so through checkEntry,
// isColumnKey and type().
Database::Util::UpdateResult updateValue(
    const QString &table, const QString &idColumn, int entityId, const QString &columnKey, const QVariant &value)
{
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE qorm_custom.%1 SET %2=? WHERE( %3=? )").arg(table, columnKey, idColumn), gConnection,
        {value, entityId});
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "CustomMetaDataField::setValue - update failed";
    return result;
}

} // namespace

// Decides whether a key may be put into SQL text. For field_12 the size is 8 and the prefix 6,
// which leaves 2 digits and passes; field_ leaves 0 and field_1234567890 leaves 10, so both are
// refused. Field_1 fails as well, since the prefix is matched with case.
bool isColumnKey(const QString &key)
{
    // "field_" and one to nine digits, nothing else (read for every value, so no pattern).
    static const QLatin1String prefix("field_");
    // Can be negative for a key shorter than the prefix, for example 2 - 6 = -4 for id; the digits
    // < 1 test catches that before the loop runs.
    const int digits = key.size() - prefix.size();
    if (digits < 1 || digits > 9 || !key.startsWith(prefix))
        return false;
    // Compares with 0 to 9 directly because QChar::isDigit() also accepts digits of other scripts,
    // which do not belong in a column name.
    for (int i = prefix.size(); i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Lists the tables that must carry a column for a field of this kind. createCustomField adds it to
// all of them, deleteCustomField drops it from them and usedBy counts over them, so a change here
// affects existing fields too.
QStringList customTablesForValueStorage(Extends extends)
{
    switch (extends) {
    case Qorm::CustomMetaDataFieldData::Assets:
        return {QStringLiteral("link_custom_asset_meta_data")};
    case Qorm::CustomMetaDataFieldData::Logs:
        return {QStringLiteral("link_custom_log_entry_data"), QStringLiteral("link_custom_sequence_marker_data")};
    case Qorm::CustomMetaDataFieldData::Markers:
        return {QStringLiteral("link_custom_marker_data")};
    }
    // Reached when the number read from the extends column, which fieldFromFullRow casts without a
    // range check, matches none of the kinds.
    qCWarning(lcLibrary) << "Unknown custom field";
    return {};
}

QStringList names(Extends extends)
{
    return queryStringList(QStringLiteral("SELECT name FROM qorm_custom.custom_fields WHERE ( extends=? )"),
        gConnection, {static_cast<int>(extends)});
}

// Counts the rows whose column is not null over the tables of the field's kind: 3 log entries and
// 2 sequence markers give 5. It returns -1 when the key is no column key or a count fails, so test
// for a negative result before reading it as unused. A Bool column defaults to 0, which is not
// null, so for Bool a row counts even if nobody set the value.
int usedBy(const Qorm::CustomMetaDataFieldData &field)
{
    const QStringList tables = customTablesForValueStorage(field.extends());
    if (tables.isEmpty())
        return 0;
    if (!isColumnKey(field.key())) {
        qCWarning(lcLibrary) << "CustomMetaDataField::usedBy: not a column key:" << field.key();
        return -1;
    }
    int total = 0;
    for (const QString &table : tables) {
        const int count = querySingleInt(
            QStringLiteral("SELECT COUNT(*) FROM qorm_custom.%1 WHERE !isNull( %2 )").arg(table, field.key()),
            gConnection);
        // A failed count must not pass for a smaller use.
        if (count < 0)
            return -1;
        total += count;
    }
    return total;
}

// Types outside these three yield an invalid QVariant, which replacement() hands out as a missing
// value.
QVariant defaultForType(QVariant::Type type)
{
    switch (static_cast<int>(type)) {
    case QVariant::Bool:
        return false;
    case QVariant::Int:
        return 0;
    case QVariant::Double:
        return 0.0;
    default:
        return {};
    }
}

// Pairs fields and values by position, so both lists must be in the same order. The result is
// keyed by column key; if two fields share a key, the later one wins.
QMap<QString, QVariant> fillWithValuesOrDefaults(
    const QList<Qorm::CustomMetaDataFieldData> &fields, const QList<QVariant> &values, bool defaults)
{
    QMap<QString, QVariant> result;
    // An entity without a row gives an empty list, so the sizes differ and each field gets its
    // replacement. A partly filled list is treated the same way, since its values could not be
    // matched to fields reliably.
    const bool haveRow = values.size() == fields.size();
    for (int i = 0; i < fields.size(); ++i) {
        const Qorm::CustomMetaDataFieldData &field = fields.at(i);
        result.insert(field.key(), haveRow ? typedValue(field, values.at(i), defaults) : replacement(field, defaults));
    }
    return result;
}

// Reads several fields of one entity. An invalid id, an empty field list or an unknown table gives
// an empty map; otherwise the map has an entry for each key asked for, even if the entity has no
// row yet.
QMap<QString, QVariant> extendsvalues(Extends, const QString &table, const QString &idColumn, int entityId,
    const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults)
{
    if (!Database::Util::isValidDatabaseID(entityId) || fields.isEmpty())
        return {};
    if (!isValueTable(table, idColumn)) {
        qCWarning(lcLibrary) << "CustomMetaDataField::extendsvalues: not a table and column:" << table << idColumn;
        return {};
    }
    // Fields whose key is no column key are read as missing rather than put into the statement.
    QList<Qorm::CustomMetaDataFieldData> readable;
    // The readable list and keys grow together, so the columns of the SELECT come back in the
    // order that fillWithValuesOrDefaults needs.
    QList<Qorm::CustomMetaDataFieldData> unreadable;
    QStringList keys;
    for (const Qorm::CustomMetaDataFieldData &field : fields) {
        if (isColumnKey(field.key())) {
            readable.append(field);
            keys.append(field.key());
        } else {
            qCWarning(lcLibrary) << "CustomMetaDataField::extendsvalues: not a column key:" << field.key();
            unreadable.append(field);
        }
    }
    QList<QVariant> values;
    // With no usable key the column list would be empty and the statement invalid; values then
    // stays empty, as does the readable part of the result.
    if (!readable.isEmpty()) {
        values = Database::Util::executeMultiColumnSelectQuery(
            QStringLiteral("SELECT %1 FROM qorm_custom.%2 WHERE( %3=? )")
                .arg(keys.join(QLatin1Char(',')), table, idColumn),
            gConnection, readable.size(), {entityId});
    }
    QMap<QString, QVariant> result = fillWithValuesOrDefaults(readable, values, defaults);
    // These fields still get an entry, so callers find the keys they asked for. When several share
    // one bad key, the first keeps its replacement.
    for (const Qorm::CustomMetaDataFieldData &field : qAsConst(unreadable)) {
        if (!result.contains(field.key()))
            result.insert(field.key(), replacement(field, defaults));
    }
    return result;
}

// The caller supplies the definitions and can reuse one list for many assets, which spares the
// definitions query that allValues makes on each call. Whether missing values become defaults is
// the caller's choice here, while log entries always ask for defaults and markers never do.
QMap<QString, QVariant> CustomAssetField::values(
    int assetId, const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults)
{
    return extendsvalues(Qorm::CustomMetaDataFieldData::Assets, QStringLiteral("link_custom_asset_meta_data"),
        QStringLiteral("asset_id"), assetId, fields, defaults);
}

QMap<QString, QVariant> CustomLogField::values(int logEntryId, const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    return extendsvalues(Qorm::CustomMetaDataFieldData::Logs, QStringLiteral("link_custom_log_entry_data"),
        QStringLiteral("log_entry_id"), logEntryId, fields, true);
}

// Gets the definitions of a kind in one query, with only id, uuid, key, type and kind filled in.
// That is enough to read values; name, options and allowed values are left at the record's
// defaults, so use all() or getCustomField when those matter. Without an ORDER BY the order is not
// defined.
QList<Qorm::CustomMetaDataFieldData> allBasic(Extends extends)
{
    QList<Qorm::CustomMetaDataFieldData> fields;
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT custom_field_id, custom_field_uuid, column_key, type FROM qorm_custom.custom_fields "
                       "WHERE ( extends=? )"),
        gConnection, 4, {static_cast<int>(extends)});
    for (const QueryRow &row : rows) {
        const Maybe<Qorm::CustomMetaDataFieldData> field = fieldFromRow(row, extends);
        if (field)
            fields.append(field.value());
    }
    return fields;
}

// Expects the four columns in the order selected by allBasic: id, uuid, key, type. The kind is not
// among them and is therefore passed in.
Maybe<Qorm::CustomMetaDataFieldData> fieldFromRow(const QVector<QVariant> &row, Extends extends)
{
    if (row.size() != 4)
        return Maybe<Qorm::CustomMetaDataFieldData>();
    Qorm::CustomMetaDataFieldData field;
    field.setCustomFieldID(Database::Util::dbIdFromVariant(row.at(0)));
    field.setUuid(QUuid(Database::Util::toString(row.at(1))));
    field.setDatabaseColumnName(Database::Util::toString(row.at(2)));
    field.setType(QVariant::nameToType(Database::Util::toString(row.at(3)).toLatin1().constData()));
    field.setExtends(extends);
    // The record mirrors the database at this point, so it must not look edited.
    field.clearDirty();
    return field;
}

// Reads without defaults, so a marker that has no value for a Bool or Int field gets a null and
// not false or 0.
QMap<QString, QVariant> CustomMarkerField::values(int markerId, const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    return extendsvalues(Qorm::CustomMetaDataFieldData::Markers, QStringLiteral("link_custom_marker_data"),
        QStringLiteral("marker_id"), markerId, fields, false);
}

QMap<QString, QVariant> CustomMarkerField::allValues(int markerId)
{
    // extendsvalues checks the id as well, but only after allBasic would have queried the
    // definitions.
    if (!Database::Util::isValidDatabaseID(markerId))
        return {};
    return values(markerId, allBasic(Qorm::CustomMetaDataFieldData::Markers));
}

// The order and the number of these columns are an agreement with fieldFromFullRow, which reads
// them by position, and with the count of 10 in customFieldFromQuery. Change all three together.
QString getColumnsForSelect()
{
    return QStringLiteral("custom_field_id, custom_field_uuid, column_key, name, type, extends, ui_option, "
                          "allow_multiple, required, editability");
}

// Takes a row in the order of getColumnsForSelect, from the id at 0 to the editability at 9. Any
// other length gives an empty Maybe. The allowed values are not part of the row;
// customFieldFromQuery adds them.
Maybe<Qorm::CustomMetaDataFieldData> fieldFromFullRow(const QVector<QVariant> &row)
{
    if (row.size() != 10)
        return Maybe<Qorm::CustomMetaDataFieldData>();
    Qorm::CustomMetaDataFieldData field;
    field.setCustomFieldID(Database::Util::dbIdFromVariant(row.at(0)));
    field.setUuid(QUuid(Database::Util::toString(row.at(1))));
    field.setDatabaseColumnName(Database::Util::toString(row.at(2)));
    field.setName(Database::Util::toString(row.at(3)));
    field.setType(typeFromName(Database::Util::toString(row.at(4))));
    field.setExtends(Extends(row.at(5).toInt()));
    field.setCustomUI(Qorm::CustomMetaDataFieldData::CustomUI(row.at(6).toInt()));
    field.setMultipleSelection(row.at(7).toInt() != 0);
    field.setRequiredField(row.at(8).toInt() != 0);
    field.setAttributes(Qorm::CustomMetaDataFieldData::Attributes(row.at(9).toInt()));
    field.clearDirty();
    return field;
}

// An invalid id is answered with a default record and a warning, and no query is made. Callers
// test the result with isValid().
Qorm::CustomMetaDataFieldData getCustomField(int fieldId)
{
    if (!Database::Util::isValidDatabaseID(fieldId)) {
        qCWarning(lcLibrary) << "CustomField::getCustomField: invalid id" << fieldId;
        return {};
    }
    return customFieldFromQuery(QStringLiteral("custom_field_id=?"), {fieldId});
}

Qorm::CustomMetaDataFieldData getCustomFieldByUserName(const QString &name)
{
    return customFieldFromQuery(QStringLiteral("name=?"), {name});
}

Qorm::CustomMetaDataFieldData getCustomFieldByDatabaseKey(const QString &columnKey)
{
    return customFieldFromQuery(QStringLiteral("column_key=?"), {columnKey});
}

// The uuid is compared in the stripped text form in which createCustomField stores it. A null uuid
// cannot identify a field and gives -1 without a query.
int getCustomFieldIdFromUUID(const QUuid &uuid)
{
    if (uuid.isNull())
        return -1;
    return querySingleInt(
        QStringLiteral("SELECT custom_field_id FROM qorm_custom.custom_fields WHERE custom_field_uuid = ?"),
        gConnection, {uuidToStrippedString(uuid)});
}

bool isCustomFieldNameInUse(const QString &name)
{
    return querySingleInt(
               QStringLiteral("SELECT COUNT(*) FROM qorm_custom.custom_fields WHERE( name=? )"), gConnection, {name})
        > 0;
}

QString getCustomFieldName(int fieldId)
{
    if (!Database::Util::isValidDatabaseID(fieldId))
        return QString();
    return querySingleString(QStringLiteral("SELECT name FROM qorm_custom.custom_fields WHERE( custom_field_id=? )"),
        gConnection, {fieldId});
}

QString name(int fieldId)
{
    return getCustomFieldName(fieldId);
}

// normaliseCustomFields takes an empty result to mean that no field has this name.
QString getCustomFieldDatabaseKeyByUserName(const QString &name)
{
    return querySingleString(
        QStringLiteral("SELECT column_key FROM qorm_custom.custom_fields WHERE( name=? )"), gConnection, {name});
}

QVariant::Type getCustomFieldTypeByDatabaseKey(const QString &columnKey)
{
    return typeFromName(querySingleString(
        QStringLiteral("SELECT type FROM qorm_custom.custom_fields WHERE( column_key=? )"), gConnection, {columnKey}));
}

QVariant::Type getCustomFieldTypeByUserName(const QString &name)
{
    return typeFromName(querySingleString(
        QStringLiteral("SELECT type FROM qorm_custom.custom_fields WHERE( name=? )"), gConnection, {name}));
}

// Doubles as the test that a definition with this key exists: setCustomFieldValue and extendsvalue
// go no further on Invalid. Each call is a query.
QVariant::Type type(const QString &columnKey)
{
    const QVariant::Type found = getCustomFieldTypeByDatabaseKey(columnKey);
    if (found == QVariant::Invalid)
        qCWarning(lcLibrary) << "CustomField::type: could not retrieve type for" << columnKey;
    return found;
}

int extends(const QString &columnKey)
{
    return querySingleInt(QStringLiteral("SELECT extends FROM qorm_custom.custom_fields WHERE ( column_key=? )"),
        gConnection, {columnKey});
}

// Full records including allowed values, read one id at a time by fieldsOfIds.
QList<Qorm::CustomMetaDataFieldData> all()
{
    return fieldsOfIds(
        queryIntList(QStringLiteral("SELECT custom_field_id FROM qorm_custom.custom_fields"), gConnection));
}

QList<Qorm::CustomMetaDataFieldData> all(Extends extends)
{
    return fieldsOfIds(
        queryIntList(QStringLiteral("SELECT custom_field_id FROM qorm_custom.custom_fields WHERE ( extends=? )"),
            gConnection, {static_cast<int>(extends)}));
}

QStringList keys(Extends extends)
{
    return queryStringList(QStringLiteral("SELECT column_key FROM qorm_custom.custom_fields WHERE ( extends=? )"),
        gConnection, {static_cast<int>(extends)});
}

QStringList keysForType(QVariant::Type type)
{
    return queryStringList(QStringLiteral("SELECT column_key FROM qorm_custom.custom_fields WHERE ( type=? )"),
        gConnection, {typeName(type)});
}

// Returns a list although linkCustomFieldToGroupOfAllowedValues permits a single group per field;
// that function uses it to find an existing link.
QList<int> groupIDs(int fieldId)
{
    return queryIntList(
        QStringLiteral("SELECT group_id FROM qorm_custom.link_custom_fields_groups WHERE( custom_field_id=? )"),
        gConnection, {fieldId});
}

bool isSupportedType(QVariant::Type type)
{
    return !columnTypeForType(type).isEmpty();
}

// Also defines which types can be created, since an empty answer means unsupported. Only Bool has
// an explicit default, so a new Bool column reads 0 in existing rows, where the other types read
// NULL.
QString columnTypeForType(QVariant::Type type)
{
    switch (static_cast<int>(type)) {
    case QVariant::Bool:
        return QStringLiteral("INT UNSIGNED DEFAULT 0");
    case QVariant::Int:
        // Unsigned as the peers' tables are: negative numbers cannot be stored.
        return QStringLiteral("INT UNSIGNED");
    case QVariant::Double:
        return QStringLiteral("FLOAT");
    case QVariant::Map:
    case QVariant::String:
    case QVariant::Url:
        return QStringLiteral("TEXT(150)");
    case QVariant::Date:
        return QStringLiteral("DATE");
    case QVariant::Time:
        return QStringLiteral("TIME");
    case QVariant::DateTime:
        return QStringLiteral("DATETIME");
    default:
        return QString();
    }
}

// Adds a definition and its columns: checks the record, picks a free key, inserts the row, adds a
// column to each table of the kind and gives the field a group if its UI needs one. On success the
// record receives its id, key and uuid; on failure it is left as it was. A name already in use is
// not refused here, so callers who want one field per name go through ensureCustomFieldExists or
// ask isCustomFieldNameInUse.
bool createCustomField(Qorm::CustomMetaDataFieldData &record)
{
    qCDebug(lcLibrary) << "SQL::CustomMetaDataFieldData::create:" << record.name() << typeName(record.type());
    // Checked before anything is written, because the column type is needed only after the row has
    // been inserted.
    const QString columnType = columnTypeForType(record.type());
    if (columnType.isEmpty()) {
        qCWarning(lcLibrary) << "CustomField::create: type" << typeName(record.type()) << "is not yet supported";
        return false;
    }
    if (record.name().isEmpty()) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataField::create: name is empty - can't create";
        return false;
    }

    // A key that neither a definition nor a value table has: a column left behind by some other
    // client would make the column additions fail.
    const QStringList tables = customTablesForValueStorage(record.extends());
    // Gathers the keys of all definitions and the columns of the value tables of all three kinds,
    // not just this one, so a key stays unique across them. If either query fails, creation stops,
    // as an incomplete list could lead to a key that is taken.
    QStringList taken;
    if (!stringList(QStringLiteral("SELECT column_key FROM qorm_custom.custom_fields"), {}, taken)
        || !valueColumns(customTablesForValueStorage(Qorm::CustomMetaDataFieldData::Assets)
                + customTablesForValueStorage(Qorm::CustomMetaDataFieldData::Logs)
                + customTablesForValueStorage(Qorm::CustomMetaDataFieldData::Markers),
            taken)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataField::create: failed add custom field";
        return false;
    }
    // Lower-cased because the server ignores case in column names: an existing Field_3 has to
    // block field_3.
    QSet<QString> used;
    for (const QString &key : qAsConst(taken))
        used.insert(key.toLower());
    QString key;
    // Picks the lowest free number: with field_1, field_2 and field_4 taken, the key is field_3.
    // The number of a deleted field can therefore come back for a new one, so a key is no lasting
    // identity; the uuid is.
    for (int n = 1;; ++n) {
        key = QStringLiteral("%1_%2").arg(QStringLiteral("field")).arg(n);
        if (!used.contains(key))
            break;
    }

    // Works on a copy, so an early return leaves the caller's record untouched.
    Qorm::CustomMetaDataFieldData field = record;
    // A uuid set by the caller is kept; a new one is made only for a null uuid.
    if (field.uuid().isNull())
        field.setUuid(createRandomUuid());
    // Stays invalid unless the insert reports the new row's id. Without that id the steps below
    // could neither link a group nor undo the row.
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral(
                "INSERT INTO qorm_custom.custom_fields ( custom_field_uuid, column_key, name, type, extends, "
                "ui_option, allow_multiple, required, editability ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
            gConnection,
            {uuidToStrippedString(field.uuid()), key, field.name(), typeName(field.type()),
                static_cast<int>(field.extends()), static_cast<int>(field.customUI()),
                field.isMultipleSelection() ? 1 : 0, field.isRequiredField() ? 1 : 0,
                static_cast<int>(field.attributes())},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "SQL::CustomMetaDataField::create: failed add custom field";
        return false;
    }

    // Each ALTER commits by itself, so a failure is taken back step by step.
    QStringList added;
    for (const QString &table : tables) {
        if (!Database::Util::executeAlterQuery(
                QStringLiteral("ALTER TABLE qorm_custom.%1 ADD %2 %3").arg(table, key, columnType), gConnection)) {
            qCWarning(lcLibrary) << "SQL::CustomMetaDataField::create: failed add custom field column." << table << key;
            // No group exists yet, hence -1, and the table that has just failed is not in added,
            // so only earlier columns are dropped.
            undoCreation(id, key, added, -1);
            return false;
        }
        added.append(table);
    }

    // The id has to be set before the link step, which reads it from the field.
    field.setCustomFieldID(id);
    field.setDatabaseColumnName(key);
    // A UI option other than Normal works with a group of allowed values, so the field gets one
    // named after it. Only the name is handed over here; values are written by updateCustomField.
    if (field.customUI() != Qorm::CustomMetaDataFieldData::Normal) {
        const Qorm::CustomMetaDataFieldValuesData group
            = SQL::CustomMetaDataFieldValues::createFieldValuesGroup(field.name());
        if (!group.isValid() || !linkCustomFieldToGroupOfAllowedValues(field, group.id())) {
            qCWarning(lcLibrary) << "SQL::CustomMetaDataField::create: failed to give the field its group"
                                 << field.name();
            // If creating the group failed, its id is not valid and undoCreation leaves the group
            // part out. If only the link failed, the group is deleted as well.
            undoCreation(id, key, added, group.id());
            return false;
        }
    }
    field.clearDirty();
    record = field;
    return true;
}

// Convenience form that returns the stored record, or a default one if creation failed; the reason
// is in the log.
Qorm::CustomMetaDataFieldData createCustomField(const QString &name, QVariant::Type type, Extends extends,
    Qorm::CustomMetaDataFieldData::CustomUI ui, Qorm::CustomMetaDataFieldData::Attributes attributes,
    bool multipleSelection)
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(name);
    field.setType(type);
    field.setExtends(extends);
    field.setCustomUI(ui);
    field.setMultipleSelection(multipleSelection);
    field.setAttributes(attributes);
    if (!createCustomField(field))
        return {};
    return field;
}

// Matches by name alone. A field found this way replaces the caller's record completely, so its
// type, kind and options may differ from those asked for; check them if they matter.
bool ensureCustomFieldExists(Qorm::CustomMetaDataFieldData &field)
{
    const Qorm::CustomMetaDataFieldData stored = getCustomFieldByUserName(field.name());
    if (stored.isValid()) {
        field = stored;
        return true;
    }
    return createCustomField(field);
}

// Keeps the relation one to one: a field has at most one group and a group belongs to at most one
// field. An existing link is refused, even to the same group, so unlink first to change it.
bool linkCustomFieldToGroupOfAllowedValues(const Qorm::CustomMetaDataFieldData &field, int groupId)
{
    const int fieldId = field.customFieldID();
    if (!Database::Util::isValidDatabaseID(fieldId) || !Database::Util::isValidDatabaseID(groupId)) {
        qCWarning(lcLibrary) << "CustomField::linkCustomFieldToGroupOfAllowedValues: invalid ids" << fieldId << groupId;
        return false;
    }
    const QList<int> linkedGroups = groupIDs(fieldId);
    if (!linkedGroups.isEmpty()) {
        qCWarning(lcLibrary) << "CustomField::linkCustomFieldToGroupOfAllowedValues: custom field" << field.name()
                             << fieldId << "is already linked to a group:" << linkedGroups;
        return false;
    }
    // The other side of the rule: deleting a field also deletes its group, which would take the
    // values away from a second field sharing it.
    const QList<int> linkedFields = queryIntList(
        QStringLiteral("SELECT custom_field_id FROM qorm_custom.link_custom_fields_groups WHERE( group_id=? )"),
        gConnection, {groupId});
    if (!linkedFields.isEmpty()) {
        qCWarning(lcLibrary) << "CustomField::linkCustomFieldToGroupOfAllowedValues: group" << groupId
                             << "is already linked to a custom field" << linkedFields;
        return false;
    }
    // The earlier test only looks at the numbers; this form looks the ids up in their tables, so
    // that no link to a missing row is written.
    if (!Database::Util::isValidDatabaseID(
            gConnection, QStringLiteral("custom_fields"), QStringLiteral("custom_field_id"), fieldId)
        || !Database::Util::isValidDatabaseID(
            gConnection, QStringLiteral("custom_groups"), QStringLiteral("group_id"), groupId)) {
        qCWarning(lcLibrary) << "CustomField::linkCustomFieldToGroupOfAllowedValues: no field or group" << fieldId
                             << groupId;
        return false;
    }
    if (!Database::Util::executeInsertQuery(
            QStringLiteral(
                "INSERT INTO qorm_custom.link_custom_fields_groups ( custom_field_id, group_id ) VALUES ( ?, ? )"),
            gConnection, {fieldId, groupId})) {
        qCWarning(lcLibrary)
            << "CustomField::linkCustomFieldToGroupOfAllowedValues: failed to link custom field to a group";
        return false;
    }
    return true;
}

// The group must be the one linked now. Otherwise it returns false with a warning, where the
// DELETE alone would match no row and raise no error. The group itself stays; updateAllowedValues
// deletes it afterwards.
bool unlinkCustomFieldFromGroupOfAllowedValues(const Qorm::CustomMetaDataFieldData &field, int groupId)
{
    const int fieldId = field.customFieldID();
    if (!Database::Util::isValidDatabaseID(fieldId) || !groupIDs(fieldId).contains(groupId)) {
        qCWarning(lcLibrary) << "CustomField::unlinkCustomFieldFromGroupOfAllowedValues: custom field" << field.name()
                             << fieldId << "is not already linked to that group";
        return false;
    }
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral(
                "DELETE FROM qorm_custom.link_custom_fields_groups WHERE( custom_field_id=? AND group_id=? )"),
            gConnection, {fieldId, groupId})) {
        qCWarning(lcLibrary) << "CustomField::removeGroup: failed to remove group";
        return false;
    }
    return true;
}

// Writes the marked properties and the allowed values in one transaction and returns Updated,
// Unchanged or UpdateFailed. On failure the marks stay set, so the same record can be passed
// again. Column key, type and kind are not among the properties and are not changed here.
int updateCustomField(Qorm::CustomMetaDataFieldData &field)
{
    using Field = Qorm::CustomMetaDataFieldData;
    // Ties a dirty mark to the statement that stores it, the value to bind and the text shown in a
    // warning. A new simple property needs one more entry in the table below.
    struct Property
    {
        int mark;
        const char *statement;
        QVariant value;
        QString shown;
    };
    const Property properties[] = {
        {Field::Name, "UPDATE qorm_custom.custom_fields SET name=? WHERE( custom_field_id=?)", field.name(),
            field.name()},
        {Field::CustomUIField, "UPDATE qorm_custom.custom_fields SET ui_option=? WHERE( custom_field_id=? )",
            static_cast<int>(field.customUI()), QString::number(field.customUI())},
        {Field::AttributesField, "UPDATE qorm_custom.custom_fields SET editability=? WHERE( custom_field_id=?)",
            static_cast<int>(field.attributes()), QString::number(field.attributes())},
        {Field::MultipleSelection, "UPDATE qorm_custom.custom_fields SET allow_multiple=? WHERE( custom_field_id=?)",
            field.isMultipleSelection() ? 1 : 0, field.isMultipleSelection() ? "true" : "false"},
        {Field::Required, "UPDATE qorm_custom.custom_fields SET required=? WHERE( custom_field_id=?)",
            field.isRequiredField() ? 1 : 0, field.isRequiredField() ? "true" : "false"},
    };
    // With nothing marked the function returns before any query or transaction.
    bool marked = field.isDirty(Field::AllowedValues);
    for (const Property &property : properties)
        marked = marked || field.isDirty(property.mark);
    if (!marked)
        return Database::Util::Unchanged;

    // An UPDATE that matches no row is not an SQL error, so a missing definition has to be found
    // before the statements run.
    const int fieldId = field.customFieldID();
    if (!Database::Util::isValidDatabaseID(fieldId)
        || !Database::Util::isValidDatabaseID(
            gConnection, QStringLiteral("custom_fields"), QStringLiteral("custom_field_id"), fieldId)) {
        qCWarning(lcLibrary) << "SQL::updateCustomField: no custom field with id" << fieldId;
        return Database::Util::UpdateFailed;
    }

    // All or nothing, so that the marks left set are exactly what was not written.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid()) {
        qCWarning(lcLibrary) << "SQL::updateCustomField: can't create transaction for" << field.name();
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool changed = false;
    for (const Property &property : properties) {
        if (!field.isDirty(property.mark))
            continue;
        Database::Util::updateResultHelper(Database::Util::executeUpdateQuery(QString::fromLatin1(property.statement),
                                               gConnection, {property.value, fieldId}),
            failed, changed);
        // Returning destroys the uncommitted transaction, which takes back the properties written
        // earlier in the loop.
        if (failed) {
            if (property.mark == Field::Name)
                qCWarning(lcLibrary) << "CustomField::rename: failed to rename to" << field.name();
            else
                qCWarning(lcLibrary) << "SQL::updateCustomField: failed to update to" << qPrintable(property.shown)
                                     << "for" << field.name();
            return Database::Util::UpdateFailed;
        }
    }
    // Runs after the plain properties because updateAllowedValues reads the stored field again and
    // may name a new group after it, so a rename must already be in place.
    if (field.isDirty(Field::AllowedValues)) {
        updateAllowedValues(field, failed, changed);
        if (failed) {
            qCWarning(lcLibrary) << "SQL::updateCustomField: failed to update the allowed values of" << field.name();
            return Database::Util::UpdateFailed;
        }
    }
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "SQL::updateCustomField: failed to commit the changes of" << field.name();
        return Database::Util::UpdateFailed;
    }
    // Cleared only after the commit succeeded. Doing it inside the loop would lose the marks of
    // changes that a later failure rolls back.
    for (const Property &property : properties)
        field.clearDirty(property.mark);
    field.clearDirty(Field::AllowedValues);
    return changed ? Database::Util::Updated : Database::Util::Unchanged;
}

// Drops the columns first and removes the row, its group link and its group last. The column drops
// cannot be rolled back, so if something fails the row is still there to name the key, and the
// call can be repeated.
bool deleteCustomField(int fieldId)
{
    if (!Database::Util::isValidDatabaseID(fieldId)) {
        qCWarning(lcLibrary) << "CustomField::remove: invalid id" << fieldId;
        return false;
    }
    // Everything removed is named by the stored row: its key, kind and group.
    const Qorm::CustomMetaDataFieldData stored = getCustomField(fieldId);
    // The key is about to be placed in ALTER statements, so a stored key of any other form stops
    // the removal before anything is touched.
    if (!stored.isValid() || !isColumnKey(stored.key())) {
        qCWarning(lcLibrary) << "CustomField::remove: unknown column for field" << fieldId << stored.key();
        return false;
    }
    for (const QString &table : customTablesForValueStorage(stored.extends())) {
        // A column gone already (an earlier removal that stopped half way) is not in the way.
        bool ok = false;
        const bool present = hasColumn(table, stored.key(), ok);
        // Not knowing whether the column exists counts as a failure: going on could delete the row
        // and leave a column that no definition names.
        if (!ok || (present && !dropColumn(table, stored.key()))) {
            qCWarning(lcLibrary) << "Failed to clean out columns" << stored.key() << "from database";
            return false;
        }
    }
    // Covers only the rows, as the column drops above have already taken effect. The chain stops
    // at the first step that fails.
    Database::Transaction transaction(gConnection);
    bool removed = transaction.isValid() && deleteCustomFieldRow(fieldId)
        && Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM qorm_custom.link_custom_fields_groups WHERE( custom_field_id=? )"), gConnection,
            {fieldId});
    // The group id comes from the record read at the start, so it is still known although the link
    // row has been deleted by now.
    if (removed && stored.allowedValues().isValid())
        removed = SQL::CustomMetaDataFieldValues::deleteFieldValuesGroup(stored.allowedValues().id());
    // An uncommitted transaction is rolled back on return, which restores the row and the link.
    // The next attempt finds the columns absent and goes straight to this part.
    if (!removed || !transaction.commit()) {
        qCWarning(lcLibrary) << "Failed to clean out custom_field from database";
        return false;
    }
    return true;
}

bool deleteCustomField(const Qorm::CustomMetaDataFieldData &field)
{
    return deleteCustomField(field.customFieldID());
}

// Reads all fields of the kind. The id is checked here first to spare the definitions query that
// allBasic would make.
QMap<QString, QVariant> extendsvalues(
    Extends extends, const QString &table, const QString &idColumn, int entityId, bool defaults)
{
    if (!Database::Util::isValidDatabaseID(entityId))
        return {};
    return extendsvalues(extends, table, idColumn, entityId, allBasic(extends), defaults);
}

// Returns the column as the database gives it, without typedValue: a Bool arrives as a number and
// a list as its JSON text. Use the map-returning functions for converted values. A null result can
// mean a refused argument, an unknown key, no row or a stored NULL.
QVariant extendsvalue(Extends, const QString &table, const QString &idColumn, int entityId, const QString &columnKey)
{
    if (!checkEntry("CustomMetaDataField::extendsvalue:", table, idColumn, entityId))
        return {};
    // The form is tested first, so a malformed key costs no query.
    if (!isColumnKey(columnKey) || type(columnKey) == QVariant::Invalid)
        return {};
    return querySingleVariant(
        QStringLiteral("SELECT %1 FROM qorm_custom.%2 WHERE( %3=? )").arg(columnKey, table, idColumn), gConnection,
        {entityId});
}

bool customFieldEntryExistsForEntry(Extends, const QString &table, const QString &idColumn, int entityId)
{
    if (!checkEntry("CustomMetaDataField::customFieldEntryExistsForEntry:", table, idColumn, entityId))
        return false;
    return entryExists(table, idColumn, entityId);
}

// Returns Unchanged if the row was there, Updated if it was created now and UpdateFailed if the
// arguments were refused or the insert failed.
int ensureCustomFieldEntryExistsForEntry(Extends, const QString &table, const QString &idColumn, int entityId)
{
    if (!checkEntry("CustomMetaDataField::ensureCustomFieldEntryExistsForEntry:", table, idColumn, entityId))
        return Database::Util::UpdateFailed;
    if (entryExists(table, idColumn, entityId))
        return Database::Util::Unchanged;
    return insertEntry(table, idColumn, entityId) ? Database::Util::Updated : Database::Util::UpdateFailed;
}

// Stores one value: checks the target, converts the value to the field's type, then updates the
// entity's row or creates it together with the value. A value that cannot be converted is refused
// with UpdateFailed and nothing is written.
int setCustomFieldValue(Extends, const QString &table, const QString &idColumn, int entityId, const QString &columnKey,
    const QVariant &value)
{
    if (!checkEntry("CustomMetaDataField::setValue:", table, idColumn, entityId))
        return Database::Util::UpdateFailed;
    // The key reaches the statement's text only once the definitions table knows it.
    const QVariant::Type fieldType = isColumnKey(columnKey) ? type(columnKey) : QVariant::Invalid;
    // The conversion works in place on this copy; the original is still needed to tell an empty
    // value from a null one and to show in the warning.
    QVariant converted = value;
    if (fieldType == QVariant::Invalid || !Qorm::CustomMetaDataFieldData::conformValueToType(converted, fieldType)) {
        qCWarning(lcLibrary) << "CustomMetaDataField::setValue: unexpected type" << columnKey << value
                             << "Expected:" << fieldType << "and could not convert to it";
        return Database::Util::UpdateFailed;
    }
    // An empty list is an empty text, not a missing value (a null text would be bound as NULL).
    if (converted.type() == QVariant::String && converted.toString().isNull() && !value.isNull())
        converted = QString(QLatin1String(""));
    // Stored date-times are UTC, as they are read.
    if (fieldType == QVariant::DateTime && converted.type() == QVariant::DateTime && converted.toDateTime().isValid())
        converted = Database::Util::toDatabaseDate(converted.toDateTime());
    // A single UPDATE needs no transaction, and its result is passed on, so writing to an existing
    // row can also report Unchanged.
    if (entryExists(table, idColumn, entityId))
        return updateValue(table, idColumn, entityId, columnKey, converted);
    // The new row and its value stand or fall together.
    Database::Transaction transaction(gConnection);
    if (!transaction.isValid() || !insertEntry(table, idColumn, entityId))
        return Database::Util::UpdateFailed;
    const Database::Util::UpdateResult result = updateValue(table, idColumn, entityId, columnKey, converted);
    // Leaving without a commit rolls back the insert, so no empty row remains for a value that was
    // not stored.
    if (result == Database::Util::UpdateFailed)
        return result;
    if (!transaction.commit()) {
        qCWarning(lcLibrary) << "CustomMetaDataField::setValue - update failed";
        return Database::Util::UpdateFailed;
    }
    // The row was made for the value: something was written.
    return Database::Util::Updated;
}

// Rewrites a map whose custom part may be keyed by user-visible names so that it is keyed by
// column keys, with matching type names under customtypes. If Rating is the name of the Int field
// field_3, an entry Rating = 4 becomes field_3 = 4 with the type int. Returns true when at least
// one entry was renamed or given its type.
bool normaliseCustomFields(QMap<QString, QVariant> &map)
{
    const QString customKey = QStringLiteral("custom");
    const QString typesKey = QStringLiteral("customtypes");
    if (!map.contains(customKey))
        return false;
    QVariantMap custom = map.value(customKey).toMap();
    QVariantMap types = map.value(typesKey).toMap();
    const QString prefix = QStringLiteral("field_");
    // Normal means that each key has the prefix and a recorded type. An empty custom map passes
    // too, and neither case costs a query.
    bool normal = true;
    for (auto it = custom.cbegin(); it != custom.cend() && normal; ++it)
        normal = it.key().startsWith(prefix) && types.contains(it.key());
    if (normal)
        return false;

    bool changed = false;
    // Types are rebuilt from the definitions, so an entry that arrived with the map is not trusted
    // once anything in it needs work.
    types.clear();
    // A copy of the keys, because the loop removes and inserts entries in custom while it runs.
    const QStringList keys = custom.keys();
    for (const QString &key : keys) {
        // Testing the prefix is enough here, as the key is bound as a value and never becomes part
        // of the SQL text.
        if (key.startsWith(prefix)) {
            types.insert(key, typeName(getCustomFieldTypeByDatabaseKey(key)));
            changed = true;
            continue;
        }
        // A name without a definition is left under custom as it came and gets no type.
        const QString columnKey = getCustomFieldDatabaseKeyByUserName(key);
        if (columnKey.isEmpty())
            continue;
        // If the map already has an entry under the column key, the value stored under the user's
        // name replaces it.
        custom.insert(columnKey, custom.take(key));
        types.remove(key);
        types.insert(columnKey, typeName(getCustomFieldTypeByDatabaseKey(columnKey)));
        changed = true;
    }
    map.insert(customKey, custom);
    map.insert(typesKey, types);
    return changed;
}

// The functions from here on bind the generic operations to one kind, table and id column, which
// keeps callers from mixing them up. Results and refusals are those of
// ensureCustomFieldEntryExistsForEntry.
int ensureCustomFieldEntryExistsForAsset(int assetId)
{
    return ensureCustomFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Assets, tableOf(AssetTable), idColumnOf(AssetTable), assetId);
}

int ensureCustomFieldEntryExistsForLogEntry(int logEntryId)
{
    return ensureCustomFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Logs, tableOf(LogEntryTable), idColumnOf(LogEntryTable), logEntryId);
}

int ensureCustomFieldEntryExistsForMarker(int markerId)
{
    return ensureCustomFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Markers, tableOf(MarkerTable), idColumnOf(MarkerTable), markerId);
}

// Sequence markers use the Logs definitions but have their own table and id column, so the same
// field can hold different values for a log entry and for a sequence marker.
int ensureCustomFieldEntryExistsForSequenceMarker(int entryId)
{
    return ensureCustomFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Logs, tableOf(SequenceMarkerTable), idColumnOf(SequenceMarkerTable), entryId);
}

// Also false, with a warning, for an invalid id, so false alone does not mean that the asset
// merely lacks an entry.
bool customFieldEntryExistsForAsset(int assetId)
{
    return customFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Assets, tableOf(AssetTable), idColumnOf(AssetTable), assetId);
}

bool customFieldEntryExistsForLogEntry(int logEntryId)
{
    return customFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Logs, tableOf(LogEntryTable), idColumnOf(LogEntryTable), logEntryId);
}

bool customFieldEntryExistsForMarker(int markerId)
{
    return customFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Markers, tableOf(MarkerTable), idColumnOf(MarkerTable), markerId);
}

bool customFieldEntryExistsForSequenceMarker(int entryId)
{
    return customFieldEntryExistsForEntry(
        Qorm::CustomMetaDataFieldData::Logs, tableOf(SequenceMarkerTable), idColumnOf(SequenceMarkerTable), entryId);
}

// Queries the Assets definitions on each call; for many assets, fetch them once with allBasic and
// use values().
QMap<QString, QVariant> CustomAssetField::allValues(int assetId, bool defaults)
{
    return extendsvalues(
        Qorm::CustomMetaDataFieldData::Assets, tableOf(AssetTable), idColumnOf(AssetTable), assetId, defaults);
}

// Creates the asset's row if it has none, so ensureCustomFieldEntryExistsForAsset need not be
// called first. The result is one of the update result codes.
int CustomAssetField::setValue(int assetId, const QString &columnKey, const QVariant &value)
{
    return setCustomFieldValue(
        Qorm::CustomMetaDataFieldData::Assets, tableOf(AssetTable), idColumnOf(AssetTable), assetId, columnKey, value);
}

// Always fills in defaults, so a log entry without a row reads false or 0 for Bool and numeric
// fields.
QMap<QString, QVariant> CustomLogField::allValues(int logEntryId)
{
    return extendsvalues(
        Qorm::CustomMetaDataFieldData::Logs, tableOf(LogEntryTable), idColumnOf(LogEntryTable), logEntryId, true);
}

int CustomLogField::setValue(int logEntryId, const QString &columnKey, const QVariant &value)
{
    return setCustomFieldValue(Qorm::CustomMetaDataFieldData::Logs, tableOf(LogEntryTable), idColumnOf(LogEntryTable),
        logEntryId, columnKey, value);
}

// Takes definitions of the Logs kind, like CustomLogField::values, but reads them from the
// sequence marker table.
QMap<QString, QVariant> CustomSequenceMarkerField::values(
    int entryId, const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    return extendsvalues(Qorm::CustomMetaDataFieldData::Logs, tableOf(SequenceMarkerTable),
        idColumnOf(SequenceMarkerTable), entryId, fields, true);
}

QMap<QString, QVariant> CustomSequenceMarkerField::allValues(int entryId)
{
    return extendsvalues(Qorm::CustomMetaDataFieldData::Logs, tableOf(SequenceMarkerTable),
        idColumnOf(SequenceMarkerTable), entryId, true);
}

// Writes to the sequence marker table only; a log entry's value for the same column key is not
// affected.
int CustomSequenceMarkerField::setValue(int entryId, const QString &columnKey, const QVariant &value)
{
    return setCustomFieldValue(Qorm::CustomMetaDataFieldData::Logs, tableOf(SequenceMarkerTable),
        idColumnOf(SequenceMarkerTable), entryId, columnKey, value);
}

// Passing a null value is the way to a stored NULL, which values() then reports as null because
// markers are read without defaults.
int CustomMarkerField::setValue(int markerId, const QString &columnKey, const QVariant &value)
{
    return setCustomFieldValue(Qorm::CustomMetaDataFieldData::Markers, tableOf(MarkerTable), idColumnOf(MarkerTable),
        markerId, columnKey, value);
}

} // namespace SQL::CustomMetaDataField
