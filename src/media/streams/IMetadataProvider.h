#pragma once

#include "media/clipfiles/ClipFiles.h"
#include "media/streams/FileDataResult.h"

namespace Media {

// Describes a clip's media files: what live clips made from local files are filled from.
class IMetadataProvider
{
public:
    enum ScanMode : int { QuickScan = 0, FullScan = 1 };

    virtual ~IMetadataProvider() = default;

    // A quick scan looks at the primary file only; a full scan reads all of the media.
    virtual FileDataResult scan(const ClipFiles &files, ScanMode mode) const = 0;
};

} // namespace Media
