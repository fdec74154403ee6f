#include "CustomMetaDataField.h"

#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "util/json/JSON.h"

#include <QRegularExpression>

namespace SQL::CustomMetaDataField {

namespace {

const QString gConnection = QStringLiteral("qorm_custom");

// A missing value: the type's default when asked for, else null.
QVariant replacement(const Qorm::CustomMetaDataFieldData &field, bool defaults)
{
    return defaults ? defaultForType(field.type()) : QVariant();
}

QVariant typedValue(const Qorm::CustomMetaDataFieldData &field, const QVariant &stored, bool defaults)
{
    if (stored.isNull())
        return replacement(field, defaults);
    switch (static_cast<int>(field.type())) {
    case QVariant::DateTime: {
        const QDateTime dateTime = stored.toDateTime();
        return dateTime.isValid() ? QVariant(Database::Util::fromDatabaseDate(dateTime)) : stored;
    }
    case QVariant::Bool:
        return QVariant(stored.toInt() > 0);
    case QVariant::String: {
        // Text, also where the driver hands a binary-collated column over as bytes. Lists of
        // texts are stored as their JSON array text.
        const QString text = Database::Util::toString(stored);
        const QByteArray bytes = text.toUtf8();
        if (!bytes.startsWith('[') || !bytes.endsWith(']'))
            return text;
        const QVariant parsed = JSON::JSONToVariant(bytes);
        if (parsed.isNull())
            return text;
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
        return JSON::JSONToVariant(Database::Util::toString(stored).toUtf8());
    default:
        return stored;
    }
}

const QString gMarkerTable = QStringLiteral("link_custom_marker_data");
const QString gMarkerIdColumn = QStringLiteral("marker_id");

// The table and its id column are the program's own names; the id is bound.
bool entryExists(const QString &table, const QString &idColumn, int entityId)
{
    return querySingleInt(QStringLiteral("SELECT COUNT(*) FROM qorm_custom.%1 WHERE( %2=? )").arg(table, idColumn),
               gConnection, {entityId})
        > 0;
}

int ensureEntryExists(const QString &table, const QString &idColumn, int entityId)
{
    if (entryExists(table, idColumn, entityId))
        return Database::Util::Unchanged;
    if (Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO qorm_custom.%1 (%2 ) VALUES( ? )").arg(table, idColumn), gConnection,
            {entityId}))
        return Database::Util::Updated;
    qCWarning(lcLibrary) << "Failed to add CustomMetaDataField database entry";
    return Database::Util::UpdateFailed;
}

// The key reaches the statement's text only once the definitions table knows it as a column key.
int setCustomFieldValue(
    const QString &table, const QString &idColumn, int entityId, const QString &columnKey, const QVariant &value)
{
    const QVariant::Type fieldType = isColumnKey(columnKey) ? type(columnKey) : QVariant::Invalid;
    QVariant converted = value;
    if (fieldType == QVariant::Invalid || !Qorm::CustomMetaDataFieldData::conformValueToType(converted, fieldType)) {
        qCWarning(lcLibrary) << "CustomMetaDataField::setValue: unexpected type" << columnKey << value
                             << "Expected:" << fieldType << "and could not convert to it";
        return Database::Util::UpdateFailed;
    }
    ensureEntryExists(table, idColumn, entityId);
    const Database::Util::UpdateResult result = Database::Util::executeUpdateQuery(
        QStringLiteral("UPDATE qorm_custom.%1 SET %2=? WHERE( %3=? )").arg(table, columnKey, idColumn), gConnection,
        {converted, entityId});
    if (result == Database::Util::UpdateFailed)
        qCWarning(lcLibrary) << "CustomMetaDataField::setValue - update failed";
    return result;
}

} // namespace

QVariant::Type type(const QString &columnKey)
{
    const QString name = querySingleString(
        QStringLiteral("SELECT type FROM qorm_custom.custom_fields WHERE column_key=?"), gConnection, {columnKey});
    const QVariant::Type found = name.isEmpty() ? QVariant::Invalid : QVariant::nameToType(name.toLatin1().constData());
    if (found == QVariant::Invalid)
        qCWarning(lcLibrary) << "CustomField::type: could not retrieve type for" << columnKey;
    return found;
}

int ensureCustomFieldEntryExistsForMarker(int markerId)
{
    return ensureEntryExists(gMarkerTable, gMarkerIdColumn, markerId);
}

int CustomMarkerField::setValue(int markerId, const QString &columnKey, const QVariant &value)
{
    return setCustomFieldValue(gMarkerTable, gMarkerIdColumn, markerId, columnKey, value);
}

bool isColumnKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^field_[0-9]{1,9}$"));
    return pattern.match(key).hasMatch();
}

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
    qCWarning(lcLibrary) << "Unknown custom field";
    return {};
}

QStringList names(Extends extends)
{
    return queryStringList(QStringLiteral("SELECT name FROM qorm_custom.custom_fields WHERE ( extends=? )"),
        gConnection, {static_cast<int>(extends)});
}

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

QMap<QString, QVariant> fillWithValuesOrDefaults(
    const QList<Qorm::CustomMetaDataFieldData> &fields, const QList<QVariant> &values, bool defaults)
{
    QMap<QString, QVariant> result;
    const bool haveRow = values.size() == fields.size();
    for (int i = 0; i < fields.size(); ++i) {
        const Qorm::CustomMetaDataFieldData &field = fields.at(i);
        result.insert(field.key(), haveRow ? typedValue(field, values.at(i), defaults) : replacement(field, defaults));
    }
    return result;
}

QMap<QString, QVariant> extendsvalues(Extends, const QString &table, const QString &idColumn, int entityId,
    const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults)
{
    if (!Database::Util::isValidDatabaseID(entityId) || fields.isEmpty())
        return {};
    if (!Database::Util::isPlainName(table) || !Database::Util::isPlainName(idColumn)) {
        qCWarning(lcLibrary) << "CustomMetaDataField::extendsvalues: not a table and column:" << table << idColumn;
        return {};
    }
    // Fields whose key is no column key are read as missing rather than put into the statement.
    QList<Qorm::CustomMetaDataFieldData> readable;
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
    if (!readable.isEmpty()) {
        values = Database::Util::executeMultiColumnSelectQuery(
            QStringLiteral("SELECT %1 FROM qorm_custom.%2 WHERE( %3=? )")
                .arg(keys.join(QLatin1Char(',')), table, idColumn),
            gConnection, readable.size(), {entityId});
    }
    QMap<QString, QVariant> result = fillWithValuesOrDefaults(readable, values, defaults);
    for (const Qorm::CustomMetaDataFieldData &field : qAsConst(unreadable)) {
        if (!result.contains(field.key()))
            result.insert(field.key(), replacement(field, defaults));
    }
    return result;
}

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
    field.clearDirty();
    return field;
}

QMap<QString, QVariant> CustomMarkerField::values(int markerId, const QList<Qorm::CustomMetaDataFieldData> &fields)
{
    return extendsvalues(Qorm::CustomMetaDataFieldData::Markers, QStringLiteral("link_custom_marker_data"),
        QStringLiteral("marker_id"), markerId, fields, false);
}

QMap<QString, QVariant> CustomMarkerField::allValues(int markerId)
{
    if (!Database::Util::isValidDatabaseID(markerId))
        return {};
    return values(markerId, allBasic(Qorm::CustomMetaDataFieldData::Markers));
}

} // namespace SQL::CustomMetaDataField
