#pragma once

#include "media/core/FrameSize.h"

#include <cstddef>

namespace Media {

// How the kernels walk a picture: run(sourceOffset, pixels, destinationOffset) once over the
// whole picture when its source lines are unpadded (stride equal to the packed line length),
// else once per line, source line y at y × stride and destination line y at y × width.
// Offsets are worked out in 64 bits. A width or height of 0 or less walks nothing.
template<typename Run>
void walkPicture(const FrameSize &size, std::ptrdiff_t stride, std::ptrdiff_t packedLineBytes, Run run)
{
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0)
        return;
    if (stride == packedLineBytes) {
        run(std::ptrdiff_t(0), std::ptrdiff_t(width) * height, std::ptrdiff_t(0));
        return;
    }
    for (int line = 0; line < height; ++line)
        run(line * stride, std::ptrdiff_t(width), std::ptrdiff_t(line) * width);
}

} // namespace Media
