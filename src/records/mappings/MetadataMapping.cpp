#include "records/mappings/MetadataMapping.h"
#include "LibraryLogging.h"

#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace Qorm {

namespace {

const char *const fieldTokens[] = {"metadata_mapping_id", "metadata_mapping_uuid", "name", "base_format", "file_format",
    "content_match_rule", "file_name_match_rule", "allow_manual_import", "enabled", "field_mappings",
    "mediaspace_match_rule", "associate_sidecar", "import_data", "import_type", "info", "import_status"};
constexpr int fieldCount = int(sizeof(fieldTokens) / sizeof(fieldTokens[0]));

QString token(MetadataMappingFields field)
{
    return QString::fromLatin1(fieldTokens[field]);
}

// The rule a new list gives an empty content rule: "/" and the first element of the first
// absolute match ("/qorm/clip/name" gives "/qorm"), else the first match whole.
QString derivedContentMatchRule(const QList<MetadataFieldMapping> &list)
{
    for (const MetadataFieldMapping &fieldMapping : list) {
        const QStringList parts = fieldMapping.match().split(QLatin1Char('/'));
        if (parts.size() >= 2 && parts.at(0).isEmpty() && !parts.at(1).isEmpty())
            return QLatin1Char('/') + parts.at(1);
    }
    for (const MetadataFieldMapping &fieldMapping : list) {
        if (!fieldMapping.match().isEmpty())
            return fieldMapping.match();
    }
    return QString();
}

template<typename Predicate>
const MetadataFieldMapping &findFieldMapping(
    const QList<MetadataFieldMapping> &list, const MetadataFieldMapping &none, Predicate predicate)
{
    for (const MetadataFieldMapping &fieldMapping : list) {
        if (predicate(fieldMapping))
            return fieldMapping;
    }
    return none;
}

} // namespace

QString importTypeToString(ImportType type)
{
    switch (type) {
    case ImportTypeMappingJsonFile:
        return QStringLiteral("mapping-json-file");
    case ImportTypeSampleFile:
        return QStringLiteral("sample-file");
    case ImportTypeNone:
        break;
    }
    return QString();
}

ImportType importTypeFromString(const QString &text)
{
    if (text == QLatin1String("mapping-json-file"))
        return ImportTypeMappingJsonFile;
    if (text == QLatin1String("sample-file"))
        return ImportTypeSampleFile;
    return ImportTypeNone;
}

MetadataMapping::MetadataMapping()
    : FieldInfoData(METADATA_MAPPING_INFO, &MetadataMapping::fieldToString, &MetadataMapping::fieldFromString)
{
}

MetadataMapping::~MetadataMapping() = default;

QString MetadataMapping::fieldToString(int field)
{
    return field >= 0 && field < fieldCount ? QString::fromLatin1(fieldTokens[field]) : QString();
}

int MetadataMapping::fieldFromString(const QString &text)
{
    for (int field = 0; field < fieldCount; ++field) {
        if (text == QLatin1String(fieldTokens[field]))
            return field;
    }
    return -1;
}

QList<MetadataMappingFields> MetadataMapping::getAllFieldTokens()
{
    QList<MetadataMappingFields> fields;
    for (int field = METADATA_MAPPING_ID; field <= METADATA_MAPPING_ASSOCIATE_SIDECAR; ++field)
        fields << MetadataMappingFields(field);
    return fields;
}

void MetadataMapping::setMetadataMappingID(int id)
{
    if (id == m_id)
        return;
    m_id = id;
    for (MetadataFieldMapping &fieldMapping : m_fieldMappings)
        fieldMapping.setParentMappingID(id);
    markDirty(METADATA_MAPPING_FIELD_MAPPINGS);
}

void MetadataMapping::setBaseFormat(AssetIO::ImportExportFormat format)
{
    if (!setField(m_baseFormat, format, METADATA_MAPPING_BASE_FORMAT))
        return;
    QString rule = QStringLiteral("*");
    const QString suffix = AssetIO::standardSuffixForType(format);
    if (!suffix.isEmpty())
        rule += QLatin1Char('.') + suffix;
    setFileNameMatchRule(rule);
}

