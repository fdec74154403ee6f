/*
 * Turns file bytes, or for mappings also named values, into asset metadata records, with one class
 * for each format. The built-in classes run a reader over the bytes and wrap its clips or log
 * entries as records, while the mapping class scans the source for each target. The state lives in
 * the object: assets and customFields have to be filled before parse, which takes targets, frame
 * rate and field definitions from them. A refused file leaves as a thrown QString, so callers must
 * catch that type. Only the own XML class produces bytes on export.
 */
#include "interchange/assetio/MetaDataImportClasses.h"
#include "LibraryLogging.h"

#include "interchange/assetio/AAFImport.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/MetadataMappingReader.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "interchange/assetio/SidecarReaders.h"
#include "services/metadata/QormAPI.h"

#include <QBuffer>

#include <algorithm>

namespace AssetIO {

namespace {

using Field = Qorm::CustomMetaDataFieldData;

// One record for each clip, in the same order; no clips give no records.
QList<AssetMetaData> recordsOf(const QList<ClipExport> &clips)
{
    QList<AssetMetaData> records;
    for (const ClipExport &clip : clips)
        records.append(AssetMetaData(clip));
    return records;
}

// The suffix is tested first, so the bytes are scanned only for "xml". The new object has neither
// targets nor custom fields yet; the caller sets them before parse.
template<typename Import>
QSharedPointer<MetaDataImportBase> createIf(const QString &suffix, const QByteArray &bytes, const char *element)
{
    if (suffix != QLatin1String("xml") || !hasXMLElement(bytes, QLatin1String(element)))
        return {};
    return QSharedPointer<MetaDataImportBase>(new Import);
}

// A file its reader cannot read fails the import with why.
void throwIfRefused(const QString &error)
{
    // An empty text means success. The QString itself is thrown, so a handler for std::exception
    // does not see it.
    if (!error.isEmpty())
        throw error;
}

// A format without a reader is logged and gives an empty list, so the import goes on; only an
// error text from the reader throws.
QList<ClipExport> clipsOf(ImportExportFormat format, const QByteArray &bytes, const QList<Field> &assetFields)
{
    const SidecarClipReader reader = sidecarClipReader(format);
    if (!reader) {
        qCWarning(lcLibrary) << "no importer for" << stringFromImportExportFormat(format) << "in this build";
        return {};
    }
    QString error;
    const QList<ClipExport> clips = reader(bytes, assetFields, &error);
    throwIfRefused(error);
    return clips;
}

// The first video essence's rate that is set; null when none is.
Media::FrameRate firstVideoRate(const Qorm::ClipData &clip)
{
    // Essences without a rate are passed over: rates of null, 25 and 30 give 25.
    for (const Qorm::VideoEssenceData &video : clip.videoEssence()) {
        if (!video.frameRate().isNull())
            return video.frameRate();
    }
    return Media::FrameRate();
}

} // namespace

// The default for formats that read only bytes: named values give no records unless a class
// overrides this.
QList<AssetMetaData> MetaDataImportBase::parse(const QMap<QString, QVariant> &values)
{
    Q_UNUSED(values)
    return {};
}

// Compares the merged record with the clips in assets, so it is of use only while that list still
// holds the state from before the merge. It adds warnings and changes nothing else.
void MetaDataImportBase::checkFrameRates(AssetMetaData &merged)
{
    for (const AssetMetaData &target : qAsConst(assets)) {
        if (target.assetPath != merged.assetPath || target.asset.assetType() != Qorm::ClipAssetType)
            continue;
        const Media::FrameRate expected = firstVideoRate(target.clip);
        // A clip without a rate adds its warning and the search goes on, so two such entries for
        // one path give two warnings before a third with a rate is compared.
        if (expected.isNull()) {
            merged.warnings.append(QObject::tr("Existing clip has no frame rate set"));
            continue;
        }
        const Media::FrameRate actual = firstVideoRate(merged.clip);
        // A merged record without a rate has nothing to compare and gets no warning; 25 expected
        // against 30 found gets one.
        if (!actual.isNull() && actual != expected) {
            merged.warnings.append(QObject::tr("Frame rates do not match - expected:%1 actual:%2")
                                       .arg(expected.toString(), actual.toString()));
        }
        // The first matching clip with a rate settles it; later entries for the same path are not
        // looked at.
        return;
    }
}

void MetaDataImportBase::updateCustomFields(AssetMetaData &merged)
{
    Q_UNUSED(merged)
}

const Qorm::MetadataMapping *MetaDataImportBase::mapping() const
{
    return nullptr;
}

QList<Field> MetaDataImportBase::customFieldsExtending(const QList<Field> &fields, Field::Extends extends)
{
    QList<Field> kind;
    for (const Field &field : fields) {
        if (field.extends() == extends)
            kind.append(field);
    }
    return kind;
}

// mapping() hands out the address of this member, so that pointer lasts only as long as the
// object.
MetaDataMapping::MetaDataMapping(const Qorm::MetadataMapping &mapping)
    : metadataMapping(mapping)
{
}

// The target comes by value, so the entry in assets keeps its field keys. With a field of key "k7"
// and name "Scene", the custom value k7=12 becomes Scene=12.
AssetMetaData MetaDataMapping::prepareTarget(AssetMetaData target) const
{
    const QList<Field> assetFields = customFieldsExtending(customFields, Field::Assets);
    const QMap<QString, QVariant> values = target.asset.customData();
    QMap<QString, QVariant> byName;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        for (const Field &field : assetFields) {
            if (field.key() == it.key()) {
                // Two keys whose fields share a name end in one entry. The map runs in key order,
                // so the value of the greater key stays.
                byName.insert(field.name(), it.value());
                break;
            }
        }
    }
    target.asset.setCustomData(byName);
    return target;
}

