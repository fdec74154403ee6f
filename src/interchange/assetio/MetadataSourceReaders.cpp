/*
 * Reads mapped values from sources other than XML: key-value maps, AAF files, transcripts, paths
 * and file names. Each reader works through one of its two scans and answers the other with an
 * empty record. The map and transcript readers build on assetMetaData, which must be set before
 * the scan; the others start from an empty record. One refused value costs the map reader's whole
 * record, while the path and name readers keep the rest and add a warning.
 */
#include "interchange/assetio/MetadataSourceReaders.h"
#include "LibraryLogging.h"

#include "interchange/assetio/AAFImport.h"
#include "interchange/assetio/MappingValues.h"
#include "interchange/assetio/Transcript.h"
#include "services/metadata/QormAPI.h"
#include "util/files/FileUtils.h"

#include <QIODevice>
#include <QRegExp>

namespace AssetIO {

namespace {

QString refusedText(const QString &value, const Qorm::MetadataFieldMapping &fieldMapping)
{
    const char *type = fieldMapping.type() ? QMetaType::typeName(fieldMapping.type()) : nullptr;
    // One arg call fills all three places in a single pass. With chained calls, a value such as
    // "50%2" would have its own "%2" replaced by the match.
    return QObject::tr("Incorrect sample value (%1) for %2 - expected value of type %3")
        .arg(value, fieldMapping.match(), type ? QString::fromLatin1(type) : QString());
}

// The device's remaining bytes as UTF-8 text up to the first zero byte.
QString pathText(QIODevice *device)
{
    QByteArray bytes = device->readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

bool pathHoldsContentRule(QIODevice *device, const Qorm::MetadataMapping &mapping)
{
    if (!device)
        return false;
    const QString text = pathText(device);
    // Reading the text left the device at its end; without the seek, a scan of the same device
    // would find no path.
    device->seek(0);
    return text.contains(mapping.contentMatchRule());
}

} // namespace

AssetMetaData MetadataMapReader::scan(QIODevice *device, bool strict)
{
    Q_UNUSED(device)
    Q_UNUSED(strict)
    if (mapping.baseFormat() == ImportExportXMP)
        qCWarning(lcLibrary) << "XMP_AVAILABLE is not defined";
    return AssetMetaData();
}

// All or nothing: values are stored into assetMetaData one by one, but a single refusal makes the
// scan return a fresh record with only the warnings. With two warnings at the start and one
// refusal, the count is three instead of two, so the stored values are left out of the answer.
AssetMetaData MetadataMapReader::scan(const QMap<QString, QVariant> &values, bool strict)
{
    // Warnings the asset brought in from earlier imports are not this scan's refusals.
    const int warningsBefore = assetMetaData.warnings.size();
    QList<Qorm::MetadataFieldMapping> stored;
    for (const Qorm::MetadataFieldMapping &fieldMapping : mapping.fieldMappingList()) {
        if (!fieldMapping.hasMapping())
            continue;
        const QString match = fieldMapping.match();
        const auto entry = values.constFind(match);
        // A missing key and a value without text both end up empty here and are skipped, so the
        // field keeps what the start record had.
        const QString value = entry == values.constEnd() ? QString() : entry.value().toString();
        if (value.isEmpty()) {
            qCDebug(lcLibrary) << "MetadataMapReader no match for field" << match;
            continue;
        }
        qCDebug(lcLibrary) << "MetadataMapReader Setting value of" << match << "to" << value;
        if (storeValue(fieldMapping, value, assetMetaData, strict)) {
            Qorm::MetadataFieldMapping found = fieldMapping;
            found.setSampleValueAsString(value, true);
            stored.append(found);
        } else {
            assetMetaData.warnings.append(refusedText(value, fieldMapping));
        }
    }
    if (assetMetaData.warnings.size() == warningsBefore) {
        scannedFieldMappings = stored;
        return assetMetaData;
    }
    qCWarning(lcLibrary).noquote() << "MetadataMapReader warnings:" << assetMetaData.warnings.join(QLatin1Char('\n'));
    AssetMetaData failed;
    failed.warnings = assetMetaData.warnings;
    return failed;
}

bool MetadataMapReader::isSidecar(QIODevice *device)
{
    Q_UNUSED(device)
    return mapping.baseFormat() == ImportExportXMP;
}

// Neither the field mappings nor the start record play a part: the record is made from the first
// clip the importer returns, and further clips are ignored.
AssetMetaData MetadataAAFReader::scan(QIODevice *device, bool strict)
{
    Q_UNUSED(strict)
    if (!device)
        return AssetMetaData();
    // The program reads no AAF itself: the metadata service does.
    const QList<ClipExport> clips = AAF::AAFImporter(QormAPI::client()).clipDataFromAAF(device->readAll());
    return clips.isEmpty() ? AssetMetaData() : AssetMetaData(clips.constFirst());
}

AssetMetaData MetadataAAFReader::scan(const QMap<QString, QVariant> &values, bool strict)
{
    Q_UNUSED(values)
    Q_UNUSED(strict)
    return AssetMetaData();
}

bool MetadataAAFReader::isSidecar(QIODevice *device)
{
    Q_UNUSED(device)
    return false;
}

QString MetadataFilePathReader::globToRegExp(const QString &pattern)
{
    QString expression = pattern;
    if (expression.startsWith(QLatin1Char('/')))
        expression.remove(0, 1);
    expression.prepend(QLatin1Char('^'));
    // No step inserts a character that a later step replaces, so each can run over the whole.
    expression.replace(QLatin1Char('*'), QStringLiteral("[^/]*"));
    expression.replace(QLatin1Char('?'), QStringLiteral("([^/]+)"));
    expression.replace(QLatin1Char('.'), QStringLiteral("[.]"));
    // This has to come after the "*" and "." steps, which would otherwise rewrite its ".*" into
    // "[.][^/]*".
    expression.replace(QLatin1Char('~'), QStringLiteral(".*"));
    expression.append(QLatin1Char('$'));
    return expression;
}

AssetMetaData MetadataFilePathReader::scan(QIODevice *device, bool strict)
{
    AssetMetaData result;
    if (!device)
        return result;
    const QString path = pathText(device);
    for (const Qorm::MetadataFieldMapping &fieldMapping : mapping.fieldMappingList()) {
        const QRegExp expression(globToRegExp(fieldMapping.match()), Qt::CaseSensitive, QRegExp::RegExp);
        if (expression.indexIn(path, 0) < 0)
            continue;
        const QStringList captured = expression.capturedTexts();
        // The list holds the whole match, then one text per capture, so a pattern without "?" has
        // size 1 and gives no value. Only the first capture is stored: "?/?" on "A/B" stores "A".
        if (captured.size() < 2 || captured.constFirst().isEmpty())
            continue;
        if (!storeValue(fieldMapping, captured.at(1), result, strict))
            result.warnings.append(refusedText(captured.at(1), fieldMapping));
    }
    return result;
}

AssetMetaData MetadataFilePathReader::scan(const QMap<QString, QVariant> &values, bool strict)
{
    Q_UNUSED(values)
    Q_UNUSED(strict)
    return AssetMetaData();
}

bool MetadataFilePathReader::isSidecar(QIODevice *device)
{
    return pathHoldsContentRule(device, mapping);
}

AssetMetaData MetadataFileNameReader::scan(QIODevice *device, bool strict)
{
    AssetMetaData result;
    if (!device)
        return result;
    const QStringList tokens = FileUtils::tokeniseFilePath(pathText(device), QString());
    const QList<Qorm::MetadataFieldMapping> &fieldMappings = mapping.fieldMappingList();
    // Tokens and field mappings are paired by position: with three tokens and five mappings, the
    // last two mappings get nothing. Reordering the mappings changes which field a token lands in.
    const int count = qMin(tokens.size(), fieldMappings.size());
    for (int i = 0; i < count; ++i) {
        if (!storeValue(fieldMappings.at(i), tokens.at(i), result, strict))
            result.warnings.append(refusedText(tokens.at(i), fieldMappings.at(i)));
    }
    return result;
}

AssetMetaData MetadataFileNameReader::scan(const QMap<QString, QVariant> &values, bool strict)
{
    Q_UNUSED(values)
    Q_UNUSED(strict)
    return AssetMetaData();
}

bool MetadataFileNameReader::isSidecar(QIODevice *device)
{
    return pathHoldsContentRule(device, mapping);
}

AssetMetaData MetadataTranscriptReader::scan(QIODevice *device, bool strict)
{
    // Without a valid clip there is no start timecode to place the entries by, so the device is
    // not even read.
    Q_UNUSED(strict)
    if (!device || !assetMetaData.clip.isValid())
        return AssetMetaData();
    QList<Qorm::LogEntryData> entries = logEntriesFromTranscript(device->readAll());
    if (entries.isEmpty())
        return AssetMetaData();
    AssetMetaData result;
    result.clip = assetMetaData.clip;
    const Media::Timecode start = result.clip.timecodeStart();
    // Conforming comes first, so that the entries share the frame rate of start when they are
    // adjusted by it.
    Qorm::conformLogEntriesToFrameRate(entries, start.frameRate());
    Qorm::adjustLogEntriesBy(entries, start);
    for (Qorm::LogEntryData &entry : entries)
        entry.setSource(Qorm::LogEntrySourceImport);
    // The result carries the start record's clip and these entries; the start record's other
    // values and warnings are not passed on.
    result.logEntries = entries;
    return result;
}

AssetMetaData MetadataTranscriptReader::scan(const QMap<QString, QVariant> &values, bool strict)
{
    Q_UNUSED(values)
    Q_UNUSED(strict)
    return AssetMetaData();
}

bool MetadataTranscriptReader::isSidecar(QIODevice *device)
{
    // Decided by the format alone; the text is not parsed until scan.
    Q_UNUSED(device)
    return mapping.baseFormat() == ImportExportTranscript;
}

} // namespace AssetIO
