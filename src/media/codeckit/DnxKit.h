#pragma once

#include <cstddef>
#include <cstdint>

namespace Media {
namespace CodecKit {

// Our DNxHD and DNxHR decoding library, in the form of Avid's: process-wide set-up, records
// that start with their own size, error codes as negative numbers.

enum DnxError : int {
    DNX_NO_ERROR = 0,
    DNX_ERROR_ARGUMENTS = -1, // a null pointer or a record of the wrong size
    DNX_ERROR_NOT_INITIALIZED = -2, // DNX_Initialize has not been called, or DNX_Finalize since
    DNX_ERROR_NOT_VC3 = -3, // the bytes are no VC-3 frame
    DNX_ERROR_UNSUPPORTED = -4, // a compression id, size or bit depth the library cannot decode
    DNX_ERROR_DECODE = -5, // the frame does not decode
    DNX_ERROR_BUFFER_TOO_SMALL = -6, // the destination cannot hold the picture
    DNX_ERROR_NO_DECODER = -7, // the decoder could not be made
    DNX_ERROR_OTHER_COMPRESSION = -8 // the frame's compression id is not the decoder's
};

enum DnxOutputFormat : uint32_t {
    DNX_OUTPUT_YUV422 = 1, // 8-bit 4:2:2 in YUYV order, width * 2 bytes a line
    DNX_OUTPUT_RGB = 64 // 8-bit R, G, B, width * 3 bytes a line
};

#pragma pack(push, 1)
struct DNX_CompressedFrameInfo
{
    uint64_t structSize = sizeof(DNX_CompressedFrameInfo);
    uint32_t compressionID = 0;
    uint32_t width = 0;
    uint32_t height = 0; // of the frame
    uint32_t fieldCount = 0; // 1 progressive, 2 interlaced
    uint32_t bitDepth = 0;
};

struct DNX_CompressedParams
{
    uint64_t structSize = sizeof(DNX_CompressedParams);
    uint32_t compressionID = 1235;
    uint32_t width = 0; // 0: the frames' own (DNxHD); DNxHR decoders are made for one size
    uint32_t height = 0;
    uint32_t fieldCount = 1;
    uint32_t bitDepth = 8;
};

struct DNX_UncompressedParams
{
    uint64_t structSize = sizeof(DNX_UncompressedParams);
    uint32_t componentType = 1;
    uint32_t outputFormat = DNX_OUTPUT_YUV422; // a DnxOutputFormat
    uint32_t scanType = 1; // 64 progressive, 1 interlaced; kept
    uint32_t rasterType = 1; // 4 thin raster, 1 full; kept
    uint8_t reserved[8] = {};
    uint16_t blackLevel = 16;
    uint16_t whiteLevel = 235;
    uint16_t chromaExcursion = 112;
};

struct DNX_OperationParams
{
    uint64_t structSize = sizeof(DNX_OperationParams);
    uint32_t numThreads = 4;
    uint32_t decodeResolution = 1;
};
#pragma pack(pop)

static_assert(sizeof(DNX_CompressedFrameInfo) == 28, "the frame information record is 28 bytes");
static_assert(sizeof(DNX_CompressedParams) == 28, "the compressed parameters are 28 bytes");
static_assert(sizeof(DNX_UncompressedParams) == 38, "the uncompressed parameters are 38 bytes");
static_assert(sizeof(DNX_OperationParams) == 16, "the operation parameters are 16 bytes");

struct DnxDecoderHandle;

int DNX_Initialize();
int DNX_Finalize();
// How many times the library was set up in this process (each DNX_Initialize that found it not
// set up).
int DNX_SetUpCount();

// Reads the frame's header; fourth is 1 for a 4:4:4 frame, fifth 2 for a progressive frame and
// 1 for an interlaced one (both may be null).
int DNX_GetInfoFromCompressedFrame(
    const uint8_t *data, uint32_t size, DNX_CompressedFrameInfo *info, int *fourth, int *fifth);

// A decoder for frames of one compression id into the output format, at the size the
// compressed parameters give (DNxHD: the frames' own when 0). The handle goes into the slot.
int DNX_CreateDecoder(const DNX_CompressedParams *compressed, const DNX_UncompressedParams *uncompressed,
    const DNX_OperationParams *operation, DnxDecoderHandle **slot);
int DNX_DeleteDecoder(DnxDecoderHandle *decoder);

// Decodes one frame into destination (lines of the output format, without padding), writing
// nothing beyond destinationSize bytes: a destination too small for the decoder's picture is
// refused. A frame of another size than the decoder's is scaled into it.
int DNX_DecodeFrame(DnxDecoderHandle *decoder, const uint8_t *source, uint8_t *destination, uint32_t sourceSize,
    uint32_t destinationSize);

// The code's text into buffer, cut to size bytes with the terminating zero; the text's length.
int DNX_GetErrorString(int code, char *buffer, size_t size);

} // namespace CodecKit
} // namespace Media
