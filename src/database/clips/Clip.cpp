#include "Clip.h"

#include "database/core/QueryHelpers.h"

namespace SQL {

int Clip::clipIdForVideoEssenceFile(int fileId)
{
    return querySingleInt(QStringLiteral("SELECT clip_id FROM velmorant.video_essence WHERE file_id=?"),
        QStringLiteral("velmorant"), {fileId});
}

} // namespace SQL
