/*
 * Reads a metadata file, decides which importer fits it and merges the parsed records into the
 * caller's assets. The file passes size, suffix and type checks first; then the mappings are tried
 * in order, and after them the built-in formats by suffix and XML element names. The chosen import
 * object parses the bytes, custom values are moved from user names to field keys, and each record
 * replaces its matching asset or is appended. Inner functions throw QString texts, which textOf
 * turns into the error the path and value entries return, empty on success.
 */
#include "interchange/assetio/MetaDataFileImport.h"
#include "LibraryLogging.h"

#include "interchange/assetio/MetaDataImportClasses.h"
#include "interchange/assetio/MetadataMappingReader.h"
#include "util/documents/XmlUtils.h"
#include "util/files/FileUtils.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QVector>
#include <QXmlStreamReader>

#include <algorithm>

namespace AssetIO {

namespace {

// Takes what follows the last dot, in lower case: "Show.v2.XML" gives "xml".
QString lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

QString tooLargeError(const QString &path)
{
    return QObject::tr("The file %1 is too large to be a sidecar (max=%2).\n\nTry splitting the content.")
        .arg(path)
        .arg(MaxSidecarSize);
}

bool mappingTakes(const Qorm::MetadataMapping &mapping, const QString &path)
{
    // Mappings of formats not read from a sidecar take every file.
    if (!mapping.isSidecarBaseFormat())
        return true;
    return mapping.isSidecar(path);
}

// The path is tested first because it is cheap; the content is only looked at for a sidecar format
// whose path already fits.
bool mappingTakes(const Qorm::MetadataMapping &mapping, const QString &path, const QByteArray &bytes)
{
    if (!mappingTakes(mapping, path))
        return false;
    if (!mapping.isSidecarBaseFormat())
        return true;
    // QBuffer wants a pointer to a QByteArray that is not const. The copy shares its data with the
    // original, so a large file is not duplicated for each mapping.
    QByteArray data = bytes;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    return isSidecar(mapping, &device);
}

} // namespace

QString unsupportedFormatError()
{
    return QObject::tr("Unsupported metadata format");
}

// The checks run from cheap to costly, and the bytes are handed over only at the end, so after any
// error the caller's array is empty. A file of exactly MaxSidecarSize bytes is accepted; one byte
// more is refused.
QString readImportFile(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    if (path.isEmpty())
        return QObject::tr("No import file specified.");
    const QFileInfo info(path);
    if (!info.exists())
        return QObject::tr("The file %1 does not exist.").arg(path);
    // Refuses a large file by its reported size before any of it is read; the read below applies
    // the limit again to the bytes that really arrive.
    if (info.size() > MaxSidecarSize)
        return tooLargeError(path);
    // Only the name is judged here, not the content. These files get advice on converting them,
    // which helps the user more than a failed parse later.
    const QString suffix = lowerSuffix(path);
    static const QStringList documents {"doc", "docx", "pdf", "rtf", "odf"};
    static const QStringList spreadsheets {"xls", "xlsx", "ods"};
    if (documents.contains(suffix))
        return QObject::tr("The file %1 looks like a document.\n\nTry putting the document contents into a txt file "
                           "and re-importing.")
            .arg(path);
    if (spreadsheets.contains(suffix))
        return QObject::tr(
            "The file %1 looks like a spreadsheet.\n\nTry exporting the contents into a csv file and re-importing.")
            .arg(path);
    // A folder, FIFO or device: opening one may hold the reader for good.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return QObject::tr("The file %1 could not be opened.").arg(path);
    // Read at most one byte past the limit: the file may have grown since it was looked at.
    QByteArray read = FileUtils::readAtMost(file, MaxSidecarSize + 1);
    if (read.size() > MaxSidecarSize)
        return tooLargeError(path);
    if (read.isEmpty())
        return QObject::tr("The file %1 was empty.").arg(path);
    bytes = read;
    return QString();
}

namespace {

// Whether an element of the (local) name may start somewhere in the document's text: not when
// it does not hold the name at all. Only an entity (which may write its text with character
// references) makes elements the text does not spell out; for those the answer is always yes.
QVector<bool> mayHoldElements(const QString &text, const QStringList &names)
{
    const bool always = text.contains(QLatin1String("<!ENTITY"));
    // When an entity is declared the loop below does not run, and every name stays true.
    QVector<bool> may(names.size(), true);
    for (int i = 0; i < names.size() && !always; ++i)
        may[i] = text.contains(names.at(i));
    return may;
}

} // namespace

bool hasXMLElement(const QByteArray &bytes, const QString &name)
{
    return hasXMLElements(bytes, {name}).constFirst();
}

// The result has one answer for each name, in the order given. Names are compared without their
// namespace prefix and with case, so "CLIP" and "clip" are different elements. A document the
// bounds refuse gives false for all names, with the reason in refused when the caller passed it.
QVector<bool> hasXMLElements(const QByteArray &bytes, const QStringList &names, QString *refused)
{
    QVector<bool> found(names.size(), false);
    QString why;
    const QString text = XmlUtils::boundedText(bytes, &why);
    if (refused)
        *refused = why;
    const QVector<bool> sought = mayHoldElements(text, names);
    // Counts the names still worth looking for. A refused document gets zero, and so does one
    // whose text holds none of the names; both then return without parsing.
    int missing = why.isEmpty() ? int(std::count(sought.cbegin(), sought.cend(), true)) : 0;
    if (missing == 0)
        return found;
    // The text the bounds were taken on, as a bounded reader is given it.
    QXmlStreamReader reader(text);
    // Stops as soon as the last sought name is found, so a large document is often read only in
    // part. A syntax error also ends the loop, and the elements seen before it still count.
    while (missing > 0 && !reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        for (int i = 0; i < names.size(); ++i) {
            // An element already found is skipped, as counting it twice would bring missing to
            // zero while other names are still open.
            if (sought.at(i) && !found.at(i) && name == names.at(i)) {
                found[i] = true;
                --missing;
            }
        }
    }
    return found;
}

// The first mapping that takes the file wins, even over a built-in format that would also fit, so
// the order of the list is its priority. When nothing fits, the choice keeps its initial format
// with byMapping unset.
ImportChoice chooseImport(const QString &path, const QByteArray &bytes, const QList<Qorm::MetadataMapping> &mappings)
{
    ImportChoice choice;
    for (const Qorm::MetadataMapping &mapping : mappings) {
        if (mappingTakes(mapping, path, bytes)) {
            choice.format = mapping.baseFormat();
            choice.byMapping = true;
            choice.mapping = mapping;
            return choice;
        }
    }
    const QString suffix = lowerSuffix(path);
    if (suffix == QLatin1String("aaf")) {
        // No XML format takes another suffix, and AAF comes before the formats that remain.
        choice.format = ImportExportAAF;
        return choice;
    }
    if (suffix != QLatin1String("xml"))
        return choice;
    // The XML formats in the order they are tried; one pass over the document answers them all.
    struct ByElement
    {
        ImportExportFormat format;
        const char *element;
    };
    // The order settles documents that hold several of these elements: one with both "xmeml" and
    // "clip" is taken as FCP XML, because the more general "clip" comes last. The name list is
    // built from this table, so an index in the answers is also an index here.
    static const ByElement byElement[] = {
        {ImportExportFCPXML, "xmeml"},
        {ImportExportCatDVXML, "CLIP"},
        {ImportExportSportsCodeXML, "ALL_INSTANCES"},
        {ImportExportEVSXML, "EVS_Metadatas"},
        {ImportExportQormXML, "clip"},
    };
    static const QStringList names = [] {
        QStringList list;
        for (const ByElement &entry : byElement)
            list << QLatin1String(entry.element);
        return list;
    }();
    // Passes on why the document was refused, so that createImporter can report that reason
    // instead of an unsupported format.
    const QVector<bool> held = hasXMLElements(bytes, names, &choice.refused);
    for (int i = 0; i < held.size(); ++i) {
        if (held.at(i)) {
            choice.format = byElement[i].format;
            return choice;
        }
    }
    return choice;
}

namespace {

using Field = Qorm::CustomMetaDataFieldData;

QSharedPointer<MetaDataImportBase> mappingImport(const Qorm::MetadataMapping &mapping)
{
    return QSharedPointer<MetaDataImportBase>(new MetaDataMapping(mapping));
}

// The import object for the file: the first mapping that takes it, else the built-in format its
// suffix and content name; null when nothing takes it.
QSharedPointer<MetaDataImportBase> createImporter(
    const QString &path, const QByteArray &bytes, const QList<Qorm::MetadataMapping> &mappings)
{
    const ImportChoice choice = chooseImport(path, bytes, mappings);
    if (choice.byMapping)
        return mappingImport(choice.mapping);
    // Without this the user would only hear that the format is unsupported, though the real cause
    // is a document that could not be read.
    if (!choice.refused.isEmpty())
        throw choice.refused;
    switch (choice.format) {
    case ImportExportFCPXML:
        return QSharedPointer<MetaDataImportBase>(new MetaDataFCPXML);
    case ImportExportCatDVXML:
        return QSharedPointer<MetaDataImportBase>(new MetaDataCatDVXML);
    case ImportExportSportsCodeXML:
        return QSharedPointer<MetaDataImportBase>(new MetaDataSportsCodeXML);
    case ImportExportAAF:
        return QSharedPointer<MetaDataImportBase>(new MetaDataAAF);
    case ImportExportEVSXML:
        return QSharedPointer<MetaDataImportBase>(new MetaDataEVSXML);
    case ImportExportQormXML:
        return QSharedPointer<MetaDataImportBase>(new MetaDataQormXML);
    default:
        // The null pointer is turned into the unsupported-format error by importAssetMetaData.
        return {};
    }
}

// Values under user names every field of that name takes under its key; names that begin with
// "field_" are dropped, names no field takes are listed and dropped.
QMap<QString, QVariant> remapCustomFields(
    const QMap<QString, QVariant> &values, const QList<Field> &fields, QStringList &unplaced)
{
    // If two fields share the name "Camera", the value is stored under both keys. A "field_" name
    // is dropped without being listed, so it causes no warning, while any other unknown name goes
    // to unplaced.
    QMap<QString, QVariant> remapped;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("field_"))) {
            qCDebug(lcLibrary) << "remapCustomFields: looks like an internal name instead of a username";
            continue;
        }
        bool placed = false;
        for (const Field &field : fields) {
            if (field.name() == it.key()) {
                remapped.insert(field.key(), it.value());
                placed = true;
            }
        }
        if (!placed)
            unplaced.append(it.key());
    }
    return remapped;
}

