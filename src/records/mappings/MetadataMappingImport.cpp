// The base mapping's import: chooses the reader of the import data and takes its result over.

#include "records/mappings/FileNameMetadataMapping.h"
#include "records/mappings/JSONMetadataMapping.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mappings/XMLMetadataMapping.h"

#include <QJsonDocument>
#include <QObject>

#include <memory>

namespace Qorm {

namespace {

// An import runs on a temporary mapping: the import data's type and the base format decide its
// class, and doImport() then has it read the data. Sample readers are built here without
// arguments, and null means that the format has none, which import() turns into a message for the
// user. Either way the temporary mapping lives only until import() returns, and the text from
// doImport() is passed on as it is.
std::unique_ptr<MetadataMapping> sampleReaderFor(AssetIO::ImportExportFormat format)
{
    using namespace AssetIO;
    switch (format) {
    case ImportExportXML:
        return std::make_unique<XMLMetadataMapping>();
    case ImportExportQormXML:
        return std::make_unique<QormXMLMetadataMapping>();
    case ImportExportFCPXML:
        return std::make_unique<FCPXMLMetadataMapping>();
    case ImportExportCatDVXML:
        return std::make_unique<CatDVXMLMetadataMapping>();
    case ImportExportSportsCodeXML:
        return std::make_unique<SportsCodeXMLMetadataMapping>();
    case ImportExportDixonSportsXML:
        return std::make_unique<DixonSportsXMLMetadataMapping>();
    case ImportExportEVSXML:
        return std::make_unique<EVSXMLMetadataMapping>();
    case ImportExportMXFContainer:
        return std::make_unique<MXFMetadataMapping>();
    case ImportExportR3DContainer:
        return std::make_unique<R3DMetadataMapping>();
    case ImportExportP2Device:
        return std::make_unique<P2DeviceMetadataMapping>();
    case ImportExportCanonXFDevice:
        return std::make_unique<CanonXFDeviceMetadataMapping>();
    case ImportExportXDCAMDevice:
        return std::make_unique<XDCAMDeviceMetadataMapping>();
    case ImportExportARRIDevice:
        return std::make_unique<ARRIDeviceMetadataMapping>();
    case ImportExportFilePath:
        return std::make_unique<FilePathMetadataMapping>();
    case ImportExportFileName:
        return std::make_unique<FileNameMetadataMapping>();
    // Because of this default, compilers don't normally warn about a format without a case; a new
    // reader has to be added above or its format is reported as unsupported.
    default:
        return nullptr;
    }
}

} // namespace

QString MetadataMapping::import(const QStringList &customFieldNames)
{
    // Checked before the type, so a mapping with neither data nor type reports the missing data.
    if (m_importData.isEmpty())
        return QObject::tr("No data to import");
    if (m_importType == ImportTypeNone)
        return QObject::tr("No import type specified");
    const QString unsupported = QObject::tr("Import of base format %1 is not supported")
                                    .arg(AssetIO::userNameFromImportExportFormat(m_baseFormat));
    QJsonParseError error;
    // Only the error is wanted; the parsed document is dropped.
    QJsonDocument::fromJson(m_importData, &error);
    // Both conditions count: JSON text held as ImportTypeSampleFile still goes to the reader of
    // the base format.
    if (error.error == QJsonParseError::NoError && m_importType == ImportTypeMappingJsonFile) {
        // One class serves any base format here, so it has to be told which.
        JSONMetadataMapping scratch(m_baseFormat);
        return doImport(scratch, customFieldNames);
    }
    const std::unique_ptr<MetadataMapping> scratch = sampleReaderFor(m_baseFormat);
    // Must come before the dereference below, since sampleReaderFor() may return null.
    if (!scratch)
        return unsupported;
    return doImport(*scratch, customFieldNames);
}

} // namespace Qorm
