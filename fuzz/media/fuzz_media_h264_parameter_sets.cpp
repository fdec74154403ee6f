// Reads the input as an H.264 sequence parameter set unit with the kit's reader. An accepted set
// keeps to the standard's ranges.
#include "FuzzSupport.h"
#include "media/codeckit/H264ParameterSets.h"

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
    return 0;
}
