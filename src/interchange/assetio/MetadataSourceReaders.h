#pragma once

#include "interchange/assetio/MetadataReader.h"

#include <QString>

// The mapping readers whose source is not an XML document: a media file's key-value metadata,
// an AAF file, a media file's path or name (given as UTF-8 text on the device) and a plain-text
// transcript. A null device gives an empty record.
namespace AssetIO {

// MXF and R3D container metadata, EXIF and XMP: each field mapping's match is a key of the map.
class MetadataMapReader : public MetadataReader
{
public:
    using MetadataReader::MetadataReader;
    // No source but a map; XMP says it cannot be read.
    AssetMetaData scan(QIODevice *device, bool strict) override;
    // The values stored into assetMetaData; a value this scan cannot store makes the result an
    // empty record carrying the warnings.
    AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) override;
    // True for XMP sidecars.
    bool isSidecar(QIODevice *device) override;
};

// AAF files as the metadata service reads them (AAFImport.h), matched to the database's clips:
// the first clip matched.
class MetadataAAFReader : public MetadataReader
{
public:
    using MetadataReader::MetadataReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) override;
    bool isSidecar(QIODevice *device) override;
};

// Values out of a path by patterns: "*" any text within a folder, "~" any text across folders,
// "?" the value (one or more characters within a folder).
class MetadataFilePathReader : public MetadataReader
{
public:
    using MetadataReader::MetadataReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) override;
    // Whether the path holds the mapping's content match rule.
    bool isSidecar(QIODevice *device) override;
    QString globToRegExp(const QString &pattern);
};

// Values out of a file name by position: its base name split at "-" or "_".
class MetadataFileNameReader : public MetadataReader
{
public:
    using MetadataReader::MetadataReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) override;
    bool isSidecar(QIODevice *device) override;
};

// A transcript's lines as log entries of the asset's stored clip, at its rate from its start.
class MetadataTranscriptReader : public MetadataReader
{
public:
    using MetadataReader::MetadataReader;
    AssetMetaData scan(QIODevice *device, bool strict) override;
    AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) override;
    bool isSidecar(QIODevice *device) override;
};

} // namespace AssetIO
