#pragma once

#include "records/metadata/CustomMetaDataFieldValuesData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The groups of allowed values of custom fields: qorm_custom.custom_groups (id and name) and
// qorm_custom.custom_group_values (one row per allowed value). Texts are kept trimmed and unique
// within a group. Ids of 0 or less are refused with a warning before any statement.
namespace SQL::CustomMetaDataFieldValues {

// A new, empty group of that name: a record carrying only its id (the name stays empty in it);
// an invalid record for an empty name or a failed insert.
Qorm::CustomMetaDataFieldValuesData createFieldValuesGroup(const QString &name);
// The id of the (first) group with that name; -1 when there is none.
int findGroupByName(const QString &name);
// Id, name and values of the group, without dirty marks; an invalid record when there is none.
Qorm::CustomMetaDataFieldValuesData getFieldValuesGroup(int groupId);

// The group's values in row order, texts trimmed; a text repeated in the group is read once
// (with a warning).
QList<Qorm::CustomMetaDataFieldValuesDataValue> getGroupValues(int groupId);
// The same from the group's rows (group_value_id, value, thumbnail); a missing cell reads as null.
QList<Qorm::CustomMetaDataFieldValuesDataValue> groupValuesFromRows(const QList<QVector<QVariant>> &rows, int groupId);

// Writes the name when it is marked changed and then clears its mark; true when nothing was to
// be written.
bool updateFieldValuesGroup(Qorm::CustomMetaDataFieldValuesData &group);
// Deletes the group's row (not its values, nor the link of its field).
bool deleteFieldValuesGroup(int groupId);

// Replace the group's values (each gets a new id). Refused, with nothing written, for repeated
// texts or a group that has no row. The rewrite is one transaction: when it fails, the group
// keeps its old values.
bool updateFieldValuesGroupValues(int groupId, const QList<Qorm::CustomMetaDataFieldValuesDataValue> &values);
bool updateFieldValuesGroupValues(int groupId, const QStringList &values);

// Whether the first text sorts before the second in the current locale.
bool localeAwareCompare(
    const Qorm::CustomMetaDataFieldValuesDataValue &first, const Qorm::CustomMetaDataFieldValuesDataValue &second);
// Rewrites the group's values in locale order of their texts (each gets a new id). The rewrite
// is one transaction: when it fails, the group keeps its values in their old order.
bool sortGroupValues(int groupId);

// Adds the trimmed text; the new value's id, or -1 for an empty or repeated text, a group that
// has no row, or a failed insert.
int addValueToGroup(int groupId, const QString &value);
// The id of the group's value with the trimmed text; -1 when there is none.
int findValueInGroup(int groupId, const QString &value);
// The group of the value; -1 when there is none.
int groupIdFromGroupValueID(int valueId);
// Sets the value's text as given; false for a text its group holds already (also the value's
// own), a value that has no row, or a failed update.
bool updateValueInGroup(int valueId, const QString &value);
bool deleteValueFromGroup(int valueId);

} // namespace SQL::CustomMetaDataFieldValues
