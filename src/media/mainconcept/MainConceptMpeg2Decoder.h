#pragma once

#include "media/mainconcept/MainConceptVideoDecoder.h"

namespace Media {

// MPEG-1 and MPEG-2 video (IMX, XDCAM and the other MPEG encodings) through the kit's MPEG-2
// decoder, into 8-bit planar 4:2:2 frames; tells a compressed picture's type from its header.
class MainConceptMpeg2Decoder : public MainConceptVideoDecoder
{
public:
    explicit MainConceptMpeg2Decoder(const VideoEncoding &encoding);

    // I, B or P from the picture header; none when the bytes hold no picture header.
    FrameType frameType(Mem::ConstSection packet) const override;
    // The kit gives each leading picture of an open GOP it starts in as a copy of the next one.
    bool putsOutLeadingPictures() const override { return true; }

protected:
    CodecKit::bufstream *openInVideoStream() const override;
    unsigned long decoderParseOptions() const override;
};

} // namespace Media
