#pragma once

#include <cstdint>
#include <memory>

struct AVFrame;

namespace Media {
namespace CodecKit {

// Packs planar 10-bit 4:2:2 pictures into "v210" lines with libavcodec's encoder, which the
// colour converter and the decoders' picture output share. Tall pictures pack in bands of
// lines at once (runTasks), each with its own encoder, kept between pictures of one size; one
// thread at a time.
class V210Encoder
{
public:
    V210Encoder();
    ~V210Encoder();
    V210Encoder(const V210Encoder &) = delete;
    V210Encoder &operator=(const V210Encoder &) = delete;

    // The bytes of one line of the width as libavcodec writes them (48 pixels in 128 bytes).
    static int lineBytes(int width);
    // Writes the frame (AV_PIX_FMT_YUV422P10LE, even width) as frame->height lines into the
    // destination, stride bytes apart (at least lineBytes). False when the encoder fails.
    bool encode(const AVFrame *frame, uint8_t *destination, int stride);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace CodecKit
} // namespace Media