QList<AssetMetaData> MetaDataMapping::parse(const QByteArray &bytes)
{
    // QBuffer works on a pointer to a non-const array, so it gets a local one, which must outlive
    // the device.
    QByteArray data = bytes;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    // Without targets a default record stands in, so that the file is still scanned once.
    const QList<AssetMetaData> targets = assets.isEmpty() ? QList<AssetMetaData> {AssetMetaData()} : assets;
    // One reader and one device serve all targets, which lets a reader that caches by device, as
    // CachedMetadataCatDVXMLReader does, reuse its work.
    MetadataMappingReader reader(metadataMapping);
    QList<AssetMetaData> records;
    for (const AssetMetaData &target : targets) {
        records.append(reader.scan(&device, prepareTarget(target), true));
        // A file the reader refuses is refused for every target: the import fails with why.
        if (reader.reader)
            throwIfRefused(reader.reader->refused);
        // The next target has to read from the first byte again, not from where this scan ended.
        device.seek(0);
    }
    return records;
}

QList<AssetMetaData> MetaDataMapping::parse(const QMap<QString, QVariant> &values)
{
    const AssetMetaData start = assets.isEmpty() ? AssetMetaData() : prepareTarget(assets.constFirst());
    // At least one pass, so that values without any target still give a record.
    const int passes = qMax(1, assets.size());
    MetadataMappingReader reader(metadataMapping);
    QList<AssetMetaData> records;
    for (int i = 0; i < passes; ++i)
        records.append(reader.scan(values, start, true));
    return records;
}

QByteArray MetaDataMapping::exportAssets(const QList<AssetMetaData> &records)
{
    Q_UNUSED(records)
    return {};
}

// Works on the object's own customFields in place; the caller reads the extended list back from
// there.
void MetaDataMapping::updateCustomFields(AssetMetaData &merged)
{
    const QMap<QString, QVariant> values = merged.asset.customData();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        for (Field &field : customFields) {
            // A custom value may stand under the field's key or its user name, so both are
            // accepted. Fields that are not strings, or do not extend assets, are skipped.
            if (field.type() != QVariant::String || field.extends() != Field::Assets
                || (field.key() != it.key() && field.name() != it.key()))
                continue;
            // A string list offers each of its texts separately; any other value counts as one
            // text.
            const QStringList texts = it.value().userType() == QMetaType::QStringList
                ? it.value().toStringList()
                : QStringList {it.value().toString()};
            const QList<Qorm::MetadataFieldMapping> &fieldMappings = metadataMapping.fieldMappingList();
            // The rule is looked up by the field's user name, and the first field mapping with
            // that name decides. A field the mapping does not name gets no new values.
            const auto named = std::find_if(
                fieldMappings.cbegin(), fieldMappings.cend(), [&field](const Qorm::MetadataFieldMapping &fieldMapping) {
                    return fieldMapping.customField() == field.name();
                });
            const bool mayAdd = named != fieldMappings.cend()
                && named->allowedValuesRule() == Qorm::MetadataFieldMapping::AddToAllowedValues;
            for (const QString &text : texts) {
                // Read anew for each text, so that a text added a moment ago is found: "Rain",
                // "Rain" adds one value.
                Qorm::CustomMetaDataFieldValuesData allowed = field.allowedValues();
                if (allowed.containsValue(text) || !mayAdd)
                    continue;
                QList<Qorm::CustomMetaDataFieldValuesDataValue> list = allowed.values();
                list.append(Qorm::CustomMetaDataFieldValuesDataValue(-1, text, QString()));
                // The list and the allowed values are local copies, so both have to be written
                // back for the field to change.
                allowed.setValues(list);
                field.setAllowedValues(allowed);
            }
            // The first field that fits takes the value; later fields with the same key or name
            // stay as they are.
            break;
        }
    }
}

QSharedPointer<MetaDataImportBase> MetaDataFCPXML::create(const QString &suffix, const QByteArray &bytes)
{
    return createIf<MetaDataFCPXML>(suffix, bytes, "xmeml");
}

