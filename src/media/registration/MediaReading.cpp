#include "media/registration/MediaReading.h"

#include "media/decoders/DecoderRegistration.h"
#include "media/r3d/R3dRegistration.h"

namespace Media {

void registerMediaReading()
{
    registerUncompressedDecoders();
    registerR3dDecoder();
}

} // namespace Media
