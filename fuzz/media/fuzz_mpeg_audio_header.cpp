// Reads MPEG audio frame headers at every offset of the input, as the kit's decoder searches
// for frames; what a header says must describe a frame that holds it.
#include "FuzzSupport.h"
#include "media/codeckit/MpegAudioHeader.h"

using namespace Media::CodecKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (size_t offset = 0; offset < size; ++offset) {
        MpegAudioHeader header;
        if (!readMpegAudioHeader(data + offset, size - offset, &header))
            continue;
        check(header.layer >= 1 && header.layer <= 3);
        check(header.channels == 1 || header.channels == 2);
        check(header.sampleRate >= 8000 && header.sampleRate <= 48000);
        check(header.bitRate >= 8000 && header.bitRate <= 448000);
        check(header.frameBytes >= int(MpegAudioHeaderBytes) && header.frameBytes <= 2884);
        check(header.samplesPerFrame == 384 || header.samplesPerFrame == 576 || header.samplesPerFrame == 1152);
        check(header.sameStream(header));
    }
    return 0;
}
