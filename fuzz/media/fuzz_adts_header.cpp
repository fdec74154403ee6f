// Reads ADTS headers at every offset of the input, as the kit's AAC decoder searches for
// frames, and makes the AudioSpecificConfig of what each says.
#include "FuzzSupport.h"
#include "media/codeckit/AdtsHeader.h"

using namespace Media::CodecKit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (size_t offset = 0; offset < size; ++offset) {
        AdtsHeader header;
        if (!readAdtsHeader(data + offset, size - offset, &header))
            continue;
        check(header.headerBytes == 7 || header.headerBytes == 9);
        check(header.frameBytes >= header.headerBytes && header.frameBytes < 8192);
        check(header.sampleRate >= 7350 && header.sampleRate <= 96000);
        check(header.channels >= 0 && header.channels <= 8);
        check(header.rawDataBlocks >= 1 && header.rawDataBlocks <= 4);
        const std::vector<uint8_t> config = audioSpecificConfig(header.objectType, header.sampleRate, header.channels);
        check(config.empty() == (header.channels == 0) && config.size() <= 5);
    }
    return 0;
}
