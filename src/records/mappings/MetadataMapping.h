#pragma once

#include "records/mappings/FieldInfoData.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/mappings/MetadataFieldMapping.h"
#include "records/mappings/WildcardRule.h"
#include "records/searchfields/SearchVocabulary.h"
#include "util/core/Maybe.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class QDebug;

namespace Qorm {

// Field numbers are dirty marks and the tokens JSON keys; both are stored, so they never change.
enum MetadataMappingFields {
    METADATA_MAPPING_ID = 0,
    METADATA_MAPPING_UUID = 1,
    METADATA_MAPPING_NAME = 2,
    METADATA_MAPPING_BASE_FORMAT = 3,
    METADATA_MAPPING_FILE_FORMAT = 4,
    METADATA_MAPPING_CONTENT_MATCH_RULE = 5,
    METADATA_MAPPING_FILE_NAME_MATCH_RULE = 6,
    METADATA_MAPPING_ALLOW_MANUAL_IMPORT = 7,
    METADATA_MAPPING_ENABLED = 8,
    METADATA_MAPPING_FIELD_MAPPINGS = 9,
    METADATA_MAPPING_MEDIASPACE_MATCH_RULE = 10,
    METADATA_MAPPING_ASSOCIATE_SIDECAR = 11,
    METADATA_MAPPING_IMPORT_DATA = 12,
    METADATA_MAPPING_IMPORT_TYPE = 13,
    METADATA_MAPPING_INFO = 14,
    METADATA_MAPPING_IMPORT_STATUS = 15
};

// What a mapping's import data holds.
enum ImportType { ImportTypeNone = 0, ImportTypeMappingJsonFile = 1, ImportTypeSampleFile = 2 };
QString importTypeToString(ImportType type);
ImportType importTypeFromString(const QString &text);

struct MetadataMappingImportStatus
{
    bool inProgress = false;
    int sharedResourceID = -1;
    int metadataMappingID = -1;
    QString message;
};

// How metadata from outside an asset (a sidecar file, a camera card's XML, a media container,
// the asset's file name or path) is carried into its fixed and custom fields: the base format
// names the reader, the match rules choose the files and media spaces, and the field mappings
// name each value and the field it fills. Subclasses know one base format each and fill the
// field mappings from a sample; import() on this base class chooses the subclass and takes
// its result over only when reading succeeded, so a failed import changes nothing.
class MetadataMapping : public FieldInfoData
{
public:
    MetadataMapping();
    MetadataMapping(const MetadataMapping &) = default;
    MetadataMapping &operator=(const MetadataMapping &) = default;
    ~MetadataMapping() override;

    static QString fieldToString(int field);
    static int fieldFromString(const QString &token);
    static QList<MetadataMappingFields> getAllFieldTokens();

    int metadataMappingID() const { return m_id; }
    // Also the parent of every field mapping; marks the field mappings, not the ID.
    void setMetadataMappingID(int id);
    QUuid uuid() const { return m_uuid; }
    void setUuid(const QUuid &uuid) { setField(m_uuid, uuid, METADATA_MAPPING_UUID); }
    bool isValid() const { return m_id != -1 && !m_uuid.isNull(); }
    QString name() const { return m_name; }
    void setName(const QString &name) { setField(m_name, name, METADATA_MAPPING_NAME); }
    AssetIO::ImportExportFormat baseFormat() const { return m_baseFormat; }
    // A new format also sets the file name rule to "*" and its standard suffix.
    void setBaseFormat(AssetIO::ImportExportFormat format);
    QString fileFormat() const { return m_fileFormat; }
    void setFileFormat(const QString &format) { setField(m_fileFormat, format, METADATA_MAPPING_FILE_FORMAT); }
    QString contentMatchRule() const { return m_contentMatchRule; }
    void setContentMatchRule(const QString &rule)
    {
        setField(m_contentMatchRule, rule, METADATA_MAPPING_CONTENT_MATCH_RULE);
    }
    QString fileNameMatchRule() const { return m_fileNameMatchRule.rule(); }
    void setFileNameMatchRule(const QString &rule);
    QString mediaspaceMatchRule() const { return m_mediaspaceMatchRule.rule(); }
    void setMediaspaceMatchRule(const QString &rule);
    bool allowManualImport() const { return m_allowManualImport; }
    void setAllowManualImport(bool allow)
    {
        setField(m_allowManualImport, allow, METADATA_MAPPING_ALLOW_MANUAL_IMPORT);
    }
    bool isEnabled() const { return m_enabled; }
    void setIsEnabled(bool enabled) { setField(m_enabled, enabled, METADATA_MAPPING_ENABLED); }
    bool associateSidecar() const { return m_associateSidecar; }
    void setAssociateSidecar(bool associate)
    {
        setField(m_associateSidecar, associate, METADATA_MAPPING_ASSOCIATE_SIDECAR);
    }
    const QList<MetadataFieldMapping> &fieldMappingList() const { return m_fieldMappings; }
    // Field mappings from elsewhere lose their identity; derives an empty content rule.
    void setFieldMappingList(const QList<MetadataFieldMapping> &list);
    QByteArray importData() const { return m_importData; }
    void setImportData(const QByteArray &data) { setField(m_importData, data, METADATA_MAPPING_IMPORT_DATA); }
    ImportType getImportType() const { return m_importType; }
    // Taken only when the progress flag or the shared resource changes.
    void setImportStatus(const MetadataMappingImportStatus &status);
    bool hasImportStatus() const { return m_hasImportStatus; }
    MetadataMappingImportStatus importStatus() const { return m_importStatus; }
    bool useDefaults() const { return m_useDefaults; }
    void setUseDefaults(bool use) { m_useDefaults = use; }

