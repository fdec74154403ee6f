/*
 * Turns one H.264 sequence parameter set unit into a record of its syntax elements. payloadOf
 * strips the header and the escape bytes into a vector, a BitReader walks that vector, and
 * readSequenceParameterSet takes the fields strictly in bitstream order, because the length of one
 * field decides where the next one starts. Values that are not stored are still read for that
 * reason. The reader's overrun flag is never cleared, so a run of fields can be read first and
 * tested afterwards. Errors up to the cropping fields reject the set, while a VUI that breaks off
 * after them only leaves its later fields at their defaults.
 */
#include "media/codeckit/H264ParameterSets.h"

#include <vector>

namespace Media {
namespace CodecKit {

namespace {

// The largest frame any level allows (6.2) is 139264 macroblocks; each side is bounded as well,
// so sizes from damaged data stay far from overflowing anything.
constexpr uint32_t MaxMacroblocksPerSide = 1024;
constexpr uint64_t MaxMacroblocksPerFrame = 139264;
// Parameter sets are small; a longer unit is not one.
constexpr size_t MaxUnitSize = 4096;

// Bits of the raw byte sequence payload, most significant first. Reading past the end sets the
// overrun flag and gives zeros.
class BitReader
{
public:
    // Keeps a reference, not a copy, so the vector has to outlive the reader.
    explicit BitReader(const std::vector<uint8_t> &bytes)
        : m_bytes(bytes)
    {
    }

