/*
 * Turns records into JSON and reads log entries back. The variant functions build a tree from a
 * record's toJSON, and their byte twins print that same tree, so the two forms cannot differ in
 * content. The combined export calls the same variant functions, so an asset looks the same alone
 * or in the array.
 */
#include "interchange/assetio/QormJSON.h"

#include "util/json/JSON.h"

#include <QVariantList>
#include <QVariantMap>

namespace AssetIO {

namespace {

// All fields, the embedded asset and file maps, and the display texts.
const int displayTextsFlag = 8;

QByteArray bytesOf(const QVariant &value)
{
    return JSON::prettyPrint(value).toUtf8();
}

} // namespace

QVariant clipToJSONVariant(const Qorm::ClipData &clip, const QList<Qorm::LogEntryData> &logEntries,
    const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    Q_UNUSED(markers)
    QVariantMap map = clip.toJSON(displayTextsFlag).toMap();
    // With the option set, the key is written even for a clip without entries, as an empty array.
    // The insert replaces a value the clip's own map may hold under that key.
    if (options.exportMarkers) {
        QVariantList entries;
        for (const Qorm::LogEntryData &entry : logEntries)
            entries << entry.toJSON(displayTextsFlag);
        map.insert(QStringLiteral("markers"), entries);
    }
    return map;
}

QByteArray clipToJSON(const Qorm::ClipData &clip, const QList<Qorm::LogEntryData> &logEntries,
    const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    return bytesOf(clipToJSONVariant(clip, logEntries, markers, options));
}

QVariant imageToJSONVariant(const Qorm::ImageEssenceData &image, ExportOptions)
{
    return image.toJSON(displayTextsFlag);
}

QByteArray imageToJSON(const Qorm::ImageEssenceData &image, ExportOptions options)
{
    return bytesOf(imageToJSONVariant(image, options));
}

QVariant fileToJSONVariant(const Qorm::FileLocationData &file, ExportOptions)
{
    return file.toJSON(displayTextsFlag);
}

QByteArray fileToJSON(const Qorm::FileLocationData &file, ExportOptions options)
{
    return bytesOf(fileToJSONVariant(file, options));
}

QVariant logEntryToJSONVariant(const Qorm::LogEntryData &entry, ExportOptions)
{
    return entry.toJSON(displayTextsFlag);
}

QByteArray logEntriesToJSON(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    QVariantList list;
    for (const Qorm::LogEntryData &entry : entries)
        list << logEntryToJSONVariant(entry, options);
    return bytesOf(list);
}

QByteArray assetsToJSON(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, const QList<Qorm::LogEntryData> &logEntries, ExportOptions options)
{
    // The groups follow one another without a break and no kind is added to an element: two clips
    // and one image give three elements in a row.
    QVariantList list;
    for (const ClipExport &clipExport : clips)
        list << clipToJSONVariant(clipExport.clip, clipExport.logEntries, clipExport.markers, options);
    for (const Qorm::ImageEssenceData &image : images)
        list << imageToJSONVariant(image, options);
    for (const Qorm::FileLocationData &file : files)
        list << fileToJSONVariant(file, options);
    for (const Qorm::LogEntryData &entry : logEntries)
        list << logEntryToJSONVariant(entry, options);
    return bytesOf(list);
}

QList<Qorm::LogEntryData> logEntriesFromJSON(const QByteArray &bytes)
{
    const QVariant value = JSON::JSONToVariant(bytes);
    // A string list counts as an array too, as toList() turns it into a variant list.
    if (value.userType() != QMetaType::QVariantList && value.userType() != QMetaType::QStringList)
        return {};
    QList<Qorm::LogEntryData> entries;
    for (const QVariant &element : value.toList()) {
        // A new record for each element, so nothing from a refused one carries over. An element
        // that is not an object arrives as an empty map, and fromJSON decides on it.
        Qorm::LogEntryData entry;
        if (entry.fromJSON(element.toMap()))
            entries << entry;
    }
    return entries;
}

} // namespace AssetIO
