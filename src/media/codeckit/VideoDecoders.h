#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/H264ParameterSets.h"
#include "media/codeckit/KitCallbacks.h"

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

} // namespace CodecKit
} // namespace Media
