#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "media/core/FrameRate.h"
#include "records/logentries/LogEntryData.h"
#include "records/mappings/ImportExportFormat.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The format importers that the format-specific mapping readers read a sidecar with before the
// mapping pass, found by the sidecar's format. Each format's importer adds itself when it is
// built; a format without one reads no clips, and the mapping pass then runs over the file
// alone. Any thread.
namespace AssetIO {

// Takes the whole sidecar and the custom fields that extend assets (the mapping readers give
// none); the clips it describes, in document order. A sidecar it cannot read (not well-formed,
// beyond the XML bounds) gives none, with why in *error when given.
using SidecarClipReader = std::function<QList<ClipExport>(
    const QByteArray &bytes, const QList<Qorm::CustomMetaDataFieldData> &assetFields, QString *error)>;
// Takes the whole sidecar; its log entries with timecodes at the rate, or none with why as above.
using SidecarLogEntryReader
    = std::function<QList<Qorm::LogEntryData>(const QByteArray &bytes, const Media::FrameRate &rate, QString *error)>;

// Replaces the importer of that format; a null one removes it.
void setSidecarClipReader(ImportExportFormat format, const SidecarClipReader &reader);
void setSidecarLogEntryReader(ImportExportFormat format, const SidecarLogEntryReader &reader);
// Null when none was set.
SidecarClipReader sidecarClipReader(ImportExportFormat format);
SidecarLogEntryReader sidecarLogEntryReader(ImportExportFormat format);

} // namespace AssetIO
