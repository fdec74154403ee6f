#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QList>
#include <QString>

class QIODevice;

// Writing asset records out as a metadata file. Each entry returns an error text, empty on
// success.
namespace AssetIO {

// Only formats whose import class writes bytes are offered: any other is refused before the
// device or file is touched.
QString exportAssetMetaData(QIODevice *device, const QList<AssetMetaData> &assets,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, ImportExportFormat format);
// Through a QSaveFile: the old file stays as it was unless the whole export succeeds.
QString exportAssetMetaData(const QString &path, const QList<AssetMetaData> &assets,
    const QList<Qorm::CustomMetaDataFieldData> &customFields, ImportExportFormat format);

} // namespace AssetIO
