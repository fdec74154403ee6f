// Reads the input as a DNxHD or DNxHR frame with the kit's VC-3 header reader and its frame
// information request; a described frame has a known depth code or 0.
#include "FuzzSupport.h"
#include "media/codeckit/DnxKit.h"
#include "media/codeckit/Vc3Header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Media::CodecKit::Vc3Header header;
    const bool read = Media::CodecKit::readVc3Header(data, size, &header);
    check(!read || size >= Media::CodecKit::Vc3HeaderBytes);
    check(!read || header.bitDepth == 0 || header.bitDepth == 8 || header.bitDepth == 10 || header.bitDepth == 12);
    Media::CodecKit::DNX_CompressedFrameInfo info;
    int fourth = 0;
    int fifth = 0;
    if (size <= UINT32_MAX
        && Media::CodecKit::DNX_GetInfoFromCompressedFrame(data, uint32_t(size), &info, &fourth, &fifth) == 0)
        check(read && info.compressionID == header.compressionId && (fifth == 1 || fifth == 2));
    return 0;
}
