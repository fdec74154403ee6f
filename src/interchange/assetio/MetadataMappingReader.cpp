/*
 * Picks the reader for a mapping's base format and runs scans through it. A missing reader or an
 * unusable device ends the scan early, with a record that holds just a warning and not the start
 * record. Otherwise the start record is placed in the reader, the reader scans, and its list of
 * accepted field mappings is copied out on request. A MetadataMappingReader keeps its reader from
 * scan to scan, while the free functions build one per call.
 */
#include "interchange/assetio/MetadataMappingReader.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MetadataFormatXMLReaders.h"
#include "interchange/assetio/MetadataSourceReaders.h"
#include "interchange/assetio/MetadataXMLReader.h"

#include <QIODevice>

namespace AssetIO {

namespace {

// These are the formats that create gives a MetadataMapReader, and the two lists have to agree: a
// format added there but not here would get an empty record from the map scan, without a warning.
bool isMapFormat(ImportExportFormat format)
{
    return format == ImportExportMXFContainer || format == ImportExportR3DContainer || format == ImportExportEXIF
        || format == ImportExportXMP;
}

} // namespace

QSharedPointer<MetadataReader> MetadataReader::create(const Qorm::MetadataMapping &mapping)
{
    switch (mapping.baseFormat()) {
    case ImportExportXML:
    case ImportExportP2Device:
    case ImportExportCanonXFDevice:
    case ImportExportXDCAMDevice:
    case ImportExportARRIDevice:
        return QSharedPointer<MetadataReader>(new MetadataXMLReader(mapping));
    case ImportExportQormXML:
        return QSharedPointer<MetadataReader>(new MetadataQormXMLReader(mapping));
    case ImportExportFCPXML:
        return QSharedPointer<MetadataReader>(new MetadataFCP7XMLReader(mapping));
    case ImportExportCatDVXML:
        return QSharedPointer<MetadataReader>(new CachedMetadataCatDVXMLReader(mapping));
    case ImportExportSportsCodeXML:
        return QSharedPointer<MetadataReader>(new MetadataSportsCodeXMLReader(mapping));
    case ImportExportEVSXML:
        return QSharedPointer<MetadataReader>(new MetadataEVSXMLReader(mapping));
    case ImportExportAAF:
        return QSharedPointer<MetadataReader>(new MetadataAAFReader(mapping));
    case ImportExportTranscript:
        return QSharedPointer<MetadataReader>(new MetadataTranscriptReader(mapping));
    case ImportExportMXFContainer:
    case ImportExportR3DContainer:
    case ImportExportEXIF:
    case ImportExportXMP:
        return QSharedPointer<MetadataReader>(new MetadataMapReader(mapping));
    case ImportExportFilePath:
        return QSharedPointer<MetadataReader>(new MetadataFilePathReader(mapping));
    case ImportExportFileName:
        return QSharedPointer<MetadataReader>(new MetadataFileNameReader(mapping));
    // Callers must check for this null: isSidecar turns it into false, the scans into a warning.
    default:
        return {};
    }
}

bool isSidecar(const Qorm::MetadataMapping &mapping, QIODevice *device)
{
    const QSharedPointer<MetadataReader> reader = MetadataReader::create(mapping);
    return reader && reader->isSidecar(device);
}

MetadataMappingReader::MetadataMappingReader(const Qorm::MetadataMapping &mapping)
    : reader(MetadataReader::create(mapping))
{
    if (!reader)
        qCWarning(lcLibrary).noquote() << "Failed to create MetadataReader for mapping" << mapping.name();
}

AssetMetaData MetadataMappingReader::scan(
    QIODevice *device, const AssetMetaData &start, bool strict, QList<Qorm::MetadataFieldMapping> *scanned)
{
    AssetMetaData result;
    if (!reader) {
        result.warnings.append(QObject::tr("No metadata mapping available"));
        return result;
    }
    if (!device) {
        result.warnings.append(QObject::tr("No device supplied"));
        return result;
    }
    if (!device->isOpen() || !device->isReadable()) {
        result.warnings.append(QObject::tr("Device not open for reading"));
        return result;
    }
    // The reader outlives the scan, so what the last one left must be replaced: the record, which
    // a reader may alter in place, and the refusal text, which would otherwise be reported for a
    // device that was read.
    reader->assetMetaData = start;
    reader->refused.clear();
    result = reader->scan(device, strict);
    // Reached only once the reader has scanned; the early returns above leave the caller's list as
    // it was.
    if (scanned)
        *scanned = reader->scannedFieldMappings;
    return result;
}

AssetMetaData MetadataMappingReader::scan(const QMap<QString, QVariant> &values, const AssetMetaData &start,
    bool strict, QList<Qorm::MetadataFieldMapping> *scanned)
{
    AssetMetaData result;
    if (!reader) {
        result.warnings.append(QObject::tr("No metadata mapping available"));
        return result;
    }
    // A path mapping, for example, gets an empty record here with no warning, unlike the missing
    // reader above.
    if (!isMapFormat(reader->mapping.baseFormat()))
        return result;
    reader->assetMetaData = start;
    result = reader->scan(values, strict);
    if (scanned)
        *scanned = reader->scannedFieldMappings;
    return result;
}

AssetMetaData scan(const Qorm::MetadataMapping &mapping, QIODevice *device, const AssetMetaData &start, bool strict,
    QList<Qorm::MetadataFieldMapping> *scanned)
{
    // The temporary reader is gone when this statement ends, so the field mappings have to be
    // copied into scanned during the call.
    return MetadataMappingReader(mapping).scan(device, start, strict, scanned);
}

AssetMetaData scan(const Qorm::MetadataMapping &mapping, const QMap<QString, QVariant> &values,
    const AssetMetaData &start, bool strict, QList<Qorm::MetadataFieldMapping> *scanned)
{
    return MetadataMappingReader(mapping).scan(values, start, strict, scanned);
}

} // namespace AssetIO
