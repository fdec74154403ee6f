/*
 * Fills six rows of the decoder selection with small factory functions, one for each kit decoder
 * class. Registration constructs no decoder: a maker runs later with a request and builds the
 * decoder from the request's encoding.
 */
#include "media/mainconcept/VideoDecoderRegistration.h"

#include "media/mainconcept/MainConceptAvcIntraDecoder.h"
#include "media/mainconcept/MainConceptDvDecoder.h"
#include "media/mainconcept/MainConceptH264Decoder.h"
#include "media/mainconcept/MainConceptJ2KDecoder.h"
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "media/mainconcept/MainConceptMpeg2Decoder.h"
#include "media/readers/DecoderSelection.h"

namespace Media {

void registerMainConceptVideoDecoders()
{
    using namespace DecoderSelection;
    // The maker keeps no pointer to the new decoder, so ownership passes to its caller. The
    // explicit return type makes the lambda yield the base pointer instead of the subclass's.
    setVideoMaker(H264Row, [](const VideoDecoderRequest &request) -> VideoDecoder * {
        return new MainConceptH264Decoder(request.encoding);
    });
    // This is the one maker that also passes on the request's rate.
    setVideoMaker(AvcIntraRow, [](const VideoDecoderRequest &request) -> VideoDecoder * {
        return new MainConceptAvcIntraDecoder(request.encoding, request.rate);
    });
    setVideoMaker(Mpeg2Row, [](const VideoDecoderRequest &request) -> VideoDecoder * {
        return new MainConceptMpeg2Decoder(request.encoding);
    });
    setVideoMaker(Jpeg2000Row, [](const VideoDecoderRequest &request) -> VideoDecoder * {
        return new MainConceptJ2KDecoder(request.encoding);
    });
    setVideoMaker(DvRow, [](const VideoDecoderRequest &request) -> VideoDecoder * {
        return new MainConceptDvDecoder(request.encoding);
    });
    setVideoMaker(MjpegRow, [](const VideoDecoderRequest &request) -> VideoDecoder * {
        return new MainConceptMJPEGDecoder(request.encoding);
    });
}

} // namespace Media
