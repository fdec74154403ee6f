// Feeds fuzzed bytes as an XML sidecar to the XML query reader with a fixed mapping: element,
// attribute, string() and string-join() rules, a namespaced rule, typed and fixed fields.
#include "FuzzSupport.h"

#include "interchange/assetio/MetadataXMLReader.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QBuffer>

#include <cstdint>

namespace {

Qorm::MetadataFieldMapping customMapping(const QString &rule, const QString &name, QVariant::Type type)
{
    Qorm::CustomMetaDataFieldData field;
    field.setName(name);
    field.setType(type);
    Qorm::MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setCustomField(field);
    return mapping;
}

// Unlike customMapping, this fills a built-in field, appends instead of using the default
// overwrite behaviour and carries a value format, which is an empty string for the take and start
// rules.
Qorm::MetadataFieldMapping fixedMapping(const QString &rule, Search::Field field, const QString &format)
{
    Qorm::MetadataFieldMapping mapping;
    mapping.setMatch(rule);
    mapping.setFixedField(field);
    mapping.setValueFormat(format);
    mapping.setOverwriteBehaviour(Qorm::MetadataFieldMapping::Append);
    return mapping;
}

// The "name" rule fills a custom field of that name, not the clip's own name. The scan check below
// relies on this: it recognises the start record by its clip name.
Qorm::MetadataMapping fixedMappings()
{
    Qorm::MetadataMapping mapping;
    mapping.setBaseFormat(AssetIO::ImportExportXML);
    mapping.setContentMatchRule(QStringLiteral("/clips/clip"));
    mapping.setFieldMappingList({
        fixedMapping(QStringLiteral("scene"), Search::SCENE, QStringLiteral("[, ]Scene ?")),
        customMapping(QStringLiteral("clip:name:type='video'"), QStringLiteral("name"), QVariant::String),
        customMapping(QStringLiteral("string-join(//keyword, \", \")"), QStringLiteral("keywords"), QVariant::String),
        customMapping(QStringLiteral("string(//note)"), QStringLiteral("note"), QVariant::String),
        customMapping(QStringLiteral("//dc:title"), QStringLiteral("title"), QVariant::String),
        fixedMapping(QStringLiteral("take"), Search::TAKE, QString()),
        fixedMapping(QStringLiteral("start"), Search::CLIP_START_TIME, QString()),
        customMapping(QStringLiteral("count"), QStringLiteral("count"), QVariant::Int),
    });
    return mapping;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once and reused for every input, so a run depends on its bytes alone and not on
    // earlier ones.
    static const Qorm::MetadataMapping mapping = fixedMappings();
    QByteArray bytes = fuzzBytes(data, size, 0);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    AssetIO::MetadataXMLReader reader(mapping);
    // This name marks the start record. If it is missing after the scan, the record was replaced,
    // and then a warning must say why.
    reader.assetMetaData.clip.metaData().setClipName(QStringLiteral("start"));
    const AssetIO::AssetMetaData record = reader.scan(&buffer, true);
    // A scan either keeps its start record or fails into an empty one that carries the reason.
    check(record.clip.metaData().clipName() == QLatin1String("start") || !record.warnings.isEmpty());
    // Each rule can be reported at most once, so the limit here is 8.
    check(reader.scannedFieldMappings.size() <= mapping.fieldMappingList().size());
    for (const Qorm::MetadataFieldMapping &found : reader.scannedFieldMappings)
        check(found.hasMapping());

    const bool sidecar = reader.isSidecar(&buffer);
    // There is no seek after the scan, so isSidecar must end at 0 wherever the scan left the
    // buffer.
    check(buffer.pos() == 0);
    // Only a match is tested; bytes that contain "clip" may still be turned down.
    if (sidecar)
        check(bytes.contains("clip"));
    return 0;
}
