/*
 * Tests, exports and merges the metadata record of one asset. The record combine is called on
 * takes precedence, so merging sources from the strongest to the weakest keeps the strongest value
 * of each.
 */
#include "interchange/assetio/ScanAssetMetaData.h"

bool ScanAssetMetaData::isEmpty() const
{
    // IDs, UUIDs and the thumbnail offset do not count: a record with only a projectID is empty.
    return clipName.isEmpty() && scene.isEmpty() && project.isEmpty() && take.isEmpty() && tape.isEmpty()
        && comments.isEmpty() && customData.isEmpty() && logEntries.isEmpty() && markers.isEmpty();
}

QVariantMap ScanAssetMetaData::toJSON() const
{
    QVariantMap map;
    const auto put = [&map](const char *key, const QString &value) {
        if (!value.isEmpty())
            map.insert(QLatin1String(key), value);
    };
    put("clipname", clipName);
    put("scene", scene);
    put("project", project);
    put("take", take);
    put("tape", tape);
    put("comments", comments);
    if (!customData.isEmpty())
        map.insert(QStringLiteral("customdata"), customData);
    return map;
}

void ScanAssetMetaData::combine(const ScanAssetMetaData &other)
{
    for (auto member : {&ScanAssetMetaData::clipName, &ScanAssetMetaData::scene, &ScanAssetMetaData::project,
             &ScanAssetMetaData::take, &ScanAssetMetaData::tape, &ScanAssetMetaData::comments}) {
        if ((this->*member).isEmpty())
            this->*member = other.*member;
    }
    // A key that is present keeps its value even when that value is empty.
    for (auto it = other.customData.constBegin(); it != other.customData.constEnd(); ++it) {
        if (!customData.contains(it.key()))
            customData.insert(it.key(), it.value());
    }
    // Appended without a look for duplicates, so combining with the same record twice doubles
    // them.
    logEntries.append(other.logEntries);
    markers.append(other.markers);
    for (auto member : {&ScanAssetMetaData::projectID, &ScanAssetMetaData::projectFolderID}) {
        // Only -1 counts as unset, so an ID of 0 is kept.
        if (this->*member == -1)
            this->*member = other.*member;
    }
    for (auto member :
        {&ScanAssetMetaData::assetUUID, &ScanAssetMetaData::assetAssociationUUID, &ScanAssetMetaData::captureUUID}) {
        if ((this->*member).isNull())
            this->*member = other.*member;
    }
    if (thumbnailOffset == 0)
        thumbnailOffset = other.thumbnailOffset;
}
