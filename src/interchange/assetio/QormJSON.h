#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportOptions.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

// The own JSON of clips, images, files and log entries: the records' own JSON forms with their
// display texts, as the metadata service exchanges them. Only exportMarkers is consulted, by
// the clip documents. Stateless; any thread.
namespace AssetIO {

// The clip's map with "markers" (its log entries' maps) when exportMarkers is set; the old
// capture markers are not written.
QVariant clipToJSONVariant(const Qorm::ClipData &clip, const QList<Qorm::LogEntryData> &logEntries,
    const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);
QByteArray clipToJSON(const Qorm::ClipData &clip, const QList<Qorm::LogEntryData> &logEntries,
    const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);
QVariant imageToJSONVariant(const Qorm::ImageEssenceData &image, ExportOptions options);
QByteArray imageToJSON(const Qorm::ImageEssenceData &image, ExportOptions options);
QVariant fileToJSONVariant(const Qorm::FileLocationData &file, ExportOptions options);
QByteArray fileToJSON(const Qorm::FileLocationData &file, ExportOptions options);
QVariant logEntryToJSONVariant(const Qorm::LogEntryData &entry, ExportOptions options);
// An array of log-entry maps.
QByteArray logEntriesToJSON(const QList<Qorm::LogEntryData> &entries, ExportOptions options);
// One array: the clips (with their log entries), the images, the files, then the log entries.
QByteArray assetsToJSON(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, const QList<Qorm::LogEntryData> &logEntries, ExportOptions options);

// The entries of a top-level array; an element whose custom values do not convert to their
// types is skipped. Nothing for text that is not JSON or not an array.
QList<Qorm::LogEntryData> logEntriesFromJSON(const QByteArray &bytes);

} // namespace AssetIO
