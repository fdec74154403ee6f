#pragma once

#include <QString>

namespace Metadata {

// What a thumbnail belongs to; the word names the kind in the service's thumbnail paths.
enum ThumbnailType : int {
    ThumbnailAsset = 0,
    ThumbnailSequence = 1,
    ThumbnailSequenceEntry = 2,
    ThumbnailLogEntry = 3,
    ThumbnailCustomField = 4,
    ThumbnailProject = 5,
    ThumbnailProjectClipEntry = 6,
    ThumbnailUser = 7,
    ThumbnailUserGroup = 8,
    ThumbnailImage = 9,
    ThumbnailTimeline = 10
};

// "asset" ... "timeline"; empty for a value that is no kind.
QString thumbnailTypeWord(ThumbnailType type);

} // namespace Metadata
