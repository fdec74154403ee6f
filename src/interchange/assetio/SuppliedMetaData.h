#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ScanAssetMetaData.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QList>

// Supplied metadata taken over into records. Custom values are named by a field's key (which
// begins with "field_") or by its user name; the prefix alone tells which.
namespace AssetIO {

ScanAssetMetaData toScanAssetMetaData(const AssetMetaData &data);
// Sets each supplied clip text that is not empty.
void addSuppliedClipMetaData(const ScanAssetMetaData &supplied, Qorm::ClipData &clip);
// Sets the values given under field keys; user names are skipped.
void addSuppliedCustomMetaData(const ScanAssetMetaData &supplied, Qorm::AssetData &asset);
// Sets the values of the asset fields they name: by key, or by user name when the first name is one.
void addSuppliedCustomMetaData(
    const ScanAssetMetaData &supplied, const QList<Qorm::CustomMetaDataFieldData> &fields, Qorm::AssetData &asset);
void addSuppliedCustomMetaDataFromUserNames(
    const ScanAssetMetaData &supplied, const QList<Qorm::CustomMetaDataFieldData> &fields, Qorm::AssetData &asset);

} // namespace AssetIO
