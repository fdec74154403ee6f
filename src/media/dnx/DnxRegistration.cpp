#include "media/dnx/DnxRegistration.h"

#include "media/dnx/AvidDNXDecoder.h"
#include "media/readers/DecoderSelection.h"

namespace Media {

void registerDnxDecoder()
{
    DecoderSelection::setVideoMaker(DecoderSelection::DnxRow,
        [](const VideoDecoderRequest &request) -> VideoDecoder * { return new AvidDNXDecoder(request.encoding); });
}

} // namespace Media
