#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/mappings/MetadataFieldMapping.h"
#include "records/mappings/MetadataMapping.h"
#include "records/searchfields/SearchVocabulary.h"

#include <QString>
#include <QStringList>

// Moving one value between a field mapping and an asset metadata record. The store operations
// take the field mapping by value: the sample value they load and set is their copy's.
namespace AssetIO {

// Shapes the text by the field mapping's string format: "?" stands for the value, "\?" for a
// question mark, and a leading "[separator]" joins it to the current sample text under Append.
// Field mappings that are not of string type get the value unchanged.
QString formatValue(QString value, const Qorm::MetadataFieldMapping &fieldMapping);

// The record's current value of the mapped field as the field mapping's sample value.
void loadValue(const AssetMetaData &record, Qorm::MetadataFieldMapping &fieldMapping);

// Writes the text into the record by the field mapping's overwrite behaviour. True when stored,
// or dropped with a warning under Ignore; false when refused (strict Append on a non-string
// field, a value that does not convert, a field that cannot be written).
bool storeValue(Qorm::MetadataFieldMapping fieldMapping, QString value, AssetMetaData &record, bool strict);
// The list as it is into a custom field; fixed fields are refused.
bool storeMultiValue(Qorm::MetadataFieldMapping fieldMapping, QStringList values, AssetMetaData &record, bool strict);

// Copies the source's value of the field (NO_FIELD: the custom field of that name) over the
// target's; an empty source value is not copied.
void copyField(AssetMetaData &target, const AssetMetaData &source, Search::Field field, QString customField);
// Copies what the mapping leaves to the format's own reading: with defaults, the default fields
// and custom values that no field mapping targets; always the log entries, markers and asset
// path, where the source has them.
void copyFieldsNotInMapping(AssetMetaData &target, const AssetMetaData &source, const Qorm::MetadataMapping &mapping);

} // namespace AssetIO
