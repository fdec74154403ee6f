#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Importing metadata files into asset records. Each entry returns an error text, empty on
// success. The readers of the single formats join later; until then a file whose format is
// recognised fails with readerMissingError, leaving the caller's records as they were.
namespace AssetIO {

// The largest sidecar file read whole.
constexpr qint64 MaxSidecarSize = 250000000;

// Where an import would go: the mapping that takes the file (its base format), else the built-in
// format its suffix and content name; ImportExportInvalid when nothing takes it.
struct ImportChoice
{
    ImportExportFormat format = ImportExportInvalid;
    bool byMapping = false;
    Qorm::MetadataMapping mapping;
};

QString unsupportedFormatError();
// The text for a recognised format whose reader is not part of this build.
QString readerMissingError(ImportExportFormat format);

// The file's bytes after the sidecar checks; a failure gives its text and no bytes.
QString readImportFile(const QString &path, QByteArray &bytes);
// Whether the XML document holds an element of that name before any error in it.
bool hasXMLElement(const QByteArray &bytes, const QString &name);
ImportChoice chooseImport(const QString &path, const QByteArray &bytes, const QList<Qorm::MetadataMapping> &mappings);

// List form: merges what the file holds into the list; on success the mapping list holds only the
// mapping used (nothing for a built-in format).
QString importAssetMetaData(const QString &path, QList<AssetMetaData> &assets,
    QList<Qorm::CustomMetaDataFieldData> &customFields, QList<Qorm::MetadataMapping> &mappings,
    MatchFunction matchFunction);
// One-record form, with the given mapping.
QString importAssetMetaData(const QString &path, AssetMetaData &asset,
    QList<Qorm::CustomMetaDataFieldData> &customFields, const Qorm::MetadataMapping &mapping);

} // namespace AssetIO
