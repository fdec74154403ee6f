#pragma once

#include "records/assets/AssetData.h"
#include "records/assets/ClipData.h"
#include "records/logentries/LogEntryData.h"
#include "records/logentries/Marker.h"

#include <QList>
#include <QString>
#include <QStringList>

class QDebug;

namespace AssetIO {

// One clip as the exporters take it: the clip record with its log entries and markers.
struct ClipExport
{
    Qorm::ClipData clip;
    QList<Qorm::LogEntryData> logEntries;
    QList<Qorm::OldCaptureMarker> markers;
};

// The metadata of one asset carried through an import: what a format read for it, where its
// primary media file lies and the warnings that arose on the way. Import classes fill the
// members directly.
class AssetMetaData
{
public:
    AssetMetaData() = default;
    explicit AssetMetaData(const ClipExport &clipExport);
    explicit AssetMetaData(const Qorm::ClipData &clip);

    QString assetPath;
    Qorm::ClipData clip;
    // Asset-level comments and custom values of the import.
    Qorm::AssetData asset;
    QList<Qorm::LogEntryData> logEntries;
    QList<Qorm::OldCaptureMarker> markers;
    QStringList warnings;

    ClipExport getClipExport() const;
    // The clip name with its suffix, else the file name of the path.
    QString displayName() const;
    QString primaryFilePath() const { return assetPath; }
    // Nothing an import would apply: no clip texts, comments, custom values, log entries or markers.
    bool isNull() const;

    // Match functions of the imports: the record held first, the imported one second.
    static bool matchOnDisplayName(const AssetMetaData &held, const AssetMetaData &imported);
    static bool matchAlways(const AssetMetaData &held, const AssetMetaData &imported);
};

using MatchFunction = bool (*)(const AssetMetaData &held, const AssetMetaData &imported);

QDebug operator<<(QDebug debug, const AssetMetaData &data);

} // namespace AssetIO