    // False for the formats whose metadata comes from the media, a camera card or the name.
    bool isSidecarBaseFormat() const;
    bool isEnabledForMediaspace(const QString &mediaspace) const;
    // Whether the path's file name matches the file name rule.
    bool isSidecar(const QString &path) const;
    bool isSidecarForAsset(const QString &sidecarPath, const QString &assetPath) const;

    // The first field mapping with the match or target; a shared empty one when none has it.
    const MetadataFieldMapping &fieldForMatch(const QString &match) const;
    const MetadataFieldMapping &fieldForFixedMetadataField(Search::Field field) const;
    const MetadataFieldMapping &fieldForCustomMetadataField(const QString &name) const;

    void setFieldValue(MetadataMappingFields field, const QVariant &value);
    QVariant fieldValue(MetadataMappingFields field) const;

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;
    // A token, or from older data a number, converted to a format that fits the file format (the
    // map's own, else this mapping's).
    Maybe<AssetIO::ImportExportFormat> baseFormatFromJSON(const QMap<QString, QVariant> &map) const;

    void validate(const QStringList &mappingNames, const QStringList &customFieldNames);
    void validateName(const QStringList &mappingNames);
    void validateBaseFormat();
    bool hasInfo(InfoType type) const;

    // Fills the field mappings from the import data; an empty text on success, else the reason
    // for the user, with the mapping unchanged. Here: chooses the reader of the base format.
    virtual QString import(const QStringList &customFieldNames);
    // Points field mappings at the class's default targets.
    virtual void setDefaultFields(const QStringList &customFieldNames);
    // Match → fixed field token or custom field name.
    virtual QMap<QString, QString> defaultFieldsMap() const;

    // Lets the scratch mapping read this mapping's import data and, on success, takes it over
    // under this mapping's identity, name and base format.
    QString doImport(MetadataMapping &scratch, const QStringList &customFieldNames);
    // One field mapping per entry in key order, display indexes from 1.
    static QList<MetadataFieldMapping> createMetadataFieldMappings(const QMap<QString, QVariant> &values);
    static QList<AssetIO::ImportExportFormat> supportedBaseFormats();

    bool operator==(const MetadataMapping &other) const;
    bool operator!=(const MetadataMapping &other) const { return !(*this == other); }

protected:
    // For readers that retarget their field mappings in place; marks nothing here.
    QList<MetadataFieldMapping> &mutableFieldMappingList() { return m_fieldMappings; }

private:
    int m_id = -1;
    QUuid m_uuid;
    QString m_name;
    AssetIO::ImportExportFormat m_baseFormat = AssetIO::ImportExportXML;
    QString m_fileFormat;
    // Prepared once per rule text; the rule's text is what is stored.
    WildcardRule m_fileNameMatchRule {QStringLiteral("*.xml")};
    QString m_contentMatchRule;
    WildcardRule m_mediaspaceMatchRule {QStringLiteral("*")};
    bool m_allowManualImport = true;
    bool m_enabled = true;
    bool m_associateSidecar = false;
    QList<MetadataFieldMapping> m_fieldMappings;
    QByteArray m_importData;
    ImportType m_importType = ImportTypeSampleFile;
    bool m_hasImportStatus = false;
    MetadataMappingImportStatus m_importStatus;
    bool m_useDefaults = false;
};

QDebug &operator<<(QDebug &debug, const MetadataMapping &mapping);

} // namespace Qorm
