// Reads the input as the start of a DV frame with the kit's DIF header reader and its
// information request. A described frame is one of the known systems and fits in the bytes.
#include "FuzzSupport.h"
#include "media/codeckit/DifHeader.h"
#include "media/codeckit/DvKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Media::CodecKit::DifHeader header;
    const bool read = Media::CodecKit::readDifHeader(data, size, &header);
    check(!read || size >= Media::CodecKit::DifHeaderBytes);
    Media::CodecKit::DvInfo info;
    if (size <= UINT32_MAX && Media::CodecKit::DVGetInfoEx(data, uint32_t(size), &info, nullptr, nullptr) == 0) {
        check(read);
        check(info.formatCode >= 1 && info.formatCode <= 5);
        check(info.frameBytes <= size && info.width > 0 && info.height > 0);
    }
    return 0;
}
