#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"
#include "util/documents/HtmlUtils.h"

#include <QByteArray>
#include <QList>

// Log entries and markers as a one-table HTML page. The document forms fill the caller's
// document; nothing changes for an empty list or with exportMarkers off.
namespace AssetIO {

void logEntriesToHtml(
    HtmlUtils::HtmlDocument &document, const QList<Qorm::LogEntryData> &entries, ExportOptions options);
QByteArray logEntriesToHtml(const QList<Qorm::LogEntryData> &entries, ExportOptions options);
void markerListToHtml(
    HtmlUtils::HtmlDocument &document, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);
QByteArray markerListToHtml(const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options);

} // namespace AssetIO
