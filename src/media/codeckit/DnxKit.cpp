/*
 * Decodes single VC-3 frames into packed 8-bit YUYV or RGB through libavcodec, behind a C-style
 * interface of sized records and error codes. DNX_Initialize must come before DNX_CreateDecoder,
 * which checks the parameters and stores copies in the handle. DNX_DecodeFrame then holds each
 * frame against those copies, decodes it with the handle's codec and has the handle's writer put
 * the picture into the caller's buffer. The set-up state belongs to the process and is guarded by
 * a mutex; the handles have no lock, so calls on one handle must not overlap.
 */
#include "media/codeckit/DnxKit.h"

#include "media/codeckit/FrameWriter.h"
#include "media/codeckit/KitCodec.h"
#include "media/codeckit/SinglePictureDecoding.h"
#include "media/codeckit/Vc3Header.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace Media {
namespace CodecKit {

namespace {

// Guards both variables below.
std::mutex setUpMutex;
bool isSetUp = false;
int setUpCount = 0;

bool setUp()
{
    std::lock_guard<std::mutex> lock(setUpMutex);
    return isSetUp;
}

// The compression ids libavcodec decodes.
bool isKnownCompression(uint32_t id)
{
    static const uint32_t known[] = {1235, 1237, 1238, 1241, 1242, 1243, 1244, 1250, 1251, 1252, 1253, 1256, 1258, 1259,
        1260, 1270, 1271, 1272, 1273, 1274};
    // The answer for an id outside the list is false even if it lies between two listed ones, such
    // as 1236.
    return std::find(std::begin(known), std::end(known), id) != std::end(known);
}

// The bound on either side. At 8192 an RGB line takes 24576 bytes, so the stride fits the int32_t
// of the frame description.
constexpr uint32_t MaxSide = 8192;

} // namespace

struct DnxDecoderHandle
{
    explicit DnxDecoderHandle(int threads)
        : codec(AV_CODEC_ID_DNXHD, nullptr, threads,
            // Slices, not frames, on threads: every frame is wanted back from its own call.
            [](AVCodecContext *context) { context->thread_type = FF_THREAD_SLICE; })
    {
    }

