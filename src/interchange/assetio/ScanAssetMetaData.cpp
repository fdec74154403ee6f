#include "interchange/assetio/ScanAssetMetaData.h"

bool ScanAssetMetaData::isEmpty() const
{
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
