#include "interchange/assetio/AssetMetaData.h"

#include <QDebug>

namespace AssetIO {

AssetMetaData::AssetMetaData(const ClipExport &clipExport)
    : clip(clipExport.clip)
    , asset(clipExport.clip.assetData())
    , logEntries(clipExport.logEntries)
    , markers(clipExport.markers)
{
}

AssetMetaData::AssetMetaData(const Qorm::ClipData &clip)
    : clip(clip)
{
}

ClipExport AssetMetaData::getClipExport() const
{
    ClipExport clipExport;
    clipExport.clip = clip;
    clipExport.logEntries = logEntries;
    clipExport.markers = markers;
    return clipExport;
}

QString AssetMetaData::displayName() const
{
    const QString name = clip.clipNameWithExtension();
    if (!name.isEmpty())
        return name;
    return assetPath.mid(assetPath.lastIndexOf(QLatin1Char('/')) + 1);
}

bool AssetMetaData::isNull() const
{
    return clip.metaData().clipName().isEmpty() && clip.metaData().scene().isEmpty() && clip.metaData().take().isEmpty()
        && clip.capture().project().isEmpty() && clip.capture().tape().isEmpty() && asset.comments().isEmpty()
        && asset.customData().isEmpty() && logEntries.isEmpty() && markers.isEmpty();
}

bool AssetMetaData::matchOnDisplayName(const AssetMetaData &held, const AssetMetaData &imported)
{
    return held.displayName() == imported.displayName();
}

bool AssetMetaData::matchAlways(const AssetMetaData &, const AssetMetaData &)
{
    return true;
}

QDebug operator<<(QDebug debug, const AssetMetaData &data)
{
    debug << "AssetMetaData: " << data.displayName();
    debug << "\n   assetPath:" << data.assetPath;
    debug << "\n    clipName:" << data.clip.metaData().clipName();
    debug << "\n    scene:   " << data.clip.metaData().scene();
    debug << "\n    take:    " << data.clip.metaData().take();
    debug << "\n    project: " << data.clip.capture().project();
    debug << "\n    tape:    " << data.clip.capture().tape();
    debug << "\n    comments:" << data.asset.comments();
    debug << "\nAssetMetaData customdata:";
    const QMap<QString, QVariant> custom = data.asset.customData();
    for (auto it = custom.constBegin(); it != custom.constEnd(); ++it)
        debug << "\n    " << it.key() << " -> " << it.value();
    debug << "\nAssetMetaData log entries:";
    for (const Qorm::LogEntryData &entry : data.logEntries)
        debug << "\n    {" << entry.name() << "," << entry.inTime() << "," << entry.outTime() << "," << entry.color()
              << "}";
    debug << "\nAssetMetaData markers:";
    for (const Qorm::OldCaptureMarker &marker : data.markers)
        debug << "\n    {" << marker.comment() << "," << marker.time() << "," << marker.color() << "}";
    return debug;
}

} // namespace AssetIO
