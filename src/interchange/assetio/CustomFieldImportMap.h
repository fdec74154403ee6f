#pragma once

#include "records/mappings/ImportExportFormat.h"

#include <QMap>
#include <QString>

namespace AssetIO {

// Source path of a file in the format to the field it feeds; empty for a format without a map.
// Only CatDV reads the file (its user field names).
QMap<QString, QString> customFieldImportMap(ImportExportFormat format, const QString &fileName);

} // namespace AssetIO
