#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "records/mappings/MetadataFieldMapping.h"
#include "records/mappings/MetadataMapping.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class QIODevice;

namespace AssetIO {

// Pulls the values of a user-defined metadata mapping out of one kind of source (an XML
// sidecar, a key-value map of media metadata, an AAF file, a transcript, a path or a name)
// into an asset metadata record. Readers never throw to their caller: a source they cannot
// read gives a record that carries the warnings. One thread at a time; each scan ends before
// the next begins.
class MetadataReader
{
public:
    explicit MetadataReader(const Qorm::MetadataMapping &mapping)
        : mapping(mapping)
    {
    }
    virtual ~MetadataReader() = default;

    // The reader for the mapping's base format; null for a format no reader reads.
    static QSharedPointer<MetadataReader> create(const Qorm::MetadataMapping &mapping);

    // The record the next scan starts from (assetMetaData) with the mapped values stored into
    // it; strict is handed to the store operations.
    virtual AssetMetaData scan(QIODevice *device, bool strict) = 0;
    virtual AssetMetaData scan(const QMap<QString, QVariant> &values, bool strict) = 0;
    // Whether the device's content is a source of this mapping.
    virtual bool isSidecar(QIODevice *device) = 0;

    Qorm::MetadataMapping mapping;
    // The field mappings whose values the last scan found and accepted, with the text found as
    // their sample value (kept by the XML and map readers only).
    QList<Qorm::MetadataFieldMapping> scannedFieldMappings;
    AssetMetaData assetMetaData;
    // Why the last scan read nothing of the device, when the source as a whole was refused (not
    // well-formed for its importer, beyond the XML bounds); its record's warning says so too.
    // Empty otherwise.
    QString refused;
};

} // namespace AssetIO