// Unlike log entries and markers, an asset keeps a value whose name no field has: it stays under
// its own name, with a warning. Only the first field of a name is used. The result replaces the
// custom data of both the asset and the clip, which have to stay alike.
void remapAssetCustomFields(AssetMetaData &record, const QList<Field> &customFields)
{
    const QList<Field> fields = MetaDataImportBase::customFieldsExtending(customFields, Field::Assets);
    const QMap<QString, QVariant> values = record.asset.customData();
    QMap<QString, QVariant> remapped;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const auto field = std::find_if(
            fields.cbegin(), fields.cend(), [&it](const Field &candidate) { return candidate.name() == it.key(); });
        if (field == fields.cend()) {
            remapped.insert(it.key(), it.value());
            record.warnings.append(
                QObject::tr("No import mapping for field '%1' to QORM custom metadata field.").arg(it.key()));
            continue;
        }
        // Imported values may be text, so a Bool field gets a real boolean: "0", "false" and empty
        // text become false, other text becomes true.
        remapped.insert(field->key(), field->type() == QVariant::Bool ? QVariant(it.value().toBool()) : it.value());
    }
    record.asset.setCustomData(remapped);
    record.clip.assetData().setCustomData(remapped);
}

// The entries lose values that no field takes, and the record gets one warning for each such name
// in each entry. The warning comes in as untranslated source text, marked by the caller with
// QT_TR_NOOP, and is translated here before the name is filled in.
template<typename Entry>
void remapEntryCustomFields(QList<Entry> &entries, AssetMetaData &record, const QList<Field> &customFields,
    Field::Extends extends, const char *warning)
{
    const QList<Field> fields = MetaDataImportBase::customFieldsExtending(customFields, extends);
    for (Entry &entry : entries) {
        QStringList unplaced;
        entry.setCustomData(remapCustomFields(entry.customData(), fields, unplaced));
        for (const QString &name : qAsConst(unplaced))
            record.warnings.append(QObject::tr(warning).arg(name));
    }
}

