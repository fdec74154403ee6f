#pragma once

#include "records/metadata/CustomMetaDataFieldData.h"
#include "util/core/Maybe.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Custom metadata fields of the asset database: their definitions in
// qorm_custom.custom_fields, and their values, one column per field (named by the field's
// column key) in the value table of the entity kind the field extends.
//
// A column key names a column and cannot be bound, so only keys of the form field creation
// gives ("field_" and a number) ever reach a statement's text; every other value is bound.
namespace SQL::CustomMetaDataField {

using Extends = Qorm::CustomMetaDataFieldData::Extends;

// Whether the text has the form of a generated column key.
bool isColumnKey(const QString &key);

// The value tables of a kind, without schema: log-entry fields also serve sequence markers.
QStringList customTablesForValueStorage(Extends extends);

// The names of all fields of a kind, in the database's row order.
QStringList names(Extends extends);

// How many entities hold a value for the field (the non-NULL values of its column over the
// kind's value tables); -1 when a count failed or the field's key is not a column key.
int usedBy(const Qorm::CustomMetaDataFieldData &field);

// The value a field of that type reads as without a stored value, when defaults are asked for.
QVariant defaultForType(QVariant::Type type);

// The values of the fields read from one entity's row, by column key; every field gets an entry.
// Values that are missing (no row, NULL) become the type's default with the flag set, else a
// null value. An entity id that is not valid or an empty list gives an empty map.
QMap<QString, QVariant> extendsvalues(Extends extends, const QString &table, const QString &idColumn, int entityId,
    const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults);

// Turns the stored values (in field order) into typed values by column key.
QMap<QString, QVariant> fillWithValuesOrDefaults(
    const QList<Qorm::CustomMetaDataFieldData> &fields, const QList<QVariant> &values, bool defaults);

namespace CustomAssetField {
QMap<QString, QVariant> values(int assetId, const QList<Qorm::CustomMetaDataFieldData> &fields, bool defaults);
} // namespace CustomAssetField

namespace CustomLogField {
// Missing values read as their type's default.
QMap<QString, QVariant> values(int logEntryId, const QList<Qorm::CustomMetaDataFieldData> &fields);
} // namespace CustomLogField

// The value type of the field with that column key; Invalid (with a warning) when no field has it.
QVariant::Type type(const QString &columnKey);

// Makes sure the marker has its row of custom values, inserting it when missing: Unchanged when
// it was there, Updated when it was inserted, UpdateFailed (with a warning) when the insert failed.
int ensureCustomFieldEntryExistsForMarker(int markerId);

// Id, UUID, column key and type of every field of a kind, in the database's row order.
QList<Qorm::CustomMetaDataFieldData> allBasic(Extends extends);
// The field of one definition row (custom_field_id, custom_field_uuid, column_key, type), without
// dirty marks; a type name Qt does not know reads as Invalid. Nothing for a row that has not four
// cells.
Maybe<Qorm::CustomMetaDataFieldData> fieldFromRow(const QVector<QVariant> &row, Extends extends);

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
