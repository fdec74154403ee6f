#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "interchange/assetio/ImportOptions.h"
#include "interchange/assetio/LogReaders.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "util/documents/CsvUtils.h"

#include <QByteArray>
#include <QList>

// Log entries and markers as CSV: the plain and per-clip log-entry documents and the marker
// document, and readers of the own exports, of Forscene and FileMaker exports and of files
// without headings. Stateless; any thread.
namespace AssetIO {

// Written with a byte-order mark when exportCsvBom is set.
QByteArray logEntriesToCSV(const QList<Qorm::LogEntryData> &entries, ExportOptions options);
QByteArray markerListToCSV(const QList<Qorm::LogEntryData> &entries, ExportOptions options);
// The per-clip document of the clips' own log entries; the other lists add nothing.
QByteArray assetsToCSV(const QList<ClipExport> &clips, const QList<Qorm::ImageEssenceData> &images,
    const QList<Qorm::FileLocationData> &files, const QList<Qorm::LogEntryData> &logEntries, ExportOptions options);

void logEntriesToCSV(CsvUtils::CsvDocument &document, const QList<Qorm::LogEntryData> &entries, ExportOptions options);
void logEntriesToCSV_comments(CsvUtils::CsvDocument &document, ExportOptions options);
void logEntriesToCSV_headers(CsvUtils::CsvDocument &document, ExportOptions options);
void logEntriesToCSV_clip_headers(CsvUtils::CsvDocument &document, ExportOptions options);
// A null clip (not given) writes no clip fields.
void logEntriesToCSV_line(CsvUtils::CsvDocument &document, const Qorm::ClipData *clip, const Qorm::LogEntryData &entry,
    ExportOptions options);
void markerListToCSV(
    CsvUtils::CsvDocument &document, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);

QList<Qorm::LogEntryData> logEntriesFromCSV(const QByteArray &bytes);
QList<Qorm::LogEntryData> logEntriesFromCSV(CsvUtils::CsvDocument document);
// Documents without a "Timecode" heading are read as log entries.
QList<Qorm::LogEntryData> markerListFromCSV(const QByteArray &bytes);
QList<Qorm::LogEntryData> markerListFromCSV(CsvUtils::CsvDocument document);
// What the byte-level readers give (markerListFromCSV with markerLists, else logEntriesFromCSV),
// one entry at a time and without holding the document: for files of any size.
void readLogEntriesFromCSV(const QByteArray &bytes, bool markerLists, const LogEntrySink &sink);

} // namespace AssetIO
