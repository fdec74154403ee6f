/*
 * Supplies the shared video decoder base with a kit stream for JPEG 2000, created on the callbacks
 * of the decoder's own context.
 */
#include "media/mainconcept/MainConceptJ2KDecoder.h"

#include "media/codeckit/VideoDecoders.h"

namespace Media {

MainConceptJ2KDecoder::MainConceptJ2KDecoder(const VideoEncoding &encoding)
    : MainConceptVideoDecoder(QStringLiteral("MainConceptJ2KDecoder"), encoding)
{
}

CodecKit::bufstream *MainConceptJ2KDecoder::openInVideoStream() const
{
    return CodecKit::createDecoderJ2K(&m_context.callbacks, 0, nullptr);
}

} // namespace Media
