#include "media/codeckit/PngDecoder.h"

#include "media/codeckit/KitCodec.h"
#include "media/codeckit/SinglePictureDecoding.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>

namespace Media {
namespace CodecKit {

namespace {

// Little-endian words of four samples: R, G, B (and A or the next pixel's R) into B, G, R, A.
inline uint32_t bgraOfRgbWord(uint32_t word)
{
    return 0xff000000u | (word & 0xffu) << 16 | (word & 0xff00u) | (word >> 16 & 0xffu);
}

inline uint32_t bgraOfRgbaWord(uint32_t word)
{
    return (word & 0xff00ff00u) | (word & 0xffu) << 16 | (word >> 16 & 0xffu);
}

void rgbLine(const uint8_t *in, uint8_t *out, int width)
{
    int x = 0;
    // The last pixel is read byte by byte: its word would reach past the line.
    for (; x + 1 < width; ++x, in += 3, out += 4) {
        uint32_t word;
        std::memcpy(&word, in, 4);
        word = bgraOfRgbWord(word);
        std::memcpy(out, &word, 4);
    }
    for (; x < width; ++x, in += 3, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 0xff;
    }
}

void rgbaLine(const uint8_t *in, uint8_t *out, int width)
{
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        uint32_t word;
        std::memcpy(&word, in, 4);
        word = bgraOfRgbaWord(word);
        std::memcpy(out, &word, 4);
    }
}

} // namespace

struct PngDecoder::Held
{
    PicturePtr picture;
};

PngDecoder::PngDecoder()
    // One picture per file, wanted back at once: no frame threads.
    : m_codec(new KitCodec(AV_CODEC_ID_PNG, nullptr, 1))
    , m_held(new Held)
{
}

PngDecoder::~PngDecoder() = default;

bool PngDecoder::takesForm(const uint8_t *data, int size)
{
    // The signature, then IHDR first: length, type, width, height, bit depth and colour type.
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 26 || std::memcmp(data, signature, sizeof signature) != 0
        || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t depth = data[24];
    const uint8_t colourType = data[25];
    return depth == 8 && (colourType == 2 || colourType == 6);
}

bool PngDecoder::decode(const uint8_t *data, int size)
{
    m_held->picture.reset();
    if (!m_codec->isOpen() || !takesForm(data, size))
        return false;
    // Sent as a key unit: each file stands alone, not as the difference to the one before.
    PicturePtr picture = decodeSinglePicture(*m_codec, data, size);
    if (!picture || picture->width <= 0 || picture->height <= 0
        || (picture->format != AV_PIX_FMT_RGB24 && picture->format != AV_PIX_FMT_RGBA) || picture->linesize[0] <= 0)
        return false;
    m_held->picture = std::move(picture);
    return true;
}

int PngDecoder::width() const
{
    return m_held->picture ? m_held->picture->width : 0;
}

int PngDecoder::height() const
{
    return m_held->picture ? m_held->picture->height : 0;
}

bool PngDecoder::hasAlpha() const
{
    return m_held->picture && m_held->picture->format == AV_PIX_FMT_RGBA;
}

void PngDecoder::writeBgra(uint8_t *destination, int stride, int firstLine, int lineCount) const
{
    const AVFrame *picture = m_held->picture.get();
    if (!picture || !destination || firstLine < 0 || lineCount <= 0 || firstLine + lineCount > picture->height)
        return;
    const bool alpha = picture->format == AV_PIX_FMT_RGBA;
    for (int line = firstLine; line < firstLine + lineCount; ++line) {
        const uint8_t *in = picture->data[0] + std::ptrdiff_t(line) * picture->linesize[0];
        uint8_t *out = destination + std::ptrdiff_t(line) * stride;
        if (alpha)
            rgbaLine(in, out, picture->width);
        else
            rgbLine(in, out, picture->width);
    }
}

} // namespace CodecKit
} // namespace Media
