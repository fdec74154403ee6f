// Splits fuzzed bytes into NAL units as the AVC transformer and the H.264 decoders do, and
// classifies each. The bytes are viewed where libFuzzer put them, so that a read past them is
// caught. Every unit must lie inside the bytes and the walk must end.
#include "FuzzSupport.h"
#include "media/h264/NalUnitParser.h"
#include "util/mem/BlockRef.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 0x7fffffff)
        return 0;
    const Mem::BlockRef block
        = Mem::BlockRef::unowned(reinterpret_cast<char *>(const_cast<uint8_t *>(data)), int(size));
    Mem::ConstSection rest = block.constSection();
    int number = 0;
    for (;;) {
        Mem::ConstSection unit;
        const int before = rest.size();
        const int length = find_nal_unit(rest, unit);
        if (length == 0 && rest.size() == before)
            break;
        check(rest.size() < before);
        check(unit.size() == 0 || (unit.constUcharPtr() >= data && unit.constUcharPtr() + unit.size() <= data + size));
        check(length == -1 ? rest.size() == 0 : length == unit.size());
        unsigned char refIdc = 0xff;
        unsigned char type = 0xff;
        signed char sliceType = -1;
        if (unit.size() > 0) {
            parse_nal_unit(number++, unit, refIdc, type, sliceType);
            check(refIdc <= 3 && type <= 31 && sliceType >= -1 && sliceType <= 9);
        } else {
            check(!parse_nal_unit(number++, unit, refIdc, type, sliceType));
        }
        if (length == -1 || rest.size() == 0)
            break;
    }
    return 0;
}
