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

// Takes the whole file; empty when it can make nothing of the bytes.
using LogEntryReader = std::function<QList<Qorm::LogEntryData>(const QByteArray &bytes)>;

// Replaces the reader of that type and format; a null reader removes it.
void setLogEntryReader(ImportExportType type, ImportExportFormat format, const LogEntryReader &reader);
// Null when none was set.
LogEntryReader logEntryReader(ImportExportType type, ImportExportFormat format);
void clearLogEntryReaders();

// The bytes an Avid subtitle file is told by: its first ones up to a zero byte.
constexpr int AvidSubtitleHeadSize = 1024;
// Whether the file's first bytes name an Avid subtitle file ("begin subtitles", any case, within
// AvidSubtitleHeadSize bytes and before any zero byte).
bool looksLikeAvidSubtitle(const QByteArray &head);

} // namespace AssetIO
