#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVector>

// Custom metadata fields of the asset database: their definitions in
// qorm_custom.custom_fields (with the link to a group of allowed values in
// qorm_custom.link_custom_fields_groups), and their values, one column per field (named by the
// field's column key) in the value table of the entity kind the field extends.
//
// A column key names a column and cannot be bound, so only keys of the form field creation
// gives ("field_" and a number) ever reach a statement's text; every other value is bound. Keys
// that callers hand over as text are confirmed by the definitions table first, and the columns
// that field removal drops are those of the definition row read by id, never a record's.
namespace SQL::CustomMetaDataField {

using Extends = Qorm::CustomMetaDataFieldData::Extends;

// Whether the text has the form of a generated column key.
bool isColumnKey(const QString &key);

// The value tables of a kind, without schema: log-entry fields also serve sequence markers.
QStringList customTablesForValueStorage(Extends extends);

// The ten columns of a full definition read, in the order fieldFromFullRow takes them.
QString getColumnsForSelect();
// The field of one full definition row, without dirty marks and without its group; nothing for a
// row that has not ten cells.
Maybe<Qorm::CustomMetaDataFieldData> fieldFromFullRow(const QVector<QVariant> &row);

// Whole definitions with their group of allowed values; an invalid record when there is none.
Qorm::CustomMetaDataFieldData getCustomField(int fieldId);
Qorm::CustomMetaDataFieldData getCustomFieldByUserName(const QString &name);
Qorm::CustomMetaDataFieldData getCustomFieldByDatabaseKey(const QString &columnKey);

// Single values of a definition; -1, an empty text or Invalid when there is none.
int getCustomFieldIdFromUUID(const QUuid &uuid);
bool isCustomFieldNameInUse(const QString &name);
QString getCustomFieldName(int fieldId);
QString name(int fieldId);
QString getCustomFieldDatabaseKeyByUserName(const QString &name);
QVariant::Type getCustomFieldTypeByDatabaseKey(const QString &columnKey);
QVariant::Type getCustomFieldTypeByUserName(const QString &name);
// The field's kind; -1 when no field has the key.
int extends(const QString &columnKey);

// Whole definitions of every field, or of a kind, in the database's row order.
QList<Qorm::CustomMetaDataFieldData> all();
QList<Qorm::CustomMetaDataFieldData> all(Extends extends);

// The names of all fields of a kind, in the database's row order.
QStringList names(Extends extends);
QStringList keys(Extends extends);
QStringList keysForType(QVariant::Type type);
// The groups of allowed values linked to the field.
QList<int> groupIDs(int fieldId);

// How many entities hold a value for the field (the non-NULL values of its column over the
// kind's value tables); -1 when a count failed or the field's key is not a column key.
int usedBy(const Qorm::CustomMetaDataFieldData &field);

// The value a field of that type reads as without a stored value, when defaults are asked for.
QVariant defaultForType(QVariant::Type type);

// Whether fields of that type can be created (the types with a value column type).
bool isSupportedType(QVariant::Type type);
// The value column's type for fields of that type ("INT UNSIGNED DEFAULT 0" for Bool); empty
// for a type that is not supported.
QString columnTypeForType(QVariant::Type type);

// Creates the definition row, the value column in every value table of the kind, and for icons
// or buttons an empty group of allowed values named like the field. The key is one that no field
// and no value table has. On success the record holds the new id and key (and a UUID when it had
// none); on failure nothing stays written.
bool createCustomField(Qorm::CustomMetaDataFieldData &field);
Qorm::CustomMetaDataFieldData createCustomField(const QString &name, QVariant::Type type, Extends extends,
    Qorm::CustomMetaDataFieldData::CustomUI ui, Qorm::CustomMetaDataFieldData::Attributes attributes,
    bool multipleSelection);
// The stored field of the record's name (replacing the record), else the record created.
bool ensureCustomFieldExists(Qorm::CustomMetaDataFieldData &field);

// Links the field (its id) to a group; refused when either already has a link or has no row.
bool linkCustomFieldToGroupOfAllowedValues(const Qorm::CustomMetaDataFieldData &field, int groupId);
// Removes the field's link to the group; false when there was none or the delete failed.
bool unlinkCustomFieldFromGroupOfAllowedValues(const Qorm::CustomMetaDataFieldData &field, int groupId);

// Writes the marked name, UI option, editability, flags and allowed values of a stored field in
// one transaction: a Database::Util::UpdateResult. The marks written are cleared; on failure
// nothing stays written and every mark stays. Type and kind are never changed.
int updateCustomField(Qorm::CustomMetaDataFieldData &field);

// Removes the stored field of that id: its value columns, its row, its link and its group. The
// key, kind and group are the stored row's.
bool deleteCustomField(int fieldId);
// The same for the record's id; nothing else of the record is used.
bool deleteCustomField(const Qorm::CustomMetaDataFieldData &field);

// The values of the fields read from one entity's row, by column key; every field gets an entry.
// Values that are missing (no row, NULL) become the type's default with the flag set, else a
// null value. An entity id that is not valid or an empty list gives an empty map.
QMap<QString, QVariant> extendsvalues(Extends extends, const QString &table, const QString &idColumn, int entityId,
    const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults);
// The same for every field of the kind.
QMap<QString, QVariant> extendsvalues(
    Extends extends, const QString &table, const QString &idColumn, int entityId, bool defaults);
// The stored value of one column, unconverted; invalid when there is none or the key is unknown.
QVariant extendsvalue(
    Extends extends, const QString &table, const QString &idColumn, int entityId, const QString &columnKey);

// Turns the stored values (in field order) into typed values by column key.
QMap<QString, QVariant> fillWithValuesOrDefaults(
    const QList<Qorm::CustomMetaDataFieldData> &fields, const QList<QVariant> &values, bool defaults);

// Whether the entity has its row in the value table.
bool customFieldEntryExistsForEntry(Extends extends, const QString &table, const QString &idColumn, int entityId);
// Makes sure the entity has its row, inserting it when missing: Unchanged when it was there,
// Updated when it was inserted, UpdateFailed (with a warning) when the insert failed.
int ensureCustomFieldEntryExistsForEntry(Extends extends, const QString &table, const QString &idColumn, int entityId);
// Writes one value, converted to the field's type (date-times as UTC), into the entity's row
// (made when missing): a Database::Util::UpdateResult. Failed, with nothing written, for a key no
// field has, a value that does not convert, or an id of 0 or less.
int setCustomFieldValue(Extends extends, const QString &table, const QString &idColumn, int entityId,
    const QString &columnKey, const QVariant &value);

// Moves the values of a record's JSON map ("custom", "customtypes") from field names to column
// keys and types them from the definitions; whether the map changed.
bool normaliseCustomFields(QMap<QString, QVariant> &map);

// The value type of the field with that column key; Invalid (with a warning) when no field has it.
QVariant::Type type(const QString &columnKey);

int ensureCustomFieldEntryExistsForAsset(int assetId);
int ensureCustomFieldEntryExistsForLogEntry(int logEntryId);
int ensureCustomFieldEntryExistsForMarker(int markerId);
int ensureCustomFieldEntryExistsForSequenceMarker(int entryId);
bool customFieldEntryExistsForAsset(int assetId);
bool customFieldEntryExistsForLogEntry(int logEntryId);
bool customFieldEntryExistsForMarker(int markerId);
bool customFieldEntryExistsForSequenceMarker(int entryId);

// Id, UUID, column key and type of every field of a kind, in the database's row order.
QList<Qorm::CustomMetaDataFieldData> allBasic(Extends extends);
// The field of one definition row (custom_field_id, custom_field_uuid, column_key, type), without
// dirty marks; a type name Qt does not know reads as Invalid. Nothing for a row that has not four
// cells.
Maybe<Qorm::CustomMetaDataFieldData> fieldFromRow(const QVector<QVariant> &row, Extends extends);

// Per kind: values reads the given fields, allValues every field of the kind; setValue writes
// one value as setCustomFieldValue does.
namespace CustomAssetField {
QMap<QString, QVariant> values(int assetId, const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults);
QMap<QString, QVariant> allValues(int assetId, bool defaults);
int setValue(int assetId, const QString &columnKey, const QVariant &value);
} // namespace CustomAssetField

namespace CustomLogField {
// Missing values read as their type's default.
QMap<QString, QVariant> values(int logEntryId, const QList<Qorm::CustomMetaDataFieldData> &fields);
QMap<QString, QVariant> allValues(int logEntryId);
int setValue(int logEntryId, const QString &columnKey, const QVariant &value);
} // namespace CustomLogField

// Sequence markers hold the values of the log-entry fields.
namespace CustomSequenceMarkerField {
QMap<QString, QVariant> values(int entryId, const QList<Qorm::CustomMetaDataFieldData> &fields);
QMap<QString, QVariant> allValues(int entryId);
int setValue(int entryId, const QString &columnKey, const QVariant &value);
} // namespace CustomSequenceMarkerField

namespace CustomMarkerField {
QMap<QString, QVariant> values(int markerId, const QList<Qorm::CustomMetaDataFieldData> &fields);
// Every custom value of the marker by column key; empty for an id that is not valid.
QMap<QString, QVariant> allValues(int markerId);
// Writes one value, converted to the field's type, into the marker's row (made when missing). A
// Database::Util::UpdateResult: failed, with nothing written, for a key no marker field has or a
// value that does not convert.
int setValue(int markerId, const QString &columnKey, const QVariant &value);
} // namespace CustomMarkerField

} // namespace SQL::CustomMetaDataField
