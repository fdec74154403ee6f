/*
 * Describes DV frames and decodes them one at a time into a packed picture of the caller's.
 * DVGetInfoEx needs no decoder: it joins the DIF header with libavcodec's DV profile for the
 * frame. DVDecompressBuffer works through a handle from DVNewDec, which holds the codec and the
 * writer and goes back to DVDoneDec.
 */
#include "media/codeckit/DvKit.h"

#include "media/codeckit/DifHeader.h"
#include "media/codeckit/FrameWriter.h"
#include "media/codeckit/KitCodec.h"
#include "media/codeckit/SinglePictureDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/dv_profile.h>
}

#include <climits>

namespace Media {
namespace CodecKit {

struct DvDecoderHandle
{
    // Slices, not frames, on threads: every frame is wanted back from its own call.
    KitCodec codec {
        AV_CODEC_ID_DVVIDEO, nullptr, 0, [](AVCodecContext *context) { context->thread_type = FF_THREAD_SLICE; }};
    FrameWriter writer;
};

namespace {

// The heights are tested first, so the stream type and the application id matter only for SD: type
// 4 gives 3, and the rest split into 1 for application id 0 and 2 for any other.
uint32_t formatCode(const AVDVProfile &profile, const DifHeader &header)
{
    if (profile.height == 1080)
        return 5;
    if (profile.height == 720)
        return 4;
    if (profile.video_stype == 4)
        return 3;
    return header.applicationId == 0 ? 1 : 2;
}

// The profile's dsf is 1 for the 50 Hz systems. The codes read as decimal in hex form: 720p with
// dsf 1 gives 0x50, SD with dsf 0 gives 0x30.
uint32_t rateCode(const AVDVProfile &profile)
{
    if (profile.height == 720)
        return profile.dsf ? 0x50 : 0x60;
    return profile.dsf ? 0x25 : 0x30;
}

} // namespace

DvDecoderHandle *DVNewDec()
{
    DvDecoderHandle *decoder = new DvDecoderHandle;
    // The constructor cannot return a failure, so the codec is asked afterwards.
    if (!decoder->codec.isOpen()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

void DVDoneDec(DvDecoderHandle *decoder)
{
    delete decoder;
}

int DVGetInfoEx(const uint8_t *source, uint32_t sourceSize, DvInfo *info, DvInfoExtended *, int *flags)
{
    if (flags)
        *flags = 0;
    DifHeader header;
    if (!info || info->size < sizeof(DvInfo) || !readDifHeader(source, sourceSize, &header))
        return 1;
    const AVDVProfile *profile = av_dv_frame_profile(nullptr, source, sourceSize);
    // The profile tells how long the whole frame is; a truncated one is refused although its
    // header could be read.
    if (!profile || uint32_t(profile->frame_size) > sourceSize)
        return 1;
    // The result is built apart and copied at the end, so a failure leaves the caller's record as
    // it was. Success overwrites all of it, with size set to sizeof(DvInfo) and the reserved
    // fields to 0.
    DvInfo read;
    read.width = uint32_t(profile->width);
    read.height = uint32_t(profile->height);
    read.frameBytes = uint32_t(profile->frame_size);
    read.rateCode = rateCode(*profile);
    read.formatCode = formatCode(*profile, header);
    // 720p is progressive by its system; the others say so in their source-control pack.
    read.progressive = profile->height == 720 || (header.haveSourceControl && !header.interlaced) ? 1 : 0;
    const bool wide = profile->height >= 720 || isWideScreen(header);
    // 32:18 is the same ratio as 16:9; the other form marks wide SD, while HD counts as wide
    // whatever its display mode.
    read.aspectNumerator = wide ? (profile->height >= 720 ? 16 : 32) : 4;
    read.aspectDenominator = wide ? (profile->height >= 720 ? 9 : 18) : 3;
    *info = read;
    return 0;
}

int DVDecompressBuffer(DvDecoderHandle *decoder, const uint8_t *source, uint32_t sourceSize, uint8_t *destination,
    int32_t stride, int32_t width, int32_t height, int32_t, uint32_t fourcc, int32_t, void *)
{
    frame_tt frame;
    // The picture is checked before decoding, so arguments that describe none give -1 and never
    // reach the decoder.
    if (!decoder || !source || sourceSize == 0 || sourceSize > uint32_t(INT_MAX)
        || !describePackedPicture(destination, stride, width, height, fourcc, &frame))
        return -1;
    const PicturePtr picture = decodeSinglePicture(decoder->codec, source, int(sourceSize));
    if (!picture)
        return 0;
    const int result = decoder->writer.write(picture.get(), frame);
    // Only a description the writer rejects counts as the caller's error; its other failures give
    // 0, like a frame that does not decode.
    if (result == WriteBadDescriptor)
        return -1;
    return result == WriteOk ? 1 : 0;
}

} // namespace CodecKit
} // namespace Media
