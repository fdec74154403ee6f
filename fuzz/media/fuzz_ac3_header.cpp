// Reads AC-3 and E-AC-3 headers at every offset of the input, as the kit's Dolby decoder
// searches for frames; what a header says must describe a frame that holds it.
#include "FuzzSupport.h"
#include "media/codeckit/Ac3Header.h"

using namespace Media::CodecKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (size_t offset = 0; offset + 1 < size; ++offset) {
        if (data[offset] != 0x0B)
            continue;
        Ac3Header header;
        if (!readAc3Header(data + offset, size - offset, &header))
            continue;
        check(header.frameBytes >= 8 && header.frameBytes <= 4096);
        check(header.blocks == 1 || header.blocks == 2 || header.blocks == 3 || header.blocks == 6);
        check(header.samplesPerFrame == 256 * header.blocks);
        check(header.channels >= 1 && header.channels <= 6);
        check(header.sampleRate >= 8000 && header.sampleRate <= 48000);
        check(header.bitRate > 0);
        check(header.enhanced == (header.bitstreamId > 10));
    }
    return 0;
}
