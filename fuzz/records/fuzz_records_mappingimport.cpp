// Feeds fuzzed bytes to the metadata mapping import: as a sample file of one of the base
// formats with a reader (XML forms, file names and paths, containers), as an exported mapping
// JSON file, and as a mapping's JSON form from the metadata server. The first byte picks the
// base format and the kind of data; the XML and JSON sample readers are also called directly, and
// field mappings are read on their own. A failed import leaves the mapping as it was; every
// mapping read writes JSON that reads back to the same JSON, and a small one validates.
#include "RecordFuzzing.h"
#include "records/mappings/JSONMetadataMapping.h"
#include "records/mappings/MetadataFieldMapping.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mappings/XMLMetadataMapping.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace {

using RecordFuzzing::check;

const AssetIO::ImportExportFormat formats[] = {AssetIO::ImportExportXML, AssetIO::ImportExportQormXML,
    AssetIO::ImportExportFCPXML, AssetIO::ImportExportCatDVXML, AssetIO::ImportExportEVSXML,
    AssetIO::ImportExportFilePath, AssetIO::ImportExportFileName, AssetIO::ImportExportAAF};

const QStringList customFields {QStringLiteral("Director"), QStringLiteral("Keywords")};

void fuzzImport(AssetIO::ImportExportFormat format, bool mappingFile, const QByteArray &bytes)
{
    Qorm::MetadataMapping mapping;
    mapping.fromJSON(QVariantMap {{QStringLiteral("metadata_mapping_id"), 9},
        {QStringLiteral("metadata_mapping_uuid"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")},
        {QStringLiteral("name"), QStringLiteral("fuzz")},
        {QStringLiteral("base_format"), AssetIO::stringFromImportExportFormat(format)},
        {QStringLiteral("import_type"),
            mappingFile ? QStringLiteral("mapping-json-file") : QStringLiteral("sample-file")},
        {QStringLiteral("import_data"), QString::fromLatin1(bytes.toBase64())}});
    const QByteArray before = JSON::VariantToJSON(mapping.toJSON(0));
    const QSet<int> dirtyBefore = mapping.dirty();
    const QString result = mapping.import(customFields);
    if (!result.isEmpty()) {
        check(JSON::VariantToJSON(mapping.toJSON(0)) == before);
        check(mapping.dirty() == dirtyBefore);
        return;
    }
    check(mapping.metadataMappingID() == 9 && mapping.name() == QLatin1String("fuzz"));
    check(mapping.baseFormat() == format && mapping.importData().isEmpty());
    // Each XML match is compiled as a query, which is slow; a few are enough to reach it.
    if (mapping.fieldMappingList().size() <= 4)
        mapping.validate({QStringLiteral("other")}, customFields);
    const QByteArray written = JSON::VariantToJSON(mapping.toJSON(0));
    Qorm::MetadataMapping again;
    again.fromJSON(JSON::JSONToVariant(written));
    check(JSON::VariantToJSON(again.toJSON(0)) == written);
}

// The sample readers called directly, as the import dispatch makes them: a failed import leaves
// the mapping as it was.
std::unique_ptr<Qorm::MetadataMapping> directMapping(uint8_t which)
{
    switch (which % 6) {
    case 0:
        return std::make_unique<Qorm::QormXMLMetadataMapping>();
    case 1:
        return std::make_unique<Qorm::FCPXMLMetadataMapping>();
    case 2:
        return std::make_unique<Qorm::CatDVXMLMetadataMapping>();
    case 3:
        return std::make_unique<Qorm::EVSXMLMetadataMapping>();
    case 4:
        return std::make_unique<Qorm::SportsCodeXMLMetadataMapping>();
    default:
        return std::make_unique<Qorm::JSONMetadataMapping>(AssetIO::ImportExportFCPXML);
    }
}

void fuzzDirectImport(uint8_t which, const QByteArray &bytes)
{
    const std::unique_ptr<Qorm::MetadataMapping> mapping = directMapping(which);
    mapping->setImportData(bytes);
    const QByteArray before = JSON::VariantToJSON(mapping->toJSON(0));
    if (!mapping->import(customFields).isEmpty())
        check(JSON::VariantToJSON(mapping->toJSON(0)) == before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (qInstallMessageHandler(RecordFuzzing::quiet), true);
    (void)silenced;
    if (size < 1 || size > 16384)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    const AssetIO::ImportExportFormat format = formats[data[0] & 7];
    switch ((data[0] >> 3) & 3) {
    case 0:
        fuzzImport(format, false, bytes);
        break;
    case 1:
        fuzzDirectImport(data[0] & 7, bytes);
        break;
    case 2:
        fuzzImport(format, true, bytes);
        break;
    default:
        if (data[0] & 0x20)
            RecordFuzzing::jsonRoundTrip<Qorm::MetadataFieldMapping>(
                JSON::JSONToVariant(bytes), {0, Qorm::SystemData::DirtyOnly});
        else
            RecordFuzzing::jsonRoundTrip<Qorm::MetadataMapping>(
                JSON::JSONToVariant(bytes), {0, Qorm::SystemData::DirtyOnly});
        break;
    }
    return 0;
}
