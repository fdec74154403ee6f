/*
 * The JSON import first checks the data step by step and returns a message at the first failure,
 * before anything in this mapping has changed. Only then does it load the settings, restore its
 * own identity and validate the field mappings. An empty text means success. The container imports
 * return their message without looking at the data.
 */
#include "records/mappings/JSONMetadataMapping.h"

#include <QJsonDocument>
#include <QObject>

namespace Qorm {

JSONMetadataMapping::JSONMetadataMapping(AssetIO::ImportExportFormat format)
{
    setBaseFormat(format);
}

QString JSONMetadataMapping::import(const QStringList &customFieldNames)
{
    const QByteArray data = importData();
    // A byte search ahead of parsing, so malformed data that lacks this text gets this message and
    // not the JSON one.
    if (!data.contains("metadata_mapping_id"))
        return QObject::tr("Unable to load metadata from data - missing metadata mapping id");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return QObject::tr("Unable to load metadata from data - invalid JSON format");
    const QVariant value = document.toVariant();
    const Maybe<AssetIO::ImportExportFormat> format = baseFormatFromJSON(value.toMap());
    if (!format)
        return QObject::tr("Unable to read base format from import data");
    if (format.value() != baseFormat()) {
        return QObject::tr("Imported Metadata Mapping has incorrect type:%1 expected type:%2")
            .arg(AssetIO::userNameFromImportExportFormat(format.value()),
                AssetIO::userNameFromImportExportFormat(baseFormat()));
    }
    // Saved before loading and put back afterwards, so that the exported mapping's ID and UUID do
    // not replace this mapping's own.
    const int id = metadataMappingID();
    const QUuid ownUuid = uuid();
    fromJSON(value);
    for (MetadataFieldMapping &fieldMapping : mutableFieldMappingList()) {
        // Without this reset the field mappings would keep the identity of the exported records.
        fieldMapping.setMetadataFieldMappingID(-1);
        fieldMapping.setUuid(QUuid());
    }
    setMetadataMappingID(id);
    setUuid(ownUuid);
    MetadataFieldMapping::ValidationData validation;
    validation.format = baseFormat();
    validation.customFieldNames = customFieldNames;
    for (MetadataFieldMapping &fieldMapping : mutableFieldMappingList()) {
        fieldMapping.validate(validation);
        // Taken once, before either target is changed, so both decisions rest on the same
        // validation. Warnings do not drop a target.
        const QList<int> errors = fieldMapping.getFieldsWithInfo(FieldInfoData::Error);
        if (errors.contains(MetadataFieldMappingFixedField))
            fieldMapping.setFixedField(Search::NO_FIELD);
        if (errors.contains(MetadataFieldMappingCustomField))
            fieldMapping.setCustomField(QString());
    }
    return QString();
}

MXFMetadataMapping::MXFMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportMXFContainer);
}

QString MXFMetadataMapping::import(const QStringList &)
{
    return QObject::tr("MXF Import Not Implemented!");
}

R3DMetadataMapping::R3DMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportR3DContainer);
}

QString R3DMetadataMapping::import(const QStringList &)
{
    return QObject::tr("R3D Import Not Implemented!");
}

} // namespace Qorm
