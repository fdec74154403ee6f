#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "records/logentries/LogEntryData.h"
#include "records/mappings/ImportExportFormat.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The readers of log-entry and marker files, found by what is imported and the file's format.
// Each format's reader adds itself when it is built; the import dialog asks here, so a format
// whose reader is not part of the build reads nothing and says so. Any thread.
namespace AssetIO {

// Takes the whole file; empty when it can make nothing of the bytes, with why in *error (when
// given) when it read none of them: a document it refuses (not well-formed, beyond the XML bounds).
using LogEntryReader = std::function<QList<Qorm::LogEntryData>(const QByteArray &bytes, QString *error)>;
// Takes each entry as it is read.
using LogEntrySink = std::function<void(Qorm::LogEntryData &&entry)>;
// Takes the whole file and hands each entry to the sink as it is made, holding no list: the
// form of a reader whose files may be large.
using LogEntryStreamReader = std::function<void(const QByteArray &bytes, const LogEntrySink &sink)>;

// Replaces the reader of that type and format; a null reader removes it.
void setLogEntryReader(ImportExportType type, ImportExportFormat format, const LogEntryReader &reader);
// The same for a reader of the streaming form, which then also serves as the list reader.
void setLogEntryStreamReader(ImportExportType type, ImportExportFormat format, const LogEntryStreamReader &reader);
// Null when none was set.
LogEntryReader logEntryReader(ImportExportType type, ImportExportFormat format);
// Null when none was set or the reader set is a list reader.
LogEntryStreamReader logEntryStreamReader(ImportExportType type, ImportExportFormat format);
void clearLogEntryReaders();

// The bytes an Avid subtitle file is told by: its first ones up to a zero byte.
constexpr int AvidSubtitleHeadSize = 1024;
// Whether the file's first bytes name an Avid subtitle file ("begin subtitles", any case, within
// AvidSubtitleHeadSize bytes and before any zero byte).
bool looksLikeAvidSubtitle(const QByteArray &head);

} // namespace AssetIO
