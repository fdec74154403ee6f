// Feeds fuzzed bytes to every reader of the program's own XML: the log-entry and marker readers
// that the logging import uses, and the clip, file and image readers of asset documents. The
// streaming byte-level readers must give what the element-level readers give over the tree, and
// what is read must be written so that it reads back the same.
#include "FuzzSupport.h"
#include "SpelledOutXml.h"

#include "interchange/assetio/QormXML.h"
#include "interchange/assetio/QormXMLAssets.h"

#include <QDomDocument>

#include <cstdint>

namespace {

// What every reader gives: entries with a time and a rating within 1 to 5.
void checkEntries(const QList<Qorm::LogEntryData> &entries)
{
    for (const Qorm::LogEntryData &entry : entries) {
        check(!entry.inTime().isNull() || !entry.outTime().isNull());
        check(entry.rating() >= 1 && entry.rating() <= 5);
    }
}

QString timeText(const Media::Timecode &time)
{
    return AssetIO::timecodeText(time);
}

QVariantList entryValues(const Qorm::LogEntryData &entry, bool withCustom)
{
    return {timeText(entry.inTime()), timeText(entry.outTime()), entry.name(), entry.comment(), entry.rating(),
        entry.color().name(), withCustom ? QVariant(entry.customData()) : QVariant()};
}

QVariantList entriesValues(const QList<Qorm::LogEntryData> &entries, bool withCustom = true)
{
    QVariantList list;
    for (const Qorm::LogEntryData &entry : entries)
        list << QVariant(entryValues(entry, withCustom));
    return list;
}

QVariantList clipValues(const QList<AssetIO::ClipExport> &clips)
{
    QVariantList list;
    for (const AssetIO::ClipExport &clipExport : clips) {
        const Qorm::ClipData &clip = clipExport.clip;
        QVariantList markers;
        for (const Qorm::OldCaptureMarker &marker : clipExport.markers)
            markers << QVariant(QVariantList {
                timeText(marker.time()), marker.comment(), marker.color().name(), QVariant(marker.customData())});
        QVariantList locations;
        for (const Qorm::VideoEssenceData &video : clip.videoEssence()) {
            for (const Qorm::LocationData &location : video.fileLocationData().mediaSpaceLocations())
                locations << location.userFullPath();
        }
        list << QVariant(QVariantList {clip.metaData().clipName(), clip.metaData().scene(), clip.metaData().take(),
            clip.capture().project(), clip.capture().tape(), clip.assetData().comments(),
            QVariant(clip.assetData().customData()), locations, entriesValues(clipExport.logEntries), markers});
    }
    return list;
}

// The characters of the custom values: each text of a custom block is read once.
int customCharacters(const Qorm::CustomSystemData &record)
{
    int count = 0;
    const QMap<QString, QVariant> values = record.customData();
    for (const QVariant &value : values) {
        for (const QString &text : value.toStringList())
            count += text.size();
    }
    return count;
}

// Each entry and each text of a custom block is read once, however the containers, the clips and
// the blocks nest.
void checkOnce(const QString &text, const QList<Qorm::LogEntryData> &markers, const QList<AssetIO::ClipExport> &clips)
{
    if (text.isNull())
        return;
    const int elements = text.count(QLatin1String("marker")) + text.count(QLatin1String("logentry"));
    check(markers.size() <= elements);
    int characters = 0;
    for (const Qorm::LogEntryData &entry : markers)
        characters += customCharacters(entry);
    check(characters <= text.size());
    int entries = 0;
    characters = 0;
    for (const AssetIO::ClipExport &clip : clips) {
        entries += clip.logEntries.size() + clip.markers.size();
        characters += customCharacters(clip.clip.assetData());
        for (const Qorm::LogEntryData &entry : clip.logEntries)
            characters += customCharacters(entry);
        for (const Qorm::OldCaptureMarker &marker : clip.markers)
            characters += customCharacters(marker);
    }
    check(entries <= elements);
    check(characters <= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size, 0);
    QDomDocument document;
    QString unparsed;
    const bool parsed = AssetIO::loadQormDocument(document, bytes, &unparsed);

    // As the imports read: each reader says why it read nothing.
    QString markerError;
    QString logEntryError;
    QString clipError;
    QString fileError;
    QString imageError;
    const QList<Qorm::LogEntryData> markers = AssetIO::markerListFromXML(bytes, &markerError);
    const QList<Qorm::LogEntryData> logEntries = AssetIO::logEntriesFromXML(bytes, &logEntryError);
    checkEntries(markers);
    checkEntries(logEntries);
    const QList<AssetIO::ClipExport> clips = AssetIO::clipDataFromXML(bytes, &clipError);
    for (const AssetIO::ClipExport &clip : clips) {
        checkEntries(clip.logEntries);
        check(clip.clip.videoEssence().size() <= 1);
    }
    checkOnce(spelledOutXml(AssetIO::ownXmlBytes(bytes)), markers, clips);
    const QList<Qorm::AssetData> files = AssetIO::fileFromXML(bytes, &fileError);
    const QList<Qorm::AssetData> images = AssetIO::imageFromXML(bytes, &imageError);
    // The streaming readers and the tree refuse the same documents, for the same reason.
    check(markerError == logEntryError && markerError == clipError);
    check(fileError == unparsed && imageError == unparsed);
    check(parsed == unparsed.isEmpty());
    check(parsed == markerError.isEmpty());
    if (!parsed) {
        check(markers.isEmpty() && logEntries.isEmpty() && clips.isEmpty() && files.isEmpty() && images.isEmpty());
        return 0;
    }
    // The document-level readers give what the byte-level ones give.
    check(entriesValues(AssetIO::markerListFromXML(document)) == entriesValues(markers));
    check(entriesValues(AssetIO::logEntriesFromXML(document)) == entriesValues(logEntries));
    check(clipValues(AssetIO::clipDataFromXML(document)) == clipValues(clips));
    check(AssetIO::fileDataFromXML(document).size() == files.size());
    check(AssetIO::imageDataFromXML(document).size() == images.size());

    // What was read writes as a document that reads back the same (the texts exactly, whatever
    // characters they hold).
    AssetIO::ExportOptions options;
    options.exportAssetCustomMetadata = false;
    const QByteArray written = AssetIO::logEntriesToXML(markers, options);
    check(entriesValues(AssetIO::markerListFromXML(written), false) == entriesValues(markers, false));
    return 0;
}
