#include "interchange/assetio/ImportOptions.h"

#include <QVariant>
#include <QVariantMap>

namespace AssetIO {

bool ExportOptions::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const std::pair<const char *, bool ExportOptions::*> flags[] = {
        {"export_asset_metadata", &ExportOptions::exportAssetMetadata},
        {"export_asset_custom_metadata", &ExportOptions::exportAssetCustomMetadata},
        {"export_file_details", &ExportOptions::exportFileDetails},
        {"export_location_details", &ExportOptions::exportLocationDetails},
        {"export_backup_details", &ExportOptions::exportBackupDetails},
        {"export_gone_locations", &ExportOptions::exportGoneLocations},
        {"export_markers", &ExportOptions::exportMarkers},
        {"export_csv_framerates", &ExportOptions::exportCsvFramerates},
        {"export_csv_comments", &ExportOptions::exportCsvComments},
        {"export_csv_bom", &ExportOptions::exportCsvBom},
    };
    // An absent key gives the flag its constructed default (the BOM stays off).
    const ExportOptions defaults;
    for (const auto &flag : flags) {
        this->*flag.second = defaults.*flag.second;
        const auto found = map.constFind(QLatin1String(flag.first));
        if (found != map.constEnd())
            this->*flag.second = found->toBool();
    }
    return true;
}

ExportOptions optionsWithoutAssets(ExportOptions options)
{
    options.exportAssetMetadata = false;
    return options;
}

} // namespace AssetIO
