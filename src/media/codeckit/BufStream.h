#pragma once

#include <cstdint>

namespace Media {
namespace CodecKit {

// The kit's byte-stream record: whoever produces or consumes bytes fills the entries, and the
// other side calls through them with the record's address first. A decoder hands one out for
// its input; the demultiplexer writes each unit into the record a stream registered with it.
struct bufstream
{
    uint32_t (*usableBytes)(bufstream *stream) = nullptr;
    uint8_t *(*request)(bufstream *stream, uint32_t count) = nullptr;
    uint32_t (*confirm)(bufstream *stream, uint32_t count) = nullptr;
    // Bytes in; a null pointer with a count of 0 tells a decoder that no more bytes come.
    uint32_t (*copyBytes)(bufstream *stream, uint8_t *data, uint32_t count) = nullptr;
    uint32_t (*chunkSize)(bufstream *stream) = nullptr;
    // A request or notice of the id (AuxInfoId) with its record.
    uint32_t (*auxInfo)(bufstream *stream, uint32_t offset, uint32_t id, void *info, uint32_t infoSize) = nullptr;
    uint32_t (*split)(bufstream *stream) = nullptr;
    // The user is finished with the stream (abort is not 0 when it gave up).
    void (*done)(bufstream *stream, int32_t abort) = nullptr;
    // Releases the record; nobody calls through it afterwards.
    void (*free)(bufstream *stream) = nullptr;
    void *reserved = nullptr;
    // The implementing side's own cell.
    void *privateCell = nullptr;
    void *reserved2 = nullptr;
    // 1 for a record the program implements.
    uint32_t flags = 0;
};
using bufstream_tt = bufstream;

// Ids of the auxiliary-information calls.
enum AuxInfoId : uint32_t {
    AuxParseInit = 0x10000,
    AuxParseFrames = 0x10001,
    AuxParseOptions = 0x10002, // the options travel as the offset argument
    AuxParseState = 0x10003,
    AuxPictureCodingType = 0x10006, // info: a cell that receives a PictureCodingInfo*
    AuxGetPicture = 0x10007, // info: the caller's frame_tt
    AuxPictureParamsEx = 0x1000F, // info: a cell that receives a PIC_ParamsEx*
    AuxCleanParseState = 0x10010, // the state flags, cleared once read
    AuxSequenceParameterSet = 0x10091, // info: a cell that receives an h264_seq_par_set_s*
    AuxPictureParameterSet = 0x10092, // info: a cell that receives an h264_pic_par_set_s*
    AuxHevcSequenceInfo = 0x10014, // info: a cell that receives an hevc_seq_info_s* (HEVC)
    AuxAsyncInputOutput = 0x10084,
    AuxDeinterlacingMode = 0x10086,
    AuxMaxTemporalLayer = 0x1008D,
    AuxPreviewMode = 0x1008F,
    AuxParseSequenceHeader = 0x101B3,
    AuxCpuNum = 0x101B5,
    AuxSeiMessages = 0x101B6, // info: a cell that receives an hevc_sei_messages_s* (HEVC)
    AuxSmpMode = 0x101B7,
    AuxHardwareAdapter = 0x10304,
    AuxNativeFourcc = 0x10305, // info: a uint32_t that receives the decoder's own FourCC
    AuxOverrideColorimetry = 0x300009, // info: a colorimetry_s, 152 bytes
    AuxOutputColorimetry = 0x300010, // info: a colorimetry_s, 152 bytes
    AuxSampleInfo = 0xD1000 // info: the SampleInfo of the unit just copied
};

// Parse-state flags answered by AuxParseState and AuxCleanParseState.
enum ParseStateFlag : uint32_t {
    PARSE_DONE_FLAG = 0x1,
    PARSE_ERR_FLAG = 0x2,
    SEQ_HDR_FLAG = 0x100,
    EXT_CODE_FLAG = 0x200,
    GOP_HDR_FLAG = 0x400,
    PIC_HDR_FLAG = 0x800,
    USER_DATA_FLAG = 0x1000,
    SEQ_END_FLAG = 0x2000,
    SLICE_START_FLAG = 0x4000,
    UNKNOWN_CODE_FLAG = 0x8000,
    START_CODE_FLAG = 0x10000,
    PIC_DECODED_FLAG = 0x100000,
    PIC_FULL_FLAG = 0x200000,
    PIC_VALID_FLAG = 0x400000,
    FRAME_BUFFERED_FLAG = 0x800000,
    PIC_ERROR_FLAG = 0x1000000,
    PIC_MV_ERROR_FLAG = 0x2000000,
    SEI_FLAG = 0x4000000,
    VID_HDR_FLAG = 0x8000000,
    INTERNAL_ERROR = 0x10000000,
    PIC_REF_ERROR_FLAG = 0x20000000
};

// What the demultiplexer tells about the unit it has just written into a stream.
struct SampleInfo
{
    uint32_t size = 0; // the unit's bytes
    uint32_t flags = 0; // SampleKeyFrame
    int64_t timeStamp = 0; // 27 MHz ticks
};
enum SampleFlag : uint32_t { SampleKeyFrame = 0x8 };

// The coding of the picture a decoder is working on: codingType 1 (I), 2 (P) or 3 (B).
struct PictureCodingInfo
{
    uint32_t pictureStructure = 0;
    uint32_t codingType = 0;
};

// Records a decoder hands out by address; each is defined with the decoders that fill it.
struct PIC_ParamsEx;
struct h264_seq_par_set_s;
struct h264_pic_par_set_s;

} // namespace CodecKit
} // namespace Media