    KitCodec codec;
    FrameWriter writer;
    DNX_CompressedParams compressed;
    DNX_UncompressedParams uncompressed;
};

// Calls do not nest: a second one changes nothing, and a single DNX_Finalize undoes them both.
// Initialize, Initialize, Finalize, Initialize leaves the count at 2.
int DNX_Initialize()
{
    std::lock_guard<std::mutex> lock(setUpMutex);
    if (!isSetUp) {
        isSetUp = true;
        ++setUpCount;
    }
    return DNX_NO_ERROR;
}

// Only the creation of decoders asks for the set-up state; existing handles still decode and still
// have to be deleted.
int DNX_Finalize()
{
    std::lock_guard<std::mutex> lock(setUpMutex);
    isSetUp = false;
    return DNX_NO_ERROR;
}

int DNX_SetUpCount()
{
    std::lock_guard<std::mutex> lock(setUpMutex);
    return setUpCount;
}

int DNX_GetInfoFromCompressedFrame(
    const uint8_t *data, uint32_t size, DNX_CompressedFrameInfo *info, int *fourth, int *fifth)
{
    // The size must match exactly, and the caller sets it beforehand. On this or a header failure
    // none of the outputs is written.
    if (!info || info->structSize != sizeof(DNX_CompressedFrameInfo))
        return DNX_ERROR_ARGUMENTS;
    Vc3Header header;
    if (!readVc3Header(data, size, &header))
        return DNX_ERROR_NOT_VC3;
    info->compressionID = header.compressionId;
    info->width = header.width;
    info->height = header.height;
    info->fieldCount = header.interlaced ? 2 : 1;
    info->bitDepth = header.bitDepth;
    if (fourth)
        *fourth = header.is444 ? 1 : 0;
    if (fifth)
        *fifth = header.interlaced ? 1 : 2;
    return DNX_NO_ERROR;
}

// The order of the checks decides the error code: bad arguments come first, then missing set-up,
// then unsupported parameters.
int DNX_CreateDecoder(const DNX_CompressedParams *compressed, const DNX_UncompressedParams *uncompressed,
    const DNX_OperationParams *operation, DnxDecoderHandle **slot)
{
    // Cleared before any check, so that every failure leaves a null handle when there is a slot.
    if (slot)
        *slot = nullptr;
    if (!compressed || !uncompressed || !operation || !slot || compressed->structSize != sizeof(DNX_CompressedParams)
        || uncompressed->structSize != sizeof(DNX_UncompressedParams)
        || operation->structSize != sizeof(DNX_OperationParams))
        return DNX_ERROR_ARGUMENTS;
    if (!setUp())
        return DNX_ERROR_NOT_INITIALIZED;
    // These ids need a stated size; for the others a width or height of 0 means that the frame's
    // own is used.
    const bool hr = compressed->compressionID >= 1270 && compressed->compressionID <= 1274;
    if (!isKnownCompression(compressed->compressionID) || compressed->width > MaxSide || compressed->height > MaxSide
        || (hr && (compressed->width == 0 || compressed->height == 0))
        || (uncompressed->outputFormat != DNX_OUTPUT_YUV422 && uncompressed->outputFormat != DNX_OUTPUT_RGB))
        return DNX_ERROR_UNSUPPORTED;
    // The unique_ptr frees the handle if the codec did not open; ownership passes to the caller
    // only at the release below. More than 64 threads are cut to 64.
    std::unique_ptr<DnxDecoderHandle> decoder(new DnxDecoderHandle(int(std::min(operation->numThreads, 64u))));
    if (!decoder->codec.isOpen())
        return DNX_ERROR_NO_DECODER;
    decoder->compressed = *compressed;
    decoder->uncompressed = *uncompressed;
    *slot = decoder.release();
    return DNX_NO_ERROR;
}

int DNX_DeleteDecoder(DnxDecoderHandle *decoder)
{
    delete decoder;
    return DNX_NO_ERROR;
}

int DNX_DecodeFrame(DnxDecoderHandle *decoder, const uint8_t *source, uint8_t *destination, uint32_t sourceSize,
    uint32_t destinationSize)
{
    if (!decoder || !source || !destination || sourceSize > uint32_t(INT32_MAX))
        return DNX_ERROR_ARGUMENTS;
    Vc3Header header;
    if (!readVc3Header(source, sourceSize, &header))
        return DNX_ERROR_NOT_VC3;
    // A handle serves one compression id; a frame of another is refused before any decoding.
    if (header.compressionId != decoder->compressed.compressionID)
        return DNX_ERROR_OTHER_COMPRESSION;
    // The decoder's size where it was given one, never the frame's alone: the destination was
    // sized for it.
    const uint32_t width = decoder->compressed.width ? decoder->compressed.width : header.width;
    const uint32_t height = decoder->compressed.height ? decoder->compressed.height : header.height;
    // Checked again because a size taken from the frame's header has not passed the check in
    // DNX_CreateDecoder.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        return DNX_ERROR_UNSUPPORTED;
    const bool rgb = decoder->uncompressed.outputFormat == DNX_OUTPUT_RGB;
    const uint64_t stride = uint64_t(width) * (rgb ? 3 : 2);
    // Computed in 64 bits, so the product cannot wrap. A 1920 x 1080 picture needs 3840 * 1080 =
    // 4147200 bytes as YUYV and 5760 * 1080 = 6220800 as RGB; the check comes before decoding, so
    // a small buffer stays untouched.
    if (stride * height > destinationSize)
        return DNX_ERROR_BUFFER_TOO_SMALL;

    const PicturePtr picture = decodeSinglePicture(decoder->codec, source, int(sourceSize));
    if (!picture)
        return DNX_ERROR_DECODE;
    frame_tt frame;
    frame.width = width;
    frame.height = height;
    frame.fourcc = makeFourcc(rgb ? "RGB3" : "YUYV");
    frame.planes[0] = destination;
    frame.strides[0] = int32_t(stride);
    return decoder->writer.write(picture.get(), frame) == WriteOk ? DNX_NO_ERROR : DNX_ERROR_DECODE;
}

// The result is the full length without the terminating zero, even when the text is cut: "no
// error" into 4 bytes writes "no " and the zero and returns 8. A null buffer or a size of 0 just
// asks for the length.
int DNX_GetErrorString(int code, char *buffer, size_t size)
{
    const char *text = "unknown error";
    switch (code) {
    case DNX_NO_ERROR:
        text = "no error";
        break;
    case DNX_ERROR_ARGUMENTS:
        text = "invalid arguments";
        break;
    case DNX_ERROR_NOT_INITIALIZED:
        text = "the library is not initialised";
        break;
    case DNX_ERROR_NOT_VC3:
        text = "the data is no VC-3 frame";
        break;
    case DNX_ERROR_UNSUPPORTED:
        text = "unsupported compression, size or bit depth";
        break;
    case DNX_ERROR_DECODE:
        text = "the frame does not decode";
        break;
    case DNX_ERROR_BUFFER_TOO_SMALL:
        text = "the destination buffer is too small";
        break;
    case DNX_ERROR_NO_DECODER:
        text = "the decoder could not be made";
        break;
    case DNX_ERROR_OTHER_COMPRESSION:
        text = "the frame's compression id is not the decoder's";
        break;
    default:
        break;
    }
    const size_t length = std::strlen(text);
    if (buffer && size > 0) {
        const size_t copied = std::min(length, size - 1);
        std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return int(length);
}

} // namespace CodecKit
} // namespace Media
