#pragma once

#include "media/containers/SoundFileContainer.h"

namespace Aiff {
class File;
}

namespace Media {

// AIFF and AIFF-C sound files.
class AiffContainer : public SoundFileContainer
{
public:
    explicit AiffContainer(const ClipFiles &files);

    bool initialize() override;
    AudioEncoding encodingFromFile(const Aiff::File &file) const;
};

} // namespace Media