void MetadataMapping::setFileNameMatchRule(const QString &rule)
{
    if (rule == m_fileNameMatchRule.rule())
        return;
    m_fileNameMatchRule = WildcardRule(rule);
    markDirty(METADATA_MAPPING_FILE_NAME_MATCH_RULE);
}

void MetadataMapping::setMediaspaceMatchRule(const QString &rule)
{
    if (rule == m_mediaspaceMatchRule.rule())
        return;
    m_mediaspaceMatchRule = WildcardRule(rule);
    markDirty(METADATA_MAPPING_MEDIASPACE_MATCH_RULE);
}

void MetadataMapping::setFieldMappingList(const QList<MetadataFieldMapping> &list)
{
    if (list.isSharedWith(m_fieldMappings) || list == m_fieldMappings)
        return;
    m_fieldMappings = list;
    for (MetadataFieldMapping &fieldMapping : m_fieldMappings) {
        if (!isValid() || fieldMapping.parentMappingID() != m_id) {
            fieldMapping.setMetadataFieldMappingID(-1);
            fieldMapping.setUuid(QUuid());
        }
        fieldMapping.setParentMappingID(m_id);
    }
    if (m_fieldMappings.isEmpty())
        setContentMatchRule(QString());
    else if (m_contentMatchRule.isEmpty())
        setContentMatchRule(derivedContentMatchRule(m_fieldMappings));
    markDirty(METADATA_MAPPING_FIELD_MAPPINGS);
}

void MetadataMapping::setImportStatus(const MetadataMappingImportStatus &status)
{
    if (m_hasImportStatus && status.inProgress == m_importStatus.inProgress
        && status.sharedResourceID == m_importStatus.sharedResourceID)
        return;
    markDirty(METADATA_MAPPING_IMPORT_STATUS);
    m_hasImportStatus = true;
    m_importStatus = status;
}

bool MetadataMapping::isSidecarBaseFormat() const
{
    switch (m_baseFormat) {
    case AssetIO::ImportExportMXFContainer:
    case AssetIO::ImportExportR3DContainer:
    case AssetIO::ImportExportP2Device:
    case AssetIO::ImportExportCanonXFDevice:
    case AssetIO::ImportExportXDCAMDevice:
    case AssetIO::ImportExportARRIDevice:
    case AssetIO::ImportExportFilePath:
    case AssetIO::ImportExportEXIF:
    case AssetIO::ImportExportFileName:
        return false;
    default:
        return true;
    }
}

bool MetadataMapping::isEnabledForMediaspace(const QString &mediaspace) const
{
    return m_enabled && m_mediaspaceMatchRule.matches(mediaspace);
}

bool MetadataMapping::isSidecar(const QString &path) const
{
    return m_fileNameMatchRule.matches(QFileInfo(path).fileName());
}

bool MetadataMapping::isSidecarForAsset(const QString &sidecarPath, const QString &assetPath) const
{
    const QFileInfo sidecar(sidecarPath);
    const QFileInfo asset(assetPath);
    if (sidecar.dir() != asset.dir())
        return false;
    const QString sidecarName = sidecar.fileName().toLower();
    const QString rule = fileNameMatchRule().toLower();
    const QString completeBaseName = asset.completeBaseName().toLower();
    struct Candidate
    {
        QString name;
        const char *how;
    };
    QList<Candidate> candidates {{asset.fileName().toLower(), "matched on filename:"},
        {completeBaseName, "matched on complete basename:"}, {asset.baseName().toLower(), "matched on basename:"}};
    if (completeBaseName.endsWith(QLatin1String("v01")))
        candidates.append({completeBaseName.left(completeBaseName.size() - 3), "matched on avid basename:"});
    for (const Candidate &candidate : candidates) {
        // Literal replacement: a name holding "%1" or "*" is never read as a placeholder.
        QString expected = rule;
        expected.replace(QLatin1Char('*'), candidate.name);
        if (sidecarName == expected) {
            qCDebug(lcLibrary).noquote() << QLatin1String(candidate.how) + QLatin1String("\n  assetpath ") + assetPath
                    + QLatin1String("\n  side path ") + sidecarPath;
            return true;
        }
    }
    return false;
}