// The index in the list of the record as stored.
int mergeAsset(QList<AssetMetaData> &assets, AssetMetaData record, MatchFunction matchFunction)
{
    // Without a match function no record can replace an asset, so each one is appended with the
    // warning below.
    if (matchFunction) {
        for (int i = 0; i < assets.size(); ++i) {
            if (matchFunction(assets.at(i), record)) {
                // The record replaces the stored asset as a whole, so the known path is carried
                // over first; otherwise the asset would take whatever path the import gave it.
                record.assetPath = assets.at(i).assetPath;
                assets[i] = record;
                return i;
            }
        }
    }
    record.warnings.append(QObject::tr("Unexpected asset %1 in imported XML.").arg(record.displayName()));
    assets.append(record);
    return assets.size() - 1;
}

template<typename Parse>
void runImport(MetaDataImportBase &import, Parse &&parse, const QList<AssetMetaData> &assets,
    const QList<Field> &customFields, MatchFunction matchFunction)
{
    import.matchFunction = matchFunction;
    import.customFields = customFields;
    import.assets = assets;
    // The import object already has the match function, fields and assets at this point, so parse
    // can draw on them. From here on its own customFields are used, since parsing may have changed
    // them.
    QList<AssetMetaData> parsed = parse(import);
    for (AssetMetaData &record : parsed) {
        // Remapping comes before the merge, so it touches only the parsed records and not the
        // caller's assets, which were not read from this file.
        remapAssetCustomFields(record, import.customFields);
        remapEntryCustomFields(record.logEntries, record, import.customFields, Field::Logs,
            QT_TR_NOOP("No import mapping for field '%1' to QORM custom log entry metadata field."));
        QList<Qorm::OldCaptureMarker> markers = record.markers;
        remapEntryCustomFields(markers, record, import.customFields, Field::Markers,
            QT_TR_NOOP("No import mapping for field '%1' to QORM custom marker metadata field."));
        record.markers = markers;
    }
    // Starts from the caller's assets, so those without a record in the document stay in the
    // result. When two records match the same entry, the later one replaces the earlier.
    QList<AssetMetaData> working = assets;
    for (const AssetMetaData &record : qAsConst(parsed)) {
        // The index leads to the record as stored in the list, so the two calls below work on the
        // copy that is returned and not on the parsed one.
        const int stored = mergeAsset(working, record, import.matchFunction);
        import.updateCustomFields(working[stored]);
        import.checkFrameRates(working[stored]);
    }
    import.assets = working;
}

