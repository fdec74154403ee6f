// Reads the input as an H.264 sequence parameter set unit with the kit's reader, and walks it as
// a byte stream with the NAL unit parser. An accepted set keeps to the standard's ranges.
#include "FuzzSupport.h"
#include "media/codeckit/H264ParameterSets.h"
#include "media/h264/NalUnitParser.h"
#include "util/mem/BlockRef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Media::CodecKit::h264_seq_par_set_s sps;
    if (Media::CodecKit::readSequenceParameterSet(data, size, &sps)) {
        check((data[0] & 0x1F) == 7);
        check(sps.seq_parameter_set_id <= 31 && sps.chroma_format_idc <= 3);
        check(sps.bit_depth_luma_minus8 <= 6 && sps.bit_depth_chroma_minus8 <= 6);
        check(uint64_t(sps.pic_width_in_mbs_minus1 + 1) * (sps.pic_height_in_map_units_minus1 + 1) <= 139264);
        check(sps.frame_mbs_only_flag <= 1 && sps.max_num_ref_frames <= 16);
    }

    QByteArray bytes = fuzzBytes(data, size);
    Mem::BlockRef holder = Mem::BlockRef::unowned(bytes.data(), bytes.size());
    Mem::ConstSection rest = holder.constSection();
    for (int index = 0;; ++index) {
        const int before = rest.size();
        Mem::ConstSection unit;
        const int length = find_nal_unit(rest, unit);
        if (unit.isNull()) {
            check(length == 0 && rest.size() == before);
            break;
        }
        check(rest.size() < before && unit.size() <= before - 3);
        check(length == -1 ? rest.size() == 0 : length == unit.size());
        unsigned char refIdc = 0;
        unsigned char type = 0;
        signed char sliceType = -1;
        const bool parsed = parse_nal_unit(index, unit, refIdc, type, sliceType);
        check(!parsed || unit.size() > 0);
        check(unit.size() == 0 || (refIdc <= 3 && type <= 31));
        if (length < 0)
            break;
    }
    return 0;
}
