#pragma once

#include "interchange/assetio/MetadataReader.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class QIODevice;

// Applies one metadata mapping to a source through the reader its base format gets, starting
// each scan from the record handed in; what fails comes back as warnings of the returned record.
namespace AssetIO {

// Whether the device's content is a source of the mapping; false for a format without a reader.
bool isSidecar(const Qorm::MetadataMapping &mapping, QIODevice *device);

class MetadataMappingReader
{
public:
    explicit MetadataMappingReader(const Qorm::MetadataMapping &mapping);

    // The record the mapping makes of the device, from the start record; with a list given, it
    // receives the field mappings whose values were found and accepted.
    AssetMetaData scan(QIODevice *device, const AssetMetaData &start, bool strict,
        QList<Qorm::MetadataFieldMapping> *scanned = nullptr);
    // The same over a key-value map, for the container and picture metadata formats only.
    AssetMetaData scan(const QMap<QString, QVariant> &values, const AssetMetaData &start, bool strict,
        QList<Qorm::MetadataFieldMapping> *scanned = nullptr);

    QSharedPointer<MetadataReader> reader;
};

// One scan with a mapping reader made for the mapping and dropped afterwards.
AssetMetaData scan(const Qorm::MetadataMapping &mapping, QIODevice *device, const AssetMetaData &start, bool strict,
    QList<Qorm::MetadataFieldMapping> *scanned = nullptr);
AssetMetaData scan(const Qorm::MetadataMapping &mapping, const QMap<QString, QVariant> &values,
    const AssetMetaData &start, bool strict, QList<Qorm::MetadataFieldMapping> *scanned = nullptr);

} // namespace AssetIO
