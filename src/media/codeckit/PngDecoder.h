#pragma once

#include <cstdint>
#include <memory>

namespace Media {
namespace CodecKit {

class KitCodec;

// PNG files decoded by libavcodec's decoder, one after the other. Only 8-bit RGB and RGBA
// pictures (also RGB with a transparent colour, which comes with alpha) are taken: the caller
// reads the other forms another way.
class PngDecoder
{
public:
    PngDecoder();
    ~PngDecoder();
    PngDecoder(const PngDecoder &) = delete;
    PngDecoder &operator=(const PngDecoder &) = delete;

    // Whether the header of the file's bytes names a form taken (8-bit RGB or RGBA), before
    // anything is decoded.
    static bool takesForm(const uint8_t *data, int size);
    // Decodes one file's bytes; true when they gave a picture of a form taken, which is held
    // until the next call.
    bool decode(const uint8_t *data, int size);
    int width() const;
    int height() const;
    bool hasAlpha() const;
    // Lines of the held picture as 8-bit B, G, R and A samples (A 255 without alpha), lines
    // stride bytes apart from destination (line 0) on, at least 4 x width bytes each. Calls for
    // other lines may run at the same time.
    void writeBgra(uint8_t *destination, int stride, int firstLine, int lineCount) const;

private:
    std::unique_ptr<KitCodec> m_codec;
    struct Held;
    std::unique_ptr<Held> m_held;
};

} // namespace CodecKit
} // namespace Media
