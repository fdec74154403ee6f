/*
 * Maps the R3D row of the decoder table to a factory that builds a fresh decoder per request.
 */
#include "media/r3d/R3dRegistration.h"

#include "media/r3d/R3dDecoder.h"
#include "media/readers/DecoderSelection.h"

namespace Media {

void registerR3dDecoder()
{
    DecoderSelection::setVideoMaker(DecoderSelection::R3dRow,
        [](const VideoDecoderRequest &request) -> VideoDecoder * { return new R3dDecoder(request.encoding); });
}

} // namespace Media
