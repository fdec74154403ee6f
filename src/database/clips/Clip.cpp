#include "Clip.h"

#include "database/core/QueryHelpers.h"

namespace SQL {

int Clip::clipIdForVideoEssenceFile(int fileId)
{
    // A file in several clips gives the lowest clip id, the same answer on every run.
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.video_essence WHERE file_id=? AND clip_id IS "
                                         "NOT NULL ORDER BY clip_id LIMIT 1"),
        QStringLiteral("velmorant"), {fileId});
}

int Clip::clipIdForAudioOrVideoEssenceFile(int fileId)
{
    const QString connection = QStringLiteral("velmorant");
    const int videoClip = querySingleInt(
        QStringLiteral(
            "SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.video_essence AS v "
            "ON c.clip_id = v.clip_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL ORDER BY c.clip_id LIMIT 1"),
        connection, {fileId});
    if (videoClip > 0)
        return videoClip;
    return querySingleInt(
        QStringLiteral(
            "SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.audio_essence AS v "
            "ON c.clip_id = v.clip_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL ORDER BY c.clip_id LIMIT 1"),
        connection, {fileId});
}

int Clip::clipIdForAssetId(int assetId)
{
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.clips WHERE asset_id = ?"),
        QStringLiteral("velmorant"), {assetId});
}

} // namespace SQL