const MetadataFieldMapping &MetadataMapping::fieldForMatch(const QString &match) const
{
    static const MetadataFieldMapping none;
    return findFieldMapping(m_fieldMappings, none, [&](const MetadataFieldMapping &f) { return f.match() == match; });
}

const MetadataFieldMapping &MetadataMapping::fieldForFixedMetadataField(Search::Field field) const
{
    static const MetadataFieldMapping none;
    return findFieldMapping(
        m_fieldMappings, none, [&](const MetadataFieldMapping &f) { return f.fixedField() == field; });
}

const MetadataFieldMapping &MetadataMapping::fieldForCustomMetadataField(const QString &name) const
{
    static const MetadataFieldMapping none;
    return findFieldMapping(
        m_fieldMappings, none, [&](const MetadataFieldMapping &f) { return f.customField() == name; });
}

void MetadataMapping::setFieldValue(MetadataMappingFields field, const QVariant &value)
{
    switch (field) {
    case METADATA_MAPPING_ID:
        setMetadataMappingID(value.toInt());
        break;
    case METADATA_MAPPING_UUID:
        setUuid(QUuid(value.toString()));
        break;
    case METADATA_MAPPING_NAME:
        setName(value.toString());
        break;
    case METADATA_MAPPING_BASE_FORMAT:
        setBaseFormat(AssetIO::ImportExportFormat(value.toInt()));
        break;
    case METADATA_MAPPING_FILE_FORMAT:
        setFileFormat(value.toString());
        break;
    case METADATA_MAPPING_CONTENT_MATCH_RULE:
        setContentMatchRule(value.toString());
        break;
    case METADATA_MAPPING_FILE_NAME_MATCH_RULE:
        setFileNameMatchRule(value.toString());
        break;
    case METADATA_MAPPING_MEDIASPACE_MATCH_RULE:
        setMediaspaceMatchRule(value.toString());
        break;
    case METADATA_MAPPING_ALLOW_MANUAL_IMPORT:
        setAllowManualImport(value.toBool());
        break;
    case METADATA_MAPPING_ENABLED:
        setIsEnabled(value.toBool());
        break;
    case METADATA_MAPPING_ASSOCIATE_SIDECAR:
        setAssociateSidecar(value.toBool());
        break;
    case METADATA_MAPPING_FIELD_MAPPINGS: {
        QList<MetadataFieldMapping> list;
        for (const QVariant &element : value.toList()) {
            MetadataFieldMapping fieldMapping;
            if (!fieldMapping.fromJSON(element)) {
                qCWarning(lcLibrary) << "setFieldValue: METADATA_MAPPING_FIELD_MAPPINGS failed due to bad field:"
                                     << element;
                return;
            }
            list.append(fieldMapping);
        }
        setFieldMappingList(list);
        break;
    }
    default:
        break;
    }
}

QVariant MetadataMapping::fieldValue(MetadataMappingFields field) const
{
    switch (field) {
    case METADATA_MAPPING_ID:
        return m_id;
    case METADATA_MAPPING_UUID:
        return uuidToStrippedString(m_uuid);
    case METADATA_MAPPING_NAME:
        return m_name;
    case METADATA_MAPPING_BASE_FORMAT:
        return int(m_baseFormat);
    case METADATA_MAPPING_FILE_FORMAT:
        return m_fileFormat;
    case METADATA_MAPPING_CONTENT_MATCH_RULE:
        return m_contentMatchRule;
    case METADATA_MAPPING_FILE_NAME_MATCH_RULE:
        return fileNameMatchRule();
    case METADATA_MAPPING_MEDIASPACE_MATCH_RULE:
        return mediaspaceMatchRule();
    case METADATA_MAPPING_ALLOW_MANUAL_IMPORT:
        return m_allowManualImport;
    case METADATA_MAPPING_ENABLED:
        return m_enabled;
    case METADATA_MAPPING_ASSOCIATE_SIDECAR:
        return m_associateSidecar;
    case METADATA_MAPPING_FIELD_MAPPINGS: {
        QVariantList list;
        for (const MetadataFieldMapping &fieldMapping : m_fieldMappings) {
            const QVariant json = fieldMapping.toJSON(0);
            if (!json.isValid()) {
                qCWarning(lcLibrary) << "fieldValue: METADATA_MAPPING_FIELD_MAPPINGS failed due to bad field:"
                                     << fieldMapping;
                return QVariant();
            }
            list.append(json);
        }
        return list;
    }
    default:
        return QVariant();
    }
}

