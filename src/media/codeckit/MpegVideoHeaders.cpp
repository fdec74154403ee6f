#include "media/codeckit/MpegVideoHeaders.h"

namespace Media {
namespace CodecKit {

int mpegPictureCodingType(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 5 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0)
            return (data[i + 5] >> 3) & 7;
    }
    return 0;
}

bool mpegGopHeader(const uint8_t *data, size_t size, bool *closed)
{
    for (size_t i = 0; i + 7 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xb8) {
            // 25 bits of time code, then closed_gop.
            *closed = (data[i + 7] & 0x40) != 0;
            return true;
        }
    }
    return false;
}

namespace {

enum StartCode : uint8_t {
    PictureStart = 0x00,
    LastSlice = 0xAF,
    SequenceHeader = 0xB3,
    Extension = 0xB5,
    SequenceEnd = 0xB7,
    GroupStart = 0xB8
};
enum ExtensionId : int { SequenceExtension = 1, PictureCodingExtension = 8 };
enum CodingType : int { IntraCoded = 1, PredictiveCoded = 2 };
enum PictureStructure : int { FramePicture = 3 };

// Bits of a header, most significant first; reads past the end give zeros and clear ok.
class Bits
{
public:
    Bits(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint32_t take(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            const size_t byte = m_position / 8;
            uint32_t bit = 0;
            if (byte < m_size)
                bit = (m_data[byte] >> (7 - m_position % 8)) & 1u;
            else
                m_ok = false;
            value = value << 1 | bit;
            ++m_position;
        }
        return value;
    }
    bool ok() const { return m_ok; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_ok = true;
};

} // namespace

void MpegVideoHeaders::scan(const uint8_t *data, size_t size)
{
    if (!data)
        return;
    // Each start code's payload runs to the next start code or the end of the bytes.
    size_t code = size;
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        if (code < size)
            startCode(data[code + 3], data + code + 4, i - code - 4);
        code = i;
        i += 3;
    }
    if (code < size)
        startCode(data[code + 3], data + code + 4, size - code - 4);
}

void MpegVideoHeaders::finish()
{
    closePicture();
    if (m_fieldPending) {
        m_fieldPending = false;
        ++m_frames;
    }
}

void MpegVideoHeaders::startCode(uint8_t code, const uint8_t *payload, size_t size)
{
    if (code == Extension) {
        Bits bits(payload, size);
        const int id = int(bits.take(4));
        if (id == SequenceExtension && m_hasSequence && !m_sequenceExtensionSeen) {
            bits.take(8); // profile and level
            const bool progressive = bits.take(1) != 0;
            bits.take(2); // chroma format
            const uint32_t widthExtension = bits.take(2);
            const uint32_t heightExtension = bits.take(2);
            if (!bits.ok())
                return;
            m_sequenceExtensionSeen = true;
            m_mpeg2 = true;
            m_progressiveSequence = progressive;
            m_width |= int(widthExtension << 12);
            m_height |= int(heightExtension << 12);
        } else if (id == PictureCodingExtension && m_pictureOpen) {
            bits.take(16); // f codes
            bits.take(2); // intra DC precision
            const int structure = int(bits.take(2));
            bits.take(8); // top field first up to chroma 4:2:0 type
            const bool progressiveFrame = bits.take(1) != 0;
            if (!bits.ok())
                return;
            m_structure = structure == 0 ? int(FramePicture) : structure;
            m_progressiveFrame = progressiveFrame;
        }
        return;
    }
    // Any other start code ends the headers of the picture before it.
    closePicture();
    if (code == SequenceHeader && !m_hasSequence) {
        Bits bits(payload, size);
        const int width = int(bits.take(12));
        const int height = int(bits.take(12));
        if (!bits.ok() || width == 0 || height == 0)
            return;
        m_hasSequence = true;
        m_width = width;
        m_height = height;
    } else if (code == PictureStart && m_hasSequence) {
        Bits bits(payload, size);
        bits.take(10); // temporal reference
        const int codingType = int(bits.take(3));
        if (!bits.ok())
            return;
        m_pictureOpen = true;
        m_codingType = codingType;
        m_structure = FramePicture;
        // MPEG-1 pictures carry no coding extension and are progressive.
        m_progressiveFrame = !m_mpeg2 || m_progressiveSequence;
    }
}

void MpegVideoHeaders::closePicture()
{
    if (!m_pictureOpen)
        return;
    m_pictureOpen = false;
    if (m_frames == 0 && !m_fieldPending)
        m_firstProgressive = m_progressiveFrame;
    if (m_structure == FramePicture) {
        if (m_fieldPending) {
            // A lone field before a frame picture: count it as a frame of its own.
            m_fieldPending = false;
            ++m_frames;
        }
        m_allIntra = m_allIntra && m_codingType == IntraCoded;
        ++m_frames;
        return;
    }
    if (!m_fieldPending) {
        m_fieldPending = true;
        m_allIntra = m_allIntra && m_codingType == IntraCoded;
        return;
    }
    // The second field may be predicted from the first.
    m_fieldPending = false;
    m_allIntra = m_allIntra && (m_codingType == IntraCoded || m_codingType == PredictiveCoded);
    ++m_frames;
}

} // namespace CodecKit
} // namespace Media
