#include "Clip.h"

#include "database/core/QueryHelpers.h"

namespace SQL {

int Clip::clipIdForVideoEssenceFile(int fileId)
{
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.video_essence WHERE file_id=?"),
        QStringLiteral("velmorant"), {fileId});
}

int Clip::clipIdForAudioOrVideoEssenceFile(int fileId)
{
    const QString connection = QStringLiteral("velmorant");
    const int videoClip = querySingleInt(
        QStringLiteral("SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.video_essence AS v "
                       "ON c.clip_id = v.clip_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL"),
        connection, {fileId});
    if (videoClip > 0)
        return videoClip;
    return querySingleInt(
        QStringLiteral("SELECT DISTINCT c.clip_id FROM velmorant.clips AS c INNER JOIN velmorant.audio_essence AS v "
                       "ON c.clip_id = v.clip_id WHERE file_id=? AND c.virtual_parent_clip_id IS NULL"),
        connection, {fileId});
}

} // namespace SQL