// The one place where exceptions become error texts: a thrown QString is returned as it is, and
// anything else becomes a fixed text. The entries built on it can therefore throw freely inside.
template<typename Work>
QString textOf(Work &&work)
{
    try {
        work();
        return QString();
    } catch (const QString &text) {
        return text;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Joins the two styles of error handling: the text readImportFile returns is thrown, to be caught
// again by textOf.
QByteArray readOrThrow(const QString &path)
{
    QByteArray bytes;
    const QString error = readImportFile(path, bytes);
    if (!error.isEmpty())
        throw error;
    return bytes;
}

} // namespace

// This overload throws instead of returning a text, so its caller needs a handler.
void importAssetMetaData(const QSharedPointer<MetaDataImportBase> &import, const QByteArray &bytes,
    QList<AssetMetaData> &assets, QList<Qorm::CustomMetaDataFieldData> &customFields, MatchFunction matchFunction)
{
    if (!import)
        throw unsupportedFormatError();
    runImport(
        *import, [&bytes](MetaDataImportBase &object) { return object.parse(bytes); }, assets, customFields,
        matchFunction);
    // Reached only when the whole run succeeded. The emptiness test follows the assignments, so a
    // caller that must keep its lists after that failure has to pass copies, as the path overload
    // does.
    customFields = import->customFields;
    assets = import->assets;
    if (assets.isEmpty())
        throw QObject::tr("Failed to import any assets");
}

// The mappings go in as candidates and come out as the one that was used, or empty when a built-in
// format read the file. On failure they are left as they were, like the other two lists.
QString importAssetMetaData(const QString &path, QList<AssetMetaData> &assets,
    QList<Qorm::CustomMetaDataFieldData> &customFields, QList<Qorm::MetadataMapping> &mappings,
    MatchFunction matchFunction)
{
    return textOf([&] {
        const QByteArray bytes = readOrThrow(path);
        const QSharedPointer<MetaDataImportBase> import = createImporter(path, bytes, mappings);
        // Work on copies, so that a failure leaves the caller's lists as they were.
        QList<AssetMetaData> workingAssets = assets;
        QList<Qorm::CustomMetaDataFieldData> workingFields = customFields;
        importAssetMetaData(import, bytes, workingAssets, workingFields, matchFunction);
        assets = workingAssets;
        customFields = workingFields;
        mappings.clear();
        if (const Qorm::MetadataMapping *used = import->mapping())
            mappings.append(*used);
    });
}

// The mapping is given, so no format is looked for and its own sidecar test is not asked. The
// asset is put in a list of one with matchAlways as the match function, and the first entry is
// taken back once the import has succeeded.
QString importAssetMetaData(const QString &path, AssetMetaData &asset,
    QList<Qorm::CustomMetaDataFieldData> &customFields, const Qorm::MetadataMapping &mapping)
{
    return textOf([&] {
        const QSharedPointer<MetaDataImportBase> import = mappingImport(mapping);
        QList<AssetMetaData> working {asset};
        const QByteArray bytes = readOrThrow(path);
        QList<Qorm::CustomMetaDataFieldData> workingFields = customFields;
        importAssetMetaData(import, bytes, working, workingFields, &AssetMetaData::matchAlways);
        customFields = workingFields;
        asset = working.constFirst();
    });
}

// The values are already in memory, so file reading and format choice fall away and runImport is
// called directly. It throws before either output is assigned, which leaves the asset and the
// fields unchanged on failure.
QString importAssetMetaData(const QMap<QString, QVariant> &values, AssetMetaData &asset,
    QList<Qorm::CustomMetaDataFieldData> &customFields, Qorm::MetadataMapping mapping)
{
    return textOf([&] {
        const QSharedPointer<MetaDataImportBase> import = mappingImport(mapping);
        runImport(
            *import, [&values](MetaDataImportBase &object) { return object.parse(values); }, {asset}, customFields,
            &AssetMetaData::matchAlways);
        customFields = import->customFields;
        if (!import->assets.isEmpty())
            asset = import->assets.constFirst();
    });
}

} // namespace AssetIO
