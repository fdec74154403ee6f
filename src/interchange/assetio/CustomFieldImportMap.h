#pragma once

#include "interchange/assetio/ImportMap.h"
#include "records/mappings/ImportExportFormat.h"

#include <QString>

namespace AssetIO {

// Source path of a file in the format to the field it feeds; empty for a format without a map.
// Only CatDV reads the file (its user field names).
ImportMap customFieldImportMap(ImportExportFormat format, const QString &fileName);

} // namespace AssetIO
