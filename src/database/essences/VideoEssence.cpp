#include "database/essences/VideoEssence.h"

#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "media/core/FrameRate.h"

namespace SQL::VideoEssence {

Media::Timecode timecodeStart(int clipId)
{
    if (!Database::Util::isValidDatabaseID(clipId))
        return Media::Timecode();
    const QString text = querySingleString(
        QStringLiteral("SELECT timecode_start FROM velmorant.video_essence WHERE clip_id = ? LIMIT 1"),
        QStringLiteral("velmorant"), {clipId});
    if (text.isEmpty())
        return Media::Timecode();
    // The stored text names its frame rate.
    return Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate());
}

} // namespace SQL::VideoEssence
