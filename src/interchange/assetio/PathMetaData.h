#pragma once

#include "interchange/assetio/ScanAssetMetaData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QList>
#include <QString>

// Metadata carried by where a media file lies and how it is named: file-path and file-name
// mappings read the path's own text; no file is opened. Any thread.
namespace AssetIO {

// What the one mapping takes out of the path; empty, with a debug line, when its import fails.
ScanAssetMetaData extractFileNameoPathMetaData(
    const QString &path, QList<Qorm::CustomMetaDataFieldData> &customFields, const Qorm::MetadataMapping &mapping);
// Every file-path and file-name mapping whose file-name rule takes the path, in list order; a
// value from an earlier mapping stays.
ScanAssetMetaData extractFilePathMetaData(const QString &path, QList<Qorm::CustomMetaDataFieldData> &customFields,
    const QList<Qorm::MetadataMapping> &mappings);

} // namespace AssetIO
