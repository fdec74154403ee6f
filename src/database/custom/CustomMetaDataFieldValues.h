#pragma once

#include "records/metadata/CustomMetaDataFieldValuesData.h"

#include <QList>
#include <QVariant>
#include <QVector>

// The groups of allowed values of custom fields, qorm_custom.custom_group_values.
namespace SQL::CustomMetaDataFieldValues {

// The group's values in row order, texts trimmed; a text repeated in the group is read once
// (with a warning).
QList<Qorm::CustomMetaDataFieldValuesDataValue> getGroupValues(int groupId);
// The same from the group's rows (group_value_id, value, thumbnail); a missing cell reads as null.
QList<Qorm::CustomMetaDataFieldValuesDataValue> groupValuesFromRows(const QList<QVector<QVariant>> &rows, int groupId);

// Rewrites the group's values in locale order of their texts (each gets a new id). The rewrite
// is one transaction: when it fails, the group keeps its values in their old order.
bool sortGroupValues(int groupId);

} // namespace SQL::CustomMetaDataFieldValues
