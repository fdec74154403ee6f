#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Importing metadata files into asset records. Each entry returns an error text, empty on
// success; a failure leaves the caller's records, fields and mappings as they were.
namespace AssetIO {

class MetaDataImportBase;

// The largest sidecar file read whole.
constexpr qint64 MaxSidecarSize = 250000000;

// Where an import would go: the mapping that takes the file (its base format), else the built-in
// format its suffix and content name; ImportExportInvalid when nothing takes it.
struct ImportChoice
{
    ImportExportFormat format = ImportExportInvalid;
    bool byMapping = false;
    Qorm::MetadataMapping mapping;
    // Why no XML format was looked for in an XML file: the XML bounds refuse the document.
    QString refused;
};

QString unsupportedFormatError();

// The file's bytes after the sidecar checks; a failure gives its text and no bytes.
QString readImportFile(const QString &path, QByteArray &bytes);
// Whether the XML document holds an element of that name before any error in it.
bool hasXMLElement(const QByteArray &bytes, const QString &name);
// For each name, whether the document holds an element of it before any error in it: one pass
// over the bytes, ended once every name is found. None for a document the XML bounds refuse,
// with the refusal in *refused when given.
QVector<bool> hasXMLElements(const QByteArray &bytes, const QStringList &names, QString *refused = nullptr);
// The import the list form makes: the first mapping that takes the file, else the built-in format
// its suffix names and whose element the document holds (one pass answers all the XML formats);
// the list form fails with the refusal of an XML file the bounds refuse.
ImportChoice chooseImport(const QString &path, const QByteArray &bytes, const QList<Qorm::MetadataMapping> &mappings);

// List form: merges what the file holds into the list; on success the mapping list holds only the
// mapping used (nothing for a built-in format).
QString importAssetMetaData(const QString &path, QList<AssetMetaData> &assets,
    QList<Qorm::CustomMetaDataFieldData> &customFields, QList<Qorm::MetadataMapping> &mappings,
    MatchFunction matchFunction);
// One-record form, with the given mapping whatever the file's name and content; every record
// the file gives replaces the one (keeping its path), so several leave the last one's values.
QString importAssetMetaData(const QString &path, AssetMetaData &asset,
    QList<Qorm::CustomMetaDataFieldData> &customFields, const Qorm::MetadataMapping &mapping);
// Value-map form: the mapping over named values (container and picture metadata).
QString importAssetMetaData(const QMap<QString, QVariant> &values, AssetMetaData &asset,
    QList<Qorm::CustomMetaDataFieldData> &customFields, Qorm::MetadataMapping mapping);
// Import object form: parses, re-keys custom values from user names to field keys, merges into
// the list and runs the per-record steps; throws the failure text (QString).
void importAssetMetaData(const QSharedPointer<MetaDataImportBase> &import, const QByteArray &bytes,
    QList<AssetMetaData> &assets, QList<Qorm::CustomMetaDataFieldData> &customFields, MatchFunction matchFunction);

} // namespace AssetIO
