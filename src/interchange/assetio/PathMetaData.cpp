/*
 * Runs metadata mappings over the text of a path, handed to the shared import routine as UTF-8
 * bytes. The list function picks the mappings that apply, calls the single-mapping one for each
 * and combines the results. The caller's custom-field list goes into each of these imports.
 */
#include "interchange/assetio/PathMetaData.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/MetaDataImportClasses.h"
#include "interchange/assetio/SuppliedMetaData.h"

namespace AssetIO {

ScanAssetMetaData extractFileNameoPathMetaData(
    const QString &path, QList<Qorm::CustomMetaDataFieldData> &customFields, const Qorm::MetadataMapping &mapping)
{
    QString failure;
    try {
        const QSharedPointer<MetaDataImportBase> import(new MetaDataMapping(mapping));
        // The list starts with one blank record, and its first record is the result.
        QList<AssetMetaData> working {AssetMetaData()};
        importAssetMetaData(import, path.toUtf8(), working, customFields, &AssetMetaData::matchAlways);
        return toScanAssetMetaData(working.constFirst());
    } catch (const QString &text) {
        // The failure ends here, so one mapping that throws does not keep the next ones in the
        // list from running.
        failure = text;
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (!failure.isEmpty())
        qCDebug(lcLibrary) << "extractPathMetaData for" << path << ":" << failure;
    return ScanAssetMetaData();
}

ScanAssetMetaData extractFilePathMetaData(const QString &path, QList<Qorm::CustomMetaDataFieldData> &customFields,
    const QList<Qorm::MetadataMapping> &mappings)
{
    ScanAssetMetaData result;
    for (const Qorm::MetadataMapping &mapping : mappings) {
        const ImportExportFormat format = mapping.baseFormat();
        if ((format == ImportExportFilePath || format == ImportExportFileName) && mapping.isSidecar(path))
            result.combine(extractFileNameoPathMetaData(path, customFields, mapping));
    }
    return result;
}

} // namespace AssetIO
