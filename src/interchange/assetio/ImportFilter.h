#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "media/core/TimecodePeriod.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"

#include <QList>

// Fitting records read from a file to the clip they are imported into: times take the clip's
// frame rate (and its start when relative), entries outside the clip or on an existing entry's
// times are dropped. The returned copies carry no dirty marks; the inputs are left alone.
namespace AssetIO {

QList<Qorm::LogEntryData> filterLogEntries(const QList<Qorm::LogEntryData> &imported,
    const QList<Qorm::LogEntryData> &existing, ImportOptions options, const Media::TimecodePeriod &period);
QList<Qorm::OldCaptureMarker> filterCaptureMarkers(const QList<Qorm::OldCaptureMarker> &imported,
    const QList<Qorm::OldCaptureMarker> &existing, ImportOptions options, const Media::TimecodePeriod &period);

} // namespace AssetIO
