#pragma once

#include "media/mainconcept/MainConceptVideoDecoder.h"

namespace Media {

// JPEG 2000 pictures through the kit's JPEG 2000 decoder, into 8-bit planar 4:2:2 frames sized
// from the container's encoding.
class MainConceptJ2KDecoder : public MainConceptVideoDecoder
{
public:
    explicit MainConceptJ2KDecoder(const VideoEncoding &encoding);

protected:
    CodecKit::bufstream *openInVideoStream() const override;
};

} // namespace Media
