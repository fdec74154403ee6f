#pragma once

#include <QMap>
#include <QString>

class QVariant;

namespace AssetIO {

// How imported log entries and markers are fitted to the clip they go into.
struct ImportOptions
{
    // Keep imported entries that fall exactly on an existing entry's times (the caller updates
    // the existing entry); otherwise they are dropped.
    bool replaceExisting = false;
    // The file's times are timecodes of the clip; otherwise offsets from the clip's start.
    bool absoluteTimecodes = true;
};

// What an exporter writes, as the export dialog chose it. Copied by value into every writer.
struct ExportOptions
{
    // The exported clip or sequence, for titles and head comments; may be empty.
    QString exportName;
    bool exportAssetMetadata = true;
    // Custom values of assets, log entries and markers alike.
    bool exportAssetCustomMetadata = true;
    // The file elements; the three location flags act only within them.
    bool exportFileDetails = true;
    bool exportLocationDetails = true;
    bool exportBackupDetails = true;
    bool exportGoneLocations = true;
    // Log entries and markers in the own XML, CSV and HTML and in Avid marker lists.
    bool exportMarkers = true;
    bool exportCsvFramerates = true;
    bool exportCsvComments = true;
    bool exportCsvBom = false;
    // Custom field key to display name, walked in key order.
    QMap<QString, QString> assetCustomFields;
    QMap<QString, QString> logEntryCustomFields;
    QMap<QString, QString> markerCustomFields;

    // Reads the ten flags of the JSON object; a key that is absent gives its flag the default
    // above. The name and field maps are left alone. Always true.
    bool fromJSON(const QVariant &value);
};

// The options for files written inside a clip or image: no asset group of their own.
ExportOptions optionsWithoutAssets(ExportOptions options);

// What an import or export carries; the numbers are stored in settings.
enum ImportExportType { ImportExportLogEntries = 0, ImportExportMarkers = 1, ImportExportAssets = 2 };

} // namespace AssetIO
