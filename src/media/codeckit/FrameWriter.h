#pragma once

#include "media/codeckit/FrameLayout.h"

#include <cstdint>
#include <memory>

struct AVFrame;

namespace Media {
namespace CodecKit {

enum WriteResult : int {
    WriteOk = 0,
    WriteBadDescriptor = 1, // no FourCC this writer knows, no size, a null plane or a short stride
    WriteFailed = 2 // libswscale or the v210 packer failed; the planes may be partly written
};

// Writes decoded pictures (libavcodec frames) into the planes a frame descriptor names, in the
// descriptor's FourCC and at the descriptor's size, and nowhere else: a picture of another size is
// scaled into it, except one a few lines shorter than the descriptor (a coded height rounded up
// by the container), which lands at the top with its last lines repeated below. Pictures of
// interlaced frames whose lines must be resampled are resampled field by field; 4:2:0 chroma is
// taken as MPEG-2 sites it. Scaling is bicubic. A descriptor's plane is its lines times its
// stride; where every stride reaches the line's bytes rounded up to 64, libswscale writes straight
// into the planes and may use that padding, else the writer scales into memory of its own and
// copies the lines' bytes. A run's first picture is scaled on the calling thread, the pictures
// after it on slice threads as well. One thread at a time; keeps its scalers and buffers between
// pictures of one geometry.
class FrameWriter
{
public:
    enum RangeMode {
        KeepRange, // the picture's own sample range
        LegalRange // full-range pictures are brought into the legal (video) range
    };

    FrameWriter();
    ~FrameWriter();
    FrameWriter(const FrameWriter &) = delete;
    FrameWriter &operator=(const FrameWriter &) = delete;

    static bool supports(uint32_t fourcc);
    int write(const AVFrame *picture, const frame_tt &destination, RangeMode range = KeepRange);
    // The next picture starts a run (a new writer's first does): the caller starts over.
    void startRun();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace CodecKit
} // namespace Media
