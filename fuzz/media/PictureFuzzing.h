#pragma once

// What the targets that make pictures from fuzzed bytes share: the packings decoders hand out,
// display windows inside a frame, and pixels from the input.
#include "FuzzSupport.h"
#include "media/pictures/OwnedPicture.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace PictureFuzzing {

using Media::FrameFormat;

// What the decoders hand out to the displays.
inline const FrameFormat::PixelPacking decodedPackings[] = {FrameFormat::PackingYUV411P, FrameFormat::PackingYUV420P,
    FrameFormat::PackingYUV422, FrameFormat::PackingYUV422P, FrameFormat::PackingYUV422P10, FrameFormat::PackingYUV444,
    FrameFormat::PackingYUV444P, FrameFormat::PackingRGB, FrameFormat::PackingRGBA, FrameFormat::PackingUYVY422,
    FrameFormat::PackingUYVY10, FrameFormat::PackingBGRA};

inline const FrameFormat::Dominance decodedDominances[]
    = {FrameFormat::DominanceProgressive, FrameFormat::DominanceTopFieldFirst, FrameFormat::DominanceBottomFieldFirst};

// A frame of up to the size with a display window of at least one pixel inside it.
inline Media::FrameGeometry fuzzedWindow(FuzzedDataProvider &input, int maxWidth, int maxHeight)
{
    const int width = input.ConsumeIntegralInRange(1, maxWidth);
    const int height = input.ConsumeIntegralInRange(1, maxHeight);
    const int left = input.ConsumeIntegralInRange(0, width - 1);
    const int top = input.ConsumeIntegralInRange(0, height - 1);
    const int right = input.ConsumeIntegralInRange(left + 1, width);
    const int bottom = input.ConsumeIntegralInRange(top + 1, height);
    return Media::FrameGeometry(Media::FrameSize(width, height), left, right, top, bottom);
}

// The whole frame shown, or a window of it.
inline Media::FrameGeometry fuzzedGeometry(FuzzedDataProvider &input, int maxWidth, int maxHeight)
{
    if (input.ConsumeBool()) {
        const int width = input.ConsumeIntegralInRange(1, maxWidth);
        return Media::FrameGeometry::simple(Media::FrameSize(width, input.ConsumeIntegralInRange(1, maxHeight)));
    }
    return fuzzedWindow(input, maxWidth, maxHeight);
}

// The pixels of a picture from the input, at most limit bytes of them (zeros after).
inline void fillPicture(FuzzedDataProvider &input, const Media::OwnedPicture &owned, size_t limit = SIZE_MAX)
{
    const Mem::Section memory = owned.mem();
    if (memory.isNull() || memory.size() <= 0)
        return;
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(std::min(size_t(memory.size()), limit));
    std::memset(memory.ucharPtr(), 0, size_t(memory.size()));
    if (!bytes.empty())
        std::memcpy(memory.ucharPtr(), bytes.data(), bytes.size());
}

} // namespace PictureFuzzing
