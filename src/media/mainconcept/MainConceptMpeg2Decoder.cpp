/*
 * Supplies what MainConceptVideoDecoder leaves to its subclasses for MPEG video: the kit decoder
 * to open, its parse options, and a picture's type, which is read from the packet's bytes alone
 * without going through the decoder.
 */
#include "media/mainconcept/MainConceptMpeg2Decoder.h"

#include "media/codeckit/VideoDecoders.h"
#include "media/decoders/Mpeg2.h"

namespace Media {

MainConceptMpeg2Decoder::MainConceptMpeg2Decoder(const VideoEncoding &encoding)
    : MainConceptVideoDecoder(QStringLiteral("MainConceptMpeg2Decoder"), encoding)
{
}

CodecKit::bufstream *MainConceptMpeg2Decoder::openInVideoStream() const
{
    return CodecKit::createDecoderMPEG(&m_context.callbacks, 0, nullptr);
}

unsigned long MainConceptMpeg2Decoder::decoderParseOptions() const
{
    return 16;
}

FrameType MainConceptMpeg2Decoder::frameType(Mem::ConstSection packet) const
{
    // The picture header's type counts also without the coding extension (MPEG-1).
    return Mpeg2(packet).frameType();
}

} // namespace Media
