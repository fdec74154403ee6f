#pragma once

#include "media/encodings/DescriptorBase.h"

namespace Media {

// The container descriptor of a video stream.
class VideoDescriptor : public DescriptorBase
{
public:
    VideoDescriptor() = default;
    VideoDescriptor(const VideoDescriptor &) = default;
    VideoDescriptor &operator=(const VideoDescriptor &) = default;
    ~VideoDescriptor() override;

    // Records the first index table's position relative to the essence start as
    // "frameIndexOffset", once; needs MXF data.
    void setIndexStart(qint64 indexStart);
};

} // namespace Media