QList<AssetMetaData> MetaDataFCPXML::parse(const QByteArray &bytes)
{
    // Only fields that extend assets go to the reader; fields of other kinds in customFields are
    // left out.
    return recordsOf(clipsOf(ImportExportFCPXML, bytes, customFieldsExtending(customFields, Field::Assets)));
}

QByteArray MetaDataFCPXML::exportAssets(const QList<AssetMetaData> &records)
{
    Q_UNUSED(records)
    return {};
}

QSharedPointer<MetaDataImportBase> MetaDataCatDVXML::create(const QString &suffix, const QByteArray &bytes)
{
    return createIf<MetaDataCatDVXML>(suffix, bytes, "CLIP");
}

QList<AssetMetaData> MetaDataCatDVXML::parse(const QByteArray &bytes)
{
    return recordsOf(clipsOf(ImportExportCatDVXML, bytes, {}));
}

QByteArray MetaDataCatDVXML::exportAssets(const QList<AssetMetaData> &records)
{
    Q_UNUSED(records)
    return {};
}

QSharedPointer<MetaDataImportBase> MetaDataSportsCodeXML::create(const QString &suffix, const QByteArray &bytes)
{
    return createIf<MetaDataSportsCodeXML>(suffix, bytes, "ALL_INSTANCES");
}

QList<AssetMetaData> MetaDataSportsCodeXML::parse(const QByteArray &bytes)
{
    Media::FrameRate rate;
    // Only the first essence of each target counts, and a later target with video replaces the
    // rate of an earlier one.
    for (const AssetMetaData &target : qAsConst(assets)) {
        if (!target.clip.videoEssence().isEmpty())
            rate = target.clip.videoEssence().constFirst().frameRate();
    }
    // Also reached without targets, since the rate then stays null. The reader takes the rate as
    // an argument, so this check has to come before it.
    if (rate.isNull())
        throw QObject::tr("Unable to import SportsCodeXML - missing/invalid framerate");
    const SidecarLogEntryReader reader = sidecarLogEntryReader(ImportExportSportsCodeXML);
    if (!reader)
        qCWarning(lcLibrary) << "no importer for SportsCode XML in this build";
    AssetMetaData record;
    QString error;
    record.logEntries = reader ? reader(bytes, rate, &error) : QList<Qorm::LogEntryData>();
    throwIfRefused(error);
    // One record carrying just log entries is returned, even when the document gave none.
    return {record};
}

QByteArray MetaDataSportsCodeXML::exportAssets(const QList<AssetMetaData> &records)
{
    Q_UNUSED(records)
    return {};
}

// Neither the targets nor the custom fields of this object take part; the importer gets the bytes
// and the client.
QList<AssetMetaData> MetaDataAAF::parse(const QByteArray &bytes)
{
    return recordsOf(AAF::AAFImporter(QormAPI::client()).clipDataFromAAF(bytes));
}

QByteArray MetaDataAAF::exportAssets(const QList<AssetMetaData> &records)
{
    Q_UNUSED(records)
    return {};
}

QSharedPointer<MetaDataImportBase> MetaDataEVSXML::create(const QString &suffix, const QByteArray &bytes)
{
    return createIf<MetaDataEVSXML>(suffix, bytes, "EVS_Metadatas");
}

QList<AssetMetaData> MetaDataEVSXML::parse(const QByteArray &bytes)
{
    const QList<ClipExport> clips
        = clipsOf(ImportExportEVSXML, bytes, customFieldsExtending(customFields, Field::Assets));
    // Three clips give a record of the first; no clips give a record of a default ClipExport, so
    // the list is not empty.
    return {AssetMetaData(clips.isEmpty() ? ClipExport() : clips.constFirst())};
}

QByteArray MetaDataEVSXML::exportAssets(const QList<AssetMetaData> &records)
{
    Q_UNUSED(records)
    return {};
}

QSharedPointer<MetaDataImportBase> MetaDataQormXML::create(const QString &suffix, const QByteArray &bytes)
{
    return createIf<MetaDataQormXML>(suffix, bytes, "clip");
}

QList<AssetMetaData> MetaDataQormXML::parse(const QByteArray &bytes)
{
    QString error;
    const QList<ClipExport> clips = clipDataFromXML(bytes, &error);
    // Thrown before the clips are wrapped, so a document refused part way hands back no records.
    throwIfRefused(error);
    return recordsOf(clips);
}

QByteArray MetaDataQormXML::exportAssets(const QList<AssetMetaData> &records)
{
    QList<ClipExport> clips;
    for (const AssetMetaData &record : records)
        clips.append(record.getClipExport());
    // The three empty arguments mean that nothing but the clips is handed to the writer.
    return assetsToXML(clips, {}, {}, {}, ExportOptions());
}

} // namespace AssetIO
