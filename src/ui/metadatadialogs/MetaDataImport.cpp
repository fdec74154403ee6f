/*
 * Reads a metadata file into one bundle per chosen asset, puts the result into words and later
 * writes the values to the live assets. prepare() copies what the reading needs into a job, run()
 * works on those copies alone, and the entries are set on the result afterwards. apply() and
 * metaDataFor() find an entry's bundle through matching(), by primary file path or, where there is
 * none, by the entry the bundle was made for. Bundles and origins run in parallel, so what changes
 * the length of one must do the same to the other.
 */
#include "ui/metadatadialogs/MetaDataImport.h"

#include "interchange/assetio/MetaDataFileImport.h"
#include "model/custom/CustomConfiguration.h"
#include "model/customui/CustomUI.h"

#include <QFileInfo>
#include <QObject>

#include <algorithm>

namespace AssetIO {

namespace {

const QString separator = QLatin1Char('\n') + QString(64, QLatin1Char('-')) + QLatin1Char('\n');

QString valueText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QStringList allowedTexts(const Qorm::CustomMetaDataFieldData &field)
{
    QStringList texts;
    for (const Qorm::CustomMetaDataFieldValuesDataValue &value : field.allowedValues().values())
        texts << value.value();
    return texts;
}

QString fieldName(const QList<QPair<QString, QString>> &names, const QString &key)
{
    for (const QPair<QString, QString> &name : names) {
        if (name.first == key)
            return name.second;
    }
    return QString();
}

// Adds to the bundle as well as reading it: a null bundle gets the failure as its first warning,
// which stays on the bundle after the text is built.
QString summaryOf(AssetMetaData &bundle, const QList<QPair<QString, QString>> &names)
{
    QString text;
    text += QLatin1Char('\n') + QObject::tr("File name:\t") + QFileInfo(bundle.displayName()).fileName()
        + QLatin1Char('\n');
    const bool null = bundle.isNull();
    if (null)
        bundle.warnings.prepend(QObject::tr("Failed to import any meta data."));
    if (!bundle.warnings.isEmpty()) {
        text += QLatin1Char('\n') + QObject::tr("Import warnings:\n");
        for (const QString &warning : qAsConst(bundle.warnings))
            text += warning + QLatin1Char('\n');
    }
    if (!null) {
        text += QLatin1Char('\n');
        text += QStringLiteral("Clip name:\t") + bundle.clip.metaData().clipName() + QLatin1Char('\n');
        text += QStringLiteral("Comments:\t") + bundle.asset.comments() + QLatin1Char('\n');
        text += QStringLiteral("Scene:\t") + bundle.clip.metaData().scene() + QLatin1Char('\n');
        text += QStringLiteral("Take:\t") + bundle.clip.metaData().take() + QLatin1Char('\n');
        text += QStringLiteral("Project:\t") + bundle.clip.capture().project() + QLatin1Char('\n');
        text += QStringLiteral("Tape:\t") + bundle.clip.capture().tape() + QLatin1Char('\n');
    }
    const QMap<QString, QVariant> custom = bundle.asset.customData();
    if (!custom.isEmpty()) {
        text += QLatin1Char('\n') + QObject::tr("Custom Metadata:\n\n");
        QStringList lines;
        for (auto it = custom.constBegin(); it != custom.constEnd(); ++it)
            lines << fieldName(names, it.key()) + QStringLiteral(":\t") + valueText(it.value());
        // The map runs in key order, but the user sees names: sorting the finished lines orders
        // them by name. The comparison is by character code, so "Zoom" comes before "angle".
        std::sort(lines.begin(), lines.end());
        for (const QString &line : qAsConst(lines))
            text += line + QLatin1Char('\n');
    }
    if (!bundle.logEntries.isEmpty())
        text += QObject::tr(
                    "Read %n log entries.", "%n is number of log entries (1 or more)", int(bundle.logEntries.size()))
            + QLatin1Char('\n');
    if (!bundle.markers.isEmpty())
        text += QObject::tr("Read %n marker(s).", "%n is number of markers (1 or more)", int(bundle.markers.size()))
            + QLatin1Char('\n');
    return text;
}

} // namespace

MetaDataImport::Job MetaDataImport::prepare(
    const QString &path, const Qorm::MetadataMapping &mapping, const QList<AssetEntry> &entries)
{
    Job job;
    job.path = path;
    job.mapping = mapping;
    for (const AssetEntry &entry : entries)
        job.bundles << entry.assetMetaData();
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    job.fields = configuration.fields();
    for (const Qorm::CustomMetaDataFieldData &field : configuration.fields(Qorm::CustomMetaDataFieldData::Assets))
        job.assetFieldNames << qMakePair(field.key(), field.name());
    return job;
}

QSharedPointer<MetaDataImportDefault> MetaDataImport::run(const Job &job)
{
    auto import = QSharedPointer<MetaDataImportDefault>::create();
    import->assets = job.bundles;
    // Three bundles start with the origins 0, 1, 2; if the file adds two more, the loop after the
    // read makes that 0, 1, 2, -1, -1.
    for (int i = 0; i < job.bundles.size(); ++i)
        import->origins << i;
    // The reader works on this copy, so that job.fields stays as it was for the comparison further
    // down.
    QList<Qorm::CustomMetaDataFieldData> fields = job.fields;
    QString error;
    if (import->assets.isEmpty()) {
        // Nothing to read into.
    } else if (import->assets.size() >= 2) {
        // With several bundles the reader is told to match on the display name; a single bundle is
        // passed on its own, without a matcher.
        QList<Qorm::MetadataMapping> mappings {job.mapping};
        error = importAssetMetaData(job.path, import->assets, fields, mappings, &AssetMetaData::matchOnDisplayName);
    } else if (import->assets.size() == 1) {
        error = importAssetMetaData(job.path, import->assets[0], fields, job.mapping);
    }
    // An error returns before any field is listed, so updatedFields() stays empty, and the error
    // doubles as the result text.
    if (!error.isEmpty()) {
        import->text = error;
        import->error = error;
        return import;
    }
    // The bundles the file added stand for no entry.
    while (import->origins.size() < import->assets.size())
        import->origins << -1;
    // Only the fields the file added allowed values to have anything to write.
    for (int i = 0; i < fields.size(); ++i) {
        // Fields are compared by position, so this counts on the reader keeping their order and
        // adding new ones at the end. The size test comes first, since at() must not go past the
        // job's list. Allowed values A, B that came back as A, B, C put the field on the list.
        if (i >= job.fields.size() || allowedTexts(fields.at(i)) != allowedTexts(job.fields.at(i)))
            import->fields << fields.at(i);
    }
    // Collected apart, so that the missing assets are named together after the last summary; each
    // summary ends in a separator, so the first of them needs none before it.
    QStringList missing;
    for (AssetMetaData &bundle : import->assets) {
        import->text += summaryOf(bundle, job.assetFieldNames) + separator;
        if (bundle.isNull())
            missing << QObject::tr("No metadata for asset %1 in imported XML.").arg(bundle.displayName());
    }
    import->text += missing.join(separator);
    return import;
}

QSharedPointer<MetaDataImport> MetaDataImport::import(
    const QString &path, const Qorm::MetadataMapping &mapping, const QList<AssetEntry> &entries)
{
    const QSharedPointer<MetaDataImportDefault> import = run(prepare(path, mapping, entries));
    import->entries = entries;
    return import;
}

// Until the entries are set on the result, no origin lies within the empty list and the answer is
// false; an origin of -1 gives the same.
bool MetaDataImportDefault::madeFor(int index, const AssetEntry &entry) const
{
    const int origin = origins.value(index, -1);
    return entry.asset() && origin >= 0 && origin < entries.size() && entries.at(origin) == entry;
}

QList<int> MetaDataImportDefault::matching(const AssetEntry &entry) const
{
    QList<int> found;
    const QString path = entry.assetMetaData().primaryFilePath();
    for (int i = 0; i < assets.size(); ++i) {
        if (assets.at(i).primaryFilePath() != path)
            continue;
        // Entries without a file (sequences, offline clips) would all share any path-less bundle.
        if (path.isEmpty() && !madeFor(i, entry))
            continue;
        found << i;
    }
    return found;
}

// Comments and clip values are written only where the bundle marks them dirty, so the others keep
// what the asset has; custom values are written as they come. An entry without a clip gets the
// asset part alone.
void MetaDataImportDefault::apply(const AssetEntry &entry)
{
    const QList<int> found = matching(entry);
    if (found.isEmpty())
        return;
    const int index = found.constFirst();
    const AssetMetaData &bundle = assets.at(index);
    if (const Qorm::AssetPtr asset = entry.asset()) {
        if (bundle.asset.isDirty(Qorm::AssetComments))
            asset->setComments(bundle.asset.comments(), Database::Background);
        const QMap<QString, QVariant> custom = bundle.asset.customData();
        for (auto it = custom.constBegin(); it != custom.constEnd(); ++it)
            asset->setCustomData(it.key(), it.value(), Database::Background);
    }
    if (entry.clip) {
        Qorm::Clip *clip = entry.clip.data();
        const Qorm::ClipMetaData &metaData = bundle.clip.metaData();
        if (metaData.isDirty(Qorm::ClipMetaDataClipName))
            clip->setClipName(metaData.clipName(), Database::Background);
        if (metaData.isDirty(Qorm::ClipMetaDataScene))
            clip->setScene(metaData.scene(), Database::Background);
        if (metaData.isDirty(Qorm::ClipMetaDataTake))
            clip->setTake(metaData.take(), Database::Background);
        const Qorm::CaptureData &capture = bundle.clip.capture();
        if (capture.isDirty(Qorm::CaptureProject))
            clip->setProject(capture.project(), Database::Background);
        if (capture.isDirty(Qorm::CaptureTape))
            clip->setTape(capture.tape(), Database::Background);
    }
    // Comes last, since bundle refers into this list. Removing index 0 from the origins 0, 1, 2
    // leaves 1, 2, which still point to the right entries, as the list of entries is not
    // shortened. A second entry with the same path then gets the next bundle.
    assets.removeAt(index);
    if (index < origins.size())
        origins.removeAt(index);
}

// Leaves the bundle in place, so it can be asked repeatedly, but only until apply() has taken that
// bundle away.
AssetMetaData MetaDataImportDefault::metaDataFor(const AssetEntry &entry) const
{
    const QList<int> found = matching(entry);
    if (found.isEmpty())
        return AssetMetaData();
    return assets.at(found.constLast());
}

} // namespace AssetIO
