/*
 * Turns one coded unit into one owned picture and, separately, checks and describes a caller's
 * buffer that a picture is to be written to.
 */
#include "media/codeckit/SinglePictureDecoding.h"

#include "media/codeckit/FrameWriter.h"
#include "media/codeckit/KitCodec.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace Media {
namespace CodecKit {

void PictureDeleter::operator()(AVFrame *frame) const
{
    av_frame_free(&frame);
}

PicturePtr decodeSinglePicture(KitCodec &codec, const uint8_t *data, int size)
{
    PicturePtr picture;
    // A whole picture is a key unit of its own.
    codec.send(
        data, size,
        [&picture](AVFrame *decoded) {
            // The clone is a reference of its own, so the picture outlives this callback. Once one
            // is held, further pictures of the unit are ignored.
            if (!picture)
                picture.reset(av_frame_clone(decoded));
        },
        INT64_MIN, true);
    return picture;
}

bool describePackedPicture(
    uint8_t *destination, int32_t stride, int32_t width, int32_t height, uint32_t fourcc, frame_tt *frame)
{
    if (!destination || width <= 0 || height <= 0 || stride <= 0 || !frame)
        return false;
    FrameLayout layout;
    // The descriptor is filled only after these checks, so a refusal leaves the caller's as it
    // was.
    if (!FrameWriter::supports(fourcc) || !fourccDescription(fourcc)
        || layoutFrame(fourcc, width, height, &layout) != LayoutOk || layout.planeCount != 1)
        return false;
    *frame = frame_tt();
    frame->width = uint32_t(width);
    frame->height = uint32_t(height);
    frame->fourcc = fourcc;
    frame->planes[0] = destination;
    frame->strides[0] = stride;
    return true;
}

} // namespace CodecKit
} // namespace Media
