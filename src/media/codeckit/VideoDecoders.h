#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/H264ParameterSets.h"
#include "media/codeckit/KitCallbacks.h"

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// What a video decoder tells of the picture that is ready (AuxPictureParamsEx).
struct PIC_ParamsEx
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t coding_type = 0; // 1 I, 2 P, 3 B; 0 not known
    uint32_t progressive_frame = 1;
    uint32_t top_field_first = 0;
    uint32_t repeat_first_field = 0;
    uint32_t full_range = 0;
    uint32_t bit_depth = 8;
};

// What the HEVC decoder tells of its stream and pictures; the fields it fills sit where the
// kit's records keep them, the rest is zero.
struct hevc_seq_info_s // AuxHevcSequenceInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t reserved[40] = {};
};
struct hevc_seq_par_set_s // AuxSequenceParameterSet
{
    uint8_t reserved0[146] = {};
    uint8_t bit_depth_luma = 8;
    uint8_t reserved1 = 0;
    uint8_t bit_depth_chroma = 8;
    uint8_t reserved2[12384 - 149] = {};
};
struct hevc_picture_params_s // AuxPictureParamsEx
{
    uint8_t reserved0[56] = {};
    int32_t field_order = 0; // 1 top field first
    uint8_t reserved1[28] = {};
    int32_t progressive = 1;
    uint8_t reserved2[4] = {};
};
struct hevc_picture_info_s // AuxPictureCodingType
{
    int32_t poc = 0; // the picture's number in output order here
    int32_t reserved0 = 0;
    int32_t slice_type = 2; // 0 B, 1 P, 2 I
    uint8_t reserved1[20] = {};
};
struct hevc_sei_message_s
{
    const uint8_t *payload = nullptr;
    uint32_t payload_type = 0;
    uint32_t payload_size = 0;
};
// The SEI messages of the ready picture's access unit (with none ready, of the picture fetched
// last); a time code (type 136) is handed out as the HevcTimeCode record, every other message as
// its payload bytes.
struct hevc_sei_messages_s // AuxSeiMessages
{
    hevc_sei_message_s *messages = nullptr;
    uint16_t count = 0;
};
// AuxOverrideColorimetry and AuxOutputColorimetry: only the range (0 the stream's, 1 legal,
// 2 full) is read; a legal output range brings full-range pictures into the legal range.
struct colorimetry_s
{
    uint8_t reserved0[52] = {};
    int32_t range = 0;
    uint8_t reserved1[96] = {};
};

// The video stream decoders. Each returns its input record (null when it cannot be made): the
// program writes compressed bytes with its copy entry (every byte is taken; whole access units
// are cut from them) and steers it with auxiliary-information requests:
// - AuxParseOptions, AuxParseSequenceHeader, AuxParseFrames: 0 (the options are kept, unused);
//   AuxParseInit starts over, forgetting every picture and byte held.
// - AuxParseState and AuxCleanParseState (the latter clears what it answers): SEQ_HDR_FLAG once a
//   new sequence parameter set arrived (AVC), PIC_ERROR_FLAG after the decoder refused a unit
//   (a picture was lost), and PIC_DECODED_FLAG | PIC_FULL_FLAG | PIC_VALID_FLAG for as long as
//   a picture is ready.
// - AuxGetPicture writes the ready picture into the frame_tt's planes (its FourCC and size,
//   see FrameWriter) and lets it go, also when that fails; 0 on success.
// - AuxPictureParamsEx and AuxPictureCodingType describe the ready picture, AuxSequenceParameterSet
//   hands out the last sequence parameter set (AVC); each answers not 0 when there is none.
// A copy of no bytes (a null pointer, count 0) ends the data: the first decodes what is still
// held; each makes the next decoded picture the ready one (dropping a ready picture an earlier
// such copy made ready and nobody fetched) and answers how many more are waiting after it.
// Bytes copied afterwards start a new run. The reserved arguments are 0 and null.
bufstream *createDecoderAVC(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);
// HEVC; besides the requests above it answers AuxHevcSequenceInfo, AuxSeiMessages and
// AuxNativeFourcc ("I420", "I422" or "I444" at 8 bits, "v210" at 10, "W412" at 12), and its
// AuxPictureParamsEx, AuxPictureCodingType and AuxSequenceParameterSet hand out the hevc_ records.
// AuxCpuNum (the count in the offset argument) opens the decoder again with that many threads and
// starts over: 1 no threads; N frame and slice threads, with pictures N - 1 access units late;
// -1 frame and slice threads, one per core; 0 (the default) slice threads, one per core, so that
// the first picture comes as soon as it is decoded, then from the first AuxParseInit after a
// picture on (the reader's start over once it knows the stream) as -1. After a picture is
// fetched, the state read next (the HEVC decoder clears it at once) holds PIC_DECODED_FLAG when
// the picture came from its own data.
// The colorimetry and the other parameters of the kit are taken and kept. The second callback
// record and the settings record (56 bytes) are read by no one here.
bufstream *createDecoderHEVC(const CallbackRecord *callbacks, const void *secondCallbacks, const void *settings);
// MPEG-1 and MPEG-2 video.
bufstream *createDecoderMPEG(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);
// JPEG 2000 codestreams.
bufstream *createDecoderJ2K(const CallbackRecord *callbacks, int32_t reserved, void *reservedPointer);

// Decodes one Motion-JPEG picture into the caller's width x height picture of the FourCC (a
// single-plane FourCC, "YUYV" for instance) at the destination, stride bytes a line, in the legal
// range, scaling a picture of another size into it. 1 on success, 0 when the picture does not
// decode, -1 for arguments that describe no picture. The reserved arguments are 0, 0 and null.
int DecompressBuffer_MJPG(const uint8_t *source, uint32_t sourceSize, uint8_t *destination, int32_t stride,
    int32_t width, int32_t height, int32_t reserved, uint32_t fourcc, int32_t reservedFlags, void *reservedPointer);

static_assert(sizeof(hevc_seq_info_s) == 48, "the kit's sequence information");
static_assert(sizeof(hevc_seq_par_set_s) == 12384, "the kit's sequence parameter set");
static_assert(offsetof(hevc_picture_params_s, progressive) == 88, "the kit's picture parameters");
static_assert(offsetof(hevc_picture_info_s, slice_type) == 8, "the kit's picture information");
static_assert(sizeof(hevc_sei_message_s) == 16, "the kit's SEI message");
static_assert(sizeof(colorimetry_s) == 152 && offsetof(colorimetry_s, range) == 52, "the kit's colorimetry");

} // namespace CodecKit
} // namespace Media