QVariant MetadataMapping::toJSON(int flags) const
{
    QVariantMap map;
    if (m_id != -1)
        map.insert(token(METADATA_MAPPING_ID), m_id);
    if (!m_uuid.isNull())
        map.insert(token(METADATA_MAPPING_UUID), uuidToStrippedString(m_uuid));
    const auto write = [&](MetadataMappingFields field, const QVariant &value) {
        if (writesField(flags, field))
            map.insert(token(field), value);
    };
    write(METADATA_MAPPING_NAME, m_name);
    write(METADATA_MAPPING_FILE_FORMAT, m_fileFormat);
    write(METADATA_MAPPING_CONTENT_MATCH_RULE, m_contentMatchRule);
    write(METADATA_MAPPING_FILE_NAME_MATCH_RULE, fileNameMatchRule());
    write(METADATA_MAPPING_MEDIASPACE_MATCH_RULE, mediaspaceMatchRule());
    write(METADATA_MAPPING_ALLOW_MANUAL_IMPORT, m_allowManualImport);
    write(METADATA_MAPPING_ENABLED, m_enabled);
    write(METADATA_MAPPING_ASSOCIATE_SIDECAR, m_associateSidecar);
    write(METADATA_MAPPING_IMPORT_DATA, QString::fromLatin1(m_importData.toBase64()));
    write(METADATA_MAPPING_IMPORT_TYPE, importTypeToString(m_importType));
    if (writesField(flags, METADATA_MAPPING_FIELD_MAPPINGS)) {
        QVariantList list;
        for (const MetadataFieldMapping &fieldMapping : m_fieldMappings)
            list.append(fieldMapping.toJSON(flags & DirtyOnly));
        map.insert(token(METADATA_MAPPING_FIELD_MAPPINGS), list);
    }
    write(METADATA_MAPPING_BASE_FORMAT, AssetIO::stringFromImportExportFormat(m_baseFormat));
    if (m_hasImportStatus && writesField(flags, METADATA_MAPPING_IMPORT_STATUS)) {
        QVariantMap status;
        status.insert(QStringLiteral("inprogress"), m_importStatus.inProgress);
        if (m_importStatus.sharedResourceID > 0)
            status.insert(QStringLiteral("shared_resource_id"), m_importStatus.sharedResourceID);
        if (m_importStatus.metadataMappingID > 0)
            status.insert(QStringLiteral("metadata_mapping_id"), m_importStatus.metadataMappingID);
        if (!m_importStatus.message.isEmpty())
            status.insert(QStringLiteral("message"), m_importStatus.message);
        map.insert(token(METADATA_MAPPING_IMPORT_STATUS), status);
    }
    const QVariantMap info = FieldInfoData::toJSON(flags).toMap();
    for (auto it = info.constBegin(); it != info.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool MetadataMapping::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_id = fromMapOrNUll(map, token(METADATA_MAPPING_ID));
    readField(map, token(METADATA_MAPPING_UUID), -1, [&](const QVariant &v) { m_uuid = QUuid(v.toString()); });
    const auto readText = [&](MetadataMappingFields field, QString &member) {
        readField(map, token(field), field, [&](const QVariant &v) { member = v.toString(); });
    };
    const auto readRule = [&](MetadataMappingFields field, WildcardRule &member) {
        readField(map, token(field), field, [&](const QVariant &v) { member = WildcardRule(v.toString()); });
    };
    const auto readBool = [&](MetadataMappingFields field, bool &member) {
        readField(map, token(field), field, [&](const QVariant &v) { member = v.toBool(); });
    };
    readText(METADATA_MAPPING_NAME, m_name);
    readText(METADATA_MAPPING_FILE_FORMAT, m_fileFormat);
    readText(METADATA_MAPPING_CONTENT_MATCH_RULE, m_contentMatchRule);
    readRule(METADATA_MAPPING_FILE_NAME_MATCH_RULE, m_fileNameMatchRule);
    readRule(METADATA_MAPPING_MEDIASPACE_MATCH_RULE, m_mediaspaceMatchRule);
    readBool(METADATA_MAPPING_ALLOW_MANUAL_IMPORT, m_allowManualImport);
    readBool(METADATA_MAPPING_ENABLED, m_enabled);
    readBool(METADATA_MAPPING_ASSOCIATE_SIDECAR, m_associateSidecar);
    readField(map, token(METADATA_MAPPING_IMPORT_DATA), METADATA_MAPPING_IMPORT_DATA,
        [&](const QVariant &v) { m_importData = QByteArray::fromBase64(v.toString().toUtf8()); });
    readField(map, token(METADATA_MAPPING_IMPORT_TYPE), METADATA_MAPPING_IMPORT_TYPE,
        [&](const QVariant &v) { m_importType = importTypeFromString(v.toString()); });
    readField(map, token(METADATA_MAPPING_FIELD_MAPPINGS), METADATA_MAPPING_FIELD_MAPPINGS, [&](const QVariant &v) {
        m_fieldMappings.clear();
        for (const QVariant &element : v.toList()) {
            MetadataFieldMapping fieldMapping;
            if (fieldMapping.fromJSON(element))
                m_fieldMappings.append(fieldMapping);
        }
    });
    if (map.contains(token(METADATA_MAPPING_BASE_FORMAT))) {
        m_baseFormat = baseFormatFromJSON(map).value();
        markDirty(METADATA_MAPPING_BASE_FORMAT);
    }
    FieldInfoData::fromJSON(value);
    return true;
}

Maybe<AssetIO::ImportExportFormat> MetadataMapping::baseFormatFromJSON(const QMap<QString, QVariant> &map) const
{
    const auto entry = map.constFind(token(METADATA_MAPPING_BASE_FORMAT));
    if (entry == map.constEnd())
        return {};
    const QString text = entry.value().toString();
    const Maybe<AssetIO::ImportExportFormat> byToken = AssetIO::stringToImportExportFormat(text);
    if (byToken)
        return byToken;
    bool isNumber = false;
    const int number = text.toInt(&isNumber, 10);
    const Maybe<AssetIO::ImportExportFormat> legacy
        = isNumber ? AssetIO::intToImportExportFormat(number) : Maybe<AssetIO::ImportExportFormat>();
    if (!legacy) {
        qCWarning(lcLibrary) << "Unable to read base format of mapping" << m_name;
        return {};
    }
    // The file format of the same document: an exported mapping is judged before it is read.
    const QString fileFormat = map.value(token(METADATA_MAPPING_FILE_FORMAT), m_fileFormat).toString();
    if (AssetIO::standardSuffixForType(legacy.value()).compare(fileFormat, Qt::CaseInsensitive) == 0)
        return legacy;
    const QString legacyToken = AssetIO::stringFromImportExportFormat(legacy.value());
    qCWarning(lcLibrary) << "Mapping" << m_name << "base format" << legacyToken << "is not compatible with file format"
                         << fileFormat;
    for (AssetIO::ImportExportFormat format : AssetIO::allImportExportFormatTokens()) {
        if (AssetIO::standardSuffixForType(format).compare(fileFormat, Qt::CaseInsensitive) == 0) {
            qCWarning(lcLibrary) << "Converting mapping format type" << legacyToken << "to"
                                 << AssetIO::stringFromImportExportFormat(format);
            return format;
        }
    }
    return legacy;
}

void MetadataMapping::validate(const QStringList &mappingNames, const QStringList &customFieldNames)
{
    clearFieldInfo();
    validateName(mappingNames);
    validateBaseFormat();
    MetadataFieldMapping::ValidationData data;
    data.format = m_baseFormat;
    data.customFieldNames = customFieldNames;
    for (MetadataFieldMapping &fieldMapping : m_fieldMappings)
        fieldMapping.validate(data);
}

void MetadataMapping::validateName(const QStringList &mappingNames)
{
    if (m_name.isEmpty())
        setFieldInfo(METADATA_MAPPING_NAME, Error, QObject::tr("Mapping name cannot be empty"));
    else if (m_name == QLatin1String("AAF") || m_name == QLatin1String("Qorm XML"))
        setFieldInfo(METADATA_MAPPING_NAME, Error, QObject::tr("Reserved Mapping name"));
    else if (!isValid() && mappingNames.contains(m_name, Qt::CaseInsensitive))
        setFieldInfo(METADATA_MAPPING_NAME, Error, QObject::tr("There is already a mapping called '%1'").arg(m_name));
}

void MetadataMapping::validateBaseFormat()
{
    if (m_baseFormat == AssetIO::ImportExportXML && !m_fieldMappings.isEmpty()
        && m_fieldMappings.first().match().startsWith(QLatin1String("/qorm/"))) {
        setFieldInfo(METADATA_MAPPING_BASE_FORMAT, Warning,
            QObject::tr("The imported XML appears to be QORM XML but the mapping type is generic XML.\nThis may cause "
                        "problems if you wish to import the QORM XML into Qorm Browse.\n"));
    } else if (m_baseFormat == AssetIO::ImportExportInvalid) {
        setFieldInfo(METADATA_MAPPING_BASE_FORMAT, Error, QObject::tr("Mapping has no base type defined"));
    }
}

bool MetadataMapping::hasInfo(InfoType type) const
{
    if (!getFieldsWithInfo(type).isEmpty())
        return true;
    for (const MetadataFieldMapping &fieldMapping : m_fieldMappings) {
        if (!fieldMapping.getFieldsWithInfo(type).isEmpty())
            return true;
    }
    return false;
}

void MetadataMapping::setDefaultFields(const QStringList &customFieldNames)
{
    const QMap<QString, QString> defaults = defaultFieldsMap();
    if (defaults.isEmpty())
        return;
    for (MetadataFieldMapping &fieldMapping : mutableFieldMappingList()) {
        const auto entry = defaults.constFind(fieldMapping.match());
        if (entry == defaults.constEnd())
            continue;
        const Search::Field fixedField = Search::fieldFromString(entry.value(), true);
        if (fixedField != Search::NO_FIELD)
            fieldMapping.setFixedField(fixedField);
        else if (customFieldNames.contains(entry.value()))
            fieldMapping.setCustomField(entry.value());
    }
}

QMap<QString, QString> MetadataMapping::defaultFieldsMap() const
{
    return {};
}

QString MetadataMapping::doImport(MetadataMapping &scratch, const QStringList &customFieldNames)
{
    scratch.setImportData(m_importData);
    const QString result = scratch.import(customFieldNames);
    if (!result.isEmpty())
        return result;
    scratch.setDefaultFields(customFieldNames);
    scratch.setMetadataMappingID(m_id);
    scratch.setUuid(m_uuid);
    scratch.setName(m_name);
    scratch.setBaseFormat(m_baseFormat);
    scratch.setImportData(QByteArray());
    // Assigns the base part only: this mapping keeps its own class.
    MetadataMapping::operator=(scratch);
    return result;
}

QList<MetadataFieldMapping> MetadataMapping::createMetadataFieldMappings(const QMap<QString, QVariant> &values)
{
    QList<MetadataFieldMapping> list;
    int displayIndex = 1;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        MetadataFieldMapping fieldMapping;
        fieldMapping.setMatch(it.key());
        fieldMapping.setSampleValueAsVariant(it.value(), true);
        fieldMapping.setDisplayIndex(displayIndex++);
        list.append(fieldMapping);
    }
    return list;
}

QList<AssetIO::ImportExportFormat> MetadataMapping::supportedBaseFormats()
{
    using namespace AssetIO;
    return {ImportExportR3DContainer, ImportExportMXFContainer, ImportExportFilePath, ImportExportFileName,
        ImportExportQormJSON, ImportExportXML, ImportExportQormXML, ImportExportFCPXML, ImportExportCatDVXML,
        ImportExportSportsCodeXML, ImportExportDixonSportsXML, ImportExportEVSXML, ImportExportAAF, ImportExportEXIF,
        ImportExportXMP, ImportExportTranscript};
}

bool MetadataMapping::operator==(const MetadataMapping &other) const
{
    return toJSON(0) == other.toJSON(0);
}

QDebug &operator<<(QDebug &debug, const MetadataMapping &mapping)
{
    return operator<<(debug, static_cast<const FieldInfoData &>(mapping));
}

} // namespace Qorm