    uint32_t bit()
    {
        // The position stays at the end once it gets there, so further reads keep giving 0 and
        // never index past the vector.
        if (m_position >= m_bytes.size() * 8) {
            m_overrun = true;
            return 0;
        }
        const uint32_t value = (m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1;
        ++m_position;
        return value;
    }
    uint32_t bits(int count)
    {
        // Holds up to 32 bits. A field cut off by the end comes back with zeros in its low bits,
        // so overrun() has to be checked before the value is relied on.
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | bit();
        return value;
    }
    // ue(v); codes of more than 31 leading zeros do not fit and count as an overrun.
    uint32_t ue()
    {
        int zeros = 0;
        while (bit() == 0) {
            // Past the end bit() gives only zeros, which would look like more of the prefix; the
            // overrun test ends the loop on the first of them.
            if (m_overrun || ++zeros > 31) {
                m_overrun = true;
                return 0;
            }
        }
        if (zeros == 0)
            return 0;
        // The prefix of n zeros and its 1 bit are followed by n more bits. For 00101, zeros is 2
        // and the remaining bits are 01, so the value is 4 - 1 + 1 = 4. The 64-bit shift keeps the
        // sum exact up to 31 zeros.
        return uint32_t((uint64_t(1) << zeros) - 1 + bits(zeros));
    }
    int32_t se()
    {
        const uint32_t code = ue();
        // Odd codes are positive and even ones negative: 1, 2, 3, 4 give 1, -1, 2, -2. The
        // addition is done in 64 bits so that large codes cannot wrap.
        return (code & 1) ? int32_t((uint64_t(code) + 1) / 2) : -int32_t(code / 2);
    }
    bool overrun() const { return m_overrun; }

private:
    const std::vector<uint8_t> &m_bytes;
    size_t m_position = 0;
    bool m_overrun = false;
};

// Profiles whose sets carry the chroma format, bit depth and scaling matrix fields. The answer
// decides how the bits are parsed: a wrong one would shift every field after seq_parameter_set_id.
bool isHighProfile(uint32_t profile)
{
    switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
        return true;
    default:
        return false;
    }
}

// The payload without its header byte and with the emulation-prevention bytes (the 03 of every
// 00 00 03) taken out.
std::vector<uint8_t> payloadOf(const uint8_t *unit, size_t size)
{
    std::vector<uint8_t> payload;
    payload.reserve(size);
    int zeros = 0;
    for (size_t i = 1; i < size; ++i) {
        // 00 00 03 01 becomes 00 00 01. Counting restarts after the dropped byte, so in 00 00 03
        // 00 00 03 the second 03 is recognised and dropped too.
        if (zeros >= 2 && unit[i] == 3) {
            zeros = 0;
            continue;
        }
        payload.push_back(unit[i]);
        zeros = unit[i] == 0 ? zeros + 1 : 0;
    }
    return payload;
}

// Decodes the list only to find where it ends, since the number of coded deltas depends on the
// values themselves. False means a delta outside -128..127 or an overrun.
bool skipScalingList(BitReader &reader, int size)
{
    int last = 8;
    int next = 8;
    for (int j = 0; j < size; ++j) {
        // Once next becomes 0 no further deltas are coded, and the remaining rounds read nothing.
        // With last at 8, a first delta of -8 gives (8 - 8 + 256) % 256 = 0 and ends the list
        // after one code.
        if (next != 0) {
            const int32_t delta = reader.se();
            if (delta < -128 || delta > 127)
                return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return !reader.overrun();
}

// Steps over one HRD block without storing it, so that the VUI fields behind it can be reached.
bool skipHrdParameters(BitReader &reader)
{
    // ue() gives at most 2^32 - 2, so adding 1 does not wrap; the limit of 32 then keeps damaged
    // data from driving a long loop.
    const uint32_t count = reader.ue() + 1;
    if (count > 32)
        return false;
    reader.bits(4); // bit_rate_scale
    reader.bits(4); // cpb_size_scale
    for (uint32_t i = 0; i < count; ++i) {
        reader.ue(); // bit_rate_value_minus1
        reader.ue(); // cpb_size_value_minus1
        reader.bit(); // cbr_flag
    }
    reader.bits(20); // the four delay and length fields
    return !reader.overrun();
}

// The VUI fields as far as they are whole; a set whose VUI is cut short keeps what came before.
void readVui(BitReader &reader, h264_seq_par_set_s &sps)
{
    // Fields go into a copy that keep() commits only while no read has overrun. Each commit is a
    // checkpoint: if the data ends inside the timing fields, the aspect ratio and colour fields
    // committed before them stay and the timing fields keep their defaults.
    h264_seq_par_set_s read = sps;
    auto keep = [&] {
        if (!reader.overrun())
            sps = read;
        return !reader.overrun();
    };
    read.aspect_ratio_info_present_flag = reader.bit();
    if (read.aspect_ratio_info_present_flag) {
        read.aspect_ratio_idc = reader.bits(8);
        if (read.aspect_ratio_idc == 255) {
            read.sar_width = reader.bits(16);
            read.sar_height = reader.bits(16);
        }
    }
    read.overscan_info_present_flag = reader.bit();
    if (read.overscan_info_present_flag)
        read.overscan_appropriate_flag = reader.bit();
    read.video_signal_type_present_flag = reader.bit();
    if (read.video_signal_type_present_flag) {
        read.video_format = reader.bits(3);
        read.video_full_range_flag = reader.bit();
        read.colour_description_present_flag = reader.bit();
        if (read.colour_description_present_flag) {
            read.colour_primaries = reader.bits(8);
            read.transfer_characteristics = reader.bits(8);
            read.matrix_coefficients = reader.bits(8);
        }
    }
    read.chroma_loc_info_present_flag = reader.bit();
    if (read.chroma_loc_info_present_flag) {
        read.chroma_sample_loc_type_top_field = reader.ue();
        read.chroma_sample_loc_type_bottom_field = reader.ue();
    }
    if (!keep())
        return;
    read.timing_info_present_flag = reader.bit();
    if (read.timing_info_present_flag) {
        read.num_units_in_tick = reader.bits(32);
        read.time_scale = reader.bits(32);
        read.fixed_frame_rate_flag = reader.bit();
    }
    if (!keep())
        return;
    read.nal_hrd_parameters_present_flag = reader.bit();
    // A bad HRD block leaves no known position to go on from, so reading stops here without a
    // commit. The record then keeps the timing fields, but its HRD flags stay 0.
    if (read.nal_hrd_parameters_present_flag && !skipHrdParameters(reader))
        return;
    read.vcl_hrd_parameters_present_flag = reader.bit();
    if (read.vcl_hrd_parameters_present_flag && !skipHrdParameters(reader))
        return;
    if (read.nal_hrd_parameters_present_flag || read.vcl_hrd_parameters_present_flag)
        read.low_delay_hrd_flag = reader.bit();
    read.pic_struct_present_flag = reader.bit();
    read.bitstream_restriction_flag = reader.bit();
    if (read.bitstream_restriction_flag) {
        reader.bit(); // motion_vectors_over_pic_boundaries_flag
        for (int i = 0; i < 6; ++i) // max_bytes_per_pic_denom .. max_num_reorder_frames
            reader.ue();
        read.max_dec_frame_buffering = reader.ue();
    }
    keep();
}

} // namespace

bool readSequenceParameterSet(const uint8_t *nalUnit, size_t size, h264_seq_par_set_s *sequenceParameters)
{
    // Four bytes are the header plus profile, constraint flags and level. The low five bits of the
    // header are the unit type.
    if (!nalUnit || size < 4 || size > MaxUnitSize || !sequenceParameters || (nalUnit[0] & 0x1F) != 7)
        return false;
    const std::vector<uint8_t> payload = payloadOf(nalUnit, size);
    BitReader reader(payload);
    // Filled locally and copied out only at the end, so every return of false leaves the caller's
    // record untouched.
    h264_seq_par_set_s sps;
    sps.profile_idc = reader.bits(8);
    sps.constraint_set_flags = 0;
    // The first flag read lands in bit 0, the reverse of its place in the byte: a constraint byte
    // of 0x40 gives the value 2.
    for (int flag = 0; flag < 6; ++flag)
        sps.constraint_set_flags |= reader.bit() << flag;
    reader.bits(2); // reserved_zero_2bits
    sps.level_idc = reader.bits(8);
    sps.seq_parameter_set_id = reader.ue();
    if (sps.seq_parameter_set_id > 31)
        return false;

    if (isHighProfile(sps.profile_idc)) {
        sps.chroma_format_idc = reader.ue();
        // Rejected at once because the value steers what follows: 3 brings one more flag and
        // raises the number of scaling lists from 8 to 12.
        if (sps.chroma_format_idc > 3)
            return false;
        if (sps.chroma_format_idc == 3)
            sps.separate_colour_plane_flag = reader.bit();
        sps.bit_depth_luma_minus8 = reader.ue();
        sps.bit_depth_chroma_minus8 = reader.ue();
        // Allows bit depths from 8 to 14.
        if (sps.bit_depth_luma_minus8 > 6 || sps.bit_depth_chroma_minus8 > 6)
            return false;
        sps.qpprime_y_zero_transform_bypass_flag = reader.bit();
        sps.seq_scaling_matrix_present_flag = reader.bit();
        if (sps.seq_scaling_matrix_present_flag) {
            const int lists = sps.chroma_format_idc != 3 ? 8 : 12;
            for (int i = 0; i < lists; ++i) {
                // A clear flag means that the list is not coded. The first six lists are 4x4 with
                // 16 entries, the others 8x8 with 64.
                if (reader.bit() && !skipScalingList(reader, i < 6 ? 16 : 64))
                    return false;
            }
        }
    }

    sps.log2_max_frame_num_minus4 = reader.ue();
    sps.pic_order_cnt_type = reader.ue();
    if (sps.log2_max_frame_num_minus4 > 12 || sps.pic_order_cnt_type > 2)
        return false;
    if (sps.pic_order_cnt_type == 0) {
        sps.log2_max_pic_order_cnt_lsb_minus4 = reader.ue();
        if (sps.log2_max_pic_order_cnt_lsb_minus4 > 12)
            return false;
    } else if (sps.pic_order_cnt_type == 1) {
        sps.delta_pic_order_always_zero_flag = reader.bit();
        sps.offset_for_non_ref_pic = reader.se();
        sps.offset_for_top_to_bottom_field = reader.se();
        sps.num_ref_frames_in_pic_order_cnt_cycle = reader.ue();
        if (sps.num_ref_frames_in_pic_order_cnt_cycle > 255)
            return false;
        // An overrun only ends the loop here; the check after the cropping fields turns it into a
        // failure.
        for (uint32_t i = 0; i < sps.num_ref_frames_in_pic_order_cnt_cycle && !reader.overrun(); ++i)
            reader.se(); // offset_for_ref_frame
    }
    sps.max_num_ref_frames = reader.ue();
    sps.gaps_in_frame_num_value_allowed_flag = reader.bit();
    sps.pic_width_in_mbs_minus1 = reader.ue();
    sps.pic_height_in_map_units_minus1 = reader.ue();
    sps.frame_mbs_only_flag = reader.bit();
    if (!sps.frame_mbs_only_flag)
        sps.mb_adaptive_frame_field_flag = reader.bit();
    sps.direct_8x8_inference_flag = reader.bit();
    sps.frame_cropping_flag = reader.bit();
    if (sps.frame_cropping_flag) {
        sps.frame_crop_left_offset = reader.ue();
        sps.frame_crop_right_offset = reader.ue();
        sps.frame_crop_top_offset = reader.ue();
        sps.frame_crop_bottom_offset = reader.ue();
    }
    // One overrun test covers all the reads above. The side limits come before the product, so the
    // additions of 1 cannot wrap. Map units count double when frame_mbs_only_flag is 0: 120 by 34
    // units are then 120 * 34 * 2 = 8160 macroblocks, the same as 120 by 68 with the flag set.
    if (reader.overrun() || sps.max_num_ref_frames > 16 || sps.pic_width_in_mbs_minus1 >= MaxMacroblocksPerSide
        || sps.pic_height_in_map_units_minus1 >= MaxMacroblocksPerSide
        || uint64_t(sps.pic_width_in_mbs_minus1 + 1) * (sps.pic_height_in_map_units_minus1 + 1)
                * (2 - sps.frame_mbs_only_flag)
            > MaxMacroblocksPerFrame)
        return false;

    // Cropping that would leave nothing is ignored, as decoders do.
    if (sps.frame_cropping_flag) {
        // Crop offsets count in chroma samples, and in line pairs when fields are possible. For
        // 4:2:0 with frame_mbs_only_flag set, unitY is 2, so 68 map units give 1088 lines and a
        // bottom offset of 4 removes 8 of them, leaving 1080.
        const uint64_t unitX = (sps.chroma_format_idc == 1 || sps.chroma_format_idc == 2) ? 2 : 1;
        const uint64_t unitY = (2 - sps.frame_mbs_only_flag) * (sps.chroma_format_idc == 1 ? 2 : 1);
        const uint64_t width = uint64_t(sps.pic_width_in_mbs_minus1 + 1) * 16;
        const uint64_t height = uint64_t(sps.pic_height_in_map_units_minus1 + 1) * (2 - sps.frame_mbs_only_flag) * 16;
        if (unitX * (uint64_t(sps.frame_crop_left_offset) + sps.frame_crop_right_offset) >= width
            || unitY * (uint64_t(sps.frame_crop_top_offset) + sps.frame_crop_bottom_offset) >= height) {
            // Flag and offsets are cleared together, so the record consistently describes the
            // uncropped picture.
            sps.frame_cropping_flag = 0;
            sps.frame_crop_left_offset = sps.frame_crop_right_offset = 0;
            sps.frame_crop_top_offset = sps.frame_crop_bottom_offset = 0;
        }
    }

    // The picture size is already complete, so a set that ends here is accepted as one without
    // VUI.
    sps.vui_parameters_present_flag = reader.bit();
    if (reader.overrun())
        sps.vui_parameters_present_flag = 0;
    else if (sps.vui_parameters_present_flag)
        readVui(reader, sps);
    *sequenceParameters = sps;
    return true;
}

} // namespace CodecKit
} // namespace Media
