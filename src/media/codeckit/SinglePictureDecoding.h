#pragma once

#include "media/codeckit/FrameLayout.h"

#include <cstdint>
#include <memory>

struct AVFrame;

namespace Media {
namespace CodecKit {

class KitCodec;

// For the codecs whose every unit is one whole picture (DV, DNx, Motion-JPEG), decoded at once
// into one picture of the caller's.

struct PictureDeleter
{
    void operator()(AVFrame *frame) const;
};
using PicturePtr = std::unique_ptr<AVFrame, PictureDeleter>;

// The first picture the unit gives; null when it gives none.
PicturePtr decodeSinglePicture(KitCodec &codec, const uint8_t *data, int size);

// The descriptor of a width x height picture of a single-plane FourCC the frame writer writes,
// stride bytes a line at destination; false when the arguments describe no such picture.
bool describePackedPicture(
    uint8_t *destination, int32_t stride, int32_t width, int32_t height, uint32_t fourcc, frame_tt *frame);

} // namespace CodecKit
} // namespace Media
