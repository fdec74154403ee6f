// Feeds fuzzed bytes to the own JSON's log-entry reader and, parsed, to the export options'
// JSON reader, which the export settings hand back.
#include "FuzzSupport.h"

#include "interchange/assetio/ImportOptions.h"
#include "interchange/assetio/QormJSON.h"
#include "util/json/JSON.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    const QList<Qorm::LogEntryData> entries = AssetIO::logEntriesFromJSON(bytes);
    const QVariant value = JSON::JSONToVariant(bytes);
    if (value.userType() != QMetaType::QVariantList)
        check(entries.isEmpty());
    else
        check(entries.size() <= value.toList().size());

    AssetIO::ExportOptions options;
    options.exportName = QStringLiteral("kept");
    options.logEntryCustomFields.insert(QStringLiteral("field_a"), QStringLiteral("A"));
    check(options.fromJSON(value));
    check(options.exportName == QLatin1String("kept"));
    check(options.logEntryCustomFields.size() == 1);
    // The same object read again gives the same flags, whatever they were before.
    AssetIO::ExportOptions again;
    again.exportCsvBom = !options.exportCsvBom;
    again.exportMarkers = !options.exportMarkers;
    again.fromJSON(value);
    check(again.exportCsvBom == options.exportCsvBom && again.exportMarkers == options.exportMarkers
        && again.exportAssetMetadata == options.exportAssetMetadata
        && again.exportFileDetails == options.exportFileDetails);
    return 0;
}
