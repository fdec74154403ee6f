#include "services/metadata/ThumbnailType.h"

namespace Metadata {

QString thumbnailTypeWord(ThumbnailType type)
{
    static const char *const words[] = {"asset", "sequence", "sequence_entry", "log_entry", "custom_field", "project",
        "project_clip_entry", "user", "usergroup", "image", "timeline"};
    const int index = int(type);
    if (index < 0 || index >= int(sizeof(words) / sizeof(words[0])))
        return QString();
    return QString::fromLatin1(words[index]);
}

} // namespace Metadata
