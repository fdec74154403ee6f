#include "records/ingest/SubClipData.h"

#include "records/base/SystemData.h"
#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {

const QString clipNameKey = QStringLiteral("clip_name");
const QString timecodeInKey = QStringLiteral("timecode_in");
const QString timecodeOutKey = QStringLiteral("timecode_out");
const QString assetUuidKey = QStringLiteral("asset_uuid");
const QString projectIdKey = QStringLiteral("project_id");
const QString projectFolderIdKey = QStringLiteral("project_folder_id");
const QString thumbnailKey = QStringLiteral("thumbnail");

} // namespace

QVariant SubClipData::toJSON() const
{
    QVariantMap map;
    if (!clipName.isEmpty())
        map.insert(clipNameKey, clipName);
    if (!timecodeIn.isNull())
        map.insert(timecodeInKey, SystemData::timecodeToJSON(timecodeIn));
    if (!timecodeOut.isNull())
        map.insert(timecodeOutKey, SystemData::timecodeToJSON(timecodeOut));
    if (!assetUuid.isNull())
        map.insert(assetUuidKey, uuidToStrippedString(assetUuid));
    if (projectId > 0) {
        map.insert(projectIdKey, projectId);
        if (projectFolderId > 0)
            map.insert(projectFolderIdKey, projectFolderId);
    }
    if (!thumbnail.isEmpty())
        map.insert(thumbnailKey, thumbnail);
    return map;
}

bool SubClipData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    clear();
    if (map.contains(clipNameKey))
        clipName = map.value(clipNameKey).toString();
    if (map.contains(timecodeInKey))
        timecodeIn = SystemData::timecodeFromJSON(map.value(timecodeInKey));
    if (map.contains(timecodeOutKey))
        timecodeOut = SystemData::timecodeFromJSON(map.value(timecodeOutKey));
    if (map.contains(assetUuidKey))
        assetUuid = QUuid(map.value(assetUuidKey).toString());
    if (map.contains(projectIdKey)) {
        projectId = map.value(projectIdKey).toInt();
        if (map.contains(projectFolderIdKey))
            projectFolderId = map.value(projectFolderIdKey).toInt();
    }
    if (map.contains(thumbnailKey))
        thumbnail = map.value(thumbnailKey).toString();
    return true;
}

} // namespace Qorm
